/*
 * Exercises the in-memory TClientDataSet: its cursor, its edit states, the conversion of field
 * values, and the packets it writes to text or files and reads back. Most tests open a dataset
 * from field definitions, change rows through Append, Insert or Edit, field setters and Post, and
 * compare what the fields return afterwards. Round-trip tests load the saved packet into a second
 * dataset and compare the two field by field. The last test fills a dataset from a real PostgreSQL
 * result, so it needs a server. Number and date texts depend on format settings shared by the
 * whole process.
 */
#include "platform/dataset.h"
#include "platform/dataset_db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Resets the shared format settings in its destructor, so a test that stops early at a failed
// ASSERT or by an exception still leaves nothing behind for the next one.
struct FormatGuard {
    ~FormatGuard() { ResetFormatSettings(); }
};

// A dataset with one field of each kind the program stores.
void DefineMixed(TClientDataSet& ds) {
    // The last argument marks the field as required. ID is the only such field here, so Post
    // refuses a row until ID has a value.
    ds.FieldDefs.Add("ID", TFieldType::ftInteger, 0, true);
    ds.FieldDefs.Add("NOME", TFieldType::ftString, 10);
    ds.FieldDefs.Add("VALOR", TFieldType::ftFloat);
    ds.FieldDefs.Add("ATIVO", TFieldType::ftBoolean);
    ds.FieldDefs.Add("DIA", TFieldType::ftDate);
    ds.FieldDefs.Add("QUANDO", TFieldType::ftDateTime);
    ds.FieldDefs.Add("OBS", TFieldType::ftWideMemo);
    ds.FieldDefs.Add("GRANDE", TFieldType::ftLargeint);
    // Add returns a reference to the stored definition, which is how the precision reaches it.
    ds.FieldDefs.Add("PRECO", TFieldType::ftBCD).Precision = 15;
    ds.FieldDefs.Add("FOTO", TFieldType::ftBlob);
    // Has to come after the definitions: with none, CreateDataSet throws.
    ds.CreateDataSet();
}

// Leaves the new row posted and current, with the fields other than ID and NOME null. The
// lower-case "nome" works because field lookup ignores case.
void AddRow(TClientDataSet& ds, int id, const char* nome) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("nome").SetAsString(nome);
    ds.Post();
}

TEST(DataSet, CursorFollowsTheOldPlatformsEofAndBofRules) {
    TClientDataSet ds;
    DefineMixed(ds);
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    // Rows count from 1, so 0 means there is no current row.
    EXPECT_EQ(ds.RecNo(), 0);
    for (int i = 1; i <= 3; ++i)
        AddRow(ds, i, "x");
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    std::vector<int> seen;
    // Eof turns true only when Next is tried from the last row, not on arriving there. That is why
    // row 3 is still visited before the loop ends.
    while (!ds.Eof()) {
        seen.push_back(ds.FieldByName("ID").AsInteger());
        ds.Next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Next past the end keeps the last row current.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    // Unlike stepping onto the last row with Next, Last reports Eof at once, while row 3 is
    // current. Prior then goes to row 2.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.SetRecNo(1);
    ds.Prior();
    EXPECT_TRUE(ds.Bof());

    // Insert goes before the current row; Delete leaves the next row current.
    ds.SetRecNo(2);
    // With rows 1, 2, 3 and the second current, the order becomes 1, 9, 2, 3 and the new row takes
    // RecNo 2. Deleting it makes ID 2 current again at the same position.
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    // A bookmark belongs to the row, not to its position: deleting the first row moves ID 2 from
    // RecNo 2 to 1, and the mark must still find it.
    uint64_t mark = ds.GetBookmark();
    ds.First();
    ds.Delete();
    ASSERT_TRUE(ds.BookmarkValid(mark));
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
}

TEST(DataSet, EditStatesPostCancelAndTheirErrors) {
    TClientDataSet ds;
    DefineMixed(ds);
    // Writing outside edit state, a missing field, a required field left null.
    EXPECT_THROW(
        try { ds.FieldByName("ID").SetAsInteger(1); } catch (const EDatabaseError& e) {
            // The inner catch checks the message and rethrows, so the surrounding EXPECT_THROW can
            // still check the type. Without the rethrow it would report that nothing was thrown.
            EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
            throw;
        },
        EDatabaseError);
    EXPECT_THROW(
        try { ds.FieldByName("NAO_EXISTE"); } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Field 'NAO_EXISTE' not found");
            throw;
        },
        EDatabaseError);
    // FindField answers a missing name with null where FieldByName throws.
    EXPECT_EQ(ds.FindField("nao_existe"), nullptr);
    ds.Append();
    ds.FieldByName("NOME").SetAsString("sem id");
    EXPECT_THROW(
        try { ds.Post(); } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Field 'ID' must have a value");
            throw;
        },
        EDatabaseError);
    // After the refused Post the pending row can still be cancelled, and nothing of it is counted.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 0);

    // Edit on an empty dataset inserts; moving the cursor posts a modified row, drops an untouched one.
    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.FieldByName("ID").SetAsInteger(1);
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.Append();
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString("mudou");
    ds.Cancel();
    // The row was stored without a NOME, so Cancel must bring back null rather than an empty text.
    EXPECT_TRUE(ds.FieldByName("NOME").IsNull());

    TClientDataSet closed;
    EXPECT_THROW(closed.First(), EDatabaseError);
    EXPECT_THROW(closed.CreateDataSet(), EDatabaseError);
    // Add accepts the unknown type; it is CreateDataSet that refuses it.
    closed.FieldDefs.Add("X", TFieldType::ftUnknown);
    EXPECT_THROW(closed.CreateDataSet(), EDatabaseError);
    // Names must be unique without regard to case, so "x" clashes with "X" although the types
    // differ.
    EXPECT_THROW(closed.FieldDefs.Add("x", TFieldType::ftString), EDatabaseError);
}

