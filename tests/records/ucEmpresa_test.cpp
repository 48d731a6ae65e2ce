// Company record: the row every user reads, its derived flags and the version check.
#include "records/ucEmpresaDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/exceptions.h"
#include "platform/paths.h"

using TEmpresaDaoTest = StationDbTest;

// Read is given 0 and still returns company 1, so the argument does not pick the row.
TEST_F(TEmpresaDaoTest, CompanyRowWithItsDerivedFlags) {
    auto e = TEmpresaDao(Con(), false).Read(0);
    EXPECT_EQ(e->unn_cd_unidade_negocio, 1);
    EXPECT_EQ(e->unn_ds_razao_social, "POSTO EXEMPLO LTDA");
    EXPECT_EQ(e->cid_ds_cidade, "CIDADE EXEMPLO");
    EXPECT_EQ(e->unn_cd_numero, "100");
    EXPECT_EQ(e->unn_ds_cnpj_sem_mascara(), "12345678000195");
    EXPECT_TRUE(e->unn_bl_desc_icms_base_piscofins);
    EXPECT_TRUE(e->ReceberAtualizacaoImediata); // profile 3
    EXPECT_TRUE(e->AcordoTefAtivo);             // null flag
    EXPECT_FALSE(e->SimplesNacional());

    // Changes the source of each derived flag at once. Only 'N' is shown to switch the agreement
    // off, since a null flag left it on above, and profile 4 loses the immediate update that
    // profile 3 had.
    Exec("UPDATE empresa SET act_fl_ativo = 'N', red_cd_servidor_perfil = 4, supersimples = 'S'");
    e = TEmpresaDao(Con(), false).Read(0);
    EXPECT_FALSE(e->AcordoTefAtivo);
    EXPECT_FALSE(e->ReceberAtualizacaoImediata);
    EXPECT_TRUE(e->SimplesNacional());

    // Without a company row the flags follow the same rules from empty fields: the agreement stays
    // on and the immediate update is off. Callers tell this case by the zero id, the empty CNPJ or
    // the null field.
    Exec("DELETE FROM empresa");
    e = TEmpresaDao(Con(), false).Read(0);
    EXPECT_EQ(e->unn_cd_unidade_negocio, 0);
    EXPECT_TRUE(e->AcordoTefAtivo);
    EXPECT_FALSE(e->ReceberAtualizacaoImediata);
    EXPECT_EQ(TEmpresaDao(Con(), false).getCnpjEmpresa(), "");
    EXPECT_TRUE(TEmpresaDao(Con(), false).getCampoEmpresa("cnpj").IsNull());
}

TEST_F(TEmpresaDaoTest, CompanyQueries) {
    TEmpresaDao dao(Con(), false);
    EXPECT_EQ(dao.getCnpjEmpresa(), "12.345.678/0001-95");
    EXPECT_EQ(dao.getCampoEmpresa("IDQ").AsInteger(), 1);
    EXPECT_EQ(dao.getCampoEmpresa("razao_social").AsString(), "POSTO EXEMPLO LTDA");
    // The argument is a column name, accepted in either case as "IDQ" and "razao_social" show.
    // Text that is more than a name raises the error, and the count below shows that both
    // terminals are still there.
    EXPECT_THROW(dao.getCampoEmpresa("nome from empresa; delete from pdv; select nome"), EDatabaseError);
    EXPECT_EQ(Scalar("select count(*) from pdv"), "2");
    db::Result q = dao.ConsultarDadosEmpresa();
    EXPECT_EQ(q.FieldByName("unn_cd_unidade_negocio").AsInteger(), 1);
}

TEST(TEmpresaVersao, StoredVersionAgainstTheControlVersion) {
    // The check looks at the command line, which the whole process shares, so it is set here
    // without DEBUG.
    paths::SetCommandLine(std::vector<std::string>{"Tavernel"});
    struct Caso {
        const char* gravada;
        const char* controle;
        bool resultado;
        const char* depois;
    };
    const Caso casos[] = {{"25.06.1.0", "25.06.1.1", true, "25.06.1.1"},
                          {"25.06.1.1", "25.06.1.1", true, "25.06.1.1"},
                          {"25.06.2.0", "25.06.1.1", false, "25.06.2.0"},
                          {"", "25.06.1.1", true, "25.06.1.1"},
                          {"25.06.1.10", "25.06.2.1", false, "25.06.1.10"}}; // 2506110 > 250621
    for (const Caso& c : casos) {
        TEmpresa e;
        e.unn_ds_versao_pdv = c.gravada;
        EXPECT_EQ(e.VerificaVersao(c.controle), c.resultado) << c.gravada;
        EXPECT_EQ(e.unn_ds_versao_pdv, c.depois) << c.gravada;
    }
    TEmpresa letras;
    letras.unn_ds_versao_pdv = "25.06.a";
    EXPECT_THROW(letras.VerificaVersao("25.06.1.1"), EConvertError);

    // With DEBUG on the command line even a much higher stored version passes.
    paths::SetCommandLine(std::vector<std::string>{"Tavernel", "DEBUG"});
    TEmpresa debug;
    debug.unn_ds_versao_pdv = "99.99.9.9";
    EXPECT_TRUE(debug.VerificaVersao("25.06.1.1"));
    // Put back so that tests run later in this process do not inherit DEBUG.
    paths::SetCommandLine(std::vector<std::string>{"Tavernel"});
}
