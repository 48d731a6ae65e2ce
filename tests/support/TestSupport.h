#pragma once
// Shared test helpers: throw-away databases on the cluster that scripts/with-postgres started,
// temporary station roots, and small file utilities.
#include "platform/db.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Connection settings of the test cluster (PGHOST/PGPORT/PGUSER), with libpq's defaults when unset.
std::string PgHost();
std::string PgPort();
std::string PgUser();

// A database of its own for one test, dropped again by the destructor.
// The named fixture files (relative to tests/fixtures/) are loaded in order.
class PgTestDb {
public:
    explicit PgTestDb(const std::vector<std::string>& fixtures = {});
    // With the locale clause of CREATE DATABASE given (e.g. an ICU collation) in place of C.UTF-8's; one
    // that names an ENCODING also takes the place of UTF8.
    PgTestDb(const std::vector<std::string>& fixtures, const std::string& localidade);
    ~PgTestDb();
    PgTestDb(const PgTestDb&) = delete;
    PgTestDb& operator=(const PgTestDb&) = delete;

    const std::string& Name() const { return name_; }
    // Runs SQL on the test database through a connection of its own; throws std::runtime_error on failure.
    void Exec(const std::string& sql) const;
    // First column of the first row as text ("" for no row, "<null>" for null).
    std::string Scalar(const std::string& sql) const;
    // libpq connection string for this database.
    std::string ConnInfo() const;

private:
    std::string name_;
};

// Connection settings of the database layer for a test database.
db::ConnectionSettings SettingsFor(const PgTestDb& t);
// The same for a test database by name (a child process gets the name of its parent's).
db::ConnectionSettings SettingsFor(const std::string& database);

// A temporary station root: MORAVEN_ROOT points at it while the object lives.
class TempStationRoot {
public:
    TempStationRoot();
    ~TempStationRoot();
    const std::filesystem::path& Path() const { return path_; }
    // Writes a file below the root, creating its folders.
    void WriteFile(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Every message logged below a station root so far (hour files in name order), without the time stamps;
// a message that spans several lines stays one entry.
std::vector<std::string> LogMessages(const std::filesystem::path& stationRoot);
// The messages that begin with prefix.
std::vector<std::string> StartingWith(const std::vector<std::string>& messages, const std::string& prefix);
// How many times part occurs in text (overlapping occurrences each count).
size_t Occurrences(const std::string& text, const std::string& part);

// The stations' locale, pt_BR.UTF-8 (comma decimals), which scripts/install-deps generates.
inline constexpr const char* kStationLocale = "pt_BR.UTF-8";
// The whole process under the stations' locale while the object lives, as Qt's application object leaves a
// station's process; the locale before comes back afterwards. std::runtime_error when the system lacks it.
class StationLocale {
public:
    StationLocale();
    ~StationLocale();
    StationLocale(const StationLocale&) = delete;
    StationLocale& operator=(const StationLocale&) = delete;

private:
    std::string previous_;
};

std::filesystem::path FixturesDir();
std::string ReadFile(const std::filesystem::path& p);
std::filesystem::path MakeTempDir(const std::string& prefix);
// Keeps a copy of a process-wide value and puts it back when the scope ends, so that a test that changes
// it leaves the next test of the same process what it found.
template <typename T> class Restaura {
public:
    explicit Restaura(T& valor) : valor_(valor), copia_(valor) {}
    ~Restaura() { valor_ = std::move(copia_); }
    Restaura(const Restaura&) = delete;
    Restaura& operator=(const Restaura&) = delete;

private:
    T& valor_;
    T copia_;
};

// The running executable taken to be in folder while the object lives (its file name kept), so that what
// the program writes beside itself lands there.
class ExeIn {
public:
    explicit ExeIn(const std::filesystem::path& folder);
    ~ExeIn();
    ExeIn(const ExeIn&) = delete;
    ExeIn& operator=(const ExeIn&) = delete;
};

// The process's umask set to mask while the object lives (what a unit or a shell may run with), the one
// before put back afterwards; children started meanwhile inherit it.
class ProcessUmask {
public:
    explicit ProcessUmask(unsigned mask);
    ~ProcessUmask();
    ProcessUmask(const ProcessUmask&) = delete;
    ProcessUmask& operator=(const ProcessUmask&) = delete;

private:
    unsigned previous_;
};
// The permission bits of the entry itself (a link is not followed), -1 when there is none.
int ModeOf(const std::filesystem::path& p);

// A port of 127.0.0.1 where nobody listens (free a moment ago), for connections that must fail.
int UnusedLocalPort();
// A socket listening on 127.0.0.1 at a free port, which goes to port; throws std::runtime_error.
int ListenLocal(uint16_t& port);

} // namespace testsupport
