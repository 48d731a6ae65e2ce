/*
 * Checks a dataset that turns JSON packets into rows and rows back into JSON, first in memory and
 * then against a fake HTTP server. The in-memory tests share one fixture whose dataset has field
 * definitions but no rows. The service fixture builds on it and adds a connection pointed at the
 * fake server. Service tests set the replies first, then call the dataset, then compare the
 * recorded method, path and body as well as the rows that were loaded. Asynchronous tests must
 * also pump the main thread before they look at results.
 */
#include "backoffice/JsonClientDataSet.h"
#include "backoffice/JsonConnection.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/mainthread.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using fakes::FakeHttpServer;
using fakes::RecordedRequest;
using fakes::Reply;
using enum TFieldType;

namespace {

// Gives back the exception text so that a test can compare the exact message. When nothing is
// thrown the result is empty, so a comparison with an expected message fails instead of passing
// unnoticed.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each test gets a fresh dataset with one field per basic type. SetUp only declares the fields and
// never creates the dataset, so tests that load or append straight away also rely on those calls
// to open it.
struct JcdsTest : ::testing::Test {
    TJsonClientDataSet ds{"cdsClientes"};
    void SetUp() override {
        ds.FieldDefs.Add("CODIGO", ftInteger);
        ds.FieldDefs.Add("NOME_CLIENTE", ftString, 40);
        ds.FieldDefs.Add("VALOR", ftFloat);
        ds.FieldDefs.Add("ATIVO", ftBoolean);
        ds.FieldDefs.Add("CADASTRO", ftDateTime);
    }
    // Format settings outlive a single test, so they are put back here to keep one test's changes
    // from altering the text another expects.
    void TearDown() override { ResetFormatSettings(); }
    // Collects one column as text from the first row to the last. The cursor is left at the end
    // and not put back, so a test that next needs a given row must move there itself.
    std::vector<std::string> Coluna(TJsonClientDataSet& d, const std::string& campo) {
        std::vector<std::string> out;
        // The qualified names call the base class versions of First and Eof directly, bypassing
        // any override in the JSON dataset.
        for (d.TClientDataSet::First(); !d.TClientDataSet::Eof(); d.Next())
            out.push_back(d.FieldByName(campo).AsString());
        return out;
    }
};

} // namespace

TEST_F(JcdsTest, LoadsObjectListsAndColumnTables) {
    // The second row spells its keys "codigo" and "nomeCliente", so names must match whatever
    // their case and also in camel-case form.
    ds.LoadFromJson(
        R"({"RET":"0","OBJ":[{"CODIGO":1,"NOME_CLIENTE":"Ana"},{"codigo":2,"nomeCliente":"Bia"}]})", false);
    EXPECT_EQ(Coluna(ds, "NOME_CLIENTE"), (std::vector<std::string>{"Ana", "Bia"}));
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"1", "2"}));

    // The flag set to true empties the dataset before loading, which leaves just 5 and 6. With a
    // single column, DAD may hold bare values in place of one array per row.
    ds.LoadFromJson(R"({"CAM":["CODIGO"],"DAD":[5,6]})", true);
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"5", "6"}));
    // The row has three values for two columns; the surplus 3 is dropped without an error.
    ds.LoadFromJson(R"({"CAM":["CODIGO","VALOR"],"DAD":[[1,2.5,3]]})", true);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("VALOR").AsFloat(), 2.5);

    // This entry point takes the row object itself, with no OBJ or CAM/DAD envelope around it.
    ds.LoadFromDataJson(R"({"CODIGO":9})", true);
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"9"}));
    // The member found under the tag is again a whole envelope with its own OBJ. Its row joins the
    // 9 already there, since the flag is false, which makes two.
    ds.LoadFromJSONByTag(R"({"X":{"OBJ":{"CODIGO":10}},"Y":1})", "X", false);
    EXPECT_EQ(ds.RecordCount(), 2);
    // The flag asks for emptying, yet both rows stay: the missing tag has to be noticed before the
    // rows are cleared.
    ds.LoadFromJSONByTag(R"({"Y":1})", "X", true); // no such member: nothing happens
    EXPECT_EQ(ds.RecordCount(), 2);

    // Each entry point words its empty-packet message differently, down to the final full stop, so
    // the texts can't be merged without changing what callers see.
    EXPECT_EQ(Erro([&] { ds.LoadFromJson("", false); }), "Pacote JSON vazio");
    EXPECT_EQ(Erro([&] { ds.LoadFromDataJson("", false); }), "Pacote JSON vazio.");
    EXPECT_EQ(Erro([&] { ds.LoadFromJSONByTag("", "X", false); }), "O pacote JSON vazio.");
    EXPECT_EQ(Erro([&] { ds.LoadFromJSONByTag("{}", "", false); }),
              "Tag a ser lida no pacote JSON não foi informada.");
    // Well-formed JSON is not enough here: the top level has to be an object, so an array is
    // refused.
    EXPECT_EQ(Erro([&] { ds.LoadFromJson("[1]", false); }), "O pacote JSON é inválido.");
    EXPECT_FALSE(ds.ControlsDisabled()); // restored after the failure
}

