// The shift movement summary, on the fixture's shift of 14/06/2025 whose rows are worked out by hand in
// station_data.sql.
#include "records/ucSangriaDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/dataset.h"

#include <map>

namespace {

// Declares the columns that the summary fills but does not create the dataset. Two cases pass it
// on like that, and one opens it first to put a row in it.
void DefinirRelatorio(TClientDataSet& cds) {
    cds.FieldDefs.Add("Descricao", TFieldType::ftString, 35);
    cds.FieldDefs.Add("Valor", TFieldType::ftFloat);
    cds.FieldDefs.Add("MostraSaldo", TFieldType::ftBoolean);
    cds.FieldDefs.Add("SomenteSaldo", TFieldType::ftBoolean);
    cds.FieldDefs.Add("LinhasSalto", TFieldType::ftInteger);
    cds.FieldDefs.Add("Ordem", TFieldType::ftInteger);
    cds.FieldDefs.Add("Grupo", TFieldType::ftString, 60);
    cds.FieldDefs.Add("Saldo", TFieldType::ftFloat);
    cds.FieldDefs.Add("Quantidade", TFieldType::ftFloat);
    cds.FieldDefs.Add("Sangria", TFieldType::ftFloat);
}

// Plain copy of one summary row. valorNulo is kept beside valor because an amount that is null and
// an amount of zero mean different things in the report, and as a number both read 0.
struct Linha {
    std::string grupo;
    bool valorNulo;
    double valor, saldo, sangria, quantidade;
    bool mostraSaldo, somenteSaldo;
    int linhasSalto, ordem;
};

// The rows by section and label; a label that stands twice in a section would hide the first.
std::map<std::string, Linha> Linhas(TClientDataSet& cds) {
    // Keys look like "1. Resumo|DINHEIRO". The walk leaves the cursor at the end of the dataset,
    // so a check on the current row has to come before this call.
    std::map<std::string, Linha> linhas;
    for (cds.First(); !cds.Eof(); cds.Next())
        linhas[cds.FieldByName("Grupo").AsString() + "|" + cds.FieldByName("Descricao").AsString()] = {
            cds.FieldByName("Grupo").AsString(),        cds.FieldByName("Valor").IsNull(),
            cds.FieldByName("Valor").AsFloat(),         cds.FieldByName("Saldo").AsFloat(),
            cds.FieldByName("Sangria").AsFloat(),       cds.FieldByName("Quantidade").AsFloat(),
            cds.FieldByName("MostraSaldo").AsBoolean(), cds.FieldByName("SomenteSaldo").AsBoolean(),
            cds.FieldByName("LinhasSalto").AsInteger(), cds.FieldByName("Ordem").AsInteger()};
    return linhas;
}

// Section titles with the separator already attached, so that a title plus a label gives the key
// built by Linhas.
const std::string R = "1. Resumo|";
const std::string POS = "2. Detalhe de Valores em CART\u00C3O - POS|";
const std::string TEF = "3. Detalhe de Valores em CART\u00C3O - TEF|";
const std::string NOTAS = "5. Detalhe de Valores em NOTAS|";
const std::string PIX = "6. Detalhe de Valores em TRANSFER\u00CANCIA/PIX|";

} // namespace

using TSangriaResumoTest = StationDbTest;