TEST(DataSet, FieldValuesConvertByTheFieldsType) {
    FormatGuard guard;
    TClientDataSet ds;
    DefineMixed(ds);
    ds.Append();
    TField& id = ds.FieldByName("ID");
    TField& nome = ds.FieldByName("NOME");
    TField& valor = ds.FieldByName("VALOR");
    TField& ativo = ds.FieldByName("ATIVO");
    TField& dia = ds.FieldByName("DIA");

    // Null reads as empty, zero and false.
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(id.AsInteger(), 0);
    EXPECT_EQ(nome.AsString(), "");
    EXPECT_FALSE(ativo.AsBoolean());
    // Value keeps null apart from zero, which AsInteger cannot do.
    EXPECT_TRUE(id.Value().IsNull());

    id.SetValue(Variant("42"));
    EXPECT_EQ(id.AsString(), "42");
    nome.SetAsString("texto longo demais");
    EXPECT_EQ(nome.AsString(), "texto long"); // cut to the field's size
    // Text is read and written with the decimal comma of the format settings, while AsFloat gives
    // the plain number 12.5.
    valor.SetAsString("12,5");
    EXPECT_EQ(valor.AsString(), "12,5");
    EXPECT_DOUBLE_EQ(valor.AsFloat(), 12.5);
    // Short forms such as "t" are accepted, but the value always reads back as "True".
    ativo.SetAsString("t");
    EXPECT_EQ(ativo.AsString(), "True");
    dia.SetAsDateTime(EncodeDateTime(2024, 12, 31, 8, 30, 0));
    EXPECT_EQ(dia.AsString(), "31/12/2024"); // a date field keeps no time
    ds.FieldByName("QUANDO").SetAsString("31/12/2024 08:00:00");
    EXPECT_EQ(ds.FieldByName("QUANDO").AsString(), "31/12/2024 08:00:00");
    // For a number, empty text clears the field to null. A text field differs: there it is a value
    // of its own, as the packet test shows.
    valor.SetAsString("");
    EXPECT_TRUE(valor.IsNull());

    EXPECT_THROW(id.SetAsString("abc"), EDatabaseError);
    EXPECT_THROW(ativo.SetAsString("talvez"), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("ATIVO").AsDateTime(), EDatabaseError);
    // An impossible date surfaces as EConvertError, while text that is no integer or boolean gives
    // EDatabaseError.
    EXPECT_THROW(dia.SetAsString("32/01/2024"), EConvertError);
    // Nothing is checked afterwards: the step only has to pass without throwing while a row is
    // still unposted.
    ds.FieldDefs.Clear();
}

TEST(DataSet, NumericMasksFormatTheDisplayText) {
    FormatGuard guard;
    TClientDataSet ds;
    ds.FieldDefs.Add("V", TFieldType::ftFloat);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("V").SetAsFloat(1234567.891);
    // In the mask the comma stands for grouping and the point for decimals, whatever the settings.
    // The output uses the settings' own separators and rounds to two places, so 1234567.891 shows
    // as 1.234.567,89.
    ds.FieldByName("V").DisplayFormat = "#,###,##0.00";
    EXPECT_EQ(ds.FieldByName("V").DisplayText(), "1.234.567,89");
    // The 0 before the mask's point forces a digit there, giving -0,50 rather than -,50.
    ds.FieldByName("V").SetAsFloat(-0.5);
    EXPECT_EQ(ds.FieldByName("V").DisplayText(), "-0,50");
}

