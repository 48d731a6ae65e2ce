// The generic data access against the real server: statements built from the mapping, their log lines,
// reads, lists, conversions of rows, and the locking read that settles a row once.
#include "persistence/ucGenericDao.h"

#include "foundation/ucGlobal.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "tests/persistence/fixture_classes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fixture;

namespace {

// Runs each test against a PostgreSQL database of its own, with one connection that the DAO
// objects of the test share. Objects of the mapped classes go in through the DAO, and the outcome
// is judged twice: by the text of the log lines, and by the stored rows, which are read back
// outside the DAO. Log lines are compared down to their spaces, so a change in statement building
// shows up here even when the database would accept it. The later tests add a second connection,
// transactions, a lagging key sequence and a role with fewer rights to pin down locking and retry.
db::ConnectionSettings Configuracao(const testsupport::PgTestDb& t) {
    db::ConnectionSettings s;
    s.Host = testsupport::PgHost();
    s.Port = testsupport::PgPort();
    s.User = testsupport::PgUser();
    s.Database = t.Name();
    s.ConnectTimeoutSeconds = 10;
    return s;
}

// Member order matters: c takes its database name from t, so t must be built first. Members are
// destroyed in reverse, so the connection goes away before the database object it was opened on.
class DaoTest : public ::testing::Test {
protected:
    testsupport::TempStationRoot root;
    testsupport::PgTestDb t{{"station_schema.sql", "persistence_tabelas.sql"}};
    db::Connection c{Configuracao(t)};

    // The classes must be registered before a DAO is used, and the expected log texts hold dates
    // and decimals in one fixed format, so the settings are reset before every test.
    void SetUp() override {
        ResetFormatSettings();
        RegistrarClasses();
    }
    // The command line is state outside the fixture. Without putting it back, a test that adds
    // DEBUG would leave the extra key query lines in the logs of tests that run later in the same
    // process.
    void TearDown() override {
        ResetFormatSettings();
        paths::SetCommandLine(std::vector<std::string>{"test_persistence"});
    }

    std::vector<std::string> Log() const { return testsupport::LogMessages(root.Path()); }
    // An empty log gives an empty text, because back() on an empty vector is undefined. A test
    // that expects a line then fails on the comparison instead of crashing.
    std::string Ultima() const {
        auto l = Log();
        return l.empty() ? "" : l.back();
    }
    // Reads through t and not through c, so a check does not pass through the DAO's own
    // conversions, nor through the role that a test may have set on c.
    std::string Valor(const std::string& sql) const { return t.Scalar(sql); }

    // Leaves dec_ds_num_envelope and dec_cd_sangria unset on purpose, so inserts show how an empty
    // text and a zero reference are written. The 450 milliseconds are there to show that they are
    // dropped: the statement carries 14:05:09.
    static TDepositoCofre Deposito() {
        TDepositoCofre d;
        d.dec_vl_deposito = 150.5;
        d.dec_ts_deposito = EncodeDateTime(2025, 6, 13, 14, 5, 9, 450);
        d.dec_ds_ref_deposito = "A1";
        d.dec_ds_ref_funcionario = "12";
        d.dec_ds_terminal = "001";
        d.dec_ds_tipo = "D";
        return d;
    }
};

} // namespace

TEST_F(DaoTest, DepositInsertUpdateDeleteWithTheirLogLines) {
    // After setval to 56 the next nextval gives 57, which makes the generated key predictable for
    // the exact log texts below.
    t.Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', 56)");
    TGenericDAO<TDepositoCofre> dao(c, false);
    TDepositoCofre d = Deposito();
    d.dec_cd_deposito_cofre = 999; // a class with a key query always gets a fresh key
    ASSERT_TRUE(dao.incluir(d, false));
    // The key is written back into the caller's object, which is what lets the update and delete
    // below address the new row.
    EXPECT_EQ(d.dec_cd_deposito_cofre, 57);
    EXPECT_EQ(
        Ultima(),
        "SQL-INSERT: INSERT INTO deposito_cofre ( dec_cd_deposito_cofre,dec_vl_deposito,dec_ts_deposito,"
        "dec_ds_ref_deposito,dec_ds_ref_funcionario,dec_ds_terminal,dec_ds_num_envelope,dec_ds_tipo,"
        "dec_cd_sangria ) VALUES ( 57,150.5,'13/06/2025 14:05:09','A1','12','001',null,'D', null ) ");
    EXPECT_EQ(Valor("SELECT dec_cd_sangria IS NULL AND dec_ds_num_envelope IS NULL FROM deposito_cofre"),
              "t");
    // The log line shows the date day first; the stored row confirms that it was read as 13 June
    // and that no fraction of a second arrived.
    EXPECT_EQ(Valor("SELECT dec_ts_deposito FROM deposito_cofre"), "2025-06-13 14:05:09");

    ASSERT_TRUE(dao.alterar(d, false)); // still 0: null again
    EXPECT_EQ(Valor("SELECT dec_cd_sangria IS NULL FROM deposito_cofre"), "t");
    // Only a nonzero value is written as a number here: the same column goes from null to 12
    // without any change to the DAO's settings.
    d.dec_cd_sangria = 12;
    ASSERT_TRUE(dao.alterar(d, false));
    EXPECT_EQ(Ultima(),
              "SQL-UPDATE: UPDATE deposito_cofre SET  dec_vl_deposito = 150.5,dec_ts_deposito = "
              "'13/06/2025 14:05:09',dec_ds_ref_deposito = 'A1',dec_ds_ref_funcionario = '12',"
              "dec_ds_terminal = '001',dec_ds_num_envelope = null,dec_ds_tipo = 'D',dec_cd_sangria = 12 "
              "WHERE dec_cd_deposito_cofre = 57");
    EXPECT_EQ(Valor("SELECT dec_cd_sangria FROM deposito_cofre"), "12");

    ASSERT_TRUE(dao.excluir(d));
    EXPECT_EQ(Ultima(), "SQL-DELETE: DELETE  FROM deposito_cofre WHERE dec_cd_deposito_cofre = 57");
    EXPECT_EQ(Valor("SELECT count(*) FROM deposito_cofre"), "0");
    EXPECT_FALSE(dao.excluir(d)); // no such row any more
}