TEST_F(JcdsTest, MessageDetailAndTheLoadEvents) {
    TJsonClientDataSet detalhe("cdsItens");
    detalhe.FieldDefs.Add("ITEM", ftString, 10);
    TJsonDataSource fonte{&detalhe};
    ds.DetailSource = &fonte;
    int antes = 0;
    ds.OnAntesCarregarDados = [&] { ++antes; };
    ds.OnDadosCarregados = [](bool& first) { first = true; };
    // One packet carries both a message row and a table for the master: MES is loaded first,
    // giving 7, and then DAD adds 8. DET goes to the dataset behind DetailSource. The before-load
    // event still fires once for the whole packet.
    ds.LoadFromJson(
        R"({"MES":{"CODIGO":7,"NOME_CLIENTE":"Msg"},"DET":[{"ITEM":"a"},{"item":"b"}],"CAM":["CODIGO"],"DAD":[8]})",
        false);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(Coluna(detalhe, "ITEM"), (std::vector<std::string>{"a", "b"}));
    ds.LoadFromJson(R"({"CAM":["CODIGO"],"DAD":[1]})", true);
    ds.Next();
    ds.LoadFromJson(R"({"CAM":["CODIGO"],"DAD":[2]})", false);
    EXPECT_EQ(ds.RecNo(), 1); // the handler asked for the first row
}

