/*
 * Checks which rows a filter expression lets through and which expressions are refused. The
 * fixture builds a four-row dataset afresh for each test; one test runs a table of expressions
 * over it and compares the codes of the passing rows, the other expects an exception as soon as
 * the filter is constructed.
 */
#include "platform/dataset.h"
#include "platform/dataset_filter.h"
#include "platform/exceptions.h"
#include "platform/format.h"

#include <gtest/gtest.h>

namespace {

struct FilterTest : ::testing::Test {
    TClientDataSet ds;
    void SetUp() override {
        // The format settings are shared by the whole process, so they are reset before and after
        // each test.
        ResetFormatSettings();
        ds.FieldDefs.Add("CODIGO", TFieldType::ftInteger);
        ds.FieldDefs.Add("NOME", TFieldType::ftString, 30);
        ds.FieldDefs.Add("VALOR", TFieldType::ftFloat);
        ds.FieldDefs.Add("DATA", TFieldType::ftDateTime);
        ds.FieldDefs.Add("ATIVO", TFieldType::ftBoolean);
        ds.FieldDefs.Add("NOME COMPLETO", TFieldType::ftString, 30);
        ds.CreateDataSet();
        struct Row {
            int codigo;
            const char* nome;
            double valor;
            TDateTime data;
            bool ativo;
        } rows[] = {
            {1, "Ana", 10.5, EncodeDate(2024, 12, 31), true},
            {2, "Antonio", 0, EncodeDateTime(2025, 1, 2, 8, 30, 0), false},
            {3, "bia", -3, TDateTime(), true},
            {4, "", 100, EncodeDate(2025, 6, 9), false},
        };
        for (const Row& r : rows) {
            ds.Append();
            ds.FieldByName("CODIGO").SetAsInteger(r.codigo);
            // The empty name of row 4 is left unset, so the field stays null: NOME IS NULL finds
            // it, while NOME = '' and NOME <> 'An*' do not.
            if (*r.nome) ds.FieldByName("NOME").SetAsString(r.nome);
            ds.FieldByName("VALOR").SetAsFloat(r.valor);
            // Row 3 keeps a null date, which is why DATA < '01/01/2025' passes row 1 alone.
            if (!r.data.IsZero()) ds.FieldByName("DATA").SetAsDateTime(r.data);
            ds.FieldByName("ATIVO").SetAsBoolean(r.ativo);
            ds.FieldByName("NOME COMPLETO").SetAsString(std::string(r.nome) + " Silva");
            ds.Post();
        }
    }
    void TearDown() override { ResetFormatSettings(); }
    // Joins the codes of the matching rows in dataset order, so "24" means rows 2 and 4; this
    // stays unambiguous while codes have one digit.
    std::string Passing(const std::string& expr) {
        // The filter is built once and tests whichever record the dataset stands on, so moving the
        // cursor is enough.
        TDataSetFilter f(expr, ds);
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next())
            if (f.Matches()) out += std::to_string(ds.FieldByName("CODIGO").AsInteger());
        return out;
    }
};

TEST_F(FilterTest, Expressions) {
    struct Case {
        const char* expr;
        // For example, CODIGO = 1 OR (VALOR > 50 AND NOT ATIVO) gives "14": row 1 by its code, row
        // 4 by value 100 and ATIVO false.
        const char* want;
    } cases[] = {
        {"CODIGO = 2", "2"},
        {"codigo >= 2 and CODIGO < 4", "23"},
        {"CODIGO = 1 OR (VALOR > 50 AND NOT ATIVO)", "14"},
        {"CODIGO <> 1", "234"},
        {"NOME = 'Ana'", "1"},
        {"NOME = 'An*'", "12"},
        {"NOME <> 'An*'", "3"},
        {"NOME > 'Ana'", "23"},
        {"NOME IS NULL", "4"},
        {"NOME IS NOT NULL", "123"},
        {"NOME = ''", ""},
        {"NOME LIKE '%o'", "2"},
        {"NOME NOT LIKE 'A%'", "3"},
        {"NOME LIKE 'A_a'", "1"},
        {"UPPER(NOME) = 'BIA'", "3"},
        {"SUBSTRING(NOME, 2, 2) = 'nt'", "2"},
        {"CODIGO IN (1, 3, 9)", "13"},
        {"CODIGO NOT IN (1, 3)", "24"},
        {"VALOR = 10.5", "1"},
        {"VALOR * 2 > 20", "14"},
        {"-VALOR > 0", "3"},
        {"ATIVO = TRUE", "13"},
        {"ATIVO", "13"},
        {"DATA >= '01/01/2025'", "24"},
        {"DATA < '01/01/2025'", "1"},
        {"YEAR(DATA) = 2025 AND MONTH(DATA) = 1", "2"},
        {"DATE(DATA) = '02/01/2025'", "2"},
        {"[NOME COMPLETO] = 'bia Silva'", "3"},
        {"NOME + '!' = 'Ana!'", "1"},
        {"NOME = 'it''s'", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Passing(c.expr), c.want) << c.expr;
}

TEST_F(FilterTest, MalformedExpressionsAndUnknownFields) {
    for (const char* bad : {"CODIGO =", "CODIGO = 'x", "(CODIGO = 1", "CODIGO = 1 2", "NOME NOT 'x'",
                            "CODIGO IS 1", "FOO(NOME)", "UPPER()", "CODIGO ? 1", ""}) {
        // Matches is not called here, so the error must come from the constructor.
        EXPECT_THROW(TDataSetFilter(bad, ds), EDatabaseError) << bad;
    }
    try {
        TDataSetFilter("PRECO > 1", ds);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'PRECO' not found");
    }
}

} // namespace
