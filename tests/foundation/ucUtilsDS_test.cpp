/*
 * Exercises the UtilsDS helpers on in-memory datasets: adding and removing fields, masks, message
 * replies, safe reads, row copies and sums. Most tests build their input with Fill, call a helper,
 * then read the outcome back through Column or direct field access. Fill and Column both move the
 * dataset's cursor, so position checks come before a Column call or after a fresh SetRecNo. Number
 * texts use a decimal comma, as in "1,5", so the expected values depend on the global format
 * settings. Only the last test needs a PostgreSQL database.
 */
#include "foundation/ucUtilsDS.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/ui.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using enum TFieldType;

// Resets the format settings after each test, so a change made in one test cannot alter number
// texts in the next.
struct UtilsDSTest : ::testing::Test {
    void TearDown() override { ResetFormatSettings(); }
};

// A dataset of the given fields and rows; a row value "" stays null.
void Fill(TClientDataSet& ds, const std::vector<std::pair<std::string, TFieldType>>& fields,
          const std::vector<std::vector<std::string>>& rows) {
    // Definitions must be in place before CreateDataSet, which builds the fields from them. Only
    // ftString takes a length here, 20; the other types pass 0.
    for (const auto& [name, type] : fields)
        ds.FieldDefs.Add(name, type, type == ftString ? 20 : 0);
    ds.CreateDataSet();
    // Values go in by position through SetAsString, so they must be written in the current number
    // format. A row shorter than the field list leaves its remaining fields null, and an empty
    // rows list gives an open dataset without records.
    for (const auto& row : rows) {
        ds.Append();
        for (size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty()) ds.Fields(static_cast<int>(i)).SetAsString(row[i]);
        ds.Post();
    }
    // Leaves the cursor on the first row, which tests that read or edit without moving rely on.
    ds.First();
}

// Collects one field over the whole dataset as text, writing "<null>" for nulls so that they
// differ from an empty text. The walk ends at Eof and the earlier position is not restored.
std::vector<std::string> Column(TClientDataSet& ds, const std::string& name) {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.FieldByName(name).IsNull() ? "<null>" : ds.FieldByName(name).AsString());
    return out;
}

TEST_F(UtilsDSTest, CampoInsereKeepsRowsAndPutsTheValueInEach) {
    TClientDataSet ds;
    Fill(ds, {{"ID", ftInteger}, {"NOME", ftString}, {"PRECO", ftBCD}},
         {{"1", "a", "1,5"}, {"2", " ", ""}, {"3", "c", "2"}});
    // No size is given, so it comes from the text: "quinze caracter" has 6 + 1 + 8 = 15
    // characters, the size checked below.
    UtilsDS::Campo_Insere(ds, "NOVO", Variant("quinze caracter"), ftString);
    ASSERT_EQ(ds.FieldCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName("NOVO").Size(), 15);
    // Adding a field also changes existing ones: the ftBCD field comes back as ftFloat, though its
    // values still read "1,5" and "2".
    EXPECT_EQ(ds.FieldByName("PRECO").DataType(), ftFloat);
    EXPECT_EQ(Column(ds, "NOVO"),
              (std::vector<std::string>{"quinze caracter", "quinze caracter", "quinze caracter"}));
    EXPECT_EQ(Column(ds, "NOME"), (std::vector<std::string>{"a", "<null>", "c"})); // the blank text is lost
    EXPECT_EQ(Column(ds, "PRECO"), (std::vector<std::string>{"1,5", "<null>", "2"}));

    // A blank value gives a null field of size 10; a repeated name is the dataset's duplicate error.
    UtilsDS::Campo_Insere(ds, "VAZIO", Variant("  "), ftString);
    EXPECT_EQ(ds.FieldByName("VAZIO").Size(), 10);
    EXPECT_EQ(Column(ds, "VAZIO"), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
    // The existing field is "ID", so the clash on "id" shows that field names are compared without
    // regard to case.
    EXPECT_THROW(UtilsDS::Campo_Insere(ds, "id", Variant(1), ftInteger), EDatabaseError);

    // A closed dataset, or one without rows, comes out open with one row.
    TClientDataSet closed;
    UtilsDS::Campo_Insere(closed, "N", Variant(7), ftInteger);
    EXPECT_EQ(closed.RecordCount(), 1);
    EXPECT_EQ(closed.FieldByName("N").AsInteger(), 7);
}

TEST_F(UtilsDSTest, CampoInsereCopiesANestedDatasetIntoEveryRow) {
    TClientDataSet itens;
    Fill(itens, {{"COD", ftInteger}}, {{"10"}, {"11"}});
    TClientDataSet ds;
    Fill(ds, {{"ID", ftInteger}}, {{"1"}, {"2"}});
    UtilsDS::Campo_Insere(ds, "ITENS", Variant(), ftDataSet, 0, &itens);
    // The second row is read, since a copy made only into the first one would otherwise go
    // unnoticed.
    ds.Last();
    EXPECT_EQ(Column(ds.FieldByName("ITENS").NestedDataSet(), "COD"), (std::vector<std::string>{"10", "11"}));
    // The nested rows survive a further rebuild.
    UtilsDS::Campo_Insere(ds, "X", Variant(1), ftInteger);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("ITENS").NestedDataSet().RecordCount(), 2);
}

