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

// Every message logged below a station root so far, in order; a message may span several lines.
inline std::vector<std::string> LogMessages(const std::filesystem::path& raiz) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (fs::exists(raiz / "LOG"))
        for (const auto& e : fs::recursive_directory_iterator(raiz / "LOG"))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    std::vector<std::string> out;
    for (const auto& f : files) {
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, stamp))
                out.push_back(line.substr(24));
            else if (!out.empty())
                out.back() += "\n" + line;
        }
    }
    return out;
}

inline std::vector<std::string> StartingWith(const std::vector<std::string>& mensagens,
                                             const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& m : mensagens)
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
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

// A test with its own station root (the log) and station database.
struct UpdaterStation : ::testing::Test {
    testsupport::TempStationRoot root;
    std::unique_ptr<StationDb> station;
    db::Connection* conn = nullptr;

    // Extra statements for the database, run before the connection is made.
    virtual std::string Preparo() const { return ""; }

    void SetUp() override {
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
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
