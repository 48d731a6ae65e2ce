// Employees and accounts: the depositor found by the vendor's user id, the operator by registration, the
// safe's sangria account.
#include "records/ucContaDao.h"
#include "records/ucFuncionarioDao.h"
#include "tests/records/RecordsTest.h"

using TFuncionarioDaoTest = StationDbTest;

// The id is compared without regard to case or to blanks and tabs around it. A quote is an
// ordinary character: "ab'1" finds its employee, while the doubled quote is a different id and
// finds none. An unknown or empty id gives a record with an empty registration, never a null
// pointer.
TEST_F(TFuncionarioDaoTest, DepositorByVendorId) {
    TFuncionarioDao dao(Con(), false);
    struct Caso {
        const char* id;
        const char* matricula;
    };
    const Caso casos[] = {{"USR07", "0007"}, {"  usr07 \t", "0007"}, {"ab'1", "0009"}, {"AB''1", ""},
                          {"ninguem", ""},   {"x' or '1'='1", ""},   {"", ""}};
    for (const Caso& c : casos)
        EXPECT_EQ(dao.ReadReferenciaCofre(c.id)->fun_ds_referencia, c.matricula) << c.id;
}

// A station database made under a Portuguese ICU collation, whose UPPER folds accented letters: the
// vendor's id in any case finds the employee stored in capitals.
TEST(TFuncionarioDaoIcuTest, AccentedVendorIdsFindTheirEmployee) {
    RegistrarRecordsDoServico();
    // UPPER follows the locale the database was created with, and under the plain C locale it
    // leaves accented letters alone. The rule therefore needs a database of its own.
    testsupport::PgTestDb banco({"station_schema.sql", "station_data.sql"},
                                "LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR' LOCALE 'C.UTF-8'");
    // Stored with a blank on each side, so the stored id must be trimmed as well as the one
    // searched for.
    banco.Exec("UPDATE funcionarios SET fun_ds_ref_cofre = ' JOÃO ' WHERE idq = 2");
    db::Connection conexao(testsupport::SettingsFor(banco));
    conexao.Open();
    TFuncionarioDao dao(conexao, false);
    for (const char* id : {"João", "joão", "JOÃO", " joão\t"})
        EXPECT_EQ(dao.ReadReferenciaCofre(id)->fun_ds_referencia, "0008") << id;
    EXPECT_EQ(dao.ReadReferenciaCofre("JOAO")->fun_ds_referencia, ""); // an accent is a letter of its own
}

TEST_F(TFuncionarioDaoTest, EmployeeByRegistrationCpfAndLogin) {
    TFuncionarioDao dao(Con(), false);
    auto f = dao.ReadReferencia("0008");
    EXPECT_EQ(f->fun_cd_funcionario, 2);
    EXPECT_EQ(f->fun_ds_funcionario, "MARIA SOUZA");
    EXPECT_EQ(dao.ReadReferencia("0007")->fun_ds_ref_cofre, "USR07"); // trailing blanks trimmed
    // An unknown registration gives a record numbered 0, which callers must test before using it.
    EXPECT_EQ(dao.ReadReferencia("9999")->fun_cd_funcionario, 0);

    // The same employee is found with the CPF's punctuation or without it.
    for (const char* cpf : {"12345678909", "123.456.789-09"})
        EXPECT_EQ(dao.ReadPorCPF(cpf)->fun_cd_funcionario, 1);
    for (const char* cpf : {"98765432100", "987.654.321-00"})
        EXPECT_EQ(dao.ReadPorCPF(cpf)->fun_cd_funcionario, 2);
    EXPECT_EQ(dao.ReadPorNome("ANA LIMA")->fun_ds_referencia, "0009");
    EXPECT_EQ(dao.ReadIdentifid("0007")->fun_cd_funcionario, 1);
    EXPECT_EQ(dao.ReadIdentifid("0009")->fun_cd_funcionario, 0); // inactive

    // The result is 1 for a login accepted and 0 for one refused. With true as the last argument
    // the empty password is accepted.
    EXPECT_EQ(dao.efetuaLogin("0007", "1234", false), 1);
    EXPECT_EQ(dao.efetuaLogin("0007", "4321", false), 0);
    EXPECT_EQ(dao.efetuaLogin("0007", "", true), 1);
    EXPECT_EQ(dao.efetuaLogin("0007' or '1'='1", "x' or '1'='1", false), 0);
}

TEST_F(TFuncionarioDaoTest, PaymentTermsCardsAndTables) {
    TFuncionarioDao dao(Con(), false);
    EXPECT_TRUE(dao.VerificaPrazo("0007", "P30")); // no term assigned: any term
    // One assigned term turns the employee's list into a restriction: P30 is still allowed and
    // P60, free until now, is refused.
    Exec("INSERT INTO prazos VALUES (1, 'P30'), (2, 'P60'); INSERT INTO funcionario_prazo VALUES (1, 1)");
    EXPECT_TRUE(dao.VerificaPrazo("0007", "P30"));
    EXPECT_FALSE(dao.VerificaPrazo("0007", "P60"));

    EXPECT_TRUE(dao.temMudancaNosCartoesIdentificao());
    // The change is found by comparing these two columns, so making them equal for everybody
    // leaves nothing to synchronise.
    Exec("UPDATE funcionarios SET fun_ds_md5_cartao_idf = fun_ds_md5");
    EXPECT_FALSE(dao.temMudancaNosCartoesIdentificao());
    EXPECT_EQ(dao.getFuncionariosParaSincronizarIDF().size(), 2u);
    EXPECT_EQ(dao.getFuncionariosCadastroIdentifid().size(), 1u);

    Exec("INSERT INTO restaurante VALUES (5, 'MESA 5', '0008')");
    EXPECT_EQ(dao.getNomeMesa(5), "MESA 5");
    // The table row holds only the registration "0008"; the name comes from the employee with that
    // registration. A table that does not exist gives an empty name.
    EXPECT_EQ(dao.getNomeFuncioanrioMesa(5), "MARIA SOUZA");
    EXPECT_EQ(dao.getNomeFuncioanrioMesa(6), "");

    db::Result ativos = dao.Consultar();
    // Asserted before the row is read: the inactive employee is left out, and the first of the
    // remaining two is "0007".
    ASSERT_EQ(ativos.RecordCount(), 2);
    EXPECT_EQ(ativos.FieldByName("fun_ds_referencia").AsString(), "0007");
}

using TContaDaoTest = StationDbTest;

TEST_F(TContaDaoTest, SafeSangriaAccountIsTheLowestFlagged) {
    TContaDao dao(Con(), false);
    auto conta = dao.contaSangriaCofre();
    EXPECT_EQ(conta->con_cd_conta, 3);
    EXPECT_TRUE(conta->con_bl_sangria_cofre);
    EXPECT_EQ(conta->con_ds_conta, "COFRE");
    EXPECT_EQ(dao.contaPorReferencia("cf2")->con_cd_conta, 7);
    EXPECT_EQ(dao.contaPorChave("CHAVE-BANCO-1")->con_cd_conta, 1);
    // With no account flagged the result is a record numbered 0, so the caller has to check the
    // number before posting a sangria to it.
    Exec("UPDATE conta SET con_bl_sangria_cofre = false");
    EXPECT_EQ(dao.contaSangriaCofre()->con_cd_conta, 0);
}