TEST_F(DaoTest, KeyQueryIsLoggedOnlyInDebugMode) {
    TGenericDAO<TDepositoCofre> dao(c, false);
    TDepositoCofre d = Deposito();
    dao.incluir(d, false);
    for (const std::string& l : Log())
        EXPECT_EQ(l.find("SQL-GETKEY"), std::string::npos);
    // The DAO built before this call starts logging its key query, so the mode is looked up when
    // the insert runs and not when the DAO is constructed.
    paths::SetCommandLine(std::vector<std::string>{"test_persistence", "DEBUG"});
    dao.incluir(d, false);
    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    // The key has to be drawn before the insert text can be built, so its line stands just before
    // the insert line. The line break at its end is part of the message.
    EXPECT_EQ(log[log.size() - 2],
              "SQL-GETKEY: select nextval('deposito_cofre_dec_cd_deposito_cofre_seq' )\n");
    // rfind with position 0 can match only at the start, so this is a prefix test; the generated
    // key in the rest of the line does not matter.
    EXPECT_EQ(log.back().rfind("SQL-INSERT: INSERT INTO deposito_cofre", 0), 0u);
}

TEST_F(DaoTest, EveryKindAndAttributeOnInsertAndUpdate) {
    TGenericDAO<TRegistroTeste> dao(c, false);
    TRegistroTeste r;
    // Larger than a 32-bit integer can hold (2147483647), so any narrowing on the way to the
    // statement would change the stored number.
    r.reg_cd_grande = 9000000000LL;
    r.reg_vl_valor = 12.349; // Truncar(2): cut on insert only
    r.reg_vl_duplo = 0;      // a zero floating value is 0, never null
    r.reg_ts_momento = EncodeDateTime(2025, 6, 13, 14, 5, 9);
    r.reg_dt_dia = EncodeDate(2025, 6, 13); // the zero time stays null
    r.reg_bl_ativo = true;
    // The quote must be doubled to keep the whole text inside one literal. If it ended the literal
    // early, the rest would be read as further statements.
    r.reg_ds_nome = "O'Brien; DROP TABLE pst_pai; --";
    r.reg_cd_pai = 0;   // ForeingKey: null
    r.reg_cd_tarde = 0; // ForeingKey after FieldName: 0
    r.reg_ds_criador = "criado";
    r.reg_ds_copia = "duas";
    r.reg_ds_senha = "s3cr3t";
    r.SetDerivado(4);
    ASSERT_TRUE(dao.incluir(r, false));
    EXPECT_EQ(r.reg_cd_registro, 1);
    // 12.349 appears as 12.34, cut and not rounded to 12.35. The password property is masked in
    // this line only; the row read below holds the real text.
    EXPECT_EQ(
        Ultima(),
        "SQL-INSERT: INSERT INTO pst_registro ( reg_cd_registro,reg_cd_grande,reg_vl_valor,reg_vl_duplo,"
        "reg_ts_momento,reg_dt_dia,reg_hr_hora,reg_bl_ativo,reg_ds_nome,reg_cd_pai,reg_cd_tarde,reg_ds_"
        "criador,"
        "reg_ds_copia,reg_ds_copia2,reg_ds_senha,reg_nr_derivado ) VALUES ( 1,9000000000,12.34,0,"
        "'13/06/2025 14:05:09','2025-06-13',null,true,'O''Brien; DROP TABLE pst_pai; --', null,0,'criado',"
        "'duas','duas','****',4 ) ");
    // concat_ws skips null arguments without leaving a gap, so the nullable columns are turned
    // into the word null to keep their place in the compared text.
    EXPECT_EQ(
        Valor("SELECT concat_ws('|', reg_cd_grande, reg_vl_valor, reg_vl_duplo, reg_ts_momento, reg_dt_dia, "
              "coalesce(reg_hr_hora::text, 'null'), reg_bl_ativo, reg_ds_nome, coalesce(reg_cd_pai::text, "
              "'null'), "
              "reg_cd_tarde, reg_ds_copia, reg_ds_copia2, reg_ds_senha) FROM pst_registro"),
        "9000000000|12.340|0|2025-06-13 14:05:09|2025-06-13|null|t|O'Brien; DROP TABLE pst_pai; --|null|0|"
        "duas|duas|s3cr3t");
    // The table named inside reg_ds_nome still has its two rows: the text was stored as data and
    // not run.
    EXPECT_EQ(Valor("SELECT count(*) FROM pst_pai"), "2");

    // Set again so the update starts from three decimals whatever the insert did to the object.
    // The row then holds 12.349, which shows that the cut belongs to the insert.
    r.reg_vl_valor = 12.349;
    r.reg_ds_criador = "alterado"; // ReadOnly: left out of the update
    r.reg_cd_pai = 2;
    r.reg_hr_hora = EncodeTime(8, 30, 0);
    r.reg_ds_nome.clear(); // an empty text is null
    ASSERT_TRUE(dao.alterar(r, false));
    EXPECT_EQ(Valor("SELECT concat_ws('|', reg_vl_valor, reg_ds_criador, reg_cd_pai, reg_hr_hora, "
                    "coalesce(reg_ds_nome, 'null')) FROM pst_registro"),
              "12.349|criado|2|08:30:00|null");
    EXPECT_NE(Ultima().find("reg_ds_senha = '****'"), std::string::npos);
    EXPECT_EQ(Ultima().find("reg_ds_criador"), std::string::npos);

    // Zero as null for every whole number, by the call or by the object.
    r.reg_cd_tarde = 0;
    r.reg_nr_derivado = 0;
    // The flag passed to alterar stays false, so the setting on the DAO is enough by itself.
    // reg_cd_tarde, stored as 0 before, now becomes null, while the floating reg_vl_duplo remains
    // 0.
    dao.SetValorZeradoComoNull(true);
    ASSERT_TRUE(dao.alterar(r, false));
    EXPECT_EQ(
        Valor("SELECT concat_ws('|', coalesce(reg_cd_tarde::text, 'null'), coalesce(reg_nr_derivado::text, "
              "'null'), reg_vl_duplo) FROM pst_registro"),
        "null|null|0");
}

