// Class-SQL translation of the station's main queries, with the fixture classes standing for the records.
#include "persistence/ucUtilsSQL.h"

#include "persistence/ucEntityDecl.h"
#include "tests/persistence/fixture_classes.h"

#include <gtest/gtest.h>

namespace {

// A class that only one test registers, late.
class TRegistroTardio : public TGenericEntity {
    TAVERNEL_CLASS(TRegistroTardio, TGenericEntity)
    int32_t tar_cd_tardio = 0;
};

// Unit and class name together make the key "ucRegistroTardio.TRegistroTardio" that FindClass
// takes. The table is declared in upper case but appears as pst_tardio in converted text, and the
// column tar_cd differs from the property name, so a translated reference can't be mistaken for an
// untouched one.
TAVERNEL_CLASS_INFO(TRegistroTardio, "ucRegistroTardio") {
    return {{TableName("PST_TARDIO")}, {PROP(tar_cd_tardio, FieldName("tar_cd"))}};
}

class UtilsSQLTest : public ::testing::Test {
protected:
    // Runs before each test, so the fixture classes are there whichever test runs alone or first.
    // TRegistroTardio stays out, because its own test has to begin without it.
    void SetUp() override { fixture::RegistrarClasses(); }
};

} // namespace

TEST_F(UtilsSQLTest, ReferencesTranslateQualified) {
    const std::pair<const char*, const char*> casos[] = {
        {"TPdv", "pdv"},
        {"TPdv.pdv_ds_referencia", "pdv.codpdv"},
        {"TCaixa", "fechacaixa"},
        {"TCaixa.cai_ds_pdv", "fechacaixa.codpdv"},
        {"TCaixa.cai_fl_fechado", "fechacaixa.fechado"},
        {"TCaixa.cai_ds_funcionario", "fechacaixa.matricula"},
        {"TCaixa.cai_cd_caixa_referencia", "fechacaixa.cai_cd_caixa"},
        {"TCaixa.CAI_DS_TURNO", "fechacaixa.turno"}, // property names without case
        {"TCaixa.cai_dt_movimento", "fechacaixa.dtmov"},
        {"TFuncionario.fun_ds_ref_cofre", "funcionarios.fun_ds_ref_cofre"},
        {"TFuncionario.fun_ds_referencia", "funcionarios.matr"},
        {"TConta", "conta"},
        {"TCaixa.*", "fechacaixa.*"},
        {"TPdv.nao_existe", "pdv"},           // an unknown property leaves the table alone
        {"TCaixa.cai_ds_pdv)", "fechacaixa"}, // a glued parenthesis names no property
        {"TRegistroTeste.reg_ds_copia", "pst_registro.reg_ds_copia.reg_ds_copia2"},
    };
    // The word goes in with the blank that ends it and comes back with two: "TPdv " gives "pdv  ".
    // Comparing whole strings pins this spacing, which shows again in the converted texts below.
    for (const auto& [classe, sql] : casos)
        EXPECT_EQ(UtilsSQL::BuscaCampoBD(std::string(classe) + " ", false), std::string(sql) + "  ")
            << classe;
}

TEST_F(UtilsSQLTest, WordsThatNameNoClassPassUnchanged) {
    // THEN begins with T like a class name, but no class answers to it, so it keeps its single
    // blank.
    EXPECT_EQ(UtilsSQL::BuscaCampoBD("THEN ", false), "THEN ");
    EXPECT_EQ(UtilsSQL::BuscaCampoBD("TsaqueCofre ", false), "TsaqueCofre "); // module ucSaqueCofre
    // With the flag true an unknown property leaves the whole word as written and adds two blanks,
    // where false reduced it to the table name.
    EXPECT_EQ(UtilsSQL::BuscaCampoBD("TPdv.nao_existe ", true), "TPdv.nao_existe   ");
    // Here pdv is the column of pdv_ds_pdv, not the table: the flag drops the qualifier, and the
    // same reference reads pdv.pdv without it.
    EXPECT_EQ(UtilsSQL::BuscaCampoBD("TPdv.pdv_ds_pdv ", true), "pdv  ");
}

