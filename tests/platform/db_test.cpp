#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "tests/fakes/PgProxy.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using testsupport::PgTestDb;

using testsupport::SettingsFor;

struct DbTest : ::testing::Test {
    PgTestDb t;
    db::Connection c{SettingsFor(t)};
    void TearDown() override { ResetFormatSettings(); }
    std::string Scalar(const std::string& sql, const db::Params& p = {}) {
        auto r = c.Query(sql, p);
        return r.Fields(0).RawText();
    }
};

TEST_F(DbTest, ConnectsFromSettingsWithTheSessionOptions) {
    c.Open();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(Scalar("SHOW DateStyle"), "ISO, DMY");
    EXPECT_EQ(Scalar("SHOW client_encoding"), "UTF8");
    EXPECT_EQ(Scalar("SELECT current_setting('application_name')"), "Tavernel");
    EXPECT_EQ(Scalar("SELECT current_database()"), t.Name());
    c.Close();
    EXPECT_FALSE(c.Connected());
    // A statement on a closed connection connects again.
    EXPECT_EQ(Scalar("SELECT 1"), "1");
}

TEST_F(DbTest, QuotedLiteralsKeepTheirBackslashesWhateverTheServersDefault) {
    // A server (or database) whose default is the old escaping: every connection switches it on.
    c.Execute("ALTER DATABASE " + c.QuoteIdentifier(t.Name()) + " SET standard_conforming_strings = off");
    db::Connection fresh{SettingsFor(t)};
    auto r = fresh.Query("SELECT current_setting('standard_conforming_strings'), 'a\\b', length('a\\b')");
    EXPECT_EQ(r.Fields(0).RawText(), "on");
    EXPECT_EQ(r.Fields(1).RawText(), "a\\b");
    EXPECT_EQ(r.Fields(2).RawText(), "3");
}

TEST_F(DbTest, ParameterListKeepsItsOrder) {
    auto s = c.Settings();
    s.Password = "secret";
    c.SetSettings(s);
    std::vector<std::string> want = {
        "Server=" + s.Host, "DataBase=" + t.Name(),     "Password=secret", "User_name=" + s.User,
        "DriverID=PG",      "ApplicationName=Tavernel", "Port=" + s.Port};
    EXPECT_EQ(c.ParamList(), want);
}

TEST(DbConnect, FailureRaisesTheServerMessageWithoutThePassword) {
    PgTestDb t;
    struct Case {
        const char* what;
        db::ConnectionSettings s;
        const char* expect;
        const char* sqlstate; // the server's code of a refused session; none when no server answered
    };
    auto good = SettingsFor(t);
    auto wrongDb = good;
    wrongDb.Database = "no_such_database_here";
    wrongDb.Password = "pw-hidden";
    auto closedPort = good;
    closedPort.Port = "1";
    closedPort.Password = "pw-hidden";
    auto wrongUser = good;
    wrongUser.User = "no_such_user_here";
    wrongUser.Password = "pw-hidden";
    // The role whose password the server checks (scripts/with-postgres), whether it exists or not: a wrong
    // password, and none at all (which the client itself gives up on, without a code from the server), are
    // both a refused login.
    auto wrongPassword = good;
    wrongPassword.User = "tavernel_senha_scram";
    wrongPassword.Password = "pw-hidden";
    auto noPassword = wrongPassword;
    noPassword.Password.clear();
    for (const auto& k :
         {Case{"database", wrongDb, "FATAL: database \"no_such_database_here\" does not exist", "3D000"},
          Case{"port", closedPort, "failed", ""},
          Case{"user", wrongUser, "failed: FATAL: role \"no_such_user_here\" does not exist", "28000"},
          Case{"password", wrongPassword, "tavernel_senha_scram", "28P01"},
          Case{"no password", noPassword, "", "28P01"}}) {
        db::Connection c(k.s);
        try {
            c.Open();
            ADD_FAILURE() << k.what;
        } catch (const EDatabaseError& e) {
            std::string m = e.Message();
            EXPECT_NE(m.find(k.expect), std::string::npos) << m;
            EXPECT_EQ(m.find("pw-hidden"), std::string::npos) << m;
            EXPECT_EQ(m.find('\n'), std::string::npos) << m;
            EXPECT_EQ(m.find("LOCATION"), std::string::npos) << m;
            EXPECT_EQ(db::SqlState(e), k.sqlstate) << m;
            EXPECT_EQ(db::Is<db::ELoginRefused>(e), std::string(k.sqlstate).rfind("28", 0) == 0) << m;
        }
        EXPECT_FALSE(c.Connected());
    }
}