// The log line hides secrets only: the words of a secret inside a name that holds none leave it shown.
TEST_F(DaoTest, StatementLogLinesMaskSecretsOnly) {
    TGenericDAO<TSegredoTeste> dao(c, false);
    TSegredoTeste s;
    s.pin_cd_produto = 12;
    s.pin_ds_nome = "GASOLINA";
    s.chave_acesso = "41250612345678000195650010000012341000012345";
    s.seg_ts_token_validade = EncodeDateTime(2025, 6, 13, 14, 5, 9);
    s.seg_ds_token = "abc.def";
    s.seg_ds_pin = "4321";
    s.senha = "s3cr3t";
    // pin_cd_produto and seg_ts_token_validade contain the words pin and token and still show
    // their values, and so does the long chave_acesso. Masking therefore cannot be a plain search
    // for a word anywhere in the column name.
    EXPECT_EQ(dao.getSqlInsert(s, false, "").Texto,
              "INSERT INTO pin_segredo ( pin_cd_produto,pin_ds_nome,chave_acesso,seg_ts_token_validade,"
              "seg_ds_token,seg_ds_pin,senha ) VALUES ( 12,'GASOLINA',"
              "'41250612345678000195650010000012341000012345','13/06/2025 14:05:09','****','****','****' ) ");
}

TEST_F(DaoTest, UpdateOrDeleteWithoutKeyChangesNothing) {
    // This class maps no key, so no WHERE can be built and the statement would touch every row.
    // The DAO returns false, and logs the refused text, instead of running it.
    TGenericDAO<TConfigTeste> semChave(c, false);
    TConfigTeste cfg;
    cfg.cfg_ds_nome = "X";
    EXPECT_FALSE(semChave.alterar(cfg, false));
    EXPECT_EQ(Ultima(),
              "ERRO->SQL-UPDATE recusado: a chave do registro esta vazia, nenhuma linha foi alterada - "
              "UPDATE pst_config SET  cfg_ds_nome = 'X',cfg_ds_valor = null ");
    EXPECT_FALSE(semChave.excluir(cfg));
    // Both rows keep their names and values, which covers the refused update and the refused
    // delete in one check.
    EXPECT_EQ(
        Valor("SELECT string_agg(cfg_ds_nome || cfg_ds_valor, ',' ORDER BY cfg_ds_nome) FROM pst_config"),
        "A1,B2");

    // A composite key with an empty text part: refused too; the other parts in property order.
    TGenericDAO<TTurnoTeste> turnos(c, false);
    // tur_ds_pdv is left empty while the two other key parts are filled. One missing part is
    // enough for refusal; the statement is not run with a shorter key that could match more rows.
    TTurnoTeste turno;
    turno.tur_dt_movimento = EncodeDate(2025, 6, 12);
    turno.tur_ds_turno = "1";
    turno.tur_ds_funcionario = "X";
    EXPECT_FALSE(turnos.alterar(turno, false));
    EXPECT_FALSE(turnos.excluir(turno));
    EXPECT_EQ(Ultima(),
              "ERRO->SQL-DELETE recusado: a chave do registro esta vazia, nenhuma linha foi alterada - "
              "DELETE  FROM pst_turno WHERE tur_dt_movimento = '2025-06-12' AND tur_ds_pdv = null AND "
              "tur_ds_turno = '1'");
    EXPECT_EQ(Valor("SELECT count(*) FROM pst_turno WHERE tur_ds_funcionario = 'X'"), "0");
    // With the last key part filled the same object passes, and the count below shows that exactly
    // one row was changed.
    turno.tur_ds_pdv = "001";
    ASSERT_TRUE(turnos.alterar(turno, false));
    EXPECT_EQ(Ultima(), "SQL-UPDATE: UPDATE pst_turno SET  tur_ds_funcionario = 'X',tur_vl_total = 0 WHERE "
                        "tur_dt_movimento = '2025-06-12' AND tur_ds_pdv = '001' AND tur_ds_turno = '1'");
    EXPECT_EQ(Valor("SELECT count(*) FROM pst_turno WHERE tur_ds_funcionario = 'X'"), "1");

    // A key 0 is compared as 0: it runs and finds nothing.
    TGenericDAO<TRegistroTeste> registros(c, false);
    TRegistroTeste zero;
    EXPECT_FALSE(registros.excluir(zero));
    EXPECT_EQ(Ultima(), "SQL-DELETE: DELETE  FROM pst_registro WHERE reg_cd_registro = 0");
}

