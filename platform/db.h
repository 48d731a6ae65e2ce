#pragma once
// PostgreSQL connections, statements with bound parameters and typed results, over libpq.
// libpq stays inside db.cpp: the rest of the program includes only this header.
//
// Every connection is made from separate settings (never a pasted connection string) and sets DateStyle
// "ISO, DMY" and the client encoding UTF8, so day-first literals read day-first on every station. A database
// of a single-byte encoding (SQL_ASCII, where the point of sale keeps Windows-1252 bytes, WIN1252, LATIN1) is
// spoken to in its own encoding instead, with nothing converted by the server: every text read from it is
// UTF-8 (each byte that is not UTF-8 read in its code page), and statements and their texts go to it in the
// code page whenever it holds all of a text, in UTF-8 otherwise (text::ToDb, text::FromDb). Statement text is sent as
// written: no macros, no escape sequences, no client-side substitution. Parameters are positional ($1, $2,
// ...) and always bound, never spliced into the text. Every failure raises EDatabaseError with the server's
// message, of the type that says what failed (below).
#include "platform/exceptions.h"
#include "platform/fieldtypes.h"
#include "platform/text.h"
#include "platform/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace db {

struct ConnectionSettings {
    std::string Host;
    std::string Port;
    std::string Database; // empty: the server's default database for the user
    std::string User;
    std::string Password; // never logged or shown
    std::string ApplicationName;
    int ConnectTimeoutSeconds = 60;
    // A peer or network that vanishes holds nothing for long. Both ends of the socket probe an idle
    // connection after KeepaliveIdleSeconds, every KeepaliveIntervalSeconds, and give it up after
    // KeepaliveCount probes unanswered; data left unacknowledged for TcpUserTimeoutSeconds ends it too
    // (about a minute each way). The server ends a session of this program that sits idle inside a
    // transaction for IdleInTransactionSeconds, with its locks. 0 leaves a setting at the system's default.
    int KeepaliveIdleSeconds = 20;
    int KeepaliveIntervalSeconds = 10;
    int KeepaliveCount = 4;
    int TcpUserTimeoutSeconds = 60;
    int IdleInTransactionSeconds = 60;
};

// How a parameter reaches the server. Auto types it by the variant: Boolean as boolean, integers as
// integer (bigint beyond 32 bits), floating as double precision, date-times as timestamp, texts untyped
// (the server reads them as it would a quoted literal, in the type the context needs), empty and null as
// null. Date, Time and Timestamp take the value as a date-time (a text is read with the process's date
// format) and send it in ISO form with that type, so the server never guesses the day order. Untyped
// sends any value's literal text form (a point as decimal separator, dates in ISO form) with no type.
// Text forces the text type.
enum class ParamType { Auto, Untyped, Text, Date, Time, Timestamp };

struct Param {
    Variant Value;
    ParamType Type = ParamType::Auto;

    Param() = default;
    Param(Variant v, ParamType t) : Value(std::move(v)), Type(t) {}
    template <class T>
    requires std::is_constructible_v<Variant, T> Param(T v) : Value(std::move(v)) {}

    static Param Date(Variant v) { return {std::move(v), ParamType::Date}; }
    static Param Time(Variant v) { return {std::move(v), ParamType::Time}; }
    static Param Timestamp(Variant v) { return {std::move(v), ParamType::Timestamp}; }
    static Param Untyped(Variant v) { return {std::move(v), ParamType::Untyped}; }
    static Param Null() { return {Variant::Null(), ParamType::Auto}; }
};
using Params = std::vector<Param>;

// One column of a result. Size: characters for varchar and char, the scale for numeric, 38 for uuid,
// 0 otherwise. Precision: the digits of a numeric column (0 when the column declares none).
struct Column {
    std::string Name;
    TFieldType FieldType = TFieldType::ftUnknown;
    int Size = 0;
    int Precision = 0;
    unsigned TypeOid = 0;
};

class Result;

// One value of a result: a column of a row. Outside the rows (an empty result, past the end) it reads as
// null. Getters convert as the old platform's fields did: null gives "", 0, false or the zero date; a text
// that does not hold the wanted type raises EConvertError; a conversion the field type does not have
// raises EDatabaseError "Cannot access field '<name>' as type <type>".
class Field {
public:
    const std::string& FieldName() const;
    TFieldType DataType() const;
    int Size() const;
    bool IsNull() const;
    // The value as the server wrote it ("" for null); numbers with a point, dates in ISO form.
    std::string RawText() const;

    // Dates in the process's short date format, times in its long time format, numbers with its decimal
    // separator, Booleans "True"/"False", fixed-width texts without trailing blanks, bytea as its bytes.
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    // Null, Boolean, Integer, Double, DateTime or String by field type.
    Variant AsVariant() const;

private:
    friend class Result;
    Field(const Result* r, int row, int col) : r_(r), row_(row), col_(col) {}
    const Result* r_;
    int row_;
    int col_;
};

