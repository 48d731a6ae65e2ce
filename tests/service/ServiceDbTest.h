#pragma once
// A station database from the fixtures with the service's own tables, a station root of its own, and the
// record classes registered by name.
#include "foundation/ucGlobal.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "records/ucRegistroRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The service's seconds last 2 ms in these tests (the pause and the device interval).
inline const bool kSegundoCurto = (setenv("TAVERNEL_SEGUNDO_MS", "2", 1), true);

class ServiceDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistrarRecordsDoServico();
        Aplicacao.reset();
        raiz_ = std::make_unique<testsupport::TempStationRoot>();
        // What the program writes beside itself (the reports of sangrias not printed) stays in the root.
        exe_ = std::make_unique<testsupport::ExeIn>(raiz_->Path() / "bin");
        db_ = std::make_unique<testsupport::PgTestDb>(std::vector<std::string>{
            "station_schema.sql", "station_data.sql", "../service/sistema_tabelas.sql"});
        con_ = NovaConexao();
    }
    void TearDown() override {
        con_.reset();
        db_.reset();
        exe_.reset();
        raiz_.reset();
        Aplicacao.reset();
    }
    std::unique_ptr<db::Connection> NovaConexao() {
        auto c = std::make_unique<db::Connection>(testsupport::SettingsFor(*db_));
        c->Open();
        return c;
    }
    void Exec(const std::string& sql) { db_->Exec(sql); }
    std::string Scalar(const std::string& sql) { return db_->Scalar(sql); }
    db::Connection& Con() { return *con_; }
    const testsupport::TempStationRoot& Raiz() { return *raiz_; }
    // Everything the hour logs of this test's station root hold.
    std::string Log() {
        std::string tudo;
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(raiz_->Path() / "LOG", ec))
            if (e.is_regular_file() && e.path().extension() == ".txt")
                tudo += testsupport::ReadFile(e.path());
        return tudo;
    }

private:
    std::unique_ptr<testsupport::TempStationRoot> raiz_;
    std::unique_ptr<testsupport::ExeIn> exe_;
    std::unique_ptr<testsupport::PgTestDb> db_;
    std::unique_ptr<db::Connection> con_;
};