TEST(DataSet, XmlPacketRoundTripsEveryKindOfValue) {
    FormatGuard guard;
    TClientDataSet ds;
    DefineMixed(ds);
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(7);
    // Holds the characters XML reserves plus a non-ASCII letter, and still fits the field's size
    // of 10, so nothing is cut.
    ds.FieldByName("NOME").SetAsString("Zé <\"&'>");
    ds.FieldByName("VALOR").SetAsFloat(0.1);
    ds.FieldByName("ATIVO").SetAsBoolean(true);
    ds.FieldByName("DIA").SetAsDateTime(EncodeDate(2024, 1, 31));
    ds.FieldByName("QUANDO").SetAsDateTime(EncodeDateTime(2024, 1, 31, 8, 5, 9, 123));
    // XML attribute normalization turns raw line breaks and tabs into spaces, so this text shows
    // whether they are kept.
    ds.FieldByName("OBS").SetAsString("linha 1\r\nlinha 2\ttab");
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a float
    // anywhere would bring it back as 9007199254740992.
    ds.FieldByName("GRANDE").SetAsLargeInt(9007199254740993LL);
    ds.FieldByName("PRECO").SetAsFloat(12.34);
    // The explicit length is needed because the text starts with a NUL, where a plain C string
    // would end.
    ds.FieldByName("FOTO").SetAsString(std::string("\x00\x01\xff", 3));
    ds.Post();
    // The second row holds zero and empty text and leaves the other fields null, to show that the
    // three stay distinct.
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(0);
    ds.FieldByName("NOME").SetAsString("");
    ds.Post();

    std::string xml = ds.XMLData();
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    // Searching from position 1 skips the declaration at the start and proves there is no second
    // one.
    EXPECT_EQ(xml.find("<?xml", 1), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"10\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("DIA=\"20240131\""), std::string::npos) << xml;
    // The milliseconds follow the seconds with no separator: 08:05:09.123 becomes 08:05:09123.
    EXPECT_NE(xml.find("QUANDO=\"20240131T08:05:09123\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ATIVO=\"TRUE\""), std::string::npos) << xml;
    // Numbers in the packet use a point, whatever the decimal separator of the format settings.
    EXPECT_NE(xml.find("VALOR=\"0.1\""), std::string::npos) << xml;

    for (auto format : {TDataPacketFormat::dfXML, TDataPacketFormat::dfBinary}) {
        TClientDataSet back;
        // No format is passed in: the loader has to recognise XML or binary from the content
        // itself.
        back.LoadFromString(ds.SaveToString(format));
        ASSERT_EQ(back.FieldCount(), ds.FieldCount());
        for (int i = 0; i < ds.FieldCount(); ++i) {
            EXPECT_EQ(back.Fields(i).FieldName(), ds.Fields(i).FieldName());
            EXPECT_EQ(back.Fields(i).DataType(), ds.Fields(i).DataType());
            EXPECT_EQ(back.Fields(i).Size(), ds.Fields(i).Size());
            EXPECT_EQ(back.Fields(i).Required(), ds.Fields(i).Required());
        }
        ASSERT_EQ(back.RecordCount(), 2);
        // Only ds is rewound. The loop relies on a freshly loaded dataset standing on its first
        // row, and then steps both together.
        ds.First();
        while (!ds.Eof()) {
            for (int i = 0; i < ds.FieldCount(); ++i) {
                EXPECT_EQ(back.Fields(i).IsNull(), ds.Fields(i).IsNull()) << ds.Fields(i).FieldName();
                EXPECT_EQ(back.Fields(i).AsString(), ds.Fields(i).AsString()) << ds.Fields(i).FieldName();
            }
            // The text form shows whole seconds only, so the raw values are compared to catch lost
            // milliseconds.
            EXPECT_DOUBLE_EQ(back.FieldByName("QUANDO").AsDateTime().Value,
                             ds.FieldByName("QUANDO").AsDateTime().Value);
            ds.Next();
            back.Next();
        }
        // An empty text stays an empty text; an unset value stays null.
        EXPECT_FALSE(back.FieldByName("NOME").IsNull());
        // Next past the end kept the second row current, and that row never set VALOR.
        EXPECT_TRUE(back.FieldByName("VALOR").IsNull());
    }
}