TEST_F(DaoTest, AKindStatementsCannotWriteStopsBeforeAnythingRuns) {
    TGenericDAO<TVarianteTeste> dao(c, false);
    TVarianteTeste v;
    v.var_cd_variante = 1;
    v.var_vr_valor = Variant("x");
    try {
        dao.incluir(v, false);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Type not Supported");
    }
    // The empty log shows that the exception came while the statement was still being built, since
    // an insert is otherwise logged even when the server rejects it.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Valor("SELECT count(*) FROM pst_variante"), "0");
}

TEST_F(DaoTest, ReadsByKeyAndReference) {
    t.Exec("INSERT INTO pdv (idq, pdv, codpdv, tipo) VALUES (1, 'PISTA 01', '002', 'P'), (2, 'LOJA', '001 ', "
           "'M')");
    TGenericDAO<TPdv> dao(c, false);
    auto p = dao.Read(2);
    EXPECT_EQ(p->pdv_cd_pdv, 2);
    EXPECT_EQ(p->pdv_ds_referencia, "001"); // texts arrive trimmed
    p = dao.ReadReference(Variant("002"));
    EXPECT_EQ(p->pdv_cd_pdv, 1);
    // A key that finds no row gives an object with its default values, not a null pointer. Callers
    // must therefore test the key for 0 to tell that nothing was found.
    p = dao.Read(99);
    EXPECT_EQ(p->pdv_cd_pdv, 0);
    EXPECT_EQ(p->pdv_ds_pdv, "");
    EXPECT_THROW(dao.Read(Variant("")), EDatabaseError); // an empty value against a numeric key

    // A class without ReferenceField reads by its key; one without key reads the first row.
    TGenericDAO<TTurnoTeste> turnos(c, false);
    auto tr = turnos.ReadReference(Variant("2")); // the first KeyField: tur_ds_turno
    EXPECT_EQ(tr->tur_ds_funcionario, "0008");
    EXPECT_EQ(tr->tur_dt_movimento, EncodeDate(2025, 6, 12));
    EXPECT_DOUBLE_EQ(tr->tur_vl_total, 20);
    TGenericDAO<TConfigTeste> cfg(c, false);
    // Without a key there is nothing to compare the value with, and no order fixes which row comes
    // first, so the check asks only that some row was loaded.
    EXPECT_FALSE(cfg.Read(Variant())->cfg_ds_nome.empty());
}

TEST_F(DaoTest, ListsAndSingleRecordsFromQueries) {
    TGenericDAO<TTurnoTeste> dao(c, false);
    // The query names the class where a table name belongs; the DAO replaces it with the mapped
    // table before the server sees it. The value travels separately as parameter $1.
    auto lista = dao.readList("select * from TTurnoTeste where TTurnoTeste.tur_ds_pdv = $1 "
                              "order by TTurnoTeste.tur_ds_turno desc",
                              {Variant("001")});
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0]->tur_ds_turno, "2");
    EXPECT_EQ(lista[1]->tur_ds_turno, "1");
    EXPECT_TRUE(dao.readList("select * from pst_turno where false").empty());
    // Selecting a single mapped column still yields one object for each row.
    EXPECT_EQ(dao.readList("select tur_ds_turno from pst_turno order by 1").size(), 3u);

    // A query that leaves mapped columns out fills what it selects, without error or log line.
    auto um = dao.ReadObject("select tur_ds_funcionario from pst_turno where tur_ds_pdv = '002'", false);
    EXPECT_EQ(um->tur_ds_funcionario, "0009");
    EXPECT_EQ(um->tur_ds_pdv, "");
    EXPECT_TRUE(Log().empty());
    // The true argument goes with queries that name classes instead of tables. Only the row with
    // total 30 exceeds 25, so exactly one record qualifies.
    um = dao.ReadObject("select * from TTurnoTeste where TTurnoTeste.tur_vl_total > $1", true, {Variant(25)});
    EXPECT_EQ(um->tur_ds_pdv, "002");

    TTurnoTeste existente;
    existente.tur_ds_funcionario = "antes";
    // Works on an object the caller already holds: selected columns are overwritten, and
    // properties that the query leaves out keep their values, here the text antes.
    dao.atualizaObj("select tur_ds_pdv from TTurnoTeste where TTurnoTeste.tur_ds_funcionario = '0007'",
                    existente);
    EXPECT_EQ(existente.tur_ds_pdv, "001");
    EXPECT_EQ(existente.tur_ds_funcionario, "antes");

    EXPECT_EQ(dao.GetFieldSql("select count(*) from pst_turno"), "3");
    EXPECT_EQ(dao.getConteudoCampo("select max( TTurnoTeste.tur_vl_total ) from TTurnoTeste").AsDouble(), 30);
    db::Result aberta = dao.executaSql("select TTurnoTeste.tur_ds_pdv from TTurnoTeste order by 1", true);
    EXPECT_EQ(aberta.RecordCount(), 3);
    // The translation puts a space after each name it replaces and one at the end, so the doubled
    // spaces belong to the expected text.
    EXPECT_EQ(Ultima(), "select pst_turno.tur_ds_pdv  from pst_turno  order by 1 ");
}

