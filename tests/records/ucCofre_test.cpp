// Safe settings, deposits and withdrawals: the reads an import and the automatic sangria rely on.
#include "records/ucConfigPistaCofreDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucSaqueCofreDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/datetime.h"

#include <atomic>
#include <mutex>
#include <thread>

using TConfigPistaCofreDaoTest = StationDbTest;

TEST_F(TConfigPistaCofreDaoTest, SafeSettingsOfATerminal) {
    auto c = TConfigPistaCofreDao(Con(), false).Read(1);
    EXPECT_EQ(c->COFRE_MODELO, "GUNNEBO");
    EXPECT_EQ(c->COFRE_ATIVO, "SIM");
    EXPECT_EQ(c->COFRE_TERMINAL, "T1");
    EXPECT_EQ(c->COFRE_CNPJ, "11.222.333/0001-81"); // key stored in lower case
    EXPECT_EQ(c->COFRE_SANGRIA_AUTOMATICA, "SIM");  // blanks take the default
    EXPECT_EQ(c->COFRE_SANGRIA_POR_FUNCIONARIO, "NAO");
    EXPECT_EQ(c->COFRE_USA_PROXY, "null"); // a null value is not replaced by the default here
}

TEST_F(TConfigPistaCofreDaoTest, TerminalWithoutSafeRowsReadsAsEmptySettings) {
    TConfigPistaCofreDao dao(Con(), false);
    for (int32_t pdv : {2, 99}) {
        auto c = dao.Read(pdv);
        EXPECT_EQ(c->COFRE_MODELO, "") << pdv;
        EXPECT_EQ(c->COFRE_SANGRIA_AUTOMATICA, "") << pdv;
        EXPECT_EQ(c->COFRE_CHAVE_ACESSO, "") << pdv;
    }
    Exec("INSERT INTO configpista VALUES ('002', 'COFRE', 'COFRE_MODELO', 'PERTO', '')");
    EXPECT_EQ(dao.Read(2)->COFRE_MODELO, "PERTO");
    EXPECT_EQ(dao.Read(1)->COFRE_MODELO, "GUNNEBO");
}

using TDepositoCofreDaoTest = StationDbTest;

TEST_F(TDepositoCofreDaoTest, LastDepositTimeByTerminal) {
    TDepositoCofreDao dao(Con(), false);
    EXPECT_EQ(dao.getHoraUltimoDepositoPorTerminal("T1").Value, Momento(2025, 6, 12, 10).Value);
    EXPECT_EQ(dao.getHoraUltimoDepositoPorTerminal("").Value, Momento(2025, 6, 12, 11).Value);
    TDateTime hoje;
    ASSERT_TRUE(TryParseIsoDateTime(Scalar("select current_date::text"), hoje));
    EXPECT_EQ(dao.getHoraUltimoDepositoPorTerminal("T3").Value, hoje.Value);

    TsaqueCofreDao saques(Con(), false);
    EXPECT_EQ(saques.getHoraUltimosaquePorTerminal("T1").Value, Momento(2025, 6, 12, 12).Value);
    EXPECT_EQ(saques.getHoraUltimosaquePorTerminal("").Value, Momento(2025, 6, 12, 12).Value);
    EXPECT_EQ(saques.getHoraUltimosaquePorTerminal("T2").Value, hoje.Value);
}