TEST_F(UtilsDSTest, CampoRemoverLeavesOneRow) {
    TClientDataSet ds;
    Fill(ds, {{"A", ftInteger}, {"B", ftString}}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
    // Of the rows 1, 2 and 3 only the first survives, so a caller must not expect its data to
    // outlast a removal. The name is again matched without case.
    UtilsDS::Campo_Remover(ds, "b");
    ASSERT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(Column(ds, "A"), (std::vector<std::string>{"1"}));
    UtilsDS::Campo_Remover(ds, "NAO_HA");
    EXPECT_EQ(ds.RecordCount(), 1);
    // Removing the only field left closes the dataset and empties its definitions; an unknown
    // name, as in the call before, changes nothing.
    UtilsDS::Campo_Remover(ds, "A");
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldDefs.Count(), 0);
}

TEST_F(UtilsDSTest, CampoAdicionaListaAddsTypedFieldsAndKeepsRows) {
    TClientDataSet ds;
    Fill(ds, {{"A", ftInteger}}, {{"1"}, {"2"}});
    UtilsDS::Campo_AdicionaLista("   ", ds);
    EXPECT_EQ(ds.FieldCount(), 1);
    // Entries are separated by semicolons, and name, type and optional size by commas. A string
    // without a size gets 10, while the 5 given for the float is dropped and its size stays 0. One
    // old field plus five new ones makes the six checked below.
    UtilsDS::Campo_AdicionaLista(
        "NOME,ftString,250;OBS,ftString;VALOR,ftFloat,5;QUANDO,ftDateTime;OK,ftBoolean", ds);
    ASSERT_EQ(ds.FieldCount(), 6);
    EXPECT_EQ(ds.FieldByName("NOME").Size(), 250);
    EXPECT_EQ(ds.FieldByName("OBS").Size(), 10);
    EXPECT_EQ(ds.FieldByName("VALOR").DataType(), ftFloat);
    EXPECT_EQ(ds.FieldByName("VALOR").Size(), 0);
    EXPECT_EQ(Column(ds, "A"), (std::vector<std::string>{"1", "2"}));
    // A type outside the table is defined as unknown, which the dataset refuses to create.
    EXPECT_THROW(UtilsDS::Campo_AdicionaLista("W,ftWideString,5", ds), EDatabaseError);
    // The definition is still in FieldDefs after the exception, so a failed call does not put the
    // definitions back.
    EXPECT_EQ(ds.FieldDefs.Find("W")->DataType, ftUnknown);
}

