/*
 * Checks how a dataset turns its current row into JSON, moves its cursor, stops an endless walk
 * and derives parameter names from field names. The fixture builds a fresh dataset for each of its
 * tests, with fields of several types and no rows, so every test appends and posts what it needs.
 * The name conversion is static and is tested without a dataset.
 */
#include "backoffice/JsonClientDataSet.h"
#include "platform/exceptions.h"
#include "platform/format.h"

#include <gtest/gtest.h>

namespace {

struct JsonClientDataSetTest : ::testing::Test {
    // The name given here comes back in the loop error's text.
    TJsonClientDataSet ds{"cdsVendas"};
    void SetUp() override {
        ds.FieldDefs.Add("COD_ITEM", TFieldType::ftInteger);
        ds.FieldDefs.Add("nome", TFieldType::ftString, 20);
        ds.FieldDefs.Add("VALOR", TFieldType::ftFloat);
        ds.FieldDefs.Add("ATIVO", TFieldType::ftBoolean);
        ds.FieldDefs.Add("DIA", TFieldType::ftDate);
        ds.FieldDefs.Add("QUANDO", TFieldType::ftDateTime);
        ds.FieldDefs.Add("TOTAL", TFieldType::ftLargeint);
        ds.FieldDefs.Add("DADOS", TFieldType::ftBlob);
        ds.FieldDefs.Add("CALC", TFieldType::ftString, 5).Calculated = true;
        ds.CreateDataSet();
        // With this tag the blob's text is expected in the row as nested JSON, not as a quoted
        // string.
        ds.FieldByName("DADOS").Tag = 1;
        ds.InicializarCampos = false; // rows start empty, as the cases below assume
    }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(JsonClientDataSetTest, RowAsJsonByFieldType) {
    ds.Append();
    ds.FieldByName("COD_ITEM").SetAsInteger(0);
    ds.FieldByName("nome").SetAsString("Café");
    ds.FieldByName("VALOR").SetAsFloat(12.5);
    ds.FieldByName("ATIVO").SetAsBoolean(true);
    ds.FieldByName("DIA").SetAsDateTime(EncodeDate(2024, 12, 31));
    ds.FieldByName("TOTAL").SetAsLargeInt(0);
    ds.FieldByName("DADOS").SetAsString("{\"a\":[1,2]}");
    ds.FieldByName("CALC").SetAsString("x");
    ds.Post();

    // The zero integer, the zero date-time and the calculated field are left out; the 64-bit zero is not.
    EXPECT_EQ(
        ds.getDataJSON(false).ToJson(),
        "{\"NOME\":\"Café\",\"VALOR\":12.5,\"ATIVO\":true,\"DIA\":\"31/12/2024\",\"TOTAL\":0,\"DADOS\":{\"a\":[1,2]}}");
    // The flag switches to lower-case names and year-first dates.
    EXPECT_EQ(
        ds.getDataJSON(true).ToJson(),
        "{\"nome\":\"Café\",\"valor\":12.5,\"ativo\":true,\"dia\":\"2024-12-31\",\"total\":0,\"dados\":{\"a\":[1,2]}}");

    // With nulls sent, the zero integer comes back as 0, and the cleared name and the never-set
    // QUANDO as null; CALC still stays out.
    ds.EnviarNull = true;
    ds.Edit();
    ds.FieldByName("nome").Clear();
    ds.Post();
    EXPECT_EQ(
        ds.getDataJSON(false).ToJson(),
        "{\"COD_ITEM\":0,\"NOME\":null,\"VALOR\":12.5,\"ATIVO\":true,\"DIA\":\"31/12/2024\",\"QUANDO\":null,"
        "\"TOTAL\":0,\"DADOS\":{\"a\":[1,2]}}");

    // Members go into a given object after the ones it has.
    json::Value given = json::Value::Object();
    given.Add("X", json::Value::Number(int64_t{1}));
    ds.getDataJSON(given, false);
    EXPECT_EQ(given.Members().front().name, "X");
    // X plus the row's eight members, since EnviarNull is still on.
    EXPECT_EQ(given.Count(), 9u);
}

TEST_F(JsonClientDataSetTest, FirstOnlyMovesADatasetWithRows) {
    ds.First(); // nothing to do, no error
    TJsonClientDataSet closed;
    closed.First();
    for (int i = 1; i <= 2; ++i) {
        ds.Append();
        ds.FieldByName("COD_ITEM").SetAsInteger(i);
        ds.Post();
    }
    // The cursor stands on the second row after the appends, so reading 1 shows that it moved.
    ds.First();
    EXPECT_EQ(ds.FieldByName("COD_ITEM").AsInteger(), 1);
}

TEST_F(JsonClientDataSetTest, EofGuardStopsAWalkThatNeverMoves) {
    ds.Append();
    ds.FieldByName("COD_ITEM").SetAsInteger(1);
    ds.Post();
    ds.First();
    // A walk that moves resets the count at its end.
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.QtdInteracaoEof(), 0);

    ds.First();
    // Starts the count just below the 32-bit maximum, sparing two billion reads: the next read
    // reaches 2147483647 and the one after it throws.
    ds.SetQtdInteracaoEof(2147483646);
    EXPECT_FALSE(ds.Eof()); // the 2147483647th read that finds no end
    try {
        ds.Eof();
        FAIL() << "no loop error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Loop infinito detectado em cdsVendas. Entre em contato com o suporte.");
    }
    // The throw also clears the count, so the dataset can be read again.
    EXPECT_EQ(ds.QtdInteracaoEof(), 0);
    EXPECT_FALSE(ds.Eof());
}

// An underscore is dropped and the letter after it stays upper case, even at the start: _ID gives
// Id.
TEST(JsonClientDataSetNames, NomeParaParametro) {
    EXPECT_EQ(TJsonClientDataSet::NomeParaParametro("DATA_INICIO"), "dataInicio");
    EXPECT_EQ(TJsonClientDataSet::NomeParaParametro("NOME"), "nome");
    EXPECT_EQ(TJsonClientDataSet::NomeParaParametro("_ID"), "Id");
}

} // namespace