TEST_F(JcdsTest, FieldsTakeJsonValuesByTheirType) {
    ds.FieldDefs.Add("DIA", ftDate);
    ds.FieldDefs.Add("LISTA", ftString, 20);
    ds.FieldDefs.Add("PRECO", ftCurrency);
    ds.FieldDefs.Add("DADOS", ftBlob);
    ds.CreateDataSet();
    // The row stays in insert state for the whole table of cases, so every assignment below writes
    // to the same record.
    ds.Append();
    struct Case {
        const char* campo;
        const char* json;
        std::string texto; // AsString afterwards; "<null>" for null
    };
    // Numbers in strings are read with a dot for thousands and a comma for decimals, so "1.234,5"
    // becomes 1234.5, and text that isn't a number gives 0. The string "true" gives False; the
    // JSON literal gives True. An array becomes "1,2" in a string field but keeps its JSON text in
    // a blob. Order matters too: null follows 42 in CODIGO, which proves that it clears an
    // existing value.
    for (const Case& c :
         {Case{"VALOR", "12.5", "12,5"}, Case{"VALOR", "\"1.234,5\"", "1234,5"}, Case{"VALOR", "\"x\"", "0"},
          Case{"CODIGO", "42", "42"}, Case{"CODIGO", "null", "<null>"}, Case{"ATIVO", "true", "True"},
          Case{"ATIVO", "\"true\"", "False"},
          Case{"CADASTRO", "\"2025-06-13T08:30:00\"", "13/06/2025 08:30:00"},
          Case{"DIA", "\"2025-06-13\"", "13/06/2025"}, Case{"LISTA", "[1,2]", "1,2"},
          Case{"NOME_CLIENTE", "\"\"", "<null>"}, Case{"NOME_CLIENTE", "15", "15"},
          Case{"PRECO", "150.5", "150,5"}, Case{"DADOS", "[{\"a\":1}]", "[{\"a\":1}]"}}) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.json);
        TField& f = ds.FieldByName(c.campo);
        TJsonClientDataSet::AtribuirValor(&f, json::Parse(c.json));
        // A null field and an empty string could look alike as text, so null is given its own
        // marker.
        EXPECT_EQ(f.IsNull() ? "<null>" : f.AsString(), c.texto);
    }
    TJsonClientDataSet::AtribuirValor(nullptr, json::Parse("1")); // no field: nothing

    // A value with a zone is stored in local time.
    const char* old = std::getenv("TZ");
    // A copy is taken because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    std::string saved = old ? old : "";
    // POSIX writes the offset with the sign reversed: the 3 means three hours behind UTC, shown as
    // -03. The C library picks up the new value at tzset.
    setenv("TZ", "<-03>3", 1);
    tzset();
    TField& quando = ds.FieldByName("CADASTRO");
    // With local time at UTC-3, 11:30Z becomes 08:30. 11:30+02:00 is 09:30 UTC and so 06:30 local.
    // 01:00-0300 is already local, and a text without a zone is stored unchanged.
    for (const auto& [texto, local] : std::vector<std::pair<std::string, std::string>>{
             {"\"2025-06-13T11:30:00Z\"", "13/06/2025 08:30:00"},
             {"\"2025-06-13T11:30:00.000+02:00\"", "13/06/2025 06:30:00"},
             {"\"2025-06-13T01:00:00-0300\"", "13/06/2025 01:00:00"},
             {"\"2025-06-13 01:00:00\"", "13/06/2025 01:00:00"}}) {
        TJsonClientDataSet::AtribuirValor(&quando, json::Parse(texto));
        EXPECT_EQ(quando.AsString(), local) << texto;
    }
    // If TZ was not set before, it is removed and not set to an empty text, which the C library
    // would treat differently from an absent variable.
    old ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
}

TEST(JcdsNames, ParameterAndFieldForms) {
    struct Case {
        const char *in, *out;
    };
    // Each underscore is dropped and the letter after it becomes a capital, while the rest goes to
    // lower case. A leading underscore follows the same rule, so "_A_B" starts with a capital.
    for (const Case& c : {Case{"DATA_INICIO", "dataInicio"}, Case{"NOME", "nome"}, Case{"_A_B", "AB"}})
        EXPECT_EQ(TJsonClientDataSet::NomeParaParametro(c.in), c.out);
    // Each capital turns into an underscore plus the small letter, even at the start, hence
    // "_nome"; digits pass unchanged. The round trip loses case: DATA_INICIO comes back as
    // data_inicio.
    for (const Case& c : {Case{"dataInicio", "data_inicio"}, Case{"Nome", "_nome"}, Case{"x1", "x1"}})
        EXPECT_EQ(TJsonClientDataSet::NomeParaCampo(c.in), c.out);
}

