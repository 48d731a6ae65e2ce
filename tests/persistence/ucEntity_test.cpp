// Loading records from settings packets, data packets, plain JSON and dataset XML; writing them as JSON.
#include "persistence/ucEntity.h"

#include "foundation/ucUtilsXE.h"
#include "persistence/ucConfiguracaoIlegivel.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/json.h"
#include "tests/persistence/fixture_classes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fixture;

namespace {

// Tests here change the process-wide format settings, so they are reset both before and after each
// test; otherwise a decimal separator set in one would alter how the next one reads numbers.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFormatSettings();
        RegistrarClasses();
    }
    void TearDown() override { ResetFormatSettings(); }

    // Loads the packet into alvo and gives back the text of the exception. A load that succeeds
    // returns a marker text, so a comparison with an expected message fails visibly. The target
    // keeps whatever was set before the error.
    template <class T> static std::string Erro(const std::string& pacote, T& alvo) {
        try {
            alvo.loadJSONString(pacote);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Common start of the messages for a value that cannot be stored; the callers append the class
// name, the attribute and the value.
const std::string kErro = "Erro ao carregar JSON Não foi possivel carregar o objeto ";

} // namespace

TEST_F(EntityTest, CreateFromEmptyTextOrInvalidPackets) {
    // An empty text is no error: it gives a record with its initial values.
    auto r = TGenericEntity::create<TRegistroTeste>("");
    EXPECT_EQ(r->reg_cd_registro, 0);
    EXPECT_EQ(r->reg_ds_nome, "");
    EXPECT_TRUE(r->reg_ts_momento.IsZero());

    // Three ways of being invalid: no JSON at all, an XML declaration behind a blank, which is
    // judged as JSON, and a complete object followed by more text. The message names the class
    // being created.
    for (const char* pacote : {"abc", " <?xml version=\"1.0\"?>", "{\"a\":1} x"}) {
        try {
            TGenericEntity::create<TConfigPacoteTeste>(pacote);
            ADD_FAILURE() << pacote;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "O pacote JSON é inválido.  Classe: TConfigPacoteTeste") << pacote;
        }
    }
    // This text is valid JSON, so it passes the packet check, but its top level is an array where
    // an object is needed.
    EXPECT_THROW(TGenericEntity::create<TConfigPacoteTeste>("[1]"), EInvalidCast);
    // By class reference, as the settings readers do.
    auto porClasse =
        TGenericEntity::create(TConfigPacoteTeste::ClassInfo(), R"({"CAM":["COFRE_MODELO"],"DAD":["X"]})");
    // Creation by class reference returns the base type; the cast holds because the class passed
    // in was TConfigPacoteTeste.
    EXPECT_EQ(static_cast<TConfigPacoteTeste&>(*porClasse).COFRE_MODELO, "X");
}

// CAM holds the names and DAD the values, paired by position. Names match without regard to case,
// and a name without a property, such as NAO_EXISTE, is passed over together with its value.
TEST_F(EntityTest, SettingsPacket) {
    auto c = TGenericEntity::create<TConfigPacoteTeste>(
        R"({"CAM":["cofre_modelo","COFRE_ATIVO","NAO_EXISTE","QTDE_VIAS"],"DAD":["GUNNEBO","SIM","x","-2"]})");
    EXPECT_EQ(c->COFRE_MODELO, "GUNNEBO");
    EXPECT_EQ(c->COFRE_ATIVO, "SIM");
    EXPECT_EQ(c->QTDE_VIAS, -2);
    EXPECT_EQ(c->Vias, 0); // the setter ran

    // An empty value keeps what the creation set; null is the text null; names beyond the values are unused.
    c = TGenericEntity::create<TConfigPacoteTeste>(
        R"({"CAM":["COFRE_ATIVO","COFRE_MODELO","QTDE_VIAS"],"DAD":["",null]})");
    // Inicializar stores PADRAO before the packet is read, so a skipped empty value leaves it
    // visible.
    EXPECT_EQ(c->COFRE_ATIVO, "PADRAO");
    EXPECT_EQ(c->COFRE_MODELO, "null");
    // The third name has no third value, so the property was not touched.
    EXPECT_EQ(c->QTDE_VIAS, 0);

    // More values than names: fails at the first value without a name, after setting the others.
    TConfigPacoteTeste t;
    try {
        t.loadJSONString(R"({"CAM":["COFRE_MODELO","COFRE_ATIVO"],"DAD":["A","B","C"]})");
        ADD_FAILURE();
    } catch (const EListError& e) {
        // Positions count from zero: the value C is at index 2, while CAM has names at 0 and 1
        // only.
        EXPECT_STREQ(e.what(), "List index out of bounds (2)");
    }
    // Nothing is rolled back: a caller that catches the error holds a partly filled record.
    EXPECT_EQ(t.COFRE_MODELO, "A");
    EXPECT_EQ(t.COFRE_ATIVO, "B");
}

