// Text from a vendor never shapes the hour log: a deposit id holding line breaks, forged log lines and an
// escape byte, and an envelope number of a megabyte, go through the import, the sangria and its report;
// both deposits are stored whole and settled, and every line of the log is one the writer started, with
// no raw control byte and no quoted text past its bound.
#include "service/ucCofreBusiness.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "service/vendors/ucGunneboBusiness.h"
#include "tests/fakes/GunneboFake.h"
#include "tests/service/ServiceDbTest.h"

#include <cstring>
#include <regex>

namespace {

bool ComecaComCarimbo(const std::string& s) {
    static const std::regex carimbo(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    return s.size() >= 19 && std::regex_match(s.substr(0, 19), carimbo);
}

// The lines of the text, cut at each of the separators.
std::vector<std::string> Linhas(const std::string& s, const char* separadores) {
    std::vector<std::string> r(1);
    for (char c : s) {
        if (std::strchr(separadores, c))
            r.emplace_back();
        else
            r.back() += c;
    }
    if (r.back().empty()) r.pop_back();
    return r;
}

} // namespace

class LogHostilTest : public ServiceDbTest {
protected:
    void SetUp() override {
        ServiceDbTest::SetUp();
        RegistrarConfigPistaNaoFiscal();
        Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        Raiz().WriteFile("Conf/Instalacao.ini", "[GUNNEBO]\nURL=" + gunnebo.Url() + "/\n");
        impressora = (Raiz().Path() / "impressora.bin").string();
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "VALUES ('001', 'NAO_FISCAL', 'NAO_FISCAL_CAMINHO', 'FILE:" +
             impressora + "', '')");
        Exec("DELETE FROM deposito_cofre; DELETE FROM saque_cofre");
    }
    fakes::GunneboFake gunnebo;
    std::string impressora;
};

TEST_F(LogHostilTest, AVendorsLineBreaksEscapesAndHugeFieldsNeitherForgeNorSwellLogLines) {
    const std::string forjada = "2026-01-01 00:00:00.000 FORJADA ERRO->";
    const std::string id = "G1\r\n" + forjada + "um\r\n" + forjada + "dois\n" + forjada + "tres\r" + forjada +
                           "quatro\x1b[2J\n" + forjada + "cinco";
    const std::string envelope(size_t{1} << 20, '7');
    auto emJson = [](const std::string& s) {
        std::string r;
        for (char c : s)
            r += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\x1b' ? "\\u001b" : std::string(1, c);
        return r;
    };
    const std::string agora = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", Now());
    gunnebo.Cofres(R"([{"id":"T1"}])");
    gunnebo.Movimentos(
        "T1", R"([{"id":")" + emJson(id) +
                  R"(","operador":"USR07","caixas_id":"T1","depositos_id":"1","valor":10,"data":")" + agora +
                  R"(","tipo":"D"},)" + R"({"id":"G2","operador":"USR07","caixas_id":"T1","depositos_id":")" +
                  envelope + R"(","valor":20,"data":")" + agora + R"(","tipo":"D"}])");

    TGunneboBusiness(Con(), 1).IncluirDepositos();
    TCofreBusiness(Con(), 1).EmitirSangria();

    // Stored whole, and settled.
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_cd_sangria IS NOT NULL"), "2");
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito = '" +
                     std::regex_replace(id, std::regex("'"), "''") + "'"),
              "1");
    EXPECT_EQ(
        Scalar("SELECT length(dec_ds_num_envelope) FROM deposito_cofre WHERE dec_ds_ref_deposito = 'G2'"),
        std::to_string(envelope.size()));

    const std::string log = Log();
    size_t controle = 0;
    for (unsigned char c : log)
        controle += c < 0x20 && c != '\n' && c != '\r' && c != '\t';
    EXPECT_EQ(controle, 0u) << "raw control bytes";
    size_t linhas = 0;
    for (const std::string& l : Linhas(log, "\n")) {
        ++linhas;
        EXPECT_TRUE(ComecaComCarimbo(l)) << "a line the writer did not start: " << l.substr(0, 200);
        EXPECT_LE(l.size(), size_t{16} << 10) << l.substr(0, 200);
        // The program's own layout may put a carriage return inside a line; never one that outside text
        // follows with what reads as a line of the log.
        const std::vector<std::string> partes = Linhas(l, "\r");
        for (size_t i = 1; i < partes.size(); ++i)
            EXPECT_FALSE(ComecaComCarimbo(partes[i])) << l.substr(0, 200);
    }
    EXPECT_GT(linhas, 10u);
    // The texts are there, escaped and cut.
    EXPECT_NE(log.find("Emitindo Sangria Deposito:G1\\r\\n" + forjada + "um\\r\\n"), std::string::npos);
    EXPECT_NE(log.find(forjada + "quatro\\x1b[2J\\n"), std::string::npos);
    EXPECT_NE(log.find("Emitindo Sangria Deposito:G2"), std::string::npos);
    EXPECT_NE(log.find(" ... [cortado: " + std::to_string(envelope.size()) + " bytes no total]"),
              std::string::npos);
    EXPECT_EQ(log.find("\n" + forjada), std::string::npos);
    EXPECT_EQ(log.find("\r" + forjada), std::string::npos);
}
