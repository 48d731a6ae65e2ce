#pragma once
// Shared by the structure updater tests: a station database as the point-of-sale programs leave it before
// the service ever ran, a connection to it made by the program's own factory, and the run's log messages.
#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using testsupport::LogMessages;
using testsupport::StartingWith;

// The sizes of the catalogues, read from the data the updaters run, so that an entry added to a catalogue
// changes no expectation: the service catalogue, the registry list, and the point-of-sale catalogue, whose
// entries from InicioRegistroNoPdv() on are the registry list's.
inline int TotalServicos() {
    return static_cast<int>(EntradasCatalogo(TBlocoCatalogo::Servicos).size());
}
inline int TotalRegistro() {
    return static_cast<int>(EntradasCatalogo(TBlocoCatalogo::Registro).size());
}
inline int TotalPdv() {
    return static_cast<int>(EntradasCatalogoPdv().size());
}
inline int InicioRegistroNoPdv() {
    return TotalPdv() - TotalRegistro();
}

// A registry table whose one row, at the registry list's last number, the given application wrote: of
// point-of-sale origin, or with the origin left empty as applications outside that family leave it.
inline std::string RegistroNoFim(const std::string& aplicacao, bool origemPdv) {
    return "CREATE TABLE sistema_script (scr_cd_registro serial PRIMARY KEY, scr_cd_id integer NOT NULL, "
           "scr_ds_app varchar(50), scr_bl_origem_pdv boolean);"
           "INSERT INTO sistema_script (scr_cd_id, scr_ds_app" +
           std::string(origemPdv ? ", scr_bl_origem_pdv" : "") + ") VALUES (" +
           std::to_string(TotalRegistro() - 1) + ", '" + aplicacao + "'" + (origemPdv ? ", true" : "") + ")";
}

// A station database, optionally prepared further, and a connection to it made by the program's factory.
struct StationDb {
    testsupport::PgTestDb t;
    std::unique_ptr<db::Connection> conn;

    explicit StationDb(const std::string& preparo = "") : t({"updater_station.sql"}) {
        if (!preparo.empty()) t.Exec(preparo);
        bool conectado = false;
        conn =
            UtilsDB::getConexao(conectado, testsupport::PgHost(), t.Name(), testsupport::PgPort(), "teste");
        if (!conectado) throw std::runtime_error("no connection to " + t.Name());
    }
    std::string Scalar(const std::string& sql) const { return t.Scalar(sql); }
    int Int(const std::string& sql) const { return std::stoi(t.Scalar(sql)); }
};

// A session of its own on a test database, besides the updater's: a till, a report, an administrator.
struct OutraSessao {
    db::Connection c;
    explicit OutraSessao(const testsupport::PgTestDb& t) : c(testsupport::SettingsFor(t)) { c.Open(); }
    // The pid of the session of this database that runs a statement holding the text, once it runs (0 after
    // 20 s). Other tests run the same statements on their own databases of the cluster at the same time.
    int Rodando(const std::string& trecho) {
        for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            db::Result r =
                c.Query("SELECT pid FROM pg_stat_activity WHERE state = 'active' AND query LIKE $1 "
                        "AND pid <> pg_backend_pid() AND datname = current_database()",
                        {"%" + trecho + "%"});
            if (!r.IsEmpty()) return r.Fields(0).AsInteger();
        }
        return 0;
    }
};

// A test with its own station root (the log) and station database.
struct UpdaterStation : ::testing::Test {
    testsupport::TempStationRoot root;
    std::unique_ptr<StationDb> station;
    db::Connection* conn = nullptr;

    // Extra statements for the database, run before the connection is made.
    virtual std::string Preparo() const { return ""; }

    void SetUp() override {
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        // A fresh descriptor: the registry records its name, which other tests of the binary change.
        Aplicacao.reset();
        InicializarAplicacao();
        station = std::make_unique<StationDb>(Preparo());
        conn = station->conn.get();
    }
    void TearDown() override {
        DefinirTituloAplicacao("");
        paths::SetCommandLine(std::vector<std::string>{});
    }

    const testsupport::PgTestDb& t() const { return station->t; }
    std::string Scalar(const std::string& sql) const { return station->Scalar(sql); }
    int Int(const std::string& sql) const { return station->Int(sql); }
    std::vector<std::string> Log() const { return LogMessages(root.Path()); }
    std::vector<std::string> LogStartingWith(const std::string& prefix) const {
        return StartingWith(Log(), prefix);
    }
};