TEST_F(TSangriaResumoTest, WholeShiftAgainstEarlierSangrias) {
    TClientDataSet cds;
    DefinirRelatorio(cds);
    TSangriaDao dao(Con(), false);
    // Both passes fill the same dataset. The second must replace the first one's rows, since the
    // count stays at 20, and switching apurar on must not change a figure.
    for (bool apurar : {false, true}) {
        dao.AlimentaValoresTotaisMovimento(cds, EncodeDate(2025, 6, 14), "1\u00BA TURNO", "001", "0007",
                                           false, apurar, 0);
        // The call leaves the cursor on the first row, ready for a report to read.
        EXPECT_EQ(cds.RecNo(), 1);
        auto l = Linhas(cds);
        // Ten lines of means and total, the cash fund, the difference and eight detail lines make
        // 20, which is also the last order number.
        ASSERT_EQ(l.size(), 20u);
        // Label, amount, balance, what sangrias took.
        const std::tuple<std::string, double, double, double> resumo[] = {
            {R + "CART\u00C3O", 50, 50, 0},     {R + "TEF", 25, 25, 0},
            {R + "CARTA FRETE", 12, 12, 0},     {R + "CHEQUE A VISTA", 20, 20, 0},
            {R + "CHEQUE A PRAZO", 35, 35, 0},  {R + "NOTAS", 50, -10, 60},
            {R + "VALE CLIENTE(D)", 10, 10, 0}, {R + "TRANSFER\u00CANCIA", 17, 17, 0},
            {R + "DINHEIRO", 181, 131, 50},     {R + "TOTAL", 400, 290, 110},
        };
        // Balance is amount less what sangrias took: cash 181 - 50 = 131, notes 50 - 60 = -10, so
        // a balance may go negative. TOTAL adds up the nine lines above it: 400 - 110 = 290.
        for (const auto& [rotulo, valor, saldo, sangria] : resumo) {
            SCOPED_TRACE(rotulo);
            // Has to stop the case here: the map's [] would otherwise insert an empty row for a
            // missing label and hide the cause behind wrong amounts.
            ASSERT_EQ(l.count(rotulo), 1u);
            EXPECT_DOUBLE_EQ(l[rotulo].valor, valor);
            EXPECT_DOUBLE_EQ(l[rotulo].saldo, saldo);
            EXPECT_DOUBLE_EQ(l[rotulo].sangria, sangria);
            EXPECT_TRUE(l[rotulo].mostraSaldo);
            EXPECT_LE(l[rotulo].ordem, 10);
        }
        EXPECT_EQ(l[R + "DINHEIRO"].ordem, 9);
        EXPECT_EQ(l[R + "TOTAL"].ordem, 10);

        // The fund line has no amount, only a balance, and is marked somenteSaldo for that reason.
        // The reference stays valid through later [] lookups, because inserting into a std::map
        // does not move its elements.
        const Linha& fundo = l[R + "FUNDO CX DEB"];
        EXPECT_TRUE(fundo.valorNulo && fundo.somenteSaldo);
        EXPECT_DOUBLE_EQ(fundo.saldo, 30);
        EXPECT_EQ(fundo.linhasSalto, 1);
        EXPECT_EQ(fundo.ordem, 11);
        // Fund less the cash balance: 30 - 131 = -101. The sign is negative when the drawer holds
        // more than the fund.
        EXPECT_DOUBLE_EQ(l[R + "DIFEREN\u00C7A"].saldo, 30 - 131);
        EXPECT_EQ(l[R + "DIFEREN\u00C7A"].ordem, 12);

        // Details add up to their summary line: 40 + 10 = 50 for cards, and 8 + 5 + 4 = 17 for
        // transfers. Notes are the exception, as the 30 of PRE DATADO is listed here while the
        // summary stays at 50.
        EXPECT_DOUBLE_EQ(l[POS + "REDE"].valor, 40);
        EXPECT_EQ(l[POS + "REDE"].ordem, 13);
        EXPECT_DOUBLE_EQ(l[POS + "CIELO"].valor, 10);
        EXPECT_EQ(l[POS + "CIELO"].ordem, 14);
        EXPECT_DOUBLE_EQ(l[POS + "CIELO"].quantidade, 1);
        EXPECT_FALSE(l[POS + "CIELO"].mostraSaldo);
        EXPECT_DOUBLE_EQ(l[TEF + "REDE"].valor, 25);
        EXPECT_DOUBLE_EQ(l[NOTAS + "NOTA 30 DIAS"].valor, 50);
        EXPECT_DOUBLE_EQ(l[NOTAS + "PRE DATADO"].valor, 30); // trimmed type 'PRE' counts in the details
        EXPECT_DOUBLE_EQ(l[PIX + "PIX-INTEGRADO"].valor, 8);
        EXPECT_EQ(l[PIX + "PIX-INTEGRADO"].ordem, 18);
        EXPECT_DOUBLE_EQ(l[PIX + "PIX-MANUAL"].valor, 5);
        EXPECT_DOUBLE_EQ(l[PIX + "TRANSFER\u00CANCIA-MANUAL"].valor, 4);
        EXPECT_DOUBLE_EQ(l[PIX + "TRANSFER\u00CANCIA-MANUAL"].quantidade, 1);
        EXPECT_EQ(l[PIX + "TRANSFER\u00CANCIA-MANUAL"].ordem, 20);
    }
}