TEST_F(DaoTest, RowConversionsByFieldType) {
    TGenericDAO<TRegistroTeste> dao(c, false);
    // A number into a text property: logged, then stored as text. 64-bit integers are not loaded.
    auto r = dao.ReadObject(
        "select 12 as reg_ds_nome, 9000000000::bigint as reg_cd_grande, "
        "'  lado  '::varchar as reg_ds_copia, 2.5::numeric as reg_vl_valor, true as reg_bl_ativo, "
        "'2025-06-13 10:00'::timestamp as reg_ts_momento",
        false);
    EXPECT_EQ(r->reg_ds_nome, "12");
    // The 64-bit column is passed over without an error, so the property keeps its initial 0 even
    // though the query returned 9000000000.
    EXPECT_EQ(r->reg_cd_grande, 0);
    EXPECT_EQ(r->reg_ds_copia, "lado");
    EXPECT_EQ(r->reg_vl_valor, 2.5);
    EXPECT_TRUE(r->reg_bl_ativo);
    EXPECT_EQ(r->reg_ts_momento, EncodeDateTime(2025, 6, 13, 10, 0, 0));
    auto log = Log();
    // One line in all: the number put into a text property is reported, while the skipped 64-bit
    // column leaves no trace in the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ERRO->EInvalidCast - ConversaoField: reg_ds_nome Erro: Invalid class typecast");

    // A value whose text cannot be stored either ends the read, after two lines.
    EXPECT_THROW(dao.ReadObject("select 'abc'::varchar as reg_cd_pai", false), EInvalidCast);
    // One line was there from the first read, and the failed one adds two: 1 + 2 = 3.
    EXPECT_EQ(Log().size(), 3u);
}

TEST_F(DaoTest, TheStatementsAsText) {
    TGenericDAO<TDepositoCofre> dao(c, false);
    EXPECT_EQ(
        dao.ListarFieldsTabela(false, false),
        "SELECT deposito_cofre.dec_cd_deposito_cofre as dec_cd_deposito_cofre, "
        "deposito_cofre.dec_vl_deposito as "
        "dec_vl_deposito, deposito_cofre.dec_ts_deposito as dec_ts_deposito, "
        "deposito_cofre.dec_ds_ref_deposito "
        "as dec_ds_ref_deposito, deposito_cofre.dec_ds_ref_funcionario as dec_ds_ref_funcionario, "
        "deposito_cofre.dec_ds_terminal as dec_ds_terminal, deposito_cofre.dec_ds_num_envelope as "
        "dec_ds_num_envelope, deposito_cofre.dec_ds_tipo as dec_ds_tipo, deposito_cofre.dec_cd_sangria as "
        "dec_cd_sangria  FROM deposito_cofre");
    // With both flags true the result begins at the first column, with neither the SELECT word nor
    // the alias that the full form above gives.
    EXPECT_EQ(dao.ListarFieldsTabela(true, true).rfind("deposito_cofre.dec_cd_deposito_cofre, ", 0), 0u);
    // The column is found whatever the case of the name passed in, and comes back in the mapping's
    // own spelling.
    EXPECT_EQ(dao.GetNameFieldAtributo("DEC_CD_SANGRIA"), "dec_cd_sangria");
    // PostgreSQL does not accept a table-qualified column as the target of SET, so the translation
    // has to drop the qualifier there. WHERE false lets the server check the statement without
    // changing a row.
    dao.executaUpdateInsert("UPDATE TDepositoCofre SET TDepositoCofre.dec_ds_tipo = $1 WHERE false",
                            {Variant("E")});
    EXPECT_EQ(Ultima(), "SQL-UPDATE-INSERT: UPDATE deposito_cofre  SET dec_ds_tipo  = $1 WHERE false ");
    // Keywords count in capitals only: this one reaches the database with a qualified column, and fails
    // after its log line.
    EXPECT_THROW(
        dao.executaUpdateInsert("update TDepositoCofre set TDepositoCofre.dec_ds_tipo = 'E' where false"),
        EDatabaseError);
    EXPECT_EQ(Ultima(),
              "SQL-UPDATE-INSERT: update deposito_cofre  set deposito_cofre.dec_ds_tipo  = 'E' where false ");
}