TEST_F(JcdsTest, NewRowsAndEdits) {
    // Append fills in starting values: 0 for the number, a value for the boolean and the current
    // time for the date, while the string stays null. Insert below leaves the number null, so the
    // two are not interchangeable.
    ds.Append();
    EXPECT_TRUE(ds.FieldByName("NOME_CLIENTE").IsNull());
    EXPECT_FALSE(ds.FieldByName("ATIVO").IsNull());
    EXPECT_EQ(ds.FieldByName("VALOR").AsString(), "0");
    // The clock moves between Append and this check, so a few seconds of difference are allowed.
    EXPECT_LT(SecondsBetween(ds.FieldByName("CADASTRO").AsDateTime(), Now()), 5);
    ds.Post();
    ds.Insert();
    EXPECT_TRUE(ds.FieldByName("VALOR").IsNull());
    // Drops the inserted row, so the count of 3 further down is the one posted row plus the two
    // from JSON.
    ds.Cancel();

    // Every row but the last is posted on the way; the last stays in insert state for the caller
    // to finish or cancel. Members without a matching field, such as NADA, are skipped.
    ds.Append(R"([{"codigo":"3","NOME_CLIENTE":""},{"CODIGO":"4","NOME_CLIENTE":"Dora","NADA":1}])");
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("NOME_CLIENTE").AsString(), "Dora");

    // Unlike Append with JSON, this form posts by itself, which is why the state is back to
    // browsing.
    ds.Edit(R"({"nomeCliente":"Dora Lima","VALOR":9.5})");
    EXPECT_EQ(ds.FieldByName("NOME_CLIENTE").AsString(), "Dora Lima");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);

    json::Value mudancas = json::Parse(R"({"NOME_CLIENTE":"Carla","X":1})");
    EXPECT_EQ(Erro([&] { ds.Edit("", "3", &mudancas, false); }), "A Chave de pesquisa não foi informada.");
    EXPECT_EQ(Erro([&] { ds.Edit("CODIGO", "", &mudancas, false); }),
              "O valor da chave de pesquisa não foi informaodo.");
    // An object without members counts as no changes at all and gets the same refusal.
    json::Value vazio = json::Value::Object();
    EXPECT_EQ(Erro([&] { ds.Edit("CODIGO", "3", &vazio, false); }),
              "JSONObject com os campos e informações a serem editadas não foi informado.");
    // The current row is the one with code 4, so this shows that the search moves the cursor to
    // the row it edits.
    ds.Edit("CODIGO", "3", &mudancas, true);
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName("NOME_CLIENTE").AsString(), "Carla");

    TJsonClientDataSet empty;
    empty.FieldDefs.Add("A", ftInteger);
    empty.CreateDataSet();
    EXPECT_NO_THROW(empty.Edit("", "", nullptr, false)); // no rows: nothing, not even the checks
    EXPECT_FALSE(empty.Locate("A", 1));
    // Deleting with no rows must do nothing; an exception here would fail the test.
    empty.Delete();
}

TEST_F(JcdsTest, CopiesTransfersAndClones) {
    ds.LoadFromJson(R"({"CAM":["CODIGO","NOME_CLIENTE"],"DAD":[[1,"a"],[2,"b"],[3,"c"]]})", false);
    ds.ChavePrimaria = "CODIGO";
    ds.Rotina = "clientes";
    // A clone without data is already open and carries the settings along with the fields, so it
    // can be used at once.
    std::unique_ptr<TJsonClientDataSet> vazio = ds.Clone(false);
    EXPECT_TRUE(vazio->Active());
    EXPECT_EQ(vazio->RecordCount(), 0);
    EXPECT_EQ(vazio->Rotina, "clientes");
    EXPECT_EQ(vazio->ChavePrimaria, "CODIGO");
    std::unique_ptr<TJsonClientDataSet> copia = ds.Clone(true);
    EXPECT_EQ(Coluna(*copia, "NOME_CLIENTE"), (std::vector<std::string>{"a", "b", "c"}));

    TJsonClientDataSet destino;
    destino.FieldDefs.Add("NOME_CLIENTE", ftString, 40);
    ds.SetRecNo(2);
    // The target has just one of the source's fields and was never created. Copying must open it
    // and carry over the fields both share, then return the source cursor to row 2.
    ds.CopyRows(destino, true, true);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Coluna(destino, "NOME_CLIENTE"), (std::vector<std::string>{"a", "b", "c"}));
    ds.SetRecNo(2);
    // A transfer is a copy followed by a delete: the source drops from 3 rows to 2 and the target
    // grows from 3 to 4. The two rows left then make 6.
    ds.TransferRow(destino);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(destino.RecordCount(), 4);
    ds.TransferRows(destino);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(destino.RecordCount(), 6);

    // A walk framed by Loop comes back to where it began.
    copia->SetRecNo(3);
    // Loop goes to the first row, disables the controls and returns the old position. SetLoop
    // needs that value to undo both, so the calls must come in pairs.
    uint64_t pos = copia->Loop();
    EXPECT_EQ(copia->RecNo(), 1);
    EXPECT_TRUE(copia->ControlsDisabled());
    copia->SetLoop(pos);
    EXPECT_EQ(copia->RecNo(), 3);
    EXPECT_FALSE(copia->ControlsDisabled());
}

