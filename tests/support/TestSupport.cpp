/*
 * Gives tests disposable resources and small readers: databases, temporary folders, process-wide
 * settings and local sockets. Most of the classes change something in the constructor and undo it
 * in the destructor, so objects that change the same setting must end in reverse order. PgTestDb
 * works through short-lived connections: one to "postgres" creates or drops the database, and each
 * Exec or Scalar call opens another to the database itself. The libpq strings and the database
 * layer's settings take host, port and user from the same environment lookups.
 */
#include "tests/support/TestSupport.h"

#include "platform/paths.h"

#include <libpq-fe.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string Env(const char* name, const char* def) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return v && *v ? v : def;
}

std::string Quote(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        // This is the quoting of libpq connection strings, not of SQL: a'b becomes 'a\'b'.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string ConnInfoFor(const std::string& db) {
    return "host=" + Quote(PgHost()) + " port=" + Quote(PgPort()) + " user=" + Quote(PgUser()) +
           " dbname=" + Quote(db) + " connect_timeout=10";
}

struct Conn {
    PGconn* c;
    explicit Conn(const std::string& db) : c(PQconnectdb(ConnInfoFor(db).c_str())) {
        if (PQstatus(c) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied before PQfinish. The destructor
            // does not run when a constructor throws, hence the explicit release.
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("test database connection failed: " + msg);
        }
        PQclear(PQexec(c, "SET client_min_messages = warning"));
    }
    ~Conn() { PQfinish(c); }
    // The caller owns the returned result and must PQclear it; on failure it is cleared here, once
    // its message is copied.
    PGresult* Run(const std::string& sql) const {
        PGresult* r = PQexec(c, sql.c_str());
        auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("SQL failed: " + msg + "\n" + sql.substr(0, 400));
        }
        return r;
    }
};

std::string UniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    std::ostringstream s;
    // The process id separates concurrent test programs, the counter separates calls within one,
    // and the random part helps when an id is reused. With a lower-case prefix the name needs no
    // quotes in SQL.
    s << prefix << getpid() << "_" << counter++ << "_" << (rd() % 100000);
    return s.str();
}

} // namespace

std::string PgHost() {
    return Env("PGHOST", "127.0.0.1");
}
std::string PgPort() {
    return Env("PGPORT", "5432");
}
std::string PgUser() {
    return Env("PGUSER", "postgres");
}

std::vector<std::string> LogMessages(const fs::path& stationRoot) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code overload, a missing LOG folder gives an empty list instead of an
    // exception.
    if (fs::exists(stationRoot / "LOG", ec))
        for (const auto& e : fs::recursive_directory_iterator(stationRoot / "LOG", ec))
            if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no defined order, so sorting is what puts the messages in path
    // order.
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

std::vector<std::string> StartingWith(const std::vector<std::string>& messages, const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so the rest of the message
    // is not scanned.
    for (const auto& m : messages)
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Advancing by one lets matches overlap: "aa" occurs twice in "aaa". An empty part matches at
    // each position and at the end, giving 4 for "abc".
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

// A null argument only queries the locale. The answer is copied because a later setlocale may
// overwrite its buffer.
StationLocale::StationLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    if (!std::setlocale(LC_ALL, kStationLocale))
        throw std::runtime_error(std::string("the locale ") + kStationLocale +
                                 " is missing: scripts/install-deps generates it");
}

StationLocale::~StationLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
}