TEST_F(UtilsDSTest, TypeNamesMatchWithoutCaseButUntrimmed) {
    // Unmatched names return ftUnknown instead of throwing, so a bad type name shows up only when
    // the dataset is created. The trailing space in "ftString " is enough to miss the match.
    const std::pair<const char*, TFieldType> cases[] = {
        {"ftString", ftString},      {"FTINTEGER", ftInteger}, {"ftdatetime", ftDateTime},
        {"ftGraphic", ftGraphic},    {"ftArray", ftArray},     {"ftString ", ftUnknown},
        {"ftWideString", ftUnknown}, {"ftFMTBcd", ftUnknown},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(UtilsDS::Retorna_Tipo_Dados_Campo(name), type) << name;
}

TEST_F(UtilsDSTest, MoneyMasksByDecimals) {
    TClientDataSet ds;
    Fill(ds, {{"V", ftFloat}, {"I", ftInteger}, {"T", ftString}}, {{"1234,5", "1", "x"}});
    TField& v = ds.FieldByName("V");
    // Decimals from 1 to 6 are used as given. A count of -1 falls back to two places, and 7 is cut
    // to six.
    const std::pair<int, const char*> cases[] = {{-1, "#,###,##0.00"},
                                                 {1, "#,###,##0.0"},
                                                 {3, "#,###,##0.000"},
                                                 {6, "#,###,##0.000000"},
                                                 {7, "#,###,##0.000000"}};
    for (const auto& [decimals, mask] : cases) {
        UtilsDS::Formata_Campo_Monetario(ds, "V", decimals);
        EXPECT_EQ(v.DisplayFormat, mask) << decimals;
        EXPECT_EQ(v.EditFormat, mask) << decimals;
    }
    UtilsDS::Formata_Campo_Monetario(ds, "V", 2);
    // The comma and dot in the mask stand for the thousands and decimal separators, and the output
    // uses those of the format settings: 1234,5 shows as "1.234,50".
    EXPECT_EQ(v.DisplayText(), "1.234,50");
    UtilsDS::Formata_Campo_Monetario(ds, "NAO_HA", 2);
    // The mask is already on the integer field when the cast fails, so the exception does not mean
    // the field is untouched. An unknown field name, by contrast, is ignored.
    EXPECT_THROW(UtilsDS::Formata_Campo_Monetario(ds, "I", 2), EInvalidCast);
    EXPECT_EQ(ds.FieldByName("I").DisplayFormat, "#,###,##0.00");
    EXPECT_THROW(UtilsDS::Formata_Campo_Monetario(ds, "T", 2), EInvalidCast);
}

// Records the message texts instead of opening a window, and answers Confirm and Input with the
// default it was passed. The list is held by reference because the box itself is handed over to
// the ui layer, while the test still has to read the texts afterwards.
struct ShownBoxes : ui::MessageBoxes {
    std::vector<std::string>& shown;
    explicit ShownBoxes(std::vector<std::string>& s) : shown(s) {}
    void Show(const std::string&, const std::string& text, ui::Icon) override { shown.push_back(text); }
    bool Confirm(const std::string&, const std::string&, bool yes) override { return yes; }
    std::string Input(const std::string&, const std::string&, const std::string& v) override { return v; }
};

TEST_F(UtilsDSTest, MessageRepliesAndTheirCheck) {
    EXPECT_EQ(VarToStr(UtilsDS::MensagemRetorno("")), "{\"SERVIDOR_MENSAGEM\":\"\"}");
    EXPECT_EQ(VarToStr(UtilsDS::MensagemRetorno("a\"b")), "{\"SERVIDOR_MENSAGEM\":\"a\\\"b\"}");

    TClientDataSet ds;
    Fill(ds, {{"X", ftInteger}}, {{"1"}});
    // This overload replaces the dataset's structure: X is gone and one message field remains. The
    // returned XML is kept because it holds "primeira" alone, whatever later calls do to ds.
    std::string xml = VarToStr(UtilsDS::MensagemRetorno(ds, "primeira", false));
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.FieldByName("SERVIDOR_MENSAGEM").AsString(), "primeira");
    // With true the new text is joined to the old one by a carriage return. The 39 characters come
    // back whole although the first message had only 8, so the field's size must not stay at that
    // of the first text.
    UtilsDS::MensagemRetorno(ds, "a segunda mensagem, mais longa", true);
    EXPECT_EQ(ds.FieldByName("SERVIDOR_MENSAGEM").AsString(), "primeira\ra segunda mensagem, mais longa");
    UtilsDS::MensagemRetorno(ds, "sozinha", false);
    EXPECT_EQ(ds.FieldByName("SERVIDOR_MENSAGEM").AsString(), "sozinha");

    std::vector<std::string> shown;
    ui::SetMessageBoxes(std::make_unique<ShownBoxes>(shown));
    TClientDataSet back;
    back.SetXMLData(xml);
    // A reply carrying a message is shown and gives false. A null pointer, a closed dataset and a
    // blank message all give true and show nothing, which is why the list ends with a single
    // entry.
    EXPECT_FALSE(UtilsDS::RetornoOk(&back));
    EXPECT_TRUE(UtilsDS::RetornoOk(nullptr));
    back.Close();
    EXPECT_TRUE(UtilsDS::RetornoOk(&back)); // closed: no value to show
    UtilsDS::Campo_Insere(back, "SERVIDOR_MENSAGEM", Variant(""), ftString);
    EXPECT_TRUE(UtilsDS::RetornoOk(&back));
    // Takes the recording box out while the list it refers to still exists.
    ui::SetMessageBoxes(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"primeira"}));

    // Data is what is not a lone MENSAGEM field and has a current row.
    TClientDataSet m;
    Fill(m, {{"MENSAGEM", ftString}}, {{"x"}});
    EXPECT_FALSE(UtilsDS::Possui_Dados(m));
    // ds also has a single message field, but it is named SERVIDOR_MENSAGEM, so it counts as data;
    // only the name MENSAGEM is excluded.
    EXPECT_TRUE(UtilsDS::Possui_Dados(ds));
    ds.EmptyDataSet();
    EXPECT_FALSE(UtilsDS::Possui_Dados(ds));
}