TEST_F(DbTest, BoundTextIsStoredLiterally) {
    c.Execute("CREATE TABLE t (id int, s varchar(100))");
    const std::string nasty = "O'Brien\"; DROP TABLE t; -- \\ :param $1 {fn now()}";
    EXPECT_EQ(c.Execute("INSERT INTO t VALUES ($1, $2)", {1, nasty}), 1);
    EXPECT_EQ(t.Scalar("SELECT s FROM t WHERE id = 1"), nasty);
    // The same text as an untyped comparison value, and a placeholder-like text in the statement itself.
    EXPECT_EQ(Scalar("SELECT count(*) FROM t WHERE s = $1", {nasty}), "1");
    EXPECT_EQ(Scalar("SELECT ':x ?'"), ":x ?");
}

// A station database of a single-byte encoding (SQL_ASCII, where the point of sale writes Windows-1252,
// WIN1252, LATIN1): what it stored reads as the station spells it, and what the program writes goes in the
// bytes the point of sale reads, bound or in the statement's text; a character the code page has no byte for
// keeps its UTF-8 bytes, and a text cut to its column fits it as the server counts.
TEST(DbWindows1252, ADatabaseKeptInWindows1252IsReadAndWrittenAsTheStationSpellsIt) {
    struct Caso {
        const char* nome;
        text::DbEncoding codificacao;
    };
    for (const Caso& caso :
         {Caso{"SQL_ASCII", text::DbEncoding::SqlAscii}, Caso{"WIN1252", text::DbEncoding::Win1252},
          Caso{"LATIN1", text::DbEncoding::Latin1}}) {
        SCOPED_TRACE(caso.nome);
        PgTestDb t({}, std::string("ENCODING '") + caso.nome + "' LC_COLLATE 'C' LC_CTYPE 'C'");
        t.Exec("CREATE TABLE nomes (id int, nome varchar(12), fixo char(8)); INSERT INTO nomes VALUES "
               "(1, '1\xBA TURNO', 'JO\xC3O'), (2, 'Jos\xC3\xA9', NULL)");
        db::Connection c{SettingsFor(t)};
        EXPECT_EQ(c.Encoding(), caso.codificacao);
        auto r = c.Query("SELECT nome, fixo, nome AS \"nº\" FROM nomes ORDER BY id");
        EXPECT_EQ(r.Fields(0).AsString(), "1º TURNO");
        EXPECT_EQ(r.Fields(1).AsString(), "JOÃO");
        EXPECT_EQ(r.Columns(2).Name, "nº");
        r.Next();
        EXPECT_EQ(r.Fields(0).AsString(), "José"); // UTF-8 that another writer stored stays
        EXPECT_EQ(c.Query("SELECT id FROM nomes WHERE nome = $1", {"1º TURNO"}).Fields(0).AsString(), "1");

        // A full-width name fits its column: one byte per character.
        c.Execute("INSERT INTO nomes VALUES (3, $1, 'N\u00BA 1')", {"PISTA Nº 1 º"});
        EXPECT_EQ(t.Scalar("SELECT nome || '|' || fixo FROM nomes WHERE id = 3"),
                  "PISTA N\xBA 1 \xBA|N\xBA 1");
        c.Execute("INSERT INTO nomes VALUES (4, $1, NULL)", {db::Param("PISTA → 1", db::ParamType::Text)});
        EXPECT_EQ(t.Scalar("SELECT nome FROM nomes WHERE id = 4"), "PISTA → 1");
        EXPECT_EQ(c.Query("SELECT nome FROM nomes WHERE id = 4").Fields(0).AsString(), "PISTA → 1");
        // Cut to the column: twelve characters of the code page, or twelve bytes of UTF-8.
        for (const std::string longo : {"PISTA Nº 1 DO PÁTIO", "PISTA → 1 DO PÁTIO", "→→→→→"}) {
            const std::string cortado = text::CutToColumn(longo, 12, c.Encoding());
            c.Execute("INSERT INTO nomes VALUES (5, $1, NULL)", {cortado});
            EXPECT_EQ(c.Query("SELECT nome FROM nomes WHERE id = 5 AND nome = $1", {cortado}).RecordCount(),
                      1)
                << cortado;
            EXPECT_EQ(text::StartsText(cortado, longo), true);
            c.Execute("DELETE FROM nomes WHERE id = 5");
        }
        EXPECT_EQ(text::CutToColumn("PISTA Nº 1 DO PÁTIO", 12, c.Encoding()), "PISTA Nº 1 D");
        EXPECT_EQ(text::CutToColumn("PISTA → 1 DO PÁTIO", 12, c.Encoding()), "PISTA → 1 ");
        EXPECT_EQ(text::CutToColumn("→→→→→", 12, c.Encoding()), "→→→→");

        // The server's words quoting a stored value, and a session opened anew, read the same way.
        try {
            c.Query("SELECT nome::int FROM nomes WHERE id = 1");
            ADD_FAILURE() << "converted";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("\"1º TURNO\""), std::string::npos) << e.what();
        }
        c.Close();
        EXPECT_EQ(c.Query("SELECT fixo FROM nomes WHERE id = 1").Fields(0).AsString(), "JOÃO");
    }
}