fs::path FixturesDir() {
    return fs::path(TAVERNEL_FIXTURES_DIR);
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path MakeTempDir(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so tmpl holds the real path afterwards.
    std::string tmpl = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return fs::path(tmpl);
}

PgTestDb::PgTestDb(const std::vector<std::string>& fixtures)
    : PgTestDb(fixtures, "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'") {}

PgTestDb::PgTestDb(const std::vector<std::string>& fixtures, const std::string& localidade)
    : name_(UniqueName("tdb_")) {
    {
        // The inner scope ends this connection before any fixture is loaded.
        Conn admin("postgres");
        // A clause that names its own encoding (an old station's SQL_ASCII) takes the place of UTF8.
        const std::string codificacao =
            localidade.find("ENCODING") == std::string::npos ? "ENCODING 'UTF8' " : "";
        // template0 accepts an encoding and locale that differ from the cluster's own, which
        // template1 may refuse.
        PQclear(admin.Run("CREATE DATABASE " + name_ + " TEMPLATE template0 " + codificacao + localidade));
    }
    for (const auto& f : fixtures)
        Exec(ReadFile(FixturesDir() / f));
}

PgTestDb::~PgTestDb() {
    try {
        Conn admin("postgres");
        // FORCE ends sessions still open on the database, which would otherwise block the drop.
        // Exceptions stop here because a destructor must not throw.
        PQclear(admin.Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"));
    } catch (...) {
    }
}

void PgTestDb::Exec(const std::string& sql) const {
    // Session state such as SET values or temporary tables does not carry over to the next call.
    Conn c(name_);
    PQclear(c.Run(sql));
}

std::string PgTestDb::Scalar(const std::string& sql) const {
    Conn c(name_);
    PGresult* r = c.Run(sql);
    std::string out;
    // A null is told apart from an empty string, but an empty string and a missing row both give
    // "".
    if (PQntuples(r) > 0 && PQnfields(r) > 0) out = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
    PQclear(r);
    return out;
}

std::string PgTestDb::ConnInfo() const {
    return ConnInfoFor(name_);
}

db::ConnectionSettings SettingsFor(const PgTestDb& t) {
    return SettingsFor(t.Name());
}

db::ConnectionSettings SettingsFor(const std::string& database) {
    db::ConnectionSettings s;
    s.Host = PgHost();
    s.Port = PgPort();
    s.User = PgUser();
    s.Database = database;
    s.ApplicationName = "Tavernel";
    s.ConnectTimeoutSeconds = 10;
    return s;
}

TempStationRoot::TempStationRoot() : path_(MakeTempDir("station_")) {
    // Copied before setenv, which may invalidate the pointer. The flag keeps an unset variable
    // distinct from an empty one.
    if (const char* p = std::getenv("MORAVEN_ROOT")) {
        previous_ = p;
        hadPrevious_ = true;
    }
    setenv("MORAVEN_ROOT", path_.c_str(), 1);
}

TempStationRoot::~TempStationRoot() {
    if (hadPrevious_)
        setenv("MORAVEN_ROOT", previous_.c_str(), 1);
    else
        unsetenv("MORAVEN_ROOT");
    std::error_code ec;
    // A test may have taken the owner's rights from the root, and without them its entries could
    // not be removed. Errors go to ec, so the destructor does not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempStationRoot::WriteFile(const std::string& relative, const std::string& content) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

ExeIn::ExeIn(const fs::path& folder) {
    paths::SetExePath(folder / paths::ExeFileName());
}

ExeIn::~ExeIn() {
    // Passes an empty path, not the one set earlier, so an inner object does not bring back an
    // outer one's folder.
    paths::SetExePath({});
}

// umask returns the former mask as it sets the new one, so a single call does both.
ProcessUmask::ProcessUmask(unsigned mask) : previous_(::umask(static_cast<mode_t>(mask))) {}

ProcessUmask::~ProcessUmask() {
    ::umask(static_cast<mode_t>(previous_));
}

int ModeOf(const fs::path& p) {
    struct stat st;
    // The mask keeps the setuid, setgid and sticky bits beside the nine permission bits; mode 0640
    // comes back as 416 in decimal.
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int UnusedLocalPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel to choose a free one, which getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free local port");
    ::close(s);
    return ntohs(a.sin_port);
}

int ListenLocal(uint16_t& port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Once listen succeeds, the kernel completes connections by itself, so a client can connect
    // before the test calls accept.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0) ::close(s);
        throw std::runtime_error("cannot listen on a local port");
    }
    port = ntohs(a.sin_port);
    // The caller owns the socket and must close it.
    return s;
}

} // namespace testsupport