TEST(DataSet, NestedDatasetFieldsTravelWithTheirRow) {
    TClientDataSet ds;
    TFieldDef& itens = ds.FieldDefs.Add("ITENS", TFieldType::ftDataSet);
    TFieldDef child;
    child.Name = "COD";
    child.DataType = TFieldType::ftInteger;
    // The child definitions are added before the next call to Add, so the reference is not used
    // after the list has grown.
    itens.ChildDefs.push_back(child);
    ds.FieldDefs.Add("N", TFieldType::ftInteger);
    ds.CreateDataSet();
    for (int n = 1; n <= 2; ++n) {
        ds.Append();
        ds.FieldByName("N").SetAsInteger(n);
        // The nested dataset belongs to the current row, so it is fetched again after each Append.
        // Row 1 gets COD 10; row 2 gets 20 and 21.
        TClientDataSet& nested = ds.FieldByName("ITENS").NestedDataSet();
        for (int k = 0; k < n; ++k) {
            nested.Append();
            nested.FieldByName("COD").SetAsInteger(n * 10 + k);
            nested.Post();
        }
        ds.Post();
    }
    TClientDataSet back;
    back.SetXMLData(ds.XMLData());
    back.Last();
    TClientDataSet& nested = back.FieldByName("ITENS").NestedDataSet();
    EXPECT_EQ(nested.RecordCount(), 2);
    // The loaded nested dataset stands on its first row, hence 20 and not 21.
    EXPECT_EQ(nested.FieldByName("COD").AsInteger(), 20);
    back.First();
    EXPECT_EQ(back.FieldByName("ITENS").NestedDataSet().RecordCount(), 1);
}

TEST(DataSet, MalformedPacketsRaiseTheMismatchError) {
    // The cases fail at different depths: text that is no XML, packets without field definitions,
    // an unknown field type, and a well-formed packet whose integer field holds "x1".
    const char* bad[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?><ROOT/>",
        "<?xml version=\"1.0\"?><DATAPACKET><METADATA/></DATAPACKET>",
        "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
        "fieldtype=\"weird\"/></FIELDS></METADATA></DATAPACKET>",
        ("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
         "fieldtype=\"i4\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>"),
        "TVDS\x01\x05",
    };
    for (const char* text : bad) {
        TClientDataSet ds;
        try {
            ds.LoadFromString(text);
            // Reached only when the load did not throw. ADD_FAILURE records it and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Mismatch in datapacket", 0), 0u) << e.what();
        }
        // Holds also for the "x1" case, where the fields are valid and only the row data is bad: a
        // failed load must not leave a half-filled dataset open.
        EXPECT_FALSE(ds.Active());
    }
}

TEST(DataSet, QueryColumnNamesThatAreNoXmlNamesStillRoundTrip) {
    TClientDataSet ds;
    // Row values are written as attributes named after their fields, and neither of these names is
    // legal there. The packet has to use other names and still give the originals back on loading.
    ds.FieldDefs.Add("?column?", TFieldType::ftInteger);
    ds.FieldDefs.Add("count(*)", TFieldType::ftInteger);
    ds.CreateDataSet();
    ds.Append();
    ds.Fields(0).SetAsInteger(1);
    ds.Fields(1).SetAsInteger(2);
    ds.Post();
    TClientDataSet back;
    back.SetXMLData(ds.XMLData());
    EXPECT_EQ(back.FieldByName("?column?").AsInteger(), 1);
    EXPECT_EQ(back.FieldByName("COUNT(*)").AsInteger(), 2);
}

TEST(DataSet, SavesAndLoadsFiles) {
    auto dir = testsupport::MakeTempDir("dataset");
    TClientDataSet ds;
    DefineMixed(ds);
    AddRow(ds, 5, "arquivo");
    std::string path = (dir / "d.xml").string();
    // Binary content under an .xml name: the format follows the argument, not the extension, and
    // LoadFromFile gets no hint of it either.
    ds.SaveToFile(path, TDataPacketFormat::dfBinary);
    TClientDataSet back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.FieldByName("NOME").AsString(), "arquivo");
    EXPECT_THROW(back.LoadFromFile((dir / "none").string()), EFOpenError);
    // Saving does not create missing parent directories. Its error type differs from that of a
    // failed load.
    EXPECT_THROW(ds.SaveToFile((dir / "no" / "such" / "dir").string()), EInOutError);
    // A dump is a file of the program: 0644 whatever the umask; a link at its name is replaced, its target
    // left as it was.
    for (unsigned mascara : {000u, 077u}) {
        testsupport::ProcessUmask umask(mascara);
        // The file must be created anew under each umask, since an existing one could simply keep
        // its earlier mode.
        std::filesystem::remove(path);
        ds.SaveToFile(path, TDataPacketFormat::dfBinary);
        EXPECT_EQ(testsupport::ModeOf(path), 0644) << mascara;
    }
    const auto alvo = dir / "alvo.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // link is put in place.
    std::ofstream(alvo) << "intacto";
    std::filesystem::remove(path);
    std::filesystem::create_symlink(alvo, path);
    ds.SaveToFile(path, TDataPacketFormat::dfBinary);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");
    std::filesystem::remove_all(dir);
}