TEST_F(JcdsTest, RowsAsArraysAndTables) {
    ds.LoadFromJson(
        R"({"CAM":["CODIGO","NOME_CLIENTE","VALOR","ATIVO"],"DAD":[[0,"a",1.5,true],[2,"b",0,false]]})",
        false);
    ds.SetRecNo(2);
    // Here a CODIGO of 0 is left out of the object, and the names are in camel case. The
    // comparison covers the first 44 characters and so ends before the CADASTRO member.
    EXPECT_EQ(ds.getJSON(true).substr(0, 44), R"([{"nomeCliente":"a","valor":1.5,"ativo":true)");
    EXPECT_EQ(ds.RecNo(), 2);
    // In the table form each column needs its place, so the 0 in CODIGO is written as null instead
    // of being left out.
    EXPECT_EQ(ds.getCAMDAD({"CODIGO", "NOME_CLIENTE"}, false, ""),
              R"({"CAM":["CODIGO","NOME_CLIENTE"],"DAD":[[null,"a"],[2,"b"]]})");
    // The filter may use a field that is not among the columns written.
    EXPECT_EQ(ds.getCAMDAD({"NOME_CLIENTE"}, false, "CODIGO = 2"),
              R"({"CAM":["NOME_CLIENTE"],"DAD":[["b"]]})");
    // With the flag set a single row is written, and it is the first one, although the cursor was
    // placed on row 2.
    EXPECT_EQ(ds.getCAMDAD({"NOME_CLIENTE"}, true, ""), R"({"CAM":["NOME_CLIENTE"],"DAD":[["a"]]})");
    // This form keeps the 0 in CODIGO as it is, unlike getCAMDAD, and writes RET as a number.
    json::Value r = ds.GetRetorno();
    EXPECT_EQ(r.Get("RET")->ToJson(), "0");
    EXPECT_EQ(r.Get("CAM")->ToJson(), R"(["CODIGO","NOME_CLIENTE","VALOR","ATIVO","CADASTRO"])");
    EXPECT_EQ((*r.Get("DAD"))[0].ToJson().substr(0, 16), R"([0,"a",1.5,true,)");
    EXPECT_EQ(ds.RecNo(), 2);

    TJsonClientDataSet detalhe;
    detalhe.FieldDefs.Add("ITEM", ftString, 5);
    detalhe.LoadFromJson(R"({"CAM":["ITEM"],"DAD":["x"]})", false);
    TJsonDataSource fonte{&detalhe};
    ds.DetailSource = &fonte;
    // The detail rows travel as one more array after the master rows: two objects, then at index 2
    // the array with the item. With the flag false the field names keep their own spelling.
    json::Value arr = json::Parse(ds.getJSON(false));
    EXPECT_EQ(arr.Count(), 3u);
    EXPECT_EQ(arr[2].ToJson(), R"([{"ITEM":"x"}])");
}

