// The device record's generic data access: key query, key written back, reads by key and reference, and
// the properties without a column.
#include "service/ucSistemaDispositivoDao.h"
#include "tests/service/ServiceDbTest.h"

#include "platform/datetime.h"

// Gives each test an empty sistema_dispositivo table. The table is created only if absent and then
// cleared, so rows left in an existing one cannot shift the keys the tests expect. Its primary key
// is the pair of system and MAC; sid_cd_codigo is not covered by it.
class SistemaDispositivoDaoTest : public ServiceDbTest {
protected:
    void SetUp() override {
        ServiceDbTest::SetUp();
        Exec(
            "CREATE TABLE IF NOT EXISTS sistema_dispositivo (sid_cd_codigo serial, sid_cd_sistema_dispositivo "
            "integer, sid_ds_sistema varchar(100) NOT NULL, sid_ds_dispositivo_mac varchar(100) NOT NULL, "
            "sid_ds_dispositivo_nome varchar(100), sid_ds_versao varchar(20), sid_ts_cadastro timestamp, "
            "sid_ts_interacao timestamp, sid_ds_bd varchar(100), sid_ds_ip_dispositivo varchar(50), sid_ds_ip_bd "
            "varchar(50), sid_ds_ip_real varchar(50), sid_bl_integracao boolean, PRIMARY KEY (sid_ds_sistema, "
            "sid_ds_dispositivo_mac)); DELETE FROM sistema_dispositivo");
    }
};

TEST_F(SistemaDispositivoDaoTest, KeysFromTheLargestStoredOnePlusOne) {
    TSistemaDispositivoDao dao(Con(), false);
    TSistemaDispositivo d;
    d.sid_ds_sistema = "Tavernel";
    d.sid_ds_dispositivo_mac = "00-11-22-33-44-55";
    d.sid_ts_cadastro = EncodeDateTime(2025, 6, 12, 10, 0, 0);
    d.sid_cd_rede = 9; // no column
    ASSERT_TRUE(dao.incluir(d, false));
    // The key is worked out during the insert and written back into the caller's object: an empty
    // table gives 1, and the next insert gives 2.
    EXPECT_EQ(d.sid_cd_codigo, 1);
    // Unset members are stored differently by type: the integer goes in as 0, the date as null and
    // the boolean as false. The coalesce calls are needed because joining a null with || would
    // make the whole text null.
    EXPECT_EQ(
        Scalar(
            "select coalesce(sid_cd_sistema_dispositivo::text, 'null') || '|' || coalesce(sid_ts_interacao::text, "
            "'null') || '|' || sid_bl_integracao from sistema_dispositivo where sid_cd_codigo = 1"),
        "0|null|false");
    // The same object is inserted again, so its MAC has to change or the primary key would refuse
    // the row.
    d.sid_ds_dispositivo_mac = "66-77-88-99-AA-BB";
    ASSERT_TRUE(dao.incluir(d, false));
    EXPECT_EQ(d.sid_cd_codigo, 2);
    const std::string log = Log();
    const auto linha = log.find("SQL-INSERT: ");
    ASSERT_NE(linha, std::string::npos);
    // Searching from the first logged insert onward covers the statements of both calls.
    EXPECT_EQ(log.find("sid_cd_rede", linha), std::string::npos);
}

TEST_F(SistemaDispositivoDaoTest, ReadsByKeyAndByReferenceAlike) {
    Exec(
        "INSERT INTO sistema_dispositivo (sid_cd_codigo, sid_cd_sistema_dispositivo, sid_ds_sistema, "
        "sid_ds_dispositivo_mac, sid_ds_versao, sid_bl_integracao) VALUES (5, 77, 'Tavernel', 'AA', '25.06.5.1', "
        "true)");
    TSistemaDispositivoDao dao(Con(), false);
    std::unique_ptr<TSistemaDispositivo> lidos[] = {dao.Read(5), dao.ReadReference(5)};
    for (const auto& lido : lidos) {
        EXPECT_EQ(lido->sid_cd_codigo, 5);
        EXPECT_EQ(lido->sid_cd_sistema_dispositivo, 77);
        EXPECT_EQ(lido->sid_ds_versao, "25.06.5.1");
        EXPECT_TRUE(lido->sid_bl_integracao);
        EXPECT_EQ(lido->sid_cd_rede, 0);
    }
    // A key that is not stored gives an empty record and not a null pointer, so callers recognise
    // it by the code 0.
    auto nenhum = dao.Read(6);
    EXPECT_EQ(nenhum->sid_cd_codigo, 0);
    EXPECT_TRUE(nenhum->sid_ds_sistema.empty());

    auto d = dao.Read(5);
    d->sid_ds_ip_real = "200.1.2.3";
    ASSERT_TRUE(dao.alterar(*d, false));
    EXPECT_EQ(Scalar("select sid_ds_ip_real from sistema_dispositivo where sid_cd_codigo = 5"), "200.1.2.3");
    ASSERT_TRUE(dao.excluir(*d));
    EXPECT_EQ(Scalar("select count(*) from sistema_dispositivo"), "0");
}