TEST(DataSetFromQuery, TakesTheColumnsTypesAndEveryRow) {
    FormatGuard guard;
    testsupport::PgTestDb t;
    db::Connection c(testsupport::SettingsFor(t));
    c.Execute(
        "CREATE TABLE v (i integer, n numeric(12,2), tx text, vc varchar(20), ch char(4), d date, ts timestamp, "
        "b boolean, g bigint)");
    // The day-first dates rely on the DMY date style the connection sets; read month-first,
    // 31/12/2024 would be refused.
    c.Execute(
        "INSERT INTO v VALUES (1, 12.5, 'texto', 'nome', 'ab', '31/12/2024', '31/12/2024 08:00:05', true, 0), "
        "(0, 0, '', '', NULL, NULL, NULL, false, NULL), (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Column i is selected twice on purpose: field names must be unique, so the second becomes
    // i_1. The order puts the row of zeros first, the ones second and the nulls last.
    db::Result r = c.Query("SELECT i, n, tx, vc, ch, d, ts, b, g, i FROM v ORDER BY i NULLS LAST");
    TClientDataSet ds;
    FillDataSet(ds, r);

    const std::pair<const char*, TFieldType> expected[] = {
        {"i", TFieldType::ftInteger},        {"n", TFieldType::ftBCD},
        {"tx", TFieldType::ftWideMemo},      {"vc", TFieldType::ftWideString},
        {"ch", TFieldType::ftFixedWideChar}, {"d", TFieldType::ftDate},
        {"ts", TFieldType::ftDateTime},      {"b", TFieldType::ftBoolean},
        {"g", TFieldType::ftLargeint},       {"i_1", TFieldType::ftInteger},
    };
    ASSERT_EQ(ds.FieldCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ds.Fields(i).FieldName(), expected[i].first);
        EXPECT_EQ(ds.Fields(i).DataType(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(ds.FieldByName("vc").Size(), 20);
    // For a numeric column Size is the scale, the 2 of numeric(12,2), not the total digits.
    EXPECT_EQ(ds.FieldByName("n").Size(), 2);
    ASSERT_EQ(ds.RecordCount(), 3);
    ds.SetRecNo(2); // the row of ones
    EXPECT_EQ(ds.FieldByName("n").AsString(), "12,5");
    // The server pads char(4) with blanks, which AsString drops.
    EXPECT_EQ(ds.FieldByName("ch").AsString(), "ab");
    EXPECT_EQ(ds.FieldByName("ts").AsString(), "31/12/2024 08:00:05");
    EXPECT_EQ(ds.FieldByName("d").AsString(), "31/12/2024");
    EXPECT_TRUE(ds.FieldByName("b").AsBoolean());

    // Zero, empty text and null survive the packet as they are.
    TClientDataSet back;
    back.SetXMLData(ds.XMLData());
    ASSERT_EQ(back.RecordCount(), 3);
    for (int row = 1; row <= 3; ++row) {
        ds.SetRecNo(row);
        back.SetRecNo(row);
        for (int i = 0; i < ds.FieldCount(); ++i) {
            EXPECT_EQ(back.Fields(i).DataType(), ds.Fields(i).DataType());
            EXPECT_EQ(back.Fields(i).IsNull(), ds.Fields(i).IsNull())
                << row << " " << ds.Fields(i).FieldName();
            EXPECT_EQ(back.Fields(i).AsString(), ds.Fields(i).AsString())
                << row << " " << ds.Fields(i).FieldName();
        }
    }
    // Row 1 is the row of zeros: i holds 0 and tx an empty text, both distinct from the null in d.
    back.First();
    EXPECT_FALSE(back.FieldByName("i").IsNull());
    EXPECT_EQ(back.FieldByName("i").AsInteger(), 0);
    EXPECT_EQ(back.FieldByName("tx").AsString(), "");
    EXPECT_FALSE(back.FieldByName("tx").IsNull());
    EXPECT_TRUE(back.FieldByName("d").IsNull());
}

} // namespace