// On a database of an encoding the server converts to (LATIN9 here), a character that encoding lacks is the
// values' fault only when the statement's own text is ASCII: the program's own text is never taken for a
// refusal of the values it was given.
TEST(DbWindows1252, ACharacterTheServerLacksInTheStatementsOwnTextIsNoRefusalOfItsValues) {
    PgTestDb t({}, "ENCODING 'LATIN9' LC_COLLATE 'C' LC_CTYPE 'C'");
    db::Connection c{SettingsFor(t)};
    EXPECT_EQ(c.Encoding(), text::DbEncoding::Converted);
    const std::string sql = "SELECT count(*) FROM pg_class WHERE relname = $1 OR relname = '\u1680'";
    try {
        c.Query(sql, {"x"});
        ADD_FAILURE() << "converted";
    } catch (const std::exception& e) {
        EXPECT_EQ(db::SqlState(e), "22P05");
        EXPECT_FALSE(db::RefusedForItsValues(e, c)) << e.what();
    }
    try {
        c.Query("SELECT count(*) FROM pg_class WHERE relname = $1", {"\u1680"});
        ADD_FAILURE() << "converted";
    } catch (const std::exception& e) {
        EXPECT_TRUE(db::RefusedForItsValues(e, c)) << e.what();
    }
}

// A text holding a NUL byte cannot be stored as it stands: it is refused as a value (class 22), never cut at
// the NUL, so that two texts that differ only after one are never taken for the same.
TEST_F(DbTest, ATextHoldingANulIsRefusedForItsValueNeverCut) {
    c.Execute("CREATE TABLE t (id int, s varchar(100))");
    const std::string nul("REF\0A", 5);
    const db::Params casos[] = {
        {1, nul},
        {1, db::Param(nul, db::ParamType::Text)},
        {1, db::Param::Untyped(nul)},
    };
    for (const db::Params& p : casos) {
        try {
            c.Execute("INSERT INTO t VALUES ($1, $2)", p);
            ADD_FAILURE() << "stored";
        } catch (const std::exception& e) {
            EXPECT_EQ(db::SqlState(e), "22021");
            EXPECT_TRUE(db::RefusedForItsValues(e, c));
        }
    }
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM t"), "0");
}