TEST_F(UtilsDSTest, SafeReadsAndLifecycle) {
    std::unique_ptr<TClientDataSet> ds;
    UtilsDS::Criar(ds);
    ASSERT_TRUE(ds);
    TClientDataSet* same = ds.get();
    // Criar builds an object only when the pointer is empty, so a second call keeps the existing
    // dataset and its address.
    UtilsDS::Criar(ds);
    EXPECT_EQ(ds.get(), same);
    EXPECT_EQ(VarToStr(UtilsDS::Conteudo_Campo(ds.get(), "A", Variant("padrao"))), "padrao"); // closed
    Fill(*ds, {{"A", ftInteger}}, {{""}, {"5"}});
    EXPECT_EQ(VarToStr(UtilsDS::Conteudo_Campo(ds.get(), "A", Variant("padrao"))), "padrao"); // null
    ds->Next();
    EXPECT_EQ(UtilsDS::Conteudo_Campo(ds.get(), "a", Variant("padrao")).AsInteger(), 5);
    EXPECT_FALSE(UtilsDS::Campo_Existe(nullptr, "A"));
    EXPECT_TRUE(UtilsDS::Campo_Existe(ds.get(), "a"));
    // With both flags false the rows go but the fields stay; with both true, below, the dataset is
    // closed and its definitions are cleared too.
    UtilsDS::Limpar(ds.get(), false, false);
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldCount(), 1);
    UtilsDS::Limpar(ds.get(), true, true);
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->FieldDefs.Count(), 0);
    UtilsDS::Limpar(nullptr, true, true);
    UtilsDS::Destruir(ds);
    EXPECT_FALSE(ds);
    // Destruir empties the pointer, so repeating it is harmless.
    UtilsDS::Destruir(ds);
}