TEST_F(UtilsSQLTest, TrackingForm) {
    // The separator of a translated word takes the place of the blank that ended it.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("select *   from TPdv  ORDER BY TPdv.pdv_ds_referencia "),
              "select *   from pdv   ORDER BY pdv.codpdv   ");
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(
                  "SELECT TEmpresa.unn_cd_unidade_negocio as unn_cd_unidade_negocio FROM TEmpresa "),
              "SELECT empresa.idq  as unn_cd_unidade_negocio FROM empresa   ");
    EXPECT_EQ(
        UtilsSQL::ConverteClasseToSQL("select count(*) >0 as tem_mudanca from TFuncionario  where coalesce( "
                                      "TFuncionario.fup_ds_identfid "
                                      ",'') <> ''    and TFuncionario.fun_ds_md5 <> coalesce( "
                                      "TFuncionario.fun_ds_md5_cartao_idf ,'') "),
        "select count(*) >0 as tem_mudanca from funcionarios   where coalesce( funcionarios.cartaoidentfid  "
        ",'') <> ''    and funcionarios.fun_ds_md5  <> coalesce( funcionarios.fun_ds_md5_cartao_idf  ,'')  ");
    // A comma glued to the class is kept and followed by one blank, while pdv, which has no comma,
    // gets two.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("select TCaixa.* from TCaixa, TPdv where x"),
              "select fechacaixa.*  from fechacaixa, pdv  where x ");
    // A second reference glued to the first by a comma is lost.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("select TPdv.pdv_cd_pdv,TPdv.pdv_ds_pdv from TPdv"),
              "select pdv.idq, from pdv  ");
    // The blank before each closing parenthesis matters: glued to the reference, it would make the
    // property unknown and lose the column.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("UPPER( TRIM( TFuncionario.fun_ds_ref_cofre ) )"),
              "UPPER( TRIM( funcionarios.fun_ds_ref_cofre  ) ) ");
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("case when x THEN TPdv.pdv_ds_pdv end"),
              "case when x THEN pdv.pdv  end ");
    // Placeholders of bound values pass untouched.
    // The separator of a translated word takes the place of the blank that ended it.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("select * from TPdv where TPdv.pdv_cd_pdv = $1"),
              "select * from pdv  where pdv.idq  = $1 ");
}

TEST_F(UtilsSQLTest, AClassRegisteredAfterATextWasConvertedIsFoundInIt) {
    const std::string sql = "select TRegistroTardio.tar_cd_tardio from TRegistroTardio";
    // The test means something only while the class is unknown, so a registration made earlier
    // stops it here.
    ASSERT_EQ(rtti::FindClass("ucRegistroTardio.TRegistroTardio"), nullptr);
    // The second pass repeats a text that was already converted without the class. Neither result
    // may be kept in a way that hides the registration that follows.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(sql), sql + " ");
    rtti::RegisterClass(TRegistroTardio::ClassInfo());
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(sql), "select pst_tardio.tar_cd  from pst_tardio  ");
    // Each text is converted on its own, however many come.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(
            UtilsSQL::ConverteClasseToSQL("select TPdv.pdv_ds_pdv from TPdv where x = " + std::to_string(i)),
            "select pdv.pdv  from pdv  where x = " + std::to_string(i) + " ");
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(sql), "select pst_tardio.tar_cd  from pst_tardio  ");
}

TEST_F(UtilsSQLTest, TrackingFormWritesTheSetPartOfAnUpdateBare) {
    const std::string update = "UPDATE TCaixa SET TCaixa.cai_fl_fechado = 'S' WHERE TCaixa.cai_ds_pdv = $1";
    // After SET the column stands bare, as fechado, and from WHERE on it is qualified again, as
    // fechacaixa.codpdv.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(update),
              "UPDATE fechacaixa  SET fechado  = 'S' WHERE fechacaixa.codpdv  = $1 ");
    // Keywords in lower case do not start the bare part, so the assigned column keeps its table.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("update TCaixa set TCaixa.cai_fl_fechado = 'S' where x"),
              "update fechacaixa  set fechacaixa.fechado  = 'S' where x ");
    // In the restricted form with no object name the same update has no FROM: everything bare, the
    // class after UPDATE left as written.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(update, ""),
              "UPDATE TCaixa   SET fechado  = 'S' WHERE codpdv  = $1 ");
}

TEST_F(UtilsSQLTest, RestrictedForm) {
    const std::string consulta = "select TCaixa.cai_ds_pdv from TCaixa, TPdv where TPdv.pdv_cd_pdv = 1";
    // The second argument limits the translation to one class: both TCaixa words change and both
    // TPdv words stay.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(consulta, "TCaixa"),
              "select fechacaixa.codpdv  from fechacaixa, TPdv where TPdv.pdv_cd_pdv = 1 ");
    // TConta does not occur in the text, which then comes back exactly as given, without even the
    // added final blank.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL(consulta, "TConta"), consulta);
    // An empty name does not limit the translation to one class, and since this text has a FROM
    // the column comes out qualified.
    EXPECT_EQ(UtilsSQL::ConverteClasseToSQL("select nextval('x') from dual where TPdv.pdv_cd_pdv", ""),
              "select nextval('x') from dual where pdv.idq  ");
}

TEST_F(UtilsSQLTest, Instanciar) {
    auto caixa = UtilsSQL::Instanciar(Variant("ucCaixa.TCaixa"));
    ASSERT_NE(caixa, nullptr);
    // Comparing the addresses of the class descriptions proves the exact class, which also makes
    // the cast on the next line valid.
    EXPECT_EQ(&caixa->ClassType(), &fixture::TCaixa::ClassInfo());
    EXPECT_EQ(static_cast<fixture::TCaixa&>(*caixa).cai_cd_caixa_referencia, 0);
    EXPECT_NE(UtilsSQL::Instanciar(fixture::TPdv::ClassInfo()), nullptr);
    // The name needs its unit: TCaixa alone gives null, as do a number and an unknown qualified
    // name, and none of them throws.
    EXPECT_EQ(UtilsSQL::Instanciar(Variant("TCaixa")), nullptr);
    EXPECT_EQ(UtilsSQL::Instanciar(Variant(12)), nullptr);
    EXPECT_EQ(UtilsSQL::Instanciar(Variant("ucNada.TNada")), nullptr);
}