TEST_F(DbTest, ParametersAreTypedByValueAndByMark) {
    struct Case {
        const char* what;
        db::Param p;
        const char* type;
        const char* text;
    };
    const TDateTime ts = EncodeDateTime(2025, 6, 9, 14, 5, 7);
    const Case cases[] = {
        {"bool", true, "boolean", "t"},
        {"int", 42, "integer", "42"},
        {"bigint", static_cast<long long>(INT64_C(5000000000)), "bigint", "5000000000"},
        {"double", 150.5, "double precision", "150.5"},
        {"text", std::string("abc"), "text", "abc"},
        {"timestamp", ts, "timestamp without time zone", "2025-06-09 14:05:07"},
        {"date", db::Param::Date(ts), "date", "2025-06-09"},
        {"time", db::Param::Time(ts), "time without time zone", "14:05:07"},
        {"timestamp from day-first text", db::Param::Timestamp("09/06/2025 14:05:07"),
         "timestamp without time zone", "2025-06-09 14:05:07"},
        {"untyped number", db::Param::Untyped(12.5), "text", "12.5"},
        {"null", db::Param::Null(), "text", "<null>"},
        {"empty", Variant(), "text", "<null>"},
        {"null date", db::Param::Date(Variant::Null()), "date", "<null>"},
    };
    for (const auto& k : cases) {
        // An untyped value takes its type from the context; alone in a select list it becomes text.
        auto r = c.Query("SELECT pg_typeof(x)::text, x FROM (SELECT $1 AS x) s", {k.p});
        EXPECT_EQ(r.Fields(0).AsString(), k.type) << k.what;
        EXPECT_EQ(r.Fields(1).IsNull() ? "<null>" : r.Fields(1).RawText(), k.text) << k.what;
    }
    // An untyped text takes the type the context asks for, as a quoted literal would.
    c.Execute("CREATE TABLE n (id int, v numeric(18,2))");
    EXPECT_EQ(c.Execute("INSERT INTO n VALUES ($1, $2)", {db::Param::Untyped("7"), 150.5}), 1);
    EXPECT_EQ(Scalar("SELECT v FROM n WHERE id = $1", {db::Param::Untyped("7")}), "150.50");
}

TEST_F(DbTest, DayFirstLiteralReadsDayFirst) {
    auto r = c.Query("SELECT '09/06/2025 14:05:07'::timestamp, '01/02/2025'::date");
    EXPECT_EQ(r.Fields(0).AsDateTime(), EncodeDateTime(2025, 6, 9, 14, 5, 7));
    EXPECT_EQ(r.Fields(1).AsDateTime(), EncodeDate(2025, 2, 1));
}

TEST_F(DbTest, ColumnsCarryTheOldPlatformsFieldTypes) {
    c.Execute(
        "CREATE DOMAIN char_8 AS char(8);"
        "CREATE TABLE ty (a int2, b int4, c int8, d numeric(18,2), e numeric(20,6), f numeric, g float8,"
        " h varchar(30), i text, j char(5), k bool, l date, m time, n timestamp, o money, p bytea, q uuid,"
        " r char_8, s timestamptz)");
    struct Case {
        TFieldType type;
        int size;
    };
    using enum TFieldType;
    const Case want[] = {{ftSmallint, 0}, {ftInteger, 0},       {ftLargeint, 0}, {ftBCD, 2},
                         {ftFMTBcd, 6},   {ftFMTBcd, 0},        {ftFloat, 0},    {ftWideString, 30},
                         {ftWideMemo, 0}, {ftFixedWideChar, 5}, {ftBoolean, 0},  {ftDate, 0},
                         {ftTime, 0},     {ftDateTime, 0},      {ftCurrency, 0}, {ftBlob, 0},
                         {ftGuid, 38},    {ftFixedWideChar, 8}, {ftDateTime, 0}};
    auto r = c.Query("SELECT * FROM ty");
    ASSERT_EQ(r.FieldCount(), static_cast<int>(std::size(want)));
    for (int i = 0; i < r.FieldCount(); ++i) {
        EXPECT_EQ(FieldTypeName(r.Columns(i).FieldType), FieldTypeName(want[i].type)) << r.Columns(i).Name;
        EXPECT_EQ(r.Columns(i).Size, want[i].size) << r.Columns(i).Name;
    }
    EXPECT_EQ(r.Columns(3).Precision, 18);
    EXPECT_EQ(r.FindField("H"), 7);
    EXPECT_EQ(r.FindField("zz"), -1);
    EXPECT_THROW(r.FieldByName("zz"), EDatabaseError);
}

