#pragma once
// A station for a vendor adapter: the fixture database with terminal 001's safe settings set for the vendor,
// a temporary station root whose Instalacao.ini points the vendor's section at a loopback fake, and the
// readers of what the import stored and logged.
#include "platform/datetime.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "records/ucRegistroRecords.h"
#include "service/ucCofreBusiness.h"
#include "service/vendors/uProtegeCofreBusiness.h"
#include "service/vendors/ucAdvancedBusiness.h"
#include "service/vendors/ucBrinksBusiness.h"
#include "service/vendors/ucGunneboBusiness.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "service/vendors/ucPentasisBusiness.h"
#include "service/vendors/ucProsegurCofreBusiness.h"
#include "service/vendors/ucSafeIntelBusiness.h"
#include "service/vendors/ucSmartSafeBusiness.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VendorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistrarRecordsDoServico();
        root_ = std::make_unique<testsupport::TempStationRoot>();
        // What the program writes beside itself (the reports of sangrias not printed) stays in the root.
        exe_ = std::make_unique<testsupport::ExeIn>(root_->Path() / "bin");
        db_ = std::make_unique<testsupport::PgTestDb>(
            std::vector<std::string>{"station_schema.sql", "station_data.sql"});
        con_ = std::make_unique<db::Connection>(testsupport::SettingsFor(*db_));
        con_->Open();
    }
    void TearDown() override {
        con_.reset();
        db_.reset();
        exe_.reset();
        root_.reset();
    }

    // Safe settings of terminal 001 (group COFRE); other keys keep the fixture's values.
    void Cofre(const std::map<std::string, std::string>& chaves) {
        for (const auto& [chave, valor] : chaves) {
            db_->Exec("DELETE FROM configpista WHERE codpdv = '001' AND upper(chave_configuracao) = '" +
                      chave + "'");
            db_->Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, "
                      "valor_padrao) "
                      "VALUES ('001', 'COFRE', '" +
                      chave + "', '" + valor + "', '')");
        }
    }
    // The vendor's section of Instalacao.ini: URL and further keys.
    void Instalacao(const std::string& secao, const std::string& url,
                    const std::map<std::string, std::string>& outras = {}) {
        std::string ini = "[" + secao + "]\nURL=" + url + "\n";
        for (const auto& [k, v] : outras)
            ini += k + "=" + v + "\n";
        root_->WriteFile("Conf/Instalacao.ini", ini);
    }
    // Conf/Ip.ini of the station root.
    void IpIni(const std::string& conteudo) { root_->WriteFile("Conf/Ip.ini", conteudo); }
    // The database connection file of the station root, naming the test database (for the code that opens
    // connections of its own).
    void IniConexao() {
        root_->WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" +
                                                    testsupport::PgPort() + "\nNOME_BASE=" + db_->Name() +
                                                    "\nUSUARIO=" + testsupport::PgUser() + "\nSENHA=\n");
    }
    // The same file naming a port where no server listens: the database is unreachable.
    void IniConexaoSemServidor() {
        root_->WriteFile(
            "Conf/PDVService.ini",
            "[BANCO DE DADOS]\nIP=127.0.0.1\nPORTA=" + std::to_string(testsupport::UnusedLocalPort()) +
                "\nNOME_BASE=" + db_->Name() + "\nUSUARIO=" + testsupport::PgUser() + "\nSENHA=\n");
    }
    // Removes the fixture's deposits and withdrawals, so that the windows start today.
    void SemMovimentos() { db_->Exec("DELETE FROM deposito_cofre; DELETE FROM saque_cofre"); }

    std::string Scalar(const std::string& sql) { return db_->Scalar(sql); }
    void Exec(const std::string& sql) { db_->Exec(sql); }
    int Contar(const std::string& tabela, const std::string& condicao = "true") {
        return std::stoi(db_->Scalar("SELECT count(*) FROM " + tabela + " WHERE " + condicao));
    }
    // One stored deposit's columns by reference: "value|dd/mm/yyyy
    // hh:nn:ss|user|terminal|envelope|kind|sangria".
    std::string Deposito(const std::string& referencia) {
        return db_->Scalar(
            "SELECT concat_ws('|', dec_vl_deposito, to_char(dec_ts_deposito, 'DD/MM/YYYY HH24:MI:SS'), "
            "coalesce(dec_ds_ref_funcionario, '<null>'), coalesce(dec_ds_terminal, '<null>'), "
            "coalesce(dec_ds_num_envelope, '<null>'), coalesce(dec_ds_tipo, '<null>'), "
            "coalesce(dec_cd_sangria::text, '<null>')) FROM deposito_cofre WHERE dec_ds_ref_deposito = '" +
            referencia + "'");
    }
    std::string Saque(const std::string& referencia) {
        return db_->Scalar(
            "SELECT concat_ws('|', saq_vl_saque, to_char(saq_ts_saque, 'DD/MM/YYYY HH24:MI:SS'), "
            "coalesce(saq_ds_ref_funcionario, '<null>'), coalesce(saq_ds_terminal, '<null>'), "
            "coalesce(saq_ds_num_envelope, '<null>'), coalesce(saq_ds_tipo, '<null>')) "
            "FROM saque_cofre WHERE saq_ds_ref_saque = '" +
            referencia + "'");
    }
    std::vector<std::string> Log() { return testsupport::LogMessages(root_->Path()); }
    std::vector<std::string> Log(const std::string& prefixo) {
        return testsupport::StartingWith(Log(), prefixo);
    }
    // How many logged lines hold the text.
    int Vezes(const std::string& trecho) {
        const auto log = Log();
        return static_cast<int>(std::count_if(
            log.begin(), log.end(), [&](const std::string& l) { return l.find(trecho) != l.npos; }));
    }
    // One pass of the worker: the import, then the sangrias.
    void Passo() {
        TCofreBusiness cofre(Con(), kPdv);
        cofre.ImportarDepositos();
        cofre.EmitirSangria();
    }
    // True when a logged line holds the text.
    bool Logou(const std::string& trecho) {
        for (const std::string& l : Log())
            if (l.find(trecho) != std::string::npos) return true;
        return false;
    }

    // Dates as the vendors write them.
    static std::string Hoje(const std::string& formato, int dias = 0) {
        return FormatDateTime(formato, IncDay(Date(), dias));
    }

    db::Connection& Con() { return *con_; }
    static constexpr int32_t kPdv = 1; // terminal 001's key

private:
    std::unique_ptr<testsupport::TempStationRoot> root_;
    std::unique_ptr<testsupport::ExeIn> exe_;
    std::unique_ptr<testsupport::PgTestDb> db_;
    std::unique_ptr<db::Connection> con_;
};

// The message of what the call raised; "<nothing raised>" when it raised nothing.
inline std::string ErroDe(const std::function<void()>& chamada) {
    try {
        chamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<nothing raised>";
}

// A reply of the fake with that status and body.
inline fakes::Reply Resposta(int status, std::string body, std::string contentType = "application/json") {
    fakes::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// Debug mode ("DEBUG" on the command line) while the object lives.
class ModoDebugLigado {
public:
    ModoDebugLigado() { paths::SetCommandLine(std::vector<std::string>{"vendors_test", "DEBUG"}); }
    ~ModoDebugLigado() { paths::SetCommandLine(std::vector<std::string>{"vendors_test"}); }
};

// An address where nothing listens: a fake started and stopped again.
inline std::string UrlSemServidor() {
    fakes::FakeHttpServer s;
    return s.Url();
}