TEST_F(UtilsDSTest, RowCopiesBetweenDatasets) {
    TClientDataSet origem;
    Fill(origem, {{"A", ftInteger}, {"B", ftString}, {"C", ftFloat}},
         {{"1", "x", "1,5"}, {"2", "y", ""}, {"3", "z", "3"}});

    // From the second row on, inserted although pbIncluir is false.
    TClientDataSet destino;
    Fill(destino, {{"A", ftInteger}, {"B", ftString}}, {});
    // Copying starts at the current row, so rows 2 and 3 arrive and the origin ends at Eof. Field
    // C has no counterpart in the destination and is passed over.
    origem.SetRecNo(2);
    UtilsDS::TranfereDadosCDS(origem, destino, true, false, false);
    EXPECT_EQ(destino.RecordCount(), 2);
    EXPECT_TRUE(origem.Eof());

    // Into the current row, which the caller has put into edit state.
    origem.First();
    destino.Edit();
    // A single-row copy writes the fields but does not post, leaving that to the caller, who also
    // chose the edit state.
    UtilsDS::TranfereDadosCDS(origem, destino, false, false, false);
    EXPECT_EQ(destino.State(), TDataSetState::dsEdit);
    destino.Post();

    TClientDataSet clone;
    // The closed destination receives the origin's three fields and then its current row, still
    // the first one, hence "x".
    UtilsDS::TranfereDadosCDS(origem, clone, false, true, true);
    EXPECT_EQ(clone.FieldCount(), 3);
    EXPECT_EQ(clone.FieldByName("B").AsString(), "x");

    // All rows, after giving the destination the origin's structure; a field that refuses a value is skipped.
    TClientDataSet ente;
    Fill(ente, {{"A", ftString}}, {});
    UtilsDS::TransferirDadosEnteCDS(origem, ente, true, true, false);
    EXPECT_EQ(Column(ente, "C"), (std::vector<std::string>{"1,5", "<null>", "3"}));
    TClientDataSet alvo;
    // The fields are in reverse order to show that they are matched by name. The text "x" cannot
    // become an integer, so B stays null while A still gets 1.
    Fill(alvo, {{"B", ftInteger}, {"A", ftInteger}}, {});
    origem.First();
    UtilsDS::TransferirDadosEnteCDS(origem, alvo, false, false, false);
    EXPECT_EQ(alvo.RecordCount(), 1);
    EXPECT_TRUE(alvo.FieldByName("B").IsNull());
    EXPECT_EQ(alvo.FieldByName("A").AsInteger(), 1);

    auto copia = UtilsDS::Clone(origem, true);
    EXPECT_EQ(copia->RecordCount(), 3);
    EXPECT_EQ(UtilsDS::Clone(origem, false)->RecordCount(), 0);
}

TEST_F(UtilsDSTest, SumsAndOverwritesANumericField) {
    TClientDataSet ds;
    Fill(ds, {{"V", ftFloat}}, {{"1,5"}, {""}, {"2,25"}});
    ds.SetRecNo(2);
    // Nulls add nothing: 1.5 + 2.25 = 3.75. The sum walks the whole dataset and then returns to
    // row 2.
    EXPECT_DOUBLE_EQ(UtilsDS::SomaConteudoCampo(ds, "V"), 3.75);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_THROW(UtilsDS::SomaConteudoCampo(ds, "W"), EDatabaseError);
    TClientDataSet empty;
    Fill(empty, {{"V", ftFloat}}, {});
    EXPECT_DOUBLE_EQ(UtilsDS::SomaConteudoCampo(empty, "V"), 0);

    ds.SetRecNo(3); // the last row (Last would also set the end-of-data flag)
    // Rows before the current one keep their values: from row 3 only 2,25 becomes 9, and the
    // cursor ends on the first row.
    UtilsDS::AlteraConteudoCampo(ds, "V", Variant(9.0));
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(Column(ds, "V"), (std::vector<std::string>{"1,5", "<null>", "9"}));
}

TEST_F(UtilsDSTest, QueryRowsReplaceTheDatasetsRowsTrimmed) {
    testsupport::PgTestDb t;
    db::Connection c(testsupport::SettingsFor(t));
    TClientDataSet ds;
    Fill(ds, {{"NOME", ftString}, {"N", ftSmallint}}, {{"antigo", "1"}});
    // The second row's number does not fit the small integer: that row is dropped whole.
    UtilsDS::TranfereDadosParaCDS(
        c.Query("SELECT '  um  '::text AS nome, 1 AS n, 'x' AS extra UNION ALL "
                "SELECT 'dois', 70000, 'z' UNION ALL SELECT 'tres', 3, 'y' ORDER BY 2"),
        ds);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(Column(ds, "NOME"), (std::vector<std::string>{"um", "tres"}));
    TClientDataSet closed;
    // The fields come from the dataset and not from the query, so it must be open beforehand.
    EXPECT_THROW(UtilsDS::TranfereDadosParaCDS(c.Query("SELECT 1"), closed), EDatabaseError);
}

} // namespace