TEST_F(TSangriaResumoTest, OneOperatorsShiftInsertsTheNotesItsSangriaTook) {
    TClientDataSet cds;
    DefinirRelatorio(cds);
    // Hands the call a dataset that is already open and holds a row, unlike the other cases, where
    // it has only field definitions.
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("Descricao").SetAsString("linha de antes");
    cds.Post();
    TSangriaDao(Con(), false)
        .AlimentaValoresTotaisMovimento(cds, EncodeDate(2025, 6, 14), "1\u00BA TURNO", "001", "0007", true,
                                        false, 0);
    // The sangria's notes have no row of their own: one comes first, with nothing but what was taken.
    EXPECT_EQ(cds.FieldByName("Descricao").AsString(), "NOTAS");
    auto l = Linhas(cds);
    ASSERT_EQ(l.size(), 11u);
    const Linha& notas = l[R + "NOTAS"];
    EXPECT_FALSE(notas.valorNulo);
    // The inserted row carries a real 0, where means without movement carry null. Its balance is
    // then 0 - 60 = -60.
    EXPECT_DOUBLE_EQ(notas.valor, 0);
    EXPECT_DOUBLE_EQ(notas.sangria, 60);
    EXPECT_DOUBLE_EQ(notas.saldo, -60);
    EXPECT_TRUE(notas.mostraSaldo);
    // The row stands first in the dataset but has the last order number of the eleven, so the two
    // orders do not agree here.
    EXPECT_EQ(notas.ordem, 11);

    EXPECT_TRUE(l[R + "CART\u00C3O"].valorNulo);
    EXPECT_TRUE(l[R + "CHEQUE A PRAZO"].valorNulo);
    EXPECT_DOUBLE_EQ(l[R + "TEF"].valor, 25);
    EXPECT_DOUBLE_EQ(l[R + "TRANSFER\u00CANCIA"].valor, 8);
    EXPECT_DOUBLE_EQ(l[R + "DINHEIRO"].valor, 236);
    // 236 - 50 = 186. The total's balance also bears the 60 of notes: 311 - 50 - 60 = 201.
    EXPECT_DOUBLE_EQ(l[R + "DINHEIRO"].saldo, 186);
    EXPECT_DOUBLE_EQ(l[R + "TOTAL"].valor, 311);
    EXPECT_DOUBLE_EQ(l[R + "TOTAL"].saldo, 201);
    // With a single operator's summary the fund line is absent, and with it the difference that is
    // worked out from the fund.
    EXPECT_EQ(l.count(R + "FUNDO CX DEB"), 0u);
    EXPECT_EQ(l.count(R + "DIFEREN\u00C7A"), 0u);
    EXPECT_DOUBLE_EQ(l[PIX + "PIX-INTEGRADO"].valor, 8);
}

TEST_F(TSangriaResumoTest, ShiftWithoutMovementsStillListsTheUngroupedMeans) {
    TClientDataSet cds;
    DefinirRelatorio(cds);
    TSangriaDao(Con(), false)
        .AlimentaValoresTotaisMovimento(cds, EncodeDate(2025, 6, 13), "2\u00BA TURNO", "001", "", false,
                                        false, 0);
    auto l = Linhas(cds);
    ASSERT_EQ(l.size(), 8u);
    // These eight labels account for all eight rows, so there is no detail section, and NOTAS and
    // VALE CLIENTE(D) appear only when something moved. The amounts are null and not 0, while the
    // balances read 0.
    for (const char* rotulo : {"CART\u00C3O", "TEF", "CARTA FRETE", "CHEQUE A VISTA", "CHEQUE A PRAZO",
                               "TRANSFER\u00CANCIA", "DINHEIRO", "TOTAL"}) {
        ASSERT_EQ(l.count(R + rotulo), 1u) << rotulo;
        EXPECT_TRUE(l[R + rotulo].valorNulo) << rotulo;
        EXPECT_DOUBLE_EQ(l[R + rotulo].saldo, 0) << rotulo;
    }
}

// In SQL a null compared with 'R' is not true, so without the coalesce rows that have no document
// type would drop out along with type R. The spaces at both ends let the text be appended to a
// WHERE clause as it is.
TEST(TSangriaResumoFiltro, SupplyFilterLeavesTypeROut) {
    EXPECT_EQ(TSangriaDao::MontaFiltroSuprimmento(), " AND coalesce(CMO_FL_TIPO_DOCUMENTO, '') <> 'R' ");
}