// The rows of a statement, with a cursor (starting on the first row). Copies share the rows and have a
// cursor of their own.
class Result {
public:
    Result();

    int FieldCount() const;
    const Column& Columns(int col) const;
    const std::vector<Column>& Columns() const;
    // Column index by name without regard to case; -1 when there is none.
    int FindField(const std::string& name) const;

    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // Rows inserted, changed, deleted or returned by the statement.
    int64_t RowsAffected() const;

    void First() { row_ = 0; }
    void Next() {
        if (row_ < RecordCount()) ++row_;
    }
    bool Eof() const { return row_ >= RecordCount(); }
    int RecNo() const { return row_; } // from 0
    void MoveTo(int row) { row_ = row < 0 ? 0 : row; }

    // Values of the current row.
    Field Fields(int col) const;
    // Raises EDatabaseError "Field '<name>' not found".
    Field FieldByName(const std::string& name) const;
    // Any row and column.
    Field Value(int row, int col) const;

    struct Data;

private:
    friend class Field;
    friend class Connection;
    explicit Result(std::shared_ptr<const Data> d);
    std::shared_ptr<const Data> d_;
    int row_ = 0;
};

class Connection {
public:
    Connection();
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSettings& Settings() const;
    // Takes effect on the next Open.
    void SetSettings(ConnectionSettings settings);

    // The parameter list, in order: "Server=", "DataBase=", "Password=", "User_name=", "DriverID=PG",
    // "ApplicationName=", "Port=". It holds the password: never log or show it whole.
    std::vector<std::string> ParamList() const;

    // The number of the server session the connection is on: it grows each time a new session is opened
    // (0 before the first).
    uint64_t Session() const;
    // Why the last session ended without the owner closing it (the server's or the network's words);
    // empty when none did.
    std::string LossReason() const;
    // Called, with LossReason, when a statement (or Open, after Check found the session ended) opens a new
    // session in place of one that the server or the network ended; the statement then runs on the new
    // session. Never inside a SessionBound scope. The one place where a replaced session is told.
    void SetOnReplaced(std::function<void(const std::string& why)> onReplaced);
    // The socket of the session (-1 when not connected), for what the system tells of it.
    int Socket() const;

    // A number the owner gives the connection to name it in log lines.
    int Tag() const;
    void SetTag(int tag);

    // Connects (does nothing when connected); raises EDatabaseError with the server's message.
    void Open();
    void Close();
    // False also once the server has dropped the connection.
    bool Connected() const;
    // Outside a transaction: reads what the server sent while the connection sat idle, without sending
    // anything, and closes the connection when the server has ended it (an idle-session time-out, a restart,
    // a firewall). True when the connection is open afterwards. Statements do this check themselves and
    // connect anew; an owner calls it to know, and to say so.
    bool Check();

    // Transactions: outside one each statement commits by itself. A transaction and a save point are two
    // things, so that whoever means to commit knows it commits: StartTransaction refuses to start within a
    // transaction, and Commit refuses while a save point is open. A commit whose answer the server gave
    // and that stored nothing raises ECommitRefused (a transaction that an earlier statement aborted, which
    // the server only rolls back); one whose answer was lost with the session raises ECommitUnknown.
    void StartTransaction();
    void Commit();
    // Rolls back the whole transaction, its save points with it.
    void Rollback();
    // Within the open transaction: a save point, which ReleaseSavepoint keeps (its work stays part of the
    // transaction) and RollbackToSavepoint undoes (the transaction goes on as it was before it). Save
    // points nest; each ends the innermost one.
    void Savepoint();
    void ReleaseSavepoint();
    void RollbackToSavepoint();
    // Save points open within the transaction (0 outside one or with none).
    int Savepoints() const;
    bool InTransaction() const;

    // Statements connect first when the connection is not open (in a SessionBound scope they raise
    // ESessionLost instead). Without parameters the text may hold
    // several statements (the result is the last one's).
    int64_t Execute(const std::string& sql, const Params& params = {});
    Result Query(const std::string& sql, const Params& params = {});

    // The encoding of the session's database, which the program's own statements and the values cut to a
    // column are written for (text::SqlTrimBlanks, text::CutToColumn). Connects first when the connection
    // is not open and may be opened (outside a transaction and a SessionBound scope); otherwise, or when
    // it cannot connect, the last session's. Never raises.
    text::DbEncoding Encoding();

    // An identifier quoted by libpq's rules, for names that come from outside.
    std::string QuoteIdentifier(const std::string& name);