TEST_F(DbTest, GettersConvertAsTheOldFieldsDid) {
    auto r = c.Query("SELECT 12.5::float8, 150.50::numeric(18,2), '2025-06-09'::date, '14:05:07'::time,"
                     " '2025-06-09 14:05:07'::timestamp, 'ab   '::char(5), true, 42, '12'::text, 'x'::text,"
                     " 1234.56::money, '\\x41420a'::bytea, '2025-06-09 00:00:00'::timestamp");
    EXPECT_EQ(r.Fields(0).AsString(), "12,5");
    EXPECT_EQ(r.Fields(1).AsString(), "150,5");
    EXPECT_DOUBLE_EQ(r.Fields(1).AsFloat(), 150.5);
    EXPECT_EQ(r.Fields(2).AsString(), "09/06/2025");
    EXPECT_EQ(r.Fields(2).AsDateTime(), EncodeDate(2025, 6, 9));
    EXPECT_EQ(r.Fields(3).AsString(), "14:05:07");
    EXPECT_EQ(r.Fields(4).AsString(), "09/06/2025 14:05:07");
    EXPECT_EQ(r.Fields(5).AsString(), "ab");
    EXPECT_TRUE(r.Fields(6).AsBoolean());
    EXPECT_EQ(r.Fields(6).AsString(), "True");
    EXPECT_EQ(r.Fields(7).AsInteger(), 42);
    EXPECT_EQ(r.Fields(7).AsVariant(), Variant(42));
    EXPECT_EQ(r.Fields(8).AsInteger(), 12);
    EXPECT_THROW(r.Fields(9).AsInteger(), EConvertError);
    EXPECT_DOUBLE_EQ(r.Fields(10).AsFloat(), 1234.56);
    EXPECT_EQ(r.Fields(11).AsString(), "AB\n");
    EXPECT_EQ(r.Fields(12).AsString(), "09/06/2025");
    EXPECT_THROW(r.Fields(2).AsInteger(), EDatabaseError);

    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ShortDateFormat = "yyyy-MM-dd";
    FormatSettings().DateSeparator = '-';
    EXPECT_EQ(r.Fields(0).AsString(), "12.5");
    EXPECT_EQ(r.Fields(2).AsString(), "2025-06-09");
}

TEST_F(DbTest, NullsAndMissingRowsReadEmpty) {
    auto r = c.Query("SELECT NULL::int AS a, NULL::text AS b, NULL::date AS c WHERE $1", {db::Param(true)});
    ASSERT_EQ(r.RecordCount(), 1);
    auto empty = c.Query("SELECT 1::int AS a, 'x'::text AS b, now()::date AS c WHERE false");
    for (auto* res : {&r, &empty}) {
        EXPECT_TRUE(res->Fields(0).IsNull());
        EXPECT_EQ(res->Fields(0).AsInteger(), 0);
        EXPECT_EQ(res->Fields(1).AsString(), "");
        EXPECT_EQ(res->Fields(2).AsDateTime(), TDateTime());
        EXPECT_TRUE(res->Fields(2).AsVariant().IsNull());
    }
    EXPECT_TRUE(empty.Eof());
}

TEST_F(DbTest, CursorWalksRowsAndCountsAffectedRows) {
    c.Execute("CREATE TABLE r (id int)");
    EXPECT_EQ(c.Execute("INSERT INTO r SELECT generate_series(1, 3)"), 3);
    EXPECT_EQ(c.Execute("UPDATE r SET id = id WHERE id > 5"), 0);
    auto res = c.Query("SELECT id FROM r ORDER BY id");
    std::vector<int> seen;
    for (res.First(); !res.Eof(); res.Next())
        seen.push_back(res.FieldByName("ID").AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(res.Value(2, 0).AsInteger(), 3);
    EXPECT_EQ(c.Query("DELETE FROM r WHERE id = 1").RowsAffected(), 1);
    // Several statements in one text without parameters.
    EXPECT_EQ(c.Execute("INSERT INTO r VALUES (10); DELETE FROM r WHERE id >= 2"), 3);
}

TEST_F(DbTest, StatementErrorsRaiseTheServerMessage) {
    try {
        c.Execute("SELECT * FROM missing_table");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "relation \"missing_table\" does not exist");
    }
    EXPECT_TRUE(c.Connected());
}

