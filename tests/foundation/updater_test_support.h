#pragma once
// Shared by the structure updater tests: a station database as the point-of-sale programs leave it before
// the service ever ran, a connection to it made by the program's own factory, and the run's log messages.
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using testsupport::LogMessages;
using testsupport::StartingWith;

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