// The vendor's id compares without its blanks ("S4T " sent once, "S4T" the next time, is one deposit); case,
// quotes and the terminal compare exactly.
TEST_F(TDepositoCofreDaoTest, DuplicateIsFoundByTrimmedReferenceAndExactTerminal) {
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (10, now(), 'S4T ', 'T1'), (10, now(), '\xe2\x80\x8bN\xc3\xa0\xc2\xa0', 'T1')");
    TDepositoCofreDao dao(Con(), false);
    struct Caso {
        const char* referencia;
        const char* terminal;
        bool existe;
    };
    const Caso casos[] = {
        {"123", "T2", true},
        {"123", "T1", false},
        {"123", "t2", false},
        {"123 ", "T2", true},
        {" 123", "T2", true},
        {"A1", "T1", true},
        {"O'REF", "T1", true},
        {"O''REF", "T1", false},
        {"x' or '1'='1", "T1", false},
        {"A1", "", false},
        {"S4T", "T1", true},
        {"S4T ", "T1", true},
        {"s4t", "T1", false},
        {"S4T", "T1 ", false},
        // Any blank of an id, as the readers trim it; a letter whose last byte is a blank's stays whole.
        {"S4T\xc2\xa0", "T1", true},
        {"\xef\xbb\xbfS4T\xe2\x80\x8b\xe2\x80\xa8", "T1", true},
        {"\xc2\x85S4T\xe3\x80\x80", "T1", true},
        {"N\xc3\xa0", "T1", true},
        {"N", "T1", false},
        {"N\xc3\xa0\xe2\x80\x87", "T1", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dao.DepositoExistente(c.referencia, c.terminal), c.existe)
            << c.referencia << " / " << c.terminal;

    TsaqueCofreDao saques(Con(), false);
    EXPECT_TRUE(saques.saqueExistente("S1", "T1"));
    EXPECT_FALSE(saques.saqueExistente("A1", "T1")); // a deposit's id is no withdrawal
    EXPECT_FALSE(saques.saqueExistente("S1", "T1 "));
    EXPECT_TRUE(saques.saqueExistente(" S1 ", "T1"));
}

// On every encoding a station's database has, an id compares without its blanks whether the code page holds
// its blanks and letters or not: a letter of the code page stays the byte stored beside a blank it lacks.
TEST(RegistroCofreExistente, AnIdComparesWithoutItsBlanksOnEveryEncoding) {
    for (const char* codificacao : {"UTF8", "SQL_ASCII", "WIN1252", "LATIN1"}) {
        SCOPED_TRACE(codificacao);
        const testsupport::PgTestDb banco({}, std::string("ENCODING '") + codificacao +
                                                  "' LC_COLLATE 'C' LC_CTYPE 'C'");
        db::Connection con(testsupport::SettingsFor(banco));
        con.Execute("CREATE TABLE ids (ref varchar, terminal varchar)");
        for (const char* ref : {"P\u00c901 ", "P\u00c902\u2713"})
            con.Execute("INSERT INTO ids VALUES ($1, 'T1')", {std::string(ref)});
        const std::pair<const char*, bool> casos[] = {
            {"P\u00c901", true},
            {"P\u00c901\u2007", true},
            {"\u3000P\u00c901\u00a0", true},
            {"P\u00c902\u2713\u00a0", true},
            {"P\u00c902\u2713", true},
            {"P\u00c90", false},
        };
        for (const auto& [ref, existe] : casos)
            EXPECT_EQ(RegistroCofreExistente(con, "ids", "ref", "terminal", ref, "T1"), existe) << ref;
    }
}

TEST_F(TDepositoCofreDaoTest, InsertedDepositIsPendingUntilItsSangriaIsSet) {
    TDepositoCofreDao dao(Con(), false);
    TDepositoCofre d;
    d.dec_vl_deposito = 75.25;
    d.dec_ts_deposito = Now();
    d.dec_ds_ref_deposito = "NOVO-1";
    d.dec_ds_ref_funcionario = "USR07";
    d.dec_ds_tipo = "C"; // no terminal: stored as null
    ASSERT_TRUE(dao.incluir(d, false));
    EXPECT_EQ(d.dec_cd_deposito_cofre, 4);
    EXPECT_EQ(
        Scalar(
            "select coalesce(dec_cd_sangria::text, 'null') from deposito_cofre where dec_cd_deposito_cofre = 4"),
        "null");
    EXPECT_TRUE(dao.DepositoExistente("NOVO-1", "")); // reported again, it is found

    auto pendentes = dao.consultaDepositoPendenteSangria(TDepositoCofreDao::InicioJanelaSangria(), 1);
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0]->dec_ds_ref_deposito, "NOVO-1");
    EXPECT_DOUBLE_EQ(pendentes[0]->dec_vl_deposito, 75.25);

    pendentes[0]->dec_cd_sangria = 9;
    ASSERT_TRUE(dao.alterar(*pendentes[0], false));
    EXPECT_TRUE(dao.consultaDepositoPendenteSangria(TDepositoCofreDao::InicioJanelaSangria(), 1).empty());
}

TEST_F(TDepositoCofreDaoTest, PendingDepositsSinceYesterdayOldestFirst) {
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal, "
        "dec_cd_sangria) VALUES "
        "(1, current_date - 2 + time '23:59', 'anteontem', 'T1', NULL), "
        "(2, current_date - 1, 'ontem', 'T1', NULL), "
        "(3, current_date + time '09:00', 'nove', 'T2', NULL), "
        "(4, current_date + time '08:00', 'oito', 'T1', NULL), "
        "(5, current_date + time '07:00', 'feito', 'T1', 3)");
    auto pendentes = TDepositoCofreDao(Con(), false)
                         .consultaDepositoPendenteSangria(TDepositoCofreDao::InicioJanelaSangria(), 1);
    std::vector<std::string> refs;
    for (const auto& d : pendentes)
        refs.push_back(d->dec_ds_ref_deposito);
    EXPECT_EQ(refs, (std::vector<std::string>{"ontem", "oito", "nove"}));
}

// Two installations that find the record table missing at the same moment both go on: the one that loses
// the race to create it reads the table the other made.
TEST_F(TDepositoCofreDaoTest, InstallationsThatMakeTheRecordTableAtOnceBothGoOn) {
    constexpr int kProcessos = 6;
    std::vector<std::unique_ptr<db::Connection>> conexoes;
    for (int i = 0; i < kProcessos; ++i) {
        conexoes.push_back(std::make_unique<db::Connection>(Con().Settings()));
        conexoes.back()->Open();
    }
    for (int rodada = 0; rodada < 15; ++rodada) {
        Exec("DROP TABLE IF EXISTS tavernel_instalacao_deposito");
        std::atomic<int> prontos{0};
        std::atomic<int> falhas{0};
        std::string erro;
        std::mutex m;
        std::vector<std::thread> th;
        for (int i = 0; i < kProcessos; ++i)
            th.emplace_back([&, i] {
                ++prontos;
                while (prontos.load() < kProcessos)
                    std::this_thread::yield();
                try {
                    TDepositoCofreDao(*conexoes[i], false)
                        .consultaDepositoPendenteSangria(TDepositoCofreDao::InicioJanelaSangria(), i + 1);
                } catch (const std::exception& e) {
                    ++falhas;
                    std::lock_guard<std::mutex> l(m);
                    erro = e.what();
                }
            });
        for (auto& t : th)
            t.join();
        ASSERT_EQ(falhas.load(), 0) << "round " << rodada << ": " << erro;
    }
}