// A transaction and a save point are two things: a start within a transaction is refused rather than
// turned into a save point, and a commit with a save point still open commits nothing, so whoever commits
// knows it commits.
TEST_F(DbTest, TransactionsAndSavePointsAreNeverTakenOneForTheOther) {
    c.Execute("CREATE TABLE x (id int)");
    EXPECT_FALSE(c.InTransaction());
    EXPECT_THROW(c.Savepoint(), EDatabaseError) << "a save point outside a transaction";
    c.StartTransaction();
    EXPECT_TRUE(c.InTransaction());
    c.Execute("INSERT INTO x VALUES ($1)", {1});
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM x"), "0"); // not visible to others yet
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM x"), "0");

    c.StartTransaction();
    c.Execute("INSERT INTO x VALUES (2)");
    EXPECT_THROW(c.StartTransaction(), EDatabaseError);
    c.Savepoint();
    c.Execute("INSERT INTO x VALUES (3)");
    c.RollbackToSavepoint();
    c.Savepoint();
    c.Execute("INSERT INTO x VALUES (4)");
    c.Savepoint();
    c.Execute("INSERT INTO x VALUES (5)");
    EXPECT_EQ(c.Savepoints(), 2);
    c.ReleaseSavepoint();
    c.ReleaseSavepoint();
    EXPECT_THROW(c.ReleaseSavepoint(), EDatabaseError) << "none is left";
    EXPECT_TRUE(c.InTransaction());
    c.Commit();
    EXPECT_EQ(t.Scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM x"), "2,4,5");

    // A commit with a save point still open stores nothing: it never commits only a part.
    c.StartTransaction();
    c.Execute("INSERT INTO x VALUES (9)");
    c.Savepoint();
    EXPECT_THROW(c.Commit(), EDatabaseError);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM x WHERE id = 9"), "0");

    // A rollback ends the whole transaction, its save points with it.
    c.StartTransaction();
    c.Execute("INSERT INTO x VALUES (6)");
    c.Savepoint();
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(c.Savepoints(), 0);

    // A commit after a failed statement does not report success, nor that its outcome is unknown.
    c.StartTransaction();
    c.Execute("INSERT INTO x VALUES (7)");
    EXPECT_THROW(c.Execute("INSERT INTO x VALUES ('no')"), EDatabaseError);
    try {
        c.Commit();
        ADD_FAILURE() << "the commit of an aborted transaction succeeded";
    } catch (const db::ECommitUnknown&) {
        ADD_FAILURE() << "the server answered: the outcome is known";
    } catch (const db::ECommitRefused& e) {
        EXPECT_STREQ(e.ClassName(), "EDatabaseError");
    }
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM x"), "3");
    EXPECT_THROW(c.Commit(), EDatabaseError);

    // A commit the server refuses with an error (a deferred constraint) ends the transaction: the connection
    // takes the next one.
    c.Execute("CREATE TABLE d (id int UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    c.Execute("INSERT INTO d VALUES (1)");
    c.StartTransaction();
    c.Execute("INSERT INTO d VALUES (1)");
    EXPECT_THROW(c.Commit(), db::EKeyClash);
    EXPECT_FALSE(c.InTransaction());
    c.StartTransaction();
    c.Execute("INSERT INTO d VALUES (2)");
    c.Commit();
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM d"), "2");
}

// Each failure the server gives is raised once as the type of its kind, and stays an EDatabaseError that
// log lines name so, with the server's code. A session is lost when it ended, never for a code alone: a
// point of sale's trigger may raise a connection failure's code, and the server answers a statement given the
// wrong number of values with a protocol violation (08P01), on a session that stays open.
TEST_F(DbTest, EachServerFailureIsRaisedAsTheTypeOfItsKind) {
    enum Tipo { Valores, Chave, Bloqueio, Serializacao, Cancelado, Login, Outro };
    const struct {
        const char* sqlstate;
        Tipo tipo;
    } casos[] = {
        {"22003", Valores},      {"22P02", Valores},   {"23502", Valores},  {"23514", Valores},
        {"54000", Valores},      {"23505", Chave},     {"55P03", Bloqueio}, {"40001", Serializacao},
        {"40P01", Serializacao}, {"08006", Outro},     {"08P01", Outro},    {"57P01", Outro},
        {"57P03", Outro},        {"57014", Cancelado}, {"28P01", Login},    {"28000", Login},
        {"42P01", Outro},        {"P0001", Outro},
    };
    Scalar("SELECT 1");
    const uint64_t sessao = c.Session();
    auto conferir = [&](const std::string& sqlstate, Tipo tipo, const std::function<void()>& comando) {
        try {
            comando();
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.ClassName(), "EDatabaseError");
            EXPECT_EQ(db::SqlState(e), sqlstate);
            EXPECT_EQ(db::Is<db::EValuesRefused>(e), tipo == Valores || tipo == Chave);
            EXPECT_EQ(db::Is<db::EKeyClash>(e), tipo == Chave);
            EXPECT_EQ(db::Is<db::ELockTimeout>(e), tipo == Bloqueio);
            EXPECT_EQ(db::Is<db::ESerializationFailure>(e), tipo == Serializacao);
            EXPECT_EQ(db::Is<db::ECancelled>(e), tipo == Cancelado);
            EXPECT_EQ(db::Is<db::ELoginRefused>(e), tipo == Login);
            EXPECT_FALSE(db::Is<db::ESessionLost>(e)) << "the session is still open";
            EXPECT_FALSE(db::SessionEnded(e, c));
            EXPECT_EQ(db::RefusedForItsValues(e, c), tipo == Valores || tipo == Chave);
        }
        EXPECT_TRUE(c.Connected());
        EXPECT_EQ(c.Session(), sessao);
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.sqlstate);
        conferir(k.sqlstate, k.tipo, [&] {
            c.Execute(std::string("DO $$ BEGIN RAISE EXCEPTION 'falha' USING ERRCODE = '") + k.sqlstate +
                      "'; END $$");
        });
    }
    {
        SCOPED_TRACE("one value for two parameters");
        conferir("08P01", Outro, [&] { c.Query("SELECT $1::int + $2::int", {1}); });
    }

    // A lock not had within lock_timeout, held by another session.
    c.Execute("CREATE TABLE l (id int)");
    db::Connection outra{SettingsFor(t)};
    outra.StartTransaction();
    outra.Execute("LOCK TABLE l");
    c.Execute("SET lock_timeout = '100ms'");
    EXPECT_THROW(c.Execute("INSERT INTO l VALUES (1)"), db::ELockTimeout);
    outra.Rollback();

    // A clash on the table's primary key is a key clash, but not a refusal of the row's values.
    c.Execute("CREATE TABLE k (id int PRIMARY KEY, u int UNIQUE)");
    c.Execute("INSERT INTO k VALUES (1, 1)");
    for (const char* linha : {"(1, 2)", "(2, 1)"}) {
        SCOPED_TRACE(linha);
        const bool primaria = std::string(linha) == "(1, 2)";
        try {
            c.Execute(std::string("INSERT INTO k VALUES ") + linha);
            ADD_FAILURE() << "no clash";
        } catch (const db::EKeyClash& e) {
            EXPECT_EQ(db::ClashOnPrimaryKey(e, c), primaria);
            EXPECT_EQ(db::RefusedForItsValues(e, c), !primaria);
        }
    }

    // A session the server ended under a statement.
    const int pid = std::stoi(Scalar("SELECT pg_backend_pid()"));
    c.StartTransaction();
    outra.Query("SELECT pg_terminate_backend($1, 10000)", {pid});
    EXPECT_THROW(c.Execute("SELECT 1"), db::ESessionLost);
    EXPECT_THROW(c.Commit(), db::ESessionLost) << "the transaction went with its session";
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Scalar("SELECT 1"), "1");
}