TEST_F(EntityTest, SettingsPacketErrors) {
    TConfigPacoteTeste t;
    // CAM and DAD must both be present and both be arrays; a missing list and a null one are
    // refused alike.
    EXPECT_THROW(t.loadJSONString(R"({"CAM":null,"DAD":null})"), EInvalidCast);
    EXPECT_THROW(t.loadJSONString(R"({"CAM":["A"],"DAD":null})"), EInvalidCast);
    EXPECT_THROW(t.loadJSONString(R"({"CAM":["A"]})"), EInvalidCast);
    // With two valid, empty lists the packet is still refused when MES is an array or DET is an
    // object, so these members are checked for their type even if there is nothing to load.
    EXPECT_THROW(t.loadJSONString(R"({"CAM":[],"DAD":[],"MES":[]})"), EInvalidCast);
    EXPECT_THROW(t.loadJSONString(R"({"CAM":[],"DAD":[],"DET":{}})"), EInvalidCast);
    // A property of a kind that no setting fills: the record class is wrong, not the value.
    EXPECT_EQ(Erro(R"({"CAM":["SITUACAO"],"DAD":["1"]})", t),
              kErro + "TConfigPacoteTesteErro ao preencher atributo \"SITUACAO\".\rValor: 1");
}

// The point of sale's settings hold texts of any shape. One of a shape its key's type does not take reads as
// the key's default, or as the type's zero when the default is no better; the load goes on, and an "ERRO->"
// line names the terminal, the group, the key and the value once per pass.
TEST_F(EntityTest, SettingsOfAWrongShapeReadAsTheirDefaultAndAreToldOncePerPass) {
    // Has to exist before the first load, because the log lines are read back from its path.
    testsupport::TempStationRoot raiz;
    testsupport::StationLocale locale;
    FormatSettings().DecimalSeparator = ','; // as the worker sets it
    using R = TConfigPacoteTeste;
    // valor and padrao are pasted into the packet as raw JSON, so a text needs its own quotes
    // while 7 or null can stand bare. lido checks the loaded record, including what its setters
    // derive, and linha is the expected end of the log line.
    struct Caso {
        const char* chave;
        const char* valor;  // JSON
        const char* padrao; // JSON
        std::function<bool(const R&)> lido;
        const char* linha; // after the value's text; "" for none
    };
    const TDateTime natal = EncodeDateTime(2024, 12, 25, 10, 30, 0);
    // Blanks around a value are ignored, and the default is parsed by the same rules: "1,5" is no
    // whole number, so " 2 " gives 2. "2147483648" is one above the 32-bit limit and "$1E" is no
    // usable default, so 0 remains. For decimals, "1.500" is ambiguous, but "0,500" and "1500,250"
    // are not, since neither 0 nor 1500 can be the leading group of a number in thousands. In
    // "1.500,000" the two separators settle each other's meaning, giving 1500.
    const Caso casos[] = {
        {"QTDE_VIAS", R"(" 30 ")", R"("")", [](const R& r) { return r.QTDE_VIAS == 30 && r.Vias == 30; }, ""},
        {"QTDE_VIAS", R"("-2")", R"("")", [](const R& r) { return r.QTDE_VIAS == -2 && r.Vias == 0; }, ""},
        {"QTDE_VIAS", "7", R"("")", [](const R& r) { return r.QTDE_VIAS == 7; }, ""},
        {"QTDE_VIAS", R"("1,5")", R"(" 2 ")", [](const R& r) { return r.QTDE_VIAS == 2 && r.Vias == 2; },
         R"("1,5" nao e um numero inteiro; lida como o padrao da chave " 2 ")"},
        {"QTDE_VIAS", R"("")", R"("")", [](const R& r) { return r.QTDE_VIAS == 0; },
         R"("" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"QTDE_VIAS", R"("abc")", R"("x")", [](const R& r) { return r.QTDE_VIAS == 0; },
         R"("abc" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        // A value with a line break stays on the one line.
        {"QTDE_VIAS", R"("1\nERRO->x")", R"("")", [](const R& r) { return r.QTDE_VIAS == 0; },
         R"("1\nERRO->x" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"QTDE_VIAS", "null", "null", [](const R& r) { return r.QTDE_VIAS == 0; },
         R"("null" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"QTDE_VIAS", R"("2147483648")", R"("$1E")", [](const R& r) { return r.QTDE_VIAS == 0; },
         R"("2147483648" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"CODIGO_LONGO", R"(" 9000000000 ")", R"("")",
         [](const R& r) { return r.CODIGO_LONGO == 9000000000LL; }, ""},
        {"CODIGO_LONGO", R"("9.000")", R"("")", [](const R& r) { return r.CODIGO_LONGO == 0; },
         R"("9.000" nao e um numero inteiro; lida como 0 (sem padrao legivel))"},
        {"VALOR_MAXIMO", R"("1.234,56")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 1234.56; }, ""},
        {"VALOR_MAXIMO", R"(" 1,5 ")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 1.5; }, ""},
        {"VALOR_MAXIMO", R"("30")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 30; }, ""},
        {"VALOR_MAXIMO", R"("12.5")", R"("1.000,00")", [](const R& r) { return r.VALOR_MAXIMO == 1000; },
         R"("12.5" nao e um numero decimal (1.234,56); lida como o padrao da chave "1.000,00")"},
        {"VALOR_MAXIMO", R"("1.5.0")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 0; },
         R"("1.5.0" nao e um numero decimal (1.234,56); lida como 0 (sem padrao legivel))"},
        {"VALOR_MAXIMO", R"("abc")", R"("R$ 5")", [](const R& r) { return r.VALOR_MAXIMO == 0; },
         R"("abc" nao e um numero decimal (1.234,56); lida como 0 (sem padrao legivel))"},
        // A lone separator before three digits: 1500 in one form, 1,5 in the other; neither is guessed.
        {"VALOR_MAXIMO", R"("1.500")", R"("2,5")", [](const R& r) { return r.VALOR_MAXIMO == 2.5; },
         R"("1.500" nao e um numero decimal (1.234,56); lida como o padrao da chave "2,5")"},
        {"VALOR_MAXIMO", R"(" -12,500 ")", R"("1.500")", [](const R& r) { return r.VALOR_MAXIMO == 0; },
         R"(" -12,500 " nao e um numero decimal (1.234,56); lida como 0 (sem padrao legivel))"},
        {"VALOR_MAXIMO", R"("1.500.000")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 1500000; }, ""},
        {"VALOR_MAXIMO", R"("1.500,000")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 1500; }, ""},
        {"VALOR_MAXIMO", R"("0,500")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 0.5; }, ""},
        {"VALOR_MAXIMO", R"("1500,250")", R"("")", [](const R& r) { return r.VALOR_MAXIMO == 1500.25; }, ""},
        {"LIGADO", R"(" TRUE ")", R"("")", [](const R& r) { return r.LIGADO; }, ""},
        {"LIGADO", R"("SIM")", R"("true")", [](const R& r) { return r.LIGADO; },
         R"("SIM" nao e true nem false; lida como o padrao da chave "true")"},
        {"INICIO", R"("25/12/2024 10:30:00")", R"("")", [&](const R& r) { return r.INICIO == natal; }, ""},
        {"INICIO", R"("amanha")", R"("0")", [](const R& r) { return r.INICIO.IsZero(); },
         R"("amanha" nao e uma data e hora; lida como o padrao da chave "0")"},
        {"INICIO", R"("")", R"("")", [](const R& r) { return r.INICIO.IsZero(); },
         R"("" nao e uma data e hora; lida como a data zero (sem padrao legivel))"},
        // A text that the key's setter refuses.
        {"CODIGO_NUMERICO", R"("P42")", R"("7")", [](const R& r) { return r.CODIGO_NUMERICO == "7"; },
         R"("P42" nao e aceito pela chave; lida como o padrao da chave "7")"},
        {"CODIGO_NUMERICO", R"("P42")", R"("")", [](const R& r) { return r.CODIGO_NUMERICO.empty(); },
         R"("P42" nao e aceito pela chave; lida como vazio (sem padrao legivel))"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + " " + c.valor);
        // Starts a new pass for each case, so that a line already told does not hold back this
        // one. The last two cases even share the same key and value.
        NovoPassoConfiguracao();
        // The log grows over all cases; this count marks where the lines of the present case
        // begin. The packet built next puts the tested key first and COFRE_MODELO second, so that
        // DEPOIS arrives only if loading went on past the bad value.
        const size_t antes = testsupport::LogMessages(raiz.Path()).size();
        // The key after it is still loaded.
        const std::string pacote = std::string(R"({"CAM":[")") + c.chave + R"(","COFRE_MODELO"],"DAD":[)" +
                                   c.valor + R"(,"DEPOIS"],"GRU":["G1","G1"],"PAD":[)" + c.padrao +
                                   R"(,""],"TER":"001"})";
        std::unique_ptr<R> r;
        // A fatal assertion, because the lines below use r and it would be null after an
        // exception.
        ASSERT_NO_THROW(r = TGenericEntity::create<R>(pacote));
        EXPECT_TRUE(c.lido(*r));
        EXPECT_EQ(r->COFRE_MODELO, "DEPOIS");
        // Read again in the same pass: told once.
        TGenericEntity::create<R>(pacote);
        // Taken after both loads, so a single new line proves that the second load stayed silent.
        std::vector<std::string> linhas = testsupport::LogMessages(raiz.Path());
        linhas.erase(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(antes));
        // An empty linha means the value was readable: no log line and no entry in the record. The
        // front() call below is evaluated only if the expectation fails, that is when the list has
        // an element.
        if (!*c.linha) {
            EXPECT_TRUE(linhas.empty()) << linhas.front();
            EXPECT_TRUE(r->ConfiguracoesIlegiveis().empty());
            continue;
        }
        // The whole line is compared. For "1,5" in QTDE_VIAS it starts with terminal 001, group G1
        // and the key, then gives the value, why it was refused and what was used instead.
        EXPECT_EQ(linhas,
                  std::vector<std::string>{std::string("ERRO->Configuracao do terminal 001 grupo \"G1\" "
                                                       "chave \"") +
                                           c.chave + "\": valor " + c.linha});
        // The record also keeps its own list of unreadable settings, with one entry for the one
        // bad key.
        ASSERT_EQ(r->ConfiguracoesIlegiveis().size(), 1u);
        // The next pass tells it again.
        NovoPassoConfiguracao();
        TGenericEntity::create<R>(pacote);
        // One line from the two loads of the first pass plus one from this pass makes two.
        EXPECT_EQ(testsupport::LogMessages(raiz.Path()).size(), antes + 2);
    }
    // A packet that names neither groups nor defaults nor the terminal.
    NovoPassoConfiguracao();
    auto r = TGenericEntity::create<R>(R"({"CAM":["QTDE_VIAS"],"DAD":["dois"]})");
    // Without PAD there is no default to try, so the zero of the type is used directly.
    EXPECT_EQ(r->QTDE_VIAS, 0);
    // Earlier cases have filled the log, so the newest line is taken. It leaves out the terminal
    // and the group instead of showing them empty.
    EXPECT_EQ(
        testsupport::LogMessages(raiz.Path()).back(),
        R"(ERRO->Configuracao chave "QTDE_VIAS": valor "dois" nao e um numero inteiro; lida como 0 (sem )"
        R"(padrao legivel))");
}

// OBJ may be an object or an array of at most one object. The same record is loaded again and
// again here, and each load changes only the properties its packet names.
TEST_F(EntityTest, DataPacketForms) {
    TRegistroTeste r;
    // An empty array means there is no data: the record stays as it is and no error is raised.
    r.loadJSONString(R"({"OBJ":[]})");
    EXPECT_EQ(r.reg_cd_registro, 0);
    r.loadJSONString(R"({"OBJ":[{"REG_CD_REGISTRO":7}]})");
    EXPECT_EQ(r.reg_cd_registro, 7);
    // Members beside OBJ, such as RET, do not disturb the load, and names inside it that match no
    // property are ignored.
    r.loadJSONString(R"({"RET":0,"OBJ":{"reg_ds_nome":"x","sem_propriedade":1}})");
    EXPECT_EQ(r.reg_ds_nome, "x");
    // Two elements are refused even though both are empty, since one record cannot stand for a
    // list; the message names the class the list should hold.
    EXPECT_EQ(Erro(R"({"OBJ":[{},{}]})", r),
              "Esse pacote Json precisa ser desmontado em uma lista de TRegistroTeste");
    // What OBJ holds must be an object in the end; a text, or an array with a number in it, fails
    // the cast.
    EXPECT_THROW(r.loadJSONString(R"({"OBJ":"abc"})"), EInvalidCast);
    EXPECT_THROW(r.loadJSONString(R"({"OBJ":[1]})"), EInvalidCast);
    // A packet that has both: the settings first, then its OBJ.
    TConfigPacoteTeste c;
    // The two parts fill different properties, so both values remaining shows that reading OBJ
    // does not clear what the settings stored.
    c.loadJSONString(R"({"CAM":["COFRE_MODELO"],"DAD":["A"],"OBJ":{"COFRE_ATIVO":"B"}})");
    EXPECT_EQ(c.COFRE_MODELO, "A");
    EXPECT_EQ(c.COFRE_ATIVO, "B");
}

TEST_F(EntityTest, PlainObjectAndValueRules) {
    TRegistroTeste r;
    r.loadJSONString(
        R"({"reg_vl_valor":"abc","reg_bl_ativo":"true","reg_ts_momento":"25/12/2024 10:30:00",)"
        R"("reg_dt_dia":"0","reg_hr_hora":"08:15:00","reg_cd_grande":"9000000000","reg_nr_derivado":3})");
    // Unreadable text in a floating property becomes 0 without an error, unlike text in an integer
    // property, which fails below.
    EXPECT_EQ(r.reg_vl_valor, 0);
    // The text "true" does not count as a Boolean in a plain object, whereas a settings packet
    // accepts it for LIGADO.
    EXPECT_FALSE(r.reg_bl_ativo);
    EXPECT_EQ(r.reg_ts_momento, EncodeDateTime(2024, 12, 25, 10, 30, 0));
    // The text "0" is accepted as the zero date.
    EXPECT_TRUE(r.reg_dt_dia.IsZero());
    EXPECT_EQ(r.reg_hr_hora, EncodeTime(8, 15, 0));
    EXPECT_EQ(r.reg_cd_grande, 9000000000LL);
    // The JSON number 3 went through SetDerivado, which built this text.
    EXPECT_EQ(r.reg_ds_derivado, "N3");

    // The messages name the class, the attribute and the offending value, so each of these loads
    // must stop at its single bad member.
    EXPECT_EQ(Erro(R"({"reg_cd_pai":"abc"})", r),
              kErro + "TRegistroTeste Erro ao preencher atributo \"reg_cd_pai\".\rValor: abc");
    // A fraction is not rounded into an integer property. The value is shown with the decimal
    // comma of the format settings, not with the dot of the JSON text.
    EXPECT_EQ(Erro(R"({"reg_cd_pai":12.5})", r),
              kErro + "TRegistroTeste Erro ao preencher atributo \"reg_cd_pai\".\rValor: 12,5");
    EXPECT_EQ(Erro(R"({"reg_ts_momento":"amanha"})", r),
              kErro + "TRegistroTeste Erro ao preencher atributo \"reg_ts_momento\".\rValor: amanha");
    // A property without a setter is reported in the same form as a bad value, even though true is
    // of its kind.
    EXPECT_EQ(Erro(R"({"Positivo":true})", r),
              kErro + "TRegistroTeste Erro ao preencher atributo \"Positivo\".\rValor: true");

    // real is expected in reg_vl_valor, of type name Real, and duplo in reg_vl_duplo, of type name
    // Double; both receive the same input.
    struct Caso {
        const char* json;
        char separador;
        double real, duplo;
    };
    // With a comma as separator the dot in the text "12.5" counts as a thousands mark and is
    // dropped, giving 125, while the JSON number 12.5 stays 12.5. The last row needs two columns:
    // with a dot as separator the same number gives 12.5 for Real and 125 for Double.
    const Caso casos[] = {
        {R"({"reg_vl_valor":"1.234,56","reg_vl_duplo":"1.234,56"})", ',', 1234.56, 1234.56},
        {R"({"reg_vl_valor":"12.5","reg_vl_duplo":"12.5"})", ',', 125, 125},
        {R"({"reg_vl_valor":12.5,"reg_vl_duplo":12.5})", ',', 12.5, 12.5},
        {R"({"reg_vl_valor":12.5,"reg_vl_duplo":12.5})", '.', 12.5, 125},
    };
    for (const Caso& k : casos) {
        // This changes a setting of the whole process; TearDown puts it back after the last row.
        FormatSettings().DecimalSeparator = k.separador;
        TRegistroTeste v;
        v.loadJSONString(k.json);
        EXPECT_DOUBLE_EQ(v.reg_vl_valor, k.real) << k.json << " " << k.separador;
        EXPECT_DOUBLE_EQ(v.reg_vl_duplo, k.duplo) << k.json << " " << k.separador;
    }
}

TEST_F(EntityTest, PlainObjectWithAPacketBelowTheTopLevel) {
    // Not wrapped (it holds an OBJ opening), so the object conversion fills the record.
    TRegistroTeste r;
    // The unknown member interno sits between two known ones. Both are set, so the nested OBJ
    // neither replaces the record's data nor ends the load early.
    r.loadJSONString(R"({"reg_ds_nome":"fora","interno":{"OBJ":{"x":1}},"reg_cd_registro":4})");
    EXPECT_EQ(r.reg_ds_nome, "fora");
    EXPECT_EQ(r.reg_cd_registro, 4);
}

// ToJson writes property names in capitals and leaves some members out, so the expected text shows
// both the format and the omissions.
TEST_F(EntityTest, JsonWriter) {
    TRegistroTeste r;
    r.reg_ds_nome = "João \"/\\";
    r.reg_vl_duplo = 150;
    r.reg_bl_ativo = true;
    r.reg_en_situacao = TSituacao::Fechado;
    r.reg_cd_grande = -1;
    EXPECT_EQ(r.ToJson(), R"({"REG_VL_VALOR":0,"REG_VL_DUPLO":150,"REG_TS_MOMENTO":"30\/12\/1899 00:00:00",)"
                          R"("REG_HR_HORA":"00:00:00","REG_BL_ATIVO":true,"REG_DS_NOME":"Jo\u00E3o \"\/\\",)"
                          R"("REG_EN_SITUACAO":1,"POSITIVO":false})");
    r.reg_dt_dia = EncodeDate(2025, 6, 13);
    r.reg_ts_momento = EncodeDateTime(2025, 6, 13, 14, 5, 9);
    r.reg_vl_valor = 0.1;
    r.reg_cd_registro = 57;
    json::Value o = r.AsJsonObject();
    // Now that the date is no longer zero, the member appears.
    EXPECT_EQ(o.Get("REG_DT_DIA")->AsString(), "13/06/2025");
    EXPECT_EQ(o.Get("REG_TS_MOMENTO")->AsString(), "13/06/2025 14:05:09");
    // The number keeps a dot in JSON, whatever decimal separator the format settings hold.
    EXPECT_EQ(o.Get("REG_VL_VALOR")->Literal(), "0.1");
    EXPECT_EQ(o.Get("REG_CD_REGISTRO")->Literal(), "57");
    EXPECT_EQ(r.ToString(), r.ToJson());
    // With true the record is wrapped in an OBJ member, the form that loadJSONString unwraps.
    EXPECT_EQ(r.StringJson(true), "{\"OBJ\":" + r.ToJson() + "}");

    // A property of a kind the writer has no rule for: the platform's writer takes over.
    TVarianteTeste v;
    v.var_cd_variante = 3;
    // ToJson has no way to write a Variant property and throws, while StringJson still gives a
    // text. That text has the declared spelling of the names and includes the null value, so
    // callers can receive either style depending on the record's properties.
    EXPECT_THROW(v.ToJson(), Exception);
    EXPECT_EQ(v.StringJson(false), R"({"var_cd_variante":3,"var_vr_valor":null})");
    EXPECT_EQ(UtilsXE::ObjetoToJson(v, true), R"({"OBJ":{"var_cd_variante":3,"var_vr_valor":null}})");
}

TEST_F(EntityTest, ClearAndReference) {
    TConfigPacoteTeste c;
    c.COFRE_MODELO = "X";
    c.QTDE_VIAS = 3;
    c.Vias = 3;
    c.SITUACAO = TSituacao::Cancelado;
    // Each property goes back to the empty value of its kind, the enumeration to its ordinal 0.
    // For COFRE_ATIVO this would mean an empty text and not PADRAO, which comes from Inicializar.
    c.Clear();
    EXPECT_EQ(c.COFRE_MODELO, "");
    EXPECT_EQ(c.QTDE_VIAS, 0);
    EXPECT_EQ(c.Vias, 0);
    EXPECT_EQ(c.SITUACAO, TSituacao::Aberto);
    TRegistroTeste r; // has a read-only property
    // Clear writes to the properties through their setters, so Positivo, which has none, makes it
    // throw.
    EXPECT_THROW(r.Clear(), EPropReadOnly);

    TReferenciaTeste ref;
    ref.ref_ds_chave = "K";
    ref.ref_ds_referencia = "R";
    // The value comes from the property that carries ReferenceField; the KeyField on ref_ds_chave
    // does not make K an answer.
    EXPECT_EQ(ref.GetValueReferenceFieldTable(), "R");
    EXPECT_EQ(TPdv().GetValueReferenceFieldTable(), ""); // attributes on the class count for nothing here
}

TEST_F(EntityTest, DatasetXml) {
    // The columns mix upper and lower case, and SEM_PROPRIEDADE matches no property, so the load
    // has to ignore case and pass over unknown columns. The time stamp is a text column, which
    // forces it to be parsed.
    TClientDataSet cds;
    cds.FieldDefs.Add("REG_CD_REGISTRO", TFieldType::ftInteger);
    cds.FieldDefs.Add("reg_ds_nome", TFieldType::ftString, 20);
    cds.FieldDefs.Add("REG_TS_MOMENTO", TFieldType::ftString, 20);
    cds.FieldDefs.Add("REG_VL_VALOR", TFieldType::ftFloat);
    cds.FieldDefs.Add("SEM_PROPRIEDADE", TFieldType::ftInteger);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("REG_CD_REGISTRO").SetAsInteger(9);
    cds.FieldByName("reg_ds_nome").SetAsString("nove");
    cds.FieldByName("REG_TS_MOMENTO").SetAsString("31/12/2024 08:00:00");
    cds.FieldByName("REG_VL_VALOR").SetAsFloat(1.5);
    cds.Post();

    // The same create call takes JSON and dataset XML and tells them apart by the text it is
    // given.
    auto r = TGenericEntity::create<TRegistroTeste>(cds.XMLData());
    EXPECT_EQ(r->reg_cd_registro, 9);
    EXPECT_EQ(r->reg_ds_nome, "nove");
    EXPECT_EQ(r->reg_ts_momento, EncodeDateTime(2024, 12, 31, 8, 0, 0));
    EXPECT_EQ(r->reg_vl_valor, 1.5);

    // Edits the existing row instead of adding one, so the second XML differs from the first just
    // in its time stamp.
    cds.Edit();
    cds.FieldByName("REG_TS_MOMENTO").SetAsString("amanha");
    cds.Post();
    try {
        TGenericEntity::create<TRegistroTeste>(cds.XMLData());
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The attribute is named in the spelling of the dataset column, not in that of the
        // property, and the opening words differ from those of a JSON failure.
        EXPECT_EQ(e.Message(),
                  "Erro ao carregar XMLData. Não foi possivel carregar o objeto TRegistroTeste Erro ao "
                  "preencher atributo \"REG_TS_MOMENTO\".\rValor: amanha");
    }
    TRegistroTeste nada;
    // Called directly, this load ignores foreign XML without an exception, so a caller cannot tell
    // from it that nothing was loaded.
    nada.loadXMLData(Variant("<xml/>")); // not dataset XML: nothing
    EXPECT_EQ(nada.reg_cd_registro, 0);
}
