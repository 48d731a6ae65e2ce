// Conversions between objects, JSON and datasets, the JSON texts of objects and the reply interpreter.
#include "foundation/ucUtilsXE.h"

#include "persistence/ucEntityDecl.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "tests/persistence/fixture_classes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

class TCdsTeste : public TGenericEntity {
    TAVERNEL_CLASS(TCdsTeste, TGenericEntity)
    int32_t cds_cd_codigo = 0;
    std::string cds_js_dados;
    std::string cds_ds_obs;
    double cds_vl_valor = 0;
    TDateTime cds_ts_momento;
    bool cds_bl_ativo = false;
};

// The order of the properties is the order of the dataset fields, which the structure test reads
// by position. No table is given, since these objects only pass through datasets and JSON.
TAVERNEL_CLASS_INFO(TCdsTeste, "ucCdsTeste") {
    return {{},
            {PROP(cds_cd_codigo), PROP(cds_js_dados), PROP(cds_ds_obs), PROP(cds_vl_valor),
             PROP(cds_ts_momento), PROP(cds_bl_ativo)}};
}

// Records the boxes that would have been shown.
struct Caixas : ui::MessageBoxes {
    // Points into the test fixture and owns nothing, so the vector has to outlive this object.
    std::vector<std::string>* mostradas;
    explicit Caixas(std::vector<std::string>* m) : mostradas(m) {}
    void Show(const std::string&, const std::string& text, ui::Icon) override { mostradas->push_back(text); }
    // Returns the default answer at once and records nothing, so a question neither blocks a test
    // nor counts as a shown box.
    bool Confirm(const std::string&, const std::string&, bool padrao) override { return padrao; }
    std::string Input(const std::string&, const std::string&, const std::string& v) override { return v; }
};

class ObjetosTest : public ::testing::Test {
protected:
    testsupport::TempStationRoot root;
    std::vector<std::string> mostradas;
    void SetUp() override {
        ResetFormatSettings();
        // The interface layer takes ownership of the recorder, which writes to this fixture's
        // vector.
        ui::SetMessageBoxes(std::make_unique<Caixas>(&mostradas));
    }
    // Removes the recorder before mostradas is destroyed; otherwise a later box would write
    // through a dangling pointer.
    void TearDown() override { ui::SetMessageBoxes(nullptr); }
};

} // namespace

TEST_F(ObjetosTest, ObjectToDatasetStructureAndRow) {
    TClientDataSet cds;
    TCdsTeste o;
    // The third argument asks for the structure alone: six fields appear and no row.
    UtilsXE::ObjetoToCds(cds, o, true, false);
    ASSERT_EQ(cds.FieldCount(), 6);
    EXPECT_EQ(cds.RecordCount(), 0);
    struct Campo {
        const char* nome;
        TFieldType tipo;
        int tamanho;
    };
    // Field names are the property names in upper case. The two strings are declared alike, so
    // their sizes, 5000 for cds_js_dados and 250 for cds_ds_obs, can only follow from their names.
    const Campo campos[] = {
        {"CDS_CD_CODIGO", TFieldType::ftInteger, 0},   {"CDS_JS_DADOS", TFieldType::ftString, 5000},
        {"CDS_DS_OBS", TFieldType::ftString, 250},     {"CDS_VL_VALOR", TFieldType::ftFloat, 0},
        {"CDS_TS_MOMENTO", TFieldType::ftDateTime, 0}, {"CDS_BL_ATIVO", TFieldType::ftBoolean, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cds.Fields(i).FieldName(), campos[i].nome);
        EXPECT_EQ(cds.Fields(i).DataType(), campos[i].tipo) << campos[i].nome;
        // A size of 0 in the table means that the size is not checked.
        if (campos[i].tamanho) {
            EXPECT_EQ(cds.Fields(i).Size(), campos[i].tamanho) << campos[i].nome;
        }
    }

    o.cds_cd_codigo = 5;
    o.cds_ds_obs = "obs";
    o.cds_vl_valor = 2.5;
    o.cds_ts_momento = EncodeDateTime(2025, 6, 13, 8, 0, 0);
    o.cds_bl_ativo = true;
    // With both flags false the object is added as a new row to the structure made above.
    UtilsXE::ObjetoToCds(cds, o, false, false);
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName("CDS_CD_CODIGO").AsInteger(), 5);
    EXPECT_EQ(cds.FieldByName("CDS_DS_OBS").AsString(), "obs");
    EXPECT_EQ(cds.FieldByName("CDS_TS_MOMENTO").AsDateTime(), o.cds_ts_momento);
    EXPECT_TRUE(cds.FieldByName("CDS_BL_ATIVO").AsBoolean());
    o.cds_ds_obs = "editado";
    // The last argument makes the call overwrite the current row, so the count stays at 1.
    UtilsXE::ObjetoToCds(cds, o, false, true);
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName("CDS_DS_OBS").AsString(), "editado");

    // A dataset with fields keeps its structure: only the properties that have a field are written.
    TClientDataSet pronto;
    pronto.FieldDefs.Add("CDS_DS_OBS", TFieldType::ftString, 20);
    pronto.CreateDataSet();
    UtilsXE::ObjetoToCds(pronto, o, false, false);
    EXPECT_EQ(pronto.FieldCount(), 1);
    EXPECT_EQ(pronto.FieldByName("CDS_DS_OBS").AsString(), "editado");

    TClientDataSet estrutura;
    // The dataset passed in receives the structure as well as the returned XML describing it, and
    // it gains no row.
    std::string xml = o.EstruturaCdsXml(estrutura).AsString();
    EXPECT_NE(xml.find("CDS_JS_DADOS"), std::string::npos);
    EXPECT_EQ(estrutura.RecordCount(), 0);
}