TEST_F(DaoTest, ExplicitTablesAndColumnLists) {
    TGenericDAO<TTurnoTeste> dao(c, false);
    TTurnoTeste turno;
    turno.tur_dt_movimento = EncodeDate(2025, 6, 13);
    turno.tur_ds_pdv = "003";
    turno.tur_ds_turno = "1";
    turno.tur_ds_funcionario = "0010";
    turno.tur_vl_total = 5;
    // Two names and no final separator: only the first is skipped.
    ASSERT_TRUE(dao.IncluirDados(turno, false, "", false, "tur_vl_total;tur_ds_funcionario"));
    EXPECT_EQ(
        Valor(
            "SELECT concat_ws('|', tur_ds_funcionario, coalesce(tur_vl_total::text, 'null')) FROM pst_turno "
            "WHERE tur_ds_pdv = '003'"),
        "0010|null");
    // An explicit table name may be given in capitals. Deleting the row also brings the table back
    // to its three rows, which the last check of this test counts on.
    ASSERT_TRUE(dao.ExcluirDados(turno, "PST_TURNO"));

    t.Exec("CREATE TABLE \"pst turno\" (LIKE pst_turno)");
    // A name with a space works only when quoted, and quoted names are case-sensitive in
    // PostgreSQL, so it must also be put in lower case first. With the final separator both listed
    // columns are skipped, hence the null tur_ds_funcionario.
    ASSERT_TRUE(dao.IncluirDados(turno, false, "PST TURNO", false, "tur_vl_total;tur_ds_funcionario;"));
    EXPECT_EQ(Valor("SELECT coalesce(tur_ds_funcionario, 'null') FROM \"pst turno\""), "null");

    // The list names one column; it is logged as built, then as translated.
    turno.tur_ds_funcionario = "0011";
    turno.tur_vl_total = 7;
    turno.tur_dt_movimento = EncodeDate(2025, 6, 12);
    turno.tur_ds_pdv = "001";
    // Only the listed column is written: tur_vl_total becomes 7.00, while the row keeps 0007
    // although the object now holds 0011.
    ASSERT_TRUE(dao.AlterarDados(turno, "tur_vl_total", "", false, c));
    EXPECT_EQ(
        Valor(
            "SELECT concat_ws('|', tur_ds_funcionario, tur_vl_total) FROM pst_turno WHERE tur_ds_pdv = '001' "
            "AND tur_ds_turno = '1'"),
        "0007|7.00");
    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    const std::string update =
        "UPDATE pst_turno SET  tur_vl_total = 7 WHERE tur_dt_movimento = '2025-06-12' AND "
        "tur_ds_pdv = '001' AND tur_ds_turno = '1'";
    EXPECT_EQ(log[log.size() - 2], "SQL-UPDATE: " + update);
    EXPECT_EQ(log.back(), update + " ");
    // The whole text is taken as the name of one table, which does not exist, so the server
    // reports an error. The count below shows that pst_turno is still there.
    EXPECT_THROW(dao.IncluirDados(turno, false, "pst_nao_existe; DROP TABLE pst_turno", false, ""),
                 EDatabaseError);
    EXPECT_EQ(Valor("SELECT count(*) FROM pst_turno"), "3");
}

TEST_F(DaoTest, DatasetResults) {
    TGenericDAO<TTurnoTeste> dao(c, false);
    TClientDataSet cds;
    std::string xml =
        dao.ConsultarSql(cds, "select * from TTurnoTeste order by TTurnoTeste.tur_ds_pdv", true, false)
            .AsString();
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    // Fills the object from the record the dataset stands on, which after loading is the first row
    // of the ordered result.
    auto r = dao.desmontaObjCds(cds);
    EXPECT_EQ(r->tur_ds_pdv, "001");
    EXPECT_DOUBLE_EQ(r->tur_vl_total, 10);

    TClientDataSet bytes; // a blob column gives its bytes as Base64; an empty one leaves the property alone
    bytes.FieldDefs.Add("tur_ds_funcionario", TFieldType::ftBlob);
    bytes.FieldDefs.Add("tur_ds_pdv", TFieldType::ftBlob);
    bytes.CreateDataSet();
    bytes.Append();
    bytes.FieldByName("tur_ds_funcionario").SetAsString("ab");
    bytes.Post();
    // The two bytes of ab encode to YWI=, where the final sign pads the group because a third byte
    // is lacking.
    EXPECT_EQ(dao.desmontaObjCds(bytes)->tur_ds_funcionario, "YWI=");
    EXPECT_EQ(dao.desmontaObjCds(bytes)->tur_ds_pdv, "");

    // The third argument picks the column to search instead of the key. It may be qualified with
    // the class name, as here, or stand alone, as in the next read.
    auto porCampo = dao.ReadDados(Variant("0009"), "", "TTurnoTeste.tur_ds_funcionario");
    EXPECT_EQ(porCampo->tur_ds_pdv, "002");
    EXPECT_EQ(dao.ReadDados(Variant("0008"), "", "tur_ds_funcionario")->tur_ds_turno, "2");
    EXPECT_THROW(dao.ReadDados(Variant("1"), "", "x = x or true --"), EDatabaseError);
    EXPECT_NE(dao.ReadCdsXml(Variant("2")).AsString().find("0008"), std::string::npos);
    const std::string json =
        dao.ConsultarSqlJson(
               "select TTurnoTeste.tur_ds_pdv from TTurnoTeste where TTurnoTeste.tur_ds_turno = '2'", true)
            .AsString();
    EXPECT_EQ(json, R"({"OBJ":[{"tur_ds_pdv":"001"}]})");

    TGenericDAO<TDepositoCofre> depositos(c, false);
    t.Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', 9)");
    // Both calls draw from the same sequence and each uses up a key: after setval to 9 the first
    // gives 10 and the second 11.
    EXPECT_EQ(depositos.GetKeyGenerateValueDados(), "10");
    EXPECT_EQ(depositos.GetKeyGenerateValue(), "11");
}