TEST(JcdsHelpers, ValuesAndFiles) {
    EXPECT_EQ(TJsonClientDataSet::GetJsonValue("OBJ", R"({"RET":0,"OBJ":{"A":[1]}})").ToJson(),
              R"({"A":[1]})");
    // A missing member is an error here, whereas LoadFromJSONByTag quietly ignores it.
    EXPECT_THROW(TJsonClientDataSet::GetJsonValue("X", "{}"), EJSONException);
    EXPECT_EQ(TJsonClientDataSet::ConverteStrToNumero(json::Parse("\"1.500,25\"")), 1500.25);

    std::filesystem::path dir = testsupport::MakeTempDir("b64");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // text at once: three raw bytes plus the six letters make 9.
    std::string bytes("\x00\x01\xffimagem", 9);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read back.
    std::ofstream(dir / "a.bin", std::ios::binary) << bytes;
    std::string b64 = TJsonClientDataSet::EncodeStreamToBase64((dir / "a.bin").string());
    TJsonClientDataSet::Decode64StringToStream(b64, (dir / "b.bin").string());
    EXPECT_EQ(testsupport::ReadFile(dir / "b.bin"), bytes);
    EXPECT_THROW(TJsonClientDataSet::EncodeStreamToBase64((dir / "nada").string()), EFOpenError);
    std::filesystem::remove_all(dir);
}

// ---- over the service --------------------------------------------------------------------------------------

namespace {

// Adds a server and a connection to the in-memory fixture. The server is declared first so that it
// outlives the connection that uses its address.
struct JcdsServicoTest : JcdsTest {
    FakeHttpServer server;
    TJsonConnection con;
    void SetUp() override {
        JcdsTest::SetUp();
        // Both addresses lead to the fake server, so requests reach it whichever of the two the
        // connection picks.
        con.Local = con.Servidor = server.Url();
        con.TentativaRequisicao = 0;
        ds.JsonConnection = &con;
        ds.Rotina = "clientes";
        ds.Funcao = "LISTAR";
    }
    // Runs queued main-thread work until the callback sets the flag, or gives up after 100 rounds.
    // The flag is taken by reference because it changes during the loop. A failed ASSERT leaves
    // just this helper, so the calling test carries on with its next line.
    void Esperar(const bool& done) {
        for (int i = 0; i < 100 && !done; ++i)
            mainthread::CheckSynchronize(50);
        ASSERT_TRUE(done);
    }
};

// Counts how often controls are disabled and enabled again. The returned function keeps a pointer
// to the form, so the form must stay alive until the request has finished.
struct FormFake : TComponenteForm {
    int desligados = 0, religados = 0;
    std::vector<std::function<void()>> DesabilitarControles() override {
        ++desligados;
        return {[this] { ++religados; }};
    }
};

} // namespace