    struct Impl;

private:
    friend class SessionBound;
    friend class LockWait;
    std::unique_ptr<Impl> p_;
};

// A scope that relies on its session: a session-level lock or setting. While one lives, a session that the
// server or the network ended is not replaced: every statement raises ESessionLost, so that nothing of the
// scope runs on a session without its lock or setting. Scopes nest.
class SessionBound {
public:
    // Opens the connection first when it is not open (a lost session is replaced here, outside the scope).
    explicit SessionBound(Connection& c);
    ~SessionBound();
    SessionBound(const SessionBound&) = delete;
    SessionBound& operator=(const SessionBound&) = delete;
    // The session the scope began on is still the connection's and still open.
    bool Intact() const;

private:
    Connection& c_;
    uint64_t session_;
};

// Where a setting made by a scope lives: the session's (until the scope puts it back), or the open
// transaction's (until the scope puts it back, or the transaction ends).
enum class SettingScope { Session, Transaction };

// While it lives, the connection's statements wait at most Seconds() for a lock (lock_timeout), whatever the
// session had, and a statement_timeout that the role or the database set below that bound is raised to one
// second past it, so that a wait the program bounds ends by its own bound (55P03, ELockTimeout) rather than by
// a cancel. The settings the session had come back when it ends: with the Session scope while its session
// lives (the scope is also a SessionBound), with the Transaction scope while the transaction it began in is
// still open and sound (an aborted or ended one has put them back itself). Failing to set them raises: a
// wait that the program means to bound is never left unbounded.
class LockWait {
public:
    LockWait(Connection& c, int seconds, SettingScope scope);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    // Another bound from here on; raises as the constructor does.
    void Set(int seconds);
    int Seconds() const { return seconds_; }
    // The session the scope began on is still the connection's and still open.
    bool Intact() const { return bound_.Intact(); }

private:
    Connection& c_;
    SessionBound bound_;
    SettingScope scope_;
    int seconds_ = -1;
    std::string lockBefore_, statementBefore_;
};

// What a statement that the server refused, or that failed with its session, raises: one type per kind
// of failure, decided here once from the server's SQLSTATE and the session's state, so that callers catch
// by type. Every one is an EDatabaseError, and log lines name each so ("EDatabaseError").
//
// The server refused the statement: an EDatabaseError that also carries the server's SQLSTATE code, whose
// first two characters give the class ("22" data exception, "23" integrity constraint violation, "08"
// connection exception, ...). A code of no family below raises it as it is.
class EServerError : public EDatabaseError {
public:
    EServerError(std::string message, std::string sqlstate, std::string schema = "", std::string table = "",
                 std::string constraint = "")
        : EDatabaseError(std::move(message)), sqlstate_(std::move(sqlstate)), schema_(std::move(schema)),
          table_(std::move(table)), constraint_(std::move(constraint)) {}
    const std::string& SqlState() const noexcept { return sqlstate_; }
    // The table and the constraint the server named, when it named them (empty otherwise).
    const std::string& Schema() const noexcept { return schema_; }
    const std::string& Table() const noexcept { return table_; }
    const std::string& Constraint() const noexcept { return constraint_; }
    const char* ClassName() const noexcept override { return "EDatabaseError"; }

private:
    std::string sqlstate_, schema_, table_, constraint_;
};
// The values the statement was given: a data exception (class 22), an integrity constraint violation (class
// 23) or a program limit they pass (class 54: a text past what an index row holds). A clash on a table's
// primary key is one too, but it says something else (RefusedForItsValues, ClashOnPrimaryKey).
class EValuesRefused : public EServerError {
public:
    using EServerError::EServerError;
};
// A unique violation (23505): a key already stored.
class EKeyClash : public EValuesRefused {
public:
    using EValuesRefused::EValuesRefused;
};
// A lock not had within its bound (55P03 lock_not_available: the wait that lock_timeout ends, or NOWAIT).
class ELockTimeout : public EServerError {
public:
    using EServerError::EServerError;
};
// The server gave the transaction up for another's (40001 serialization failure, 40P01 deadlock): the
// same work may succeed when tried again.
class ESerializationFailure : public EServerError {
public:
    using EServerError::EServerError;
};
// The statement was cancelled (57014 query_canceled: the statement_timeout a DBA set, a cancel request):
// the same statement may pass at another time.
class ECancelled : public EServerError {
public:
    using EServerError::EServerError;
};
// The server refused the login (class 28: 28P01 a wrong password, 28000 a user it does not know or that its
// access rules turn away).
class ELoginRefused : public EServerError {
public:
    using EServerError::EServerError;
};
// The session is gone: the statement failed with it (a terminated backend, a restart, a network that
// dropped: the connection is closed after the failure, whatever the server's code or none), the transaction
// it belonged to went with an earlier loss, or a statement inside a SessionBound scope found the scope's
// session ended (which is never replaced). The code is the server's when it gave one, else empty. A code of
// a connection failure on a session that stays open (a trigger's RAISE, a protocol violation the server
// survives) is no loss: it raises EServerError.
class ESessionLost : public EServerError {
public:
    explicit ESessionLost(std::string message, std::string sqlstate = "")
        : EServerError(std::move(message), std::move(sqlstate)) {}
};
// A COMMIT went to the server and its answer never came back: the session was lost with it, so the
// transaction may have been stored or not. It carries what a new session needs to ask the server: the
// transaction's number (txid_current, 0 when it wrote nothing) and the server process that ran it.
// Everything that treats a lost session as such still does (it is an ESessionLost, and the connection reads
// as not connected).
class ECommitUnknown : public ESessionLost {
public:
    ECommitUnknown(std::string message, int64_t xid, int backendPid)
        : ESessionLost(std::move(message)), xid_(xid), pid_(backendPid) {}
    int64_t Xid() const noexcept { return xid_; }
    int BackendPid() const noexcept { return pid_; }

private:
    int64_t xid_;
    int pid_;
};
// A COMMIT that the server answered with a rollback: an earlier statement had aborted the transaction, and
// nothing of it is stored. Not ECommitUnknown: here the outcome is known.
class ECommitRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Codes that a caller tells apart where no type above decides its path; every other code is compared only
// in RaiseServerError.
namespace sqlstate {
inline constexpr std::string_view kInvalidCatalogName = "3D000";           // no database of that name
inline constexpr std::string_view kInsufficientPrivilege = "42501";        // this login may not
inline constexpr std::string_view kObjectNotInPrerequisiteState = "55000"; // a database taking no connections
inline constexpr std::string_view kDuplicateTable = "42P07";
inline constexpr std::string_view kDuplicateObject = "42710";
inline constexpr std::string_view kInvalidPassword =
    "28P01"; // also a password the server asked and none given
} // namespace sqlstate