TEST_F(DbTest, QuotesIdentifiers) {
    EXPECT_EQ(c.QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

} // namespace

namespace {

// Whatever the transaction's owner does after the loss (a statement, or its save point's end: undone, kept,
// or a new one, or a transaction of its own), the statements after it fail until the owner rolls the transaction back.
TEST_F(DbTest, ALostConnectionInsideATransactionFailsInsteadOfCommittingPiecemeal) {
    c.Execute("CREATE TABLE t(x int)");
    const struct {
        const char* nome;
        bool dentroDoPonto; // the loss comes within a save point
        std::function<void()> depois;
    } casos[] = {
        {"a statement", false, [&] { c.Execute("INSERT INTO t VALUES (2)"); }},
        {"the save point undone", true, [&] { c.RollbackToSavepoint(); }},
        {"the save point kept", true, [&] { c.ReleaseSavepoint(); }},
        {"a new save point", false, [&] { c.Savepoint(); }},
        {"a transaction of its own", false, [&] { c.StartTransaction(); }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        c.StartTransaction();
        c.Execute("INSERT INTO t VALUES (1)");
        if (k.dentroDoPonto) c.Savepoint();
        std::string pid = Scalar("SELECT pg_backend_pid()");
        {
            db::Connection killer{SettingsFor(t)};
            killer.Query("SELECT pg_terminate_backend($1::int, 10000)", {std::stoi(pid)});
        }
        EXPECT_THROW(c.Execute("INSERT INTO t VALUES (2)"), db::ESessionLost);
        // When it fails, it says the session was lost.
        try {
            k.depois();
        } catch (const db::ESessionLost&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not told as a lost session: " << e.what();
        }
        EXPECT_THROW(c.Execute("INSERT INTO t VALUES (3)"), db::ESessionLost)
            << "still inside the lost transaction";
        c.Rollback();
        EXPECT_FALSE(c.InTransaction());
        // Out of the transaction the connection is made again and nothing of the lost work was kept.
        EXPECT_EQ(Scalar("SELECT count(*) FROM t"), "0");
    }
}

} // namespace

namespace {

// A scope that relies on its session (a session lock or setting) never goes on on another one; outside such
// a scope the next statement opens a new session, and the owner is told why the old one ended.
TEST_F(DbTest, ASessionEndedInsideASessionBoundScopeIsNeverReplaced) {
    std::vector<std::string> substituicoes;
    c.SetOnReplaced([&](const std::string& motivo) { substituicoes.push_back(motivo); });
    auto encerrar = [&] {
        const int pid = std::stoi(Scalar("SELECT pg_backend_pid()"));
        db::Connection admin{SettingsFor(t)};
        admin.Query("SELECT pg_terminate_backend($1, 10000)", {pid});
    };
    Scalar("SELECT 1");
    const uint64_t primeira = c.Session();
    {
        db::SessionBound escopo(c);
        c.Execute("SET lock_timeout = '5s'");
        encerrar();
        // The first statement may meet the end itself; none goes on on another session.
        EXPECT_THROW(c.Query("SELECT 1"), EDatabaseError);
        EXPECT_THROW(c.Query("SELECT 1"), db::ESessionLost);
        EXPECT_THROW(c.StartTransaction(), db::ESessionLost);
        EXPECT_FALSE(escopo.Intact());
        EXPECT_TRUE(substituicoes.empty());
    }
    EXPECT_EQ(Scalar("SHOW lock_timeout"), "0") << "a new session, without the scope's setting";
    EXPECT_GT(c.Session(), primeira);
    ASSERT_EQ(substituicoes.size(), 1u);
    EXPECT_NE(substituicoes[0].find("terminating connection due to administrator command"), std::string::npos)
        << substituicoes[0];
    // Closed by its owner and opened again: no replacement to tell.
    c.Close();
    Scalar("SELECT 1");
    EXPECT_EQ(substituicoes.size(), 1u);
}

} // namespace

namespace {

// A COMMIT whose answer never came raises its own failure, and a new session learns from the server what
// became of the transaction: stored (the answer alone was lost), rolled back (the COMMIT itself was lost: the
// session still waiting inside it is ended first), or unknown when the server cannot tell.
TEST_F(DbTest, ACommitWhoseAnswerIsLostIsToldByTheServerOnANewSession) {
    using Perda = fakes::PgProxy::Perda;
    struct Caso {
        const char* nome;
        Perda perda;
        bool semStatus; // a server without txid_status
        db::CommitOutcome esperado;
        const char* linhas;
    };
    const Caso casos[] = {
        {"answer lost", Perda::Resposta, false, db::CommitOutcome::Committed, "1"},
        {"commit lost", Perda::Commit, false, db::CommitOutcome::Aborted, "0"},
        {"no status", Perda::Resposta, true, db::CommitOutcome::Unknown, "1"},
    };
    c.Execute("CREATE TABLE t(x int)");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c.Execute("DELETE FROM t");
        fakes::PgProxy proxy(SettingsFor(t).Host, SettingsFor(t).Port);
        if (caso.semStatus) proxy.Trocar("txid_status", "txid_statux");
        db::ConnectionSettings s = SettingsFor(t);
        s.Port = std::to_string(proxy.Port());
        db::Connection pc{s};
        proxy.PerderCommit("INSERT INTO t", caso.perda);
        pc.StartTransaction();
        pc.Execute("INSERT INTO t VALUES (1)");
        try {
            pc.Commit();
            ADD_FAILURE() << "the commit's answer was lost";
        } catch (const db::ECommitUnknown& e) {
            EXPECT_GT(e.Xid(), 0);
            EXPECT_FALSE(pc.InTransaction());
            const db::CommitVerdict v = db::OutcomeOfLostCommit(pc, e);
            EXPECT_EQ(v.Outcome, caso.esperado) << v.How;
            EXPECT_FALSE(v.How.empty());
        }
        EXPECT_TRUE(proxy.Perdeu());
        EXPECT_EQ(Scalar("SELECT count(*) FROM t"), caso.linhas);
        // The connection goes on on its new session.
        EXPECT_EQ(pc.Query("SELECT 1").Fields(0).RawText(), "1");
    }
}

} // namespace