TEST_F(DaoTest, ALockedReadSettlesARowOnce) {
    TGenericDAO<TDepositoCofre> dao(c, false);
    TDepositoCofre d = Deposito();
    ASSERT_TRUE(dao.incluir(d, false));
    // PostgreSQL holds a row lock only until the transaction ends. Outside one it would be gone as
    // soon as the read finished, so the DAO refuses.
    EXPECT_THROW(dao.ReadBloqueado(d.dec_cd_deposito_cofre), Exception); // outside a transaction

    // Locks do not conflict within one session, so the competing reader needs a connection of its
    // own to the same database.
    db::Connection outra(Configuracao(t));
    TGenericDAO<TDepositoCofre> concorrente(outra, false);
    {
        TTransacao transacao(c);
        auto pendente = dao.ReadBloqueado(d.dec_cd_deposito_cofre);
        ASSERT_EQ(pendente->dec_cd_sangria, 0);

        // While the row is locked another connection cannot take it.
        outra.Execute("SET lock_timeout = '200ms'");
        {
            // The timeout set on this connection turns an endless wait into an error; the lock is
            // held by this same thread, so the test would otherwise hang. The inner block ends the
            // failed transaction, after which the connection can be used again.
            TTransacao concorrencia(outra);
            EXPECT_THROW(concorrente.ReadBloqueado(d.dec_cd_deposito_cofre), EDatabaseError);
        }
        // The change is made while the lock is held and becomes visible together with its release
        // at the commit. A second settler therefore sees either a locked row or the value 1, but
        // not a stale 0.
        pendente->dec_cd_sangria = 1;
        ASSERT_TRUE(dao.alterar(*pendente, false));
        transacao.Confirmar();
    }
    {
        TTransacao depois(outra);
        EXPECT_EQ(concorrente.ReadBloqueado(d.dec_cd_deposito_cofre)->dec_cd_sangria,
                  1); // settled: not pending
    }
    {
        // This transaction is left without Confirmar, so the update that succeeded inside it must
        // vanish. The local object still holds X, which is why the check reads the row again.
        TTransacao desfeita(c);
        d.dec_ds_tipo = "X";
        ASSERT_TRUE(dao.alterar(d, false));
    } // rolled back when it goes unconfirmed
    EXPECT_EQ(dao.Read(d.dec_cd_deposito_cofre)->dec_ds_tipo, "D");
}

// The table's key sequence 50 keys behind its rows (a restored database, another program's inserts): the
// insert puts it past the largest key and stores the row under the next key at once, outside a transaction
// as inside one, which keeps what it did before. A clash that another key cannot mend reaches the caller
// after that one more try.
TEST_F(DaoTest, AKeySequenceBehindItsTableIsPutPastItAndTheInsertTriedOnceMore) {
    const std::string reparo =
        "Chave gerada ja existente na tabela deposito_cofre (SQLSTATE 23505): sequencia "
        "deposito_cofre_dec_cd_deposito_cofre_seq posta apos a maior chave, inclusao "
        "repetida com a proxima chave";
    TGenericDAO<TDepositoCofre> dao(c, false);
    for (const bool transacao : {false, true}) {
        SCOPED_TRACE(transacao);
        const std::string ref = transacao ? "DENTRO" : "FORA";
        t.Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ds_ref_deposito) SELECT 1, 'OCUPA' FROM "
               "generate_series(1, 60)");
        const int maior = std::stoi(Valor("SELECT max(dec_cd_deposito_cofre) FROM deposito_cofre"));
        // If maior is 60, the sequence is set to 10 and the next key drawn is 11, which is taken.
        // The repair moves it past 60 and the second try stores the row under 61.
        t.Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', " + std::to_string(maior - 50) +
               ")");
        // Counted before the insert because the log keeps the lines of the first pass; each pass
        // must add exactly one.
        const size_t linhas = testsupport::StartingWith(Log(), reparo).size();
        TDepositoCofre d = Deposito();
        d.dec_ds_ref_deposito = ref;
        {
            // Created only on the second pass. The pointer lives in this inner block, so the
            // transaction has ended before the stored rows are checked from outside.
            std::unique_ptr<TTransacao> tr;
            if (transacao) {
                tr = std::make_unique<TTransacao>(c);
                // An error inside a PostgreSQL transaction blocks all further work until a
                // rollback, at least to a savepoint. This earlier update survives only if the DAO
                // confines the failed first insert.
                c.Execute(
                    "UPDATE deposito_cofre SET dec_ds_tipo = 'ANTES' WHERE dec_ds_ref_deposito = 'OCUPA'");
            }
            ASSERT_TRUE(dao.incluir(d, false));
            if (tr) tr->Confirmar();
        }
        EXPECT_EQ(d.dec_cd_deposito_cofre, maior + 1);
        EXPECT_EQ(Valor("SELECT dec_cd_deposito_cofre FROM deposito_cofre WHERE dec_ds_ref_deposito = '" +
                        ref + "'"),
                  std::to_string(maior + 1));
        // 60 rows from each of the two passes make 120; the row inserted by the first pass carries
        // FORA as its reference and is not matched.
        if (transacao)
            EXPECT_EQ(Valor("SELECT count(*) FROM deposito_cofre WHERE dec_ds_tipo = 'ANTES'"), "120");
        EXPECT_EQ(testsupport::StartingWith(Log(), reparo).size(), linhas + 1);
    }

    // Every key clashes (a rule of the station's): one more try, then the clash as the server gave it.
    t.Exec(
        "CREATE FUNCTION colide() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.dec_cd_deposito_cofre := "
        "(SELECT min(dec_cd_deposito_cofre) FROM deposito_cofre); RETURN NEW; END $$; "
        "CREATE TRIGGER colide BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION colide()");
    TDepositoCofre d = Deposito();
    d.dec_ds_ref_deposito = "SEMPRE";
    try {
        dao.incluir(d, false);
        ADD_FAILURE() << "the insert did not fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(db::SqlState(e), "23505") << e.what();
    }
    // The trigger replaces the key with one already taken, so a fresh key cannot help. Counting by
    // the reference text separates these attempts from the inserts logged earlier: one original
    // and one repeat.
    size_t tentativas = 0;
    for (const std::string& l : testsupport::StartingWith(Log(), "SQL-INSERT: INSERT INTO deposito_cofre"))
        tentativas += l.find("'SEMPRE'") != std::string::npos;
    EXPECT_EQ(tentativas, 2u);
    EXPECT_EQ(Valor("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito = 'SEMPRE'"), "0");
}