// Whether e is a failure of type E: for a caller that sorts the failures of one catch by their kind.
template <class E> bool Is(const std::exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// Raises what a statement that the server refused with sqlstate raises: the type of its family above. With
// sessionGone (the session ended with the statement) it is ESessionLost whatever the code, and never
// without.
[[noreturn]] void RaiseServerError(std::string message, std::string sqlstate, std::string schema = "",
                                   std::string table = "", std::string constraint = "",
                                   bool sessionGone = false);

// What became of a transaction whose commit answer was lost, as the server tells it on a new session.
enum class CommitOutcome { Committed, Aborted, Unknown };
struct CommitVerdict {
    CommitOutcome Outcome = CommitOutcome::Unknown;
    // How it was learnt, or why it could not be: one line for the log.
    std::string How;
};
// Asks on conn (which opens a new session in place of the lost one) the status of the transaction. One
// still in progress (its COMMIT never reached the server, or the server is still at it) is ended by
// terminating its server process, when that process still runs that transaction, and asked again for up to
// a few seconds: a transaction that was committing finishes first, any other is rolled back. A server that
// takes no session (it may be restarting) is tried again for ten seconds. Unknown when the server cannot be
// reached, has no such function or refuses it, or the transaction is still running. Never raises.
CommitVerdict OutcomeOfLostCommit(Connection& conn, const ECommitUnknown& e);

// Whether a failure ended the connection's session: it is ESessionLost, or the connection is no longer
// open (it failed to open anew, say).
bool SessionEnded(const std::exception& e, const Connection& conn);

// The SQLSTATE of what a statement raised; empty for any other failure (a lost connection included, when
// the server gave no code).
std::string SqlState(const std::exception& e);
// True when the server refused a statement for the values it was given (EValuesRefused), but a clash on a
// table's primary key (below).
bool RefusedForItsValues(const std::exception& e, Connection& conn);
// How every line says that the server refused a statement for its values (RefusedForItsValues), after the
// name of what was refused: "recusado pelo banco de dados (SQLSTATE nnnnn)<where>: <the server's message>"
// ("recusada" after a feminine name), the message quoted as a line quotes outside text: escaped, the
// backslash too, within its bound.
std::string RefusalText(const std::exception& e, std::string_view where = {}, bool feminine = false);
// True when a key clash (EKeyClash) fell on the primary key of its table. The rows this program inserts
// draw that key from the table's sequence, so such a clash says the sequence is behind the table, not that
// the row's values are wrong. Asks the server which constraint it was; the connection must be usable (out of
// the failed transaction, or back at a savepoint). False when that cannot be told.
bool ClashOnPrimaryKey(const std::exception& e, Connection& conn);

} // namespace db