TEST_F(JcdsServicoTest, OpenChecksInOrder) {
    // One setting is supplied after each failure, which fixes the order of the checks: routine,
    // function, fields, connection.
    TJsonClientDataSet nada("cdsNada");
    nada.RESTful = true;
    EXPECT_EQ(Erro([&] { nada.Open(); }), "Não existe rotina configurada para o componente cdsNada");
    nada.Rotina = "r";
    EXPECT_EQ(Erro([&] { nada.Open(); }), "Não existe função configurada para o componente cdsNada");
    nada.Funcao = "f";
    EXPECT_EQ(Erro([&] { nada.Open(); }), "Não existem campos definidos para o componente cdsNada");
    nada.FieldDefs.Add("A", ftInteger);
    EXPECT_EQ(Erro([&] { nada.Open(); }), "Não existe JsonConnection configurada para o componente cdsNada");
    // The fixture's dataset is fully configured, so the mode is the one thing left to refuse.
    ds.RESTful = false;
    EXPECT_EQ(Erro([&] { ds.OpenAsync(nullptr, nullptr); }), "Apenas RESTful suportado.");
    // All the refusals above must happen before anything is sent.
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(JcdsServicoTest, OpenByPacketAndByGet) {
    server.ReplyWith(
        {Reply{200, R"({"RET":"0","OBJ":[{"CODIGO":1},{"CODIGO":2}]})", "application/json", {}}});
    // The packet keeps parameter names and types as they are, so 5 and 2.5 go out as numbers. The
    // null parameter VAZIO is left out.
    ds.Params.Add("CODIGO_CLIENTE", ftInteger, 5);
    ds.Params.Add("NOME", ftString, "Ana");
    ds.Params.Add("VALOR", ftFloat, 2.5);
    ds.Params.Add("VAZIO", ftString, Variant());
    ds.Open();
    RecordedRequest got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/clientes/LISTAR");
    EXPECT_EQ(got.body, R"({"CODIGO_CLIENTE":5,"NOME":"Ana","VALOR":2.5})");
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ds.Retorno(), R"({"RET":"0","OBJ":[{"CODIGO":1},{"CODIGO":2}]})");

    // Opening again empties the rows first; RESTful reads by GET with camel-case query names.
    ds.RESTful = true;
    ds.Params.Clear();
    // Query values don't follow the display format: the date goes out as year-month-day and the
    // number with a dot.
    ds.Params.Add("DATA_INICIO", ftDate, EncodeDate(2025, 6, 13));
    ds.Params.Add("VALOR", ftFloat, 2.5);
    server.ReplyWith({Reply{200, R"({"OBJ":{"CODIGO":3}})", "application/json", {}}});
    ds.Open();
    got = server.Last();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, "/clientes/LISTAR");
    EXPECT_EQ(got.Param("dataInicio"), "2025-06-13");
    EXPECT_EQ(got.Param("valor"), "2.5");
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"3"}));

    // With a key and its parameter: "{rotina}/{id}"; the packet as query with UsaPacote.
    ds.ChavePrimaria = "CODIGO";
    ds.Params.Clear();
    // The parameter matches the key despite its lower case, and its value then takes the place of
    // the function name in the path.
    ds.Params.Add("codigo", ftInteger, 3);
    ds.Open();
    EXPECT_EQ(server.Last().path, "/clientes/3");
    // Without a parameter for the key, the path is the routine alone. The limit must keep its
    // written form 10.50; passing it through a float would lose the final zero.
    ds.Pacote = R"({"NOME_CLIENTE":"Ana","LIMITE":10.50})";
    ds.Params.Clear();
    ds.Open(true);
    EXPECT_EQ(server.Last().target, "/clientes?nomeCliente=Ana&limite=10.50");

    // A failed request loads nothing.
    server.ReplyWith({Reply{500, R"({"OBJ":{"CODIGO":4}})", "application/json", {}}});
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(JcdsServicoTest, SavingAndRemoving) {
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("CODIGO").SetAsInteger(0);
    ds.FieldByName("NOME_CLIENTE").SetAsString("Ana");
    // Append had put the current time here, which would make the expected body different on each
    // run.
    ds.FieldByName("CADASTRO").Clear();
    ds.FieldByName("ATIVO").Clear();
    ds.Post();
    server.ReplyWith({Reply{200, "", "application/json", {}}});
    EXPECT_TRUE(ds.ApplyUpdates("GRAVAR"));
    EXPECT_EQ(server.Last().path, "/clientes/GRAVAR");
    // A zero CODIGO and a null date are left out, but a null boolean is sent as false.
    EXPECT_EQ(server.Last().body, R"({"NOME_CLIENTE":"Ana","VALOR":0,"ATIVO":false})");
    ds.EnviarArray = true;
    ds.ApplyUpdates("GRAVAR");
    EXPECT_EQ(server.Last().body, R"([{"NOME_CLIENTE":"Ana","VALOR":0,"ATIVO":false}])");

    ds.EnviarArray = false;
    ds.ChavePrimaria = "CODIGO";
    // With a key field and no function name, the key value selects the verb: 0 means a new record
    // and a POST to the routine, while 12 means a PUT to "/clientes/12". Names switch to camel
    // case in this form.
    ds.ApplyUpdates("");
    EXPECT_EQ(server.Last().method, "POST");
    EXPECT_EQ(server.Last().path, "/clientes");
    EXPECT_EQ(server.Last().body, R"({"nomeCliente":"Ana","valor":0,"ativo":false})");
    ds.Edit();
    ds.FieldByName("CODIGO").SetAsInteger(12);
    ds.Post();
    server.ReplyWith({Reply{200, R"({"OBJ":{"CODIGO":13}})", "application/json", {}}});
    EXPECT_TRUE(ds.ApplyUpdates(""));
    EXPECT_EQ(server.Last().method, "PUT");
    EXPECT_EQ(server.Last().path, "/clientes/12");
    EXPECT_EQ(ds.RecordCount(), 2); // the reply is loaded

    server.ReplyWith({Reply{200, "", "application/json", {}}});
    // All rows go out in a single request, as an array of two.
    ds.ApplyUpdatesAll("");
    EXPECT_EQ(server.Last().path, "/clientes");
    EXPECT_EQ(json::Parse(server.Last().body).Count(), 2u);

    // Removal acts on the current row, so the cursor is put on the one with code 12 first.
    ds.First();
    ds.Remove(false);
    EXPECT_EQ(server.Last().method, "DELETE");
    EXPECT_EQ(server.Last().path, "/clientes/12");
    // Without a key there is no address for a single record, so Remove falls back to posting to
    // EXCLUIR. Reopening adds a LISTAR request after it, which puts the removal second from the
    // end.
    ds.ChavePrimaria.clear();
    ds.Remove(true); // the packet form, then the dataset is opened again
    auto reqs = server.Requests();
    EXPECT_EQ(reqs[reqs.size() - 2].path, "/clientes/EXCLUIR");
    EXPECT_EQ(reqs.back().path, "/clientes/LISTAR");

    TJsonClientDataSet semRotina;
    EXPECT_EQ(Erro([&] { semRotina.ApplyUpdates("x"); }), "Não há rotina configurada");
    semRotina.Rotina = "r";
    EXPECT_EQ(Erro([&] { semRotina.ApplyUpdatesAll("x"); }), "Não há JSONConnection configurado");
}