// A clash that the key's sequence cannot mend reaches the caller as the server gave it after one try: a
// unique index of the station's on another column is not the key, and a role that may draw from the sequence
// but not set it says why the repair failed and leaves the caller's transaction usable.
TEST_F(DaoTest, AClashTheSequenceCannotMendIsTriedOnceAndReachesTheCaller) {
    TGenericDAO<TDepositoCofre> dao(c, false);
    // Roles belong to the whole server and not to one database, so the name includes the current
    // database to keep apart tests that run in different databases.
    const std::string papel = "sem_setval_" + Valor("SELECT current_database()");
    struct Caso {
        const char* nome;
        bool semSetval;
    };
    for (const Caso& caso : {Caso{"outro indice unico", false}, Caso{"sem direito a setval", true}}) {
        SCOPED_TRACE(caso.nome);
        t.Exec("DELETE FROM deposito_cofre");
        t.Exec(
            "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ds_ref_deposito) SELECT 1, 'OCUPA' || g FROM "
            "generate_series(1, 60) g");
        const int maior = std::stoi(Valor("SELECT max(dec_cd_deposito_cofre) FROM deposito_cofre"));
        TDepositoCofre d = Deposito();
        if (caso.semSetval) {
            t.Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', " + std::to_string(maior - 50) +
                   ")");
            // USAGE on a sequence allows nextval, but setval needs UPDATE on it, which is not
            // granted. The role can therefore draw the clashing key but not move the sequence.
            // Only c takes on the role; the setup and checks run through t.
            t.Exec("CREATE ROLE " + papel + " NOLOGIN; GRANT SELECT, INSERT, UPDATE ON deposito_cofre TO " +
                   papel + "; GRANT USAGE, SELECT ON SEQUENCE deposito_cofre_dec_cd_deposito_cofre_seq TO " +
                   papel);
            c.Execute("SET ROLE " + papel);
            d.dec_ds_ref_deposito = "SEM_SETVAL";
        } else {
            // The row clashes on OCUPA7 while its drawn key is free. The server reports the same
            // state 23505 as for a taken key, so the code alone does not tell the DAO whether to
            // repair the sequence.
            t.Exec("CREATE UNIQUE INDEX deposito_ref_unica ON deposito_cofre (dec_ds_ref_deposito)");
            d.dec_ds_ref_deposito = "OCUPA7";
        }
        const std::string antes = Valor("SELECT last_value FROM deposito_cofre_dec_cd_deposito_cofre_seq");
        const size_t inicio = Log().size();
        {
            TTransacao tr(c);
            c.Execute(
                "UPDATE deposito_cofre SET dec_ds_tipo = 'ANTES' WHERE dec_ds_ref_deposito LIKE 'OCUPA%'");
            try {
                dao.incluir(d, false);
                ADD_FAILURE() << "the insert did not fail";
            } catch (const std::exception& e) {
                EXPECT_EQ(db::SqlState(e), "23505") << e.what();
            }
            // The commit has to work after the failed insert. If the failure had spoiled the
            // transaction, the 60 rows marked ANTES would be lost.
            tr.Confirmar();
        }
        if (caso.semSetval) c.Execute("RESET ROLE");
        const std::vector<std::string> log = Log();
        // Keeps only the lines written since inicio. The min holds the start within the vector
        // even if the log came back shorter than before.
        const std::vector<std::string> novas(log.begin() + static_cast<long>(std::min(inicio, log.size())),
                                             log.end());
        size_t tentativas = 0, repeticoes = 0, erros = 0;
        for (const std::string& l : novas) {
            // Each comparison adds 0 or 1, so the three counters tell apart attempts, announced
            // repeats and failed repairs.
            tentativas += l.rfind("SQL-INSERT: INSERT INTO deposito_cofre", 0) == 0;
            repeticoes += l.find("inclusao repetida") != std::string::npos;
            erros += l.find("ERRO") != std::string::npos &&
                     l.find("deposito_cofre_dec_cd_deposito_cofre_seq") != std::string::npos &&
                     l.find("nao reparada") != std::string::npos;
        }
        EXPECT_EQ(tentativas, 1u);
        EXPECT_EQ(repeticoes, 0u);
        EXPECT_EQ(erros, caso.semSetval ? 1u : 0u);
        EXPECT_EQ(Valor("SELECT count(*) FROM deposito_cofre WHERE dec_ds_tipo = 'ANTES'"), "60")
            << "the caller's transaction keeps its earlier work";
        // The failed insert still used up one key, since nextval is not undone by a rollback; a
        // repair or a second try would have moved the sequence differently.
        if (!caso.semSetval)
            EXPECT_EQ(Valor("SELECT last_value FROM deposito_cofre_dec_cd_deposito_cofre_seq"),
                      std::to_string(std::stoi(antes) + 1))
                << "a clash that is not the key's does not move the sequence";
        if (caso.semSetval) {
            // PostgreSQL will not drop a role that still holds privileges, so they are revoked
            // first. The role has to be removed here because it would outlive the test database.
            t.Exec("REVOKE ALL ON deposito_cofre FROM " + papel +
                   "; REVOKE ALL ON SEQUENCE deposito_cofre_dec_cd_deposito_cofre_seq FROM " + papel +
                   "; DROP ROLE " + papel);
        } else {
            t.Exec("DROP INDEX deposito_ref_unica");
        }
    }
}