TEST_F(ObjetosTest, JsonIntoObjects) {
    TCdsTeste o;
    // The last argument names the member that holds the object; RET, outside it, plays no part.
    UtilsXE::JsonToObjeto(o, R"({"RET":0,"OBJ":{"cds_cd_codigo":7,"cds_ds_obs":"interno"}})", "OBJ");
    EXPECT_EQ(o.cds_cd_codigo, 7);
    EXPECT_EQ(o.cds_ds_obs, "interno");
    // A compact packet whose string holds a raw line break is read by the escaped second attempt.
    UtilsXE::JsonToObjeto(o, "{\"OBJ\":{\"cds_ds_obs\":\"linha1\nlinha2\"}}", "OBJ");
    EXPECT_EQ(o.cds_ds_obs, "linha1\nlinha2");
    // The cast error comes both when the outer value is an array and when the named member is one.
    EXPECT_THROW(UtilsXE::JsonToJSONObject("[1]", "OBJ"), EInvalidCast);
    EXPECT_THROW(UtilsXE::JsonToJSONObject(R"({"OBJ":[1]})", "OBJ"), EInvalidCast);

    // Text that is not JSON counts as an empty list, while valid JSON of the wrong kind, such as
    // {}, throws.
    EXPECT_TRUE(UtilsXE::JsonListObjeto("nao e json", TCdsTeste::ClassInfo()).empty());
    EXPECT_TRUE(UtilsXE::JsonListObjeto("[]", TCdsTeste::ClassInfo()).empty());
    EXPECT_THROW(UtilsXE::JsonListObjeto("{}", TCdsTeste::ClassInfo()), EInvalidCast);
    auto lista =
        UtilsXE::JsonListObjeto(R"([{"cds_cd_codigo":1},{"cds_cd_codigo":2}])", TCdsTeste::ClassInfo());
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(static_cast<TCdsTeste&>(*lista[1]).cds_cd_codigo, 2);

    TCdsTeste ref;
    // The given object itself is filled instead of new ones: the first entry points to ref, and
    // ref ends with 2, the value of the last element.
    auto definida = UtilsXE::JsonListObjetoDefinido(R"([{"cds_cd_codigo":1},{"cds_cd_codigo":2}])", ref);
    ASSERT_EQ(definida.size(), 2u);
    EXPECT_EQ(definida[0], &ref);
    EXPECT_EQ(ref.cds_cd_codigo, 2);
    // An empty array gives null here, not an empty list as in JsonListObjeto.
    EXPECT_EQ(UtilsXE::JsonToListaObjeto("[]", nullptr, &TCdsTeste::ClassInfo()), nullptr);
}

TEST_F(ObjetosTest, JsonTextsOfRecordsAndLists) {
    TCdsTeste a, b;
    a.cds_cd_codigo = 1;
    b.cds_cd_codigo = 2;
    EXPECT_EQ(UtilsXE::ObjetoToJson(a, true), "{\"OBJ\":" + a.ToJson() + "}");
    EXPECT_EQ(UtilsXE::ObjetoToJson(a, false), a.ToJson());
    std::vector<std::unique_ptr<TCdsTeste>> lista;
    // The list holds copies, so a and b stay at hand to compare with.
    lista.push_back(std::make_unique<TCdsTeste>(a));
    lista.push_back(std::make_unique<TCdsTeste>(b));
    // An array of strings, each holding one record's JSON text.
    const std::string texto = UtilsXE::ListaObjetoToJson(lista, nullptr, false);
    json::Value v = json::Parse(texto);
    ASSERT_EQ(v.Count(), 2u);
    // Each element is a string, not a nested object, so a reader has to parse it a second time.
    EXPECT_EQ(v[0].AsString(), a.ToString());
    EXPECT_EQ(v[1].AsString(), b.ToString());
    EXPECT_EQ(UtilsXE::ListaObjetoToJson(lista, nullptr, true), "{\"OBJ\":" + texto + "}");
}