TEST_F(JcdsServicoTest, AsynchronousOpenAndRemove) {
    ds.RESTful = true;
    FormFake form;
    server.ReplyWith({Reply{200, R"({"OBJ":[{"CODIGO":1},{"CODIGO":2}]})", "application/json", {}}});
    bool done = false;
    ds.OpenAsync([&] { done = true; }, &form);
    // The request must count as pending until Esperar runs the main-thread work, however quickly
    // the server answers.
    EXPECT_EQ(ds.RequisicoesEmAndamento(), 1);
    EXPECT_EQ(form.desligados, 1);
    Esperar(done);
    EXPECT_EQ(ds.RequisicoesEmAndamento(), 0);
    EXPECT_EQ(form.religados, 1);
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"1", "2"}));

    ds.ChavePrimaria = "CODIGO";
    // Coluna left the cursor at the end, and the DELETE path is expected to carry the key of the
    // first row.
    ds.First();
    bool excluido = false, consultado = false;
    // The order matters: the first reply answers the DELETE and the second the query that follows
    // it.
    server.ReplyWith({Reply{200, "", "application/json", {}},
                      Reply{200, R"({"OBJ":[{"CODIGO":2}]})", "application/json", {}}});
    // The two callbacks mark separate stages, the deletion and then the reload, so both are
    // awaited before the rows are checked.
    ds.RemoveAsync(
        true, [&] { excluido = true; }, [&] { consultado = true; }, &form);
    Esperar(excluido);
    Esperar(consultado);
    auto reqs = server.Requests();
    EXPECT_EQ(reqs[reqs.size() - 2].method, "DELETE");
    EXPECT_EQ(reqs[reqs.size() - 2].path, "/clientes/1");
    EXPECT_EQ(Coluna(ds, "CODIGO"), (std::vector<std::string>{"2"}));
    // What counts is the balance: each time the controls were disabled they must have been enabled
    // again, whatever the number of requests.
    EXPECT_EQ(form.desligados, form.religados);
}