TEST_F(ObjetosTest, ReplyInterpreter) {
    TConfigPacoteTeste c;
    c.COFRE_MODELO = "antes";
    EXPECT_FALSE(UtilsXE::RetornoOk("", &c)); // an empty reply clears the record
    EXPECT_EQ(c.COFRE_MODELO, "");
    // The same empty reply succeeds when there is no record to fill.
    EXPECT_TRUE(UtilsXE::RetornoOk("", nullptr));

    EXPECT_TRUE(UtilsXE::RetornoOk(R"({"RET":0,"OBJ":{"COFRE_MODELO":"GUNNEBO"}})", &c));
    EXPECT_EQ(c.COFRE_MODELO, "GUNNEBO");

    // This value must survive the failed replies and the bare "true" below, which shows that none
    // of them touches the record.
    c.COFRE_MODELO = "antes";
    // CONTINGENCIA fails without a box and leaves its trace in the log, where the message is
    // followed by the whole reply.
    EXPECT_FALSE(UtilsXE::RetornoOk(R"({"SERVIDOR_MENSAGEM":"CONTINGENCIA"})", &c));
    EXPECT_TRUE(mostradas.empty());
    EXPECT_EQ(testsupport::LogMessages(root.Path()).back(),
              R"(Mensagem-Retorno: CONTINGENCIA - {"SERVIDOR_MENSAGEM":"CONTINGENCIA"})");
    EXPECT_FALSE(UtilsXE::RetornoOk(R"({"SERVIDOR_MENSAGEM":"Falhou"})", &c));
    EXPECT_EQ(mostradas, std::vector<std::string>{"Falhou"});
    // The word "false" is a plain refusal, not a text for the user, so the number of boxes stays
    // at 1.
    EXPECT_FALSE(UtilsXE::RetornoOk(R"({"SERVIDOR_MENSAGEM":"false"})", nullptr));
    EXPECT_EQ(mostradas.size(), 1u);

    EXPECT_TRUE(UtilsXE::RetornoOk(R"({"SERVIDOR_MENSAGEM":"true"})", &c));
    EXPECT_EQ(c.COFRE_MODELO, "antes"); // loads nothing
    // SERVIDOR_DADOS is a string that holds JSON of its own, hence the escaped quotes; its OBJ is
    // what fills the record. The upper-case TRUE shows that case does not matter.
    EXPECT_TRUE(UtilsXE::RetornoOk(
        R"({"SERVIDOR_MENSAGEM":"TRUE","SERVIDOR_DADOS":"{\"OBJ\":{\"COFRE_MODELO\":\"PERTO\"}}"})", &c));
    EXPECT_EQ(c.COFRE_MODELO, "PERTO");

    // A warning is shown; the result stays true and the data are loaded.
    EXPECT_TRUE(UtilsXE::RetornoOk(R"({"SERVIDOR_AVISO":"Cuidado","COFRE_ATIVO":"SIM"})", &c));
    EXPECT_EQ(mostradas.back(), "Cuidado");
    EXPECT_EQ(c.COFRE_ATIVO, "SIM");
    // FALSE as a warning is a refusal, unlike other warning texts, which leave the result true.
    EXPECT_FALSE(UtilsXE::RetornoOk(R"({"SERVIDOR_AVISO":"FALSE"})", nullptr));

    // A dataset reply: a message in SERVIDOR_MENSAGEM is a failure shown as a warning; without one, its
    // current row is loaded.
    TClientDataSet cds;
    cds.FieldDefs.Add("SERVIDOR_MENSAGEM", TFieldType::ftString, 100);
    cds.FieldDefs.Add("COFRE_MODELO", TFieldType::ftString, 20);
    cds.CreateDataSet();
    // SERVIDOR_MENSAGEM is left unset in this row, so the reply carries no message and
    // COFRE_MODELO is loaded.
    cds.Append();
    cds.FieldByName("COFRE_MODELO").SetAsString("MAXI");
    cds.Post();
    EXPECT_TRUE(UtilsXE::RetornoOk(cds.XMLData(), &c));
    EXPECT_EQ(c.COFRE_MODELO, "MAXI");
    // Changes the same row instead of adding one, so the message is the only difference from the
    // reply that succeeded.
    cds.Edit();
    cds.FieldByName("SERVIDOR_MENSAGEM").SetAsString("Recusado");
    cds.Post();
    EXPECT_FALSE(UtilsXE::RetornoOk(cds.XMLData(), nullptr));
    EXPECT_EQ(mostradas.back(), "Recusado");

    // An outer array is not a reply, and the cast error reaches the caller instead of becoming
    // false.
    EXPECT_THROW(UtilsXE::RetornoOk(R"([{"OBJ":1}])", nullptr), EInvalidCast);
}
