// Sangria record and the shift totals it carries, computed on the fixture's movements and compared with
// the sums worked out by hand in station_data.sql.
#include "foundation/ucIndicesServico.h"
#include "records/ucSangriaDao.h"
#include "tests/records/RecordsTest.h"

#include "platform/format.h"
#include "platform/paths.h"

#include <filesystem>

// Shows what goes into each total. The loan of 10 and the expense of 5 are set yet Total stays at
// 150, and the running total adds the earlier sangrias: 200 + 150 = 350.
TEST(TSangriaCalculos, TotalLeavesLoansAndExpensesOut) {
    TSangria s;
    s.Dinheiro = 150;
    s.SangriasAnterioresOperador = 200;
    s.Emprestimo = 10;
    s.Despesa = 5;
    s.CalculaTotal();
    EXPECT_DOUBLE_EQ(s.Total, 150);
    EXPECT_DOUBLE_EQ(s.SangriasAnterioresOperadorTotal, 350);
    s.ValorTransferencia = 7;
    s.Vale = 1.5;
    s.CartaFrete = 2;
    // The second call starts afresh instead of adding to the old Total: 150 + 7 + 1.5 + 2 = 160.5.
    s.CalculaTotal();
    EXPECT_DOUBLE_EQ(s.Total, 160.5);
}

TEST(TSangriaCalculos, AvailableValuesOutsideDebugModeWriteNoLog) {
    // Gives the case an empty root of its own, so that the check for a LOG folder at the end
    // cannot meet one from another run.
    testsupport::TempStationRoot raiz;
    TSangria s;
    s.Dinheiro = 999; // overwritten
    s.ValorVendas = 100;
    s.ValorSuprimentos = 20;
    s.Cartao = 30;
    s.ValorPrePago = 5;
    s.SangriasAnterioresOperador = 10;
    // Cash is derived and replaces whatever was set: 100 + 20 + 5 - 30 of card = 95. The available
    // value keeps the card amount and takes off the earlier sangrias instead: 100 + 20 + 5 - 10 =
    // 115.
    s.CalculaValorDisponivel();
    EXPECT_DOUBLE_EQ(s.ValorFinanceiro, 30);
    EXPECT_DOUBLE_EQ(s.Dinheiro, 95);
    EXPECT_DOUBLE_EQ(s.ValorDisponivel, 115);
    EXPECT_FALSE(std::filesystem::exists(raiz.Path() / "LOG"));
}

TEST(TSangriaCalculos, OperatorFilter) {
    struct Caso {
        bool porOperador;
        const char* operador;
        int32_t caixaFuncionario;
        const char* alternativo;
        const char* esperado;
    };
    // An operator of "000" or an empty one gives no filter, as does porOperador false. An employee
    // shift other than 0 filters by shift even when porOperador is false. The alternative column
    // adds an OR on the same operator, and a quote inside the operator is doubled to stay within
    // the SQL text.
    const Caso casos[] = {
        {true, "0007", 0, "", " AND (PEDIDO.VENDEDOR = '0007') "},
        {true, "O'B", 0, "", " AND (PEDIDO.VENDEDOR = 'O''B') "},
        {true, "0007", 0, "CARTES.MATRICULA",
         " AND (PEDIDO.VENDEDOR = '0007' OR CARTES.MATRICULA = '0007') "},
        {true, "000", 0, "", ""},
        {true, "", 0, "", ""},
        {false, "0007", 0, "", ""},
        {true, "000", 12, "", " AND (ven_cd_caixa_funcionario = 12) "},
        {false, "", 12, "", " AND (ven_cd_caixa_funcionario = 12) "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TSangriaDao::MontaFiltroOperador(c.porOperador, "PEDIDO.VENDEDOR", c.operador,
                                                   "ven_cd_caixa_funcionario", c.caixaFuncionario, false,
                                                   c.alternativo),
                  c.esperado);
    // With the sixth argument true the column names passed in are not needed, and the PED columns
    // are used. The second call gives both an operator and shift 3, and the shift wins.
    EXPECT_EQ(TSangriaDao::MontaFiltroOperador(true, "", "0007", "", 0, true),
              " AND (PED.vendedor = '0007') ");
    EXPECT_EQ(TSangriaDao::MontaFiltroOperador(true, "", "0007", "", 3, true),
              " AND (PED.ven_cd_caixa_funcionario = 3) ");
}

using TSangriaDaoTest = StationDbTest;

namespace {

// Expected figures for one case. The table of cases fills this by position and all members are
// double, so a changed order here still compiles and silently compares the wrong sums. An empty {}
// means that all of them are zero.
struct Totais {
    double suprimentos, fundo, servico, troco, prePago, despesas, vendas, anteriores, anterioresDinheiro,
        emprestimo, valeFuncionario, notas, cheques, transferencia, vale, cartaFrete, cartao, acrescimos,
        descontos, financeiro, dinheiro, disponivel;
};

// Compares a filled record with its expected figures. EXPECT lets the remaining lines run after a
// mismatch, so one run shows which sums are off, and the trace names the case.
void Confere(const TSangria& s, const Totais& t, const std::string& caso) {
    SCOPED_TRACE(caso);
    EXPECT_DOUBLE_EQ(s.ValorSuprimentos, t.suprimentos);
    EXPECT_DOUBLE_EQ(s.ValorFundoCaixa, t.fundo);
    EXPECT_DOUBLE_EQ(s.ValorServico, t.servico);
    EXPECT_DOUBLE_EQ(s.ValorTrocoTrocaValores, t.troco);
    EXPECT_DOUBLE_EQ(s.ValorPrePago, t.prePago);
    EXPECT_DOUBLE_EQ(s.ValorDespesas, t.despesas);
    EXPECT_DOUBLE_EQ(s.ValorVendas, t.vendas);
    EXPECT_DOUBLE_EQ(s.SangriasAnterioresOperador, t.anteriores);
    EXPECT_DOUBLE_EQ(s.SangriasAnterioresDinheiro, t.anterioresDinheiro);
    // Not a figure of its own in the table: earlier sangrias less their cash part, 100 - 80 = 20.
    EXPECT_DOUBLE_EQ(s.SangriasAnterioresFinanceiro, t.anteriores - t.anterioresDinheiro);
    EXPECT_DOUBLE_EQ(s.ValorEmprestimo, t.emprestimo);
    EXPECT_DOUBLE_EQ(s.ValorValeFuncionario, t.valeFuncionario);
    EXPECT_DOUBLE_EQ(s.Notas, t.notas);
    EXPECT_DOUBLE_EQ(s.VendasEmCheque, t.cheques);
    EXPECT_DOUBLE_EQ(s.ValorTransferencia, t.transferencia);
    EXPECT_DOUBLE_EQ(s.VendasEmVale, t.vale);
    EXPECT_DOUBLE_EQ(s.CartaFrete, t.cartaFrete);
    EXPECT_DOUBLE_EQ(s.Cartao, t.cartao);
    EXPECT_DOUBLE_EQ(s.Acrescimos, t.acrescimos);
    EXPECT_DOUBLE_EQ(s.Descontos, t.descontos);
    EXPECT_DOUBLE_EQ(s.ValorFinanceiro, t.financeiro);
    EXPECT_DOUBLE_EQ(s.Dinheiro, t.dinheiro);
    EXPECT_DOUBLE_EQ(s.ValorDisponivel, t.disponivel);
}

} // namespace

// In the second case the non-cash means are 22 + 33 + 17 + 7 + 13 + 58 = 150. They lower cash from
// 776 to 626 and leave the available value at 676, because that formula does not subtract them. So
// reading the means or not changes only the split.
TEST_F(TSangriaDaoTest, ShiftTotalsMatchTheSumsWorkedOutByHand) {
    struct Caso {
        const char* nome;
        TDateTime data;
        const char* operador;
        bool porOperador;
        bool apurar;
        // Other than 0, it selects by employee shift and the operator no longer counts: shift 12
        // has 50 of supplies and the 200 fund, hence 250 in cash.
        int32_t caixaFuncionario;
        Totais esperado;
    };
    const TDateTime dia = EncodeDate(2025, 6, 12);
    // Cash = sales + supplies + services + fund - non-cash means - loans - expenses - vouchers + prepaid;
    // available = sales + services + fund + prepaid + supplies - expenses - loans - vouchers - earlier.
    // Each case's totals on a line of their own, in the order of Totais.
    // clang-format off
    const Caso casos[] = {
        {"every operator, as the service asks", dia, "0007", false, false, 0,
         {180, 200, 12.5, 5, 40, 18, 405.5, 100, 80, 35, 9, 0, 0, 0, 0, 0, 0, 3, 4.5, 0, 776, 676}},
        {"every operator, the shift's means too", dia, "0007", false, true, 0,
         {180, 200, 12.5, 5, 40, 18, 405.5, 100, 80, 35, 9, 22, 33, 17, 7, 13, 58, 3, 4.5, 150, 626, 676}},
        {"operator 0007", dia, "0007", true, true, 0,
         {130, 200, 0, 5, 40, 0, 345.5, 100, 80, 35, 9, 0, 33, 0, 0, 13, 50, 2, 4.5, 96, 575.5, 571.5}},
        {"operator 000 means every operator", dia, "000", true, false, 0,
         {180, 200, 12.5, 5, 40, 18, 405.5, 100, 80, 35, 9, 0, 0, 0, 0, 0, 0, 3, 4.5, 0, 776, 676}},
        {"employee shift 12", dia, "0007", true, false, 12,
         {50, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250, 250}},
        {"a shift without movements", EncodeDate(2025, 6, 13), "0007", false, true, 0, {}},
    };
    // clang-format on
    TSangriaDao dao(Con(), false);
    for (const Caso& c : casos) {
        // A new record for each case, because means that are not read keep their previous values
        // and would leak from one case into the next.
        TSangria s;
        dao.AlimentaValoresAnteriores(s, c.data, "2\u00BA TURNO", "001", c.operador, c.porOperador, c.apurar,
                                      c.caixaFuncionario);
        EXPECT_EQ(s.PDV, "001");
        EXPECT_EQ(s.Turno, "2\u00BA TURNO");
        Confere(s, c.esperado, c.nome);
    }
}

TEST_F(TSangriaDaoTest, SkippedMeansKeepWhatTheCallerSet) {
    TSangria s;
    s.Cartao = 12;
    s.Notas = 3;
    TSangriaDao(Con(), false)
        .AlimentaValoresAnteriores(s, EncodeDate(2025, 6, 12), "2\u00BA TURNO", "001", "", false, false, 0);
    EXPECT_DOUBLE_EQ(s.Cartao, 12);
    EXPECT_DOUBLE_EQ(s.Notas, 3);
    // The kept values still enter the formulas: 12 + 3 = 15. A record that is used again therefore
    // carries its old means into the new totals.
    EXPECT_DOUBLE_EQ(s.ValorFinanceiro, 15);
}

TEST_F(TSangriaDaoTest, NextPrintedNumber) {
    TSangriaDao dao(Con(), false);
    // The largest stored number plus one, filled with zeros to eight places. Once 00000041 is set
    // to null below, 7 is the largest and the next is 00000008; an empty table starts at 1.
    EXPECT_EQ(dao.getCoo(), "00000042"); // stored "00000041", "7" and blanks
    Exec("UPDATE sangria_caixa SET san_ds_coo = NULL WHERE controle = 1");
    EXPECT_EQ(dao.getCoo(), "00000008");
    Exec("DELETE FROM sangria_caixa");
    EXPECT_EQ(dao.getCoo(), "00000001");
}

// The point-of-sale programs write san_ds_coo too, and not always a number: only the values that are a
// number of up to eight digits (blanks around it aside) count, with or without the service's indexes.
TEST_F(TSangriaDaoTest, NextPrintedNumberCountsOnlyNumbersOfUpToEightDigits) {
    // Some stations have a wider column than the eight characters the number needs.
    Exec("ALTER TABLE sangria_caixa ALTER COLUMN san_ds_coo TYPE varchar(20)");
    struct Caso {
        std::vector<const char*> valores; // nullptr: null
        const char* proximo;
    } casos[] = {
        {{}, "00000001"},
        {{nullptr, "", "   "}, "00000001"},
        {{"00000041", "7", "   "}, "00000042"},
        {{"S/N"}, "00000001"},
        {{"S/N", "00000041", "s/n"}, "00000042"},
        {{"123456789", "5"}, "00000006"},
        {{"000000000012", "3"}, "00000004"},
        {{" 42 ", "0042"}, "00000043"},
        {{"00000000"}, "00000001"},
        {{"99999999"}, "10000000"}, // the next number cut to eight characters, as the number has always been
        {{"-5", "+9", "1e3", "12.5", "4 2", "0x1F", "\u0663", "3"}, "00000004"},
    };
    TSangriaDao dao(Con(), false);
    // The plain pass must come first, since the indexes stay once they are created. Both passes
    // expect the same numbers, so an index may change the speed of the query but not its answer.
    for (bool comIndices : {false, true}) {
        if (comIndices) {
            CriaIndicesServico(Con());
            // If the index were not there, the second pass would merely repeat the first and still
            // succeed.
            ASSERT_EQ(Scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'tavernel_san_coo_idx'"),
                      "1");
        }
        for (const Caso& c : casos) {
            // The next number depends on the stored rows, so each case starts from an empty table,
            // the fixture's rows included.
            Exec("DELETE FROM sangria_caixa");
            std::string valores;
            // Builds one row per value, for example "(NULL), (''), ('   ')", with nullptr turned
            // into an SQL null.
            for (const char* v : c.valores)
                valores += std::string(valores.empty() ? "" : ", ") + "(" +
                           (v ? "'" + std::string(v) + "'" : std::string("NULL")) + ")";
            // A case with no values inserts nothing, because VALUES without a row is a syntax
            // error.
            if (!valores.empty()) Exec("INSERT INTO sangria_caixa (san_ds_coo) VALUES " + valores);
            SCOPED_TRACE((comIndices ? "with indexes, " : "without indexes, ") + valores);
            EXPECT_EQ(dao.getCoo(), c.proximo);
        }
    }
}

TEST_F(TSangriaDaoTest, InsertedSangriaReadsBackAndCountsAsEarlier) {
    TSangriaDao dao(Con(), false);
    TSangria s;
    s.DataMovimento = EncodeDate(2025, 6, 12);
    s.Turno = "2\u00BA TURNO";
    s.Operador = "0007";
    s.PDV = "001";
    s.Dinheiro = 150.5;
    s.Hora = Momento(2025, 6, 12, 16, 30, 0);
    // Taken before the insert, as the number comes from the rows already stored: the fixture's 41
    // gives 42, and after this insert the next is 43.
    s.NumeroCupom = dao.getCoo();
    s.san_ds_integracao_web = "N";
    s.san_ds_numero_documento = "A1";
    // Total is not worked out from Dinheiro until this call, and the record read back below is
    // expected to carry 150.5.
    s.CalculaTotal();
    ASSERT_TRUE(dao.incluir(s, false));
    // The insert writes the new key back into the record that was passed in.
    EXPECT_EQ(s.Controle, 91) << "the key after the fixture's largest";
    // The account and collection time that were not set must be stored as null, not as 0 or a zero
    // date, and the movement time keeps only the hour part of Hora.
    EXPECT_EQ(
        Scalar("select coalesce(cre_cd_conta::text, 'null') || coalesce(cre_ts_coleta::text, 'null') || "
               "hsmov::text from sangria_caixa where controle = 91"),
        "nullnull16:30:00");

    auto lida = dao.Read(91);
    EXPECT_EQ(lida->NumeroCupom, "00000042");
    EXPECT_DOUBLE_EQ(lida->Total, 150.5);
    EXPECT_EQ(lida->san_ds_numero_documento, "A1");
    EXPECT_EQ(dao.getCoo(), "00000043");

    TSangria nova;
    dao.AlimentaValoresAnteriores(nova, EncodeDate(2025, 6, 12), "2\u00BA TURNO", "001", "", false, false, 0);
    // The fixture's 100 plus 150.5 gives 250.5, and of its 80 in cash plus 150.5 comes 230.5. The
    // whole amount was cash, so both grow alike.
    EXPECT_DOUBLE_EQ(nova.SangriasAnterioresOperador, 250.5);
    EXPECT_DOUBLE_EQ(nova.SangriasAnterioresDinheiro, 230.5);
}

TEST_F(TSangriaDaoTest, LikeSangriaWithinSixtySeconds) {
    TSangriaDao dao(Con(), false);
    TSangria s;
    s.DataMovimento = EncodeDate(2025, 6, 12);
    s.Dinheiro = 80;
    s.Cartao = 20; // the stored sangria of 15:00 sums 100
    // The limit is inclusive: 60 seconds after the stored sangria still counts as the same one, 61
    // does not.
    for (auto [segundo, existe] : {std::pair{0, true}, {60, true}, {61, false}}) {
        s.Hora = IncSecond(Momento(2025, 6, 12, 15), segundo);
        EXPECT_EQ(dao.verificaSangria(s), existe) << segundo;
    }
    s.Hora = Momento(2025, 6, 12, 15, 0, 30);
    // The time is now well within the limit, but 80 + 21 = 101 no longer equals the stored sum of
    // 100, so both conditions have to hold.
    s.Cartao = 21;
    EXPECT_FALSE(dao.verificaSangria(s));
}

TEST_F(TSangriaDaoTest, SumOfOneMovementType) {
    TSangriaDao dao(Con(), false);
    const TDateTime dia = EncodeDate(2025, 6, 12);
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "001", "", "2\u00BA TURNO", "C", ""), 20);
    // The last argument splits the supplies: "S" gives 200, "N" gives 12.5, and "X" does not
    // restrict, 200 + 12.5 = 212.5. Operator 0007 alone has the 200, and another PDV without
    // movements gives 0.
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "001", "", "2\u00BA TURNO", "S", "S"), 200);
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "001", "", "2\u00BA TURNO", "S", "N"), 12.5);
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "001", "", "2\u00BA TURNO", "S", "X"), 212.5);
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "001", "0007", "2\u00BA TURNO", "S", ""), 200);
    EXPECT_DOUBLE_EQ(dao.getValorTipo(dia, "002", "", "2\u00BA TURNO", "S", ""), 0);
}

TEST_F(TSangriaDaoTest, DebugModeTracesEachSumAndTheFormulas) {
    testsupport::TempStationRoot raiz;
    ResetFormatSettings();
    // Debug mode is read from the command line, which belongs to the whole process. It is put back
    // right after the call, before the checks, so that later cases do not trace as well.
    paths::SetCommandLine(std::vector<std::string>{"test_records", "DEBUG"});
    TSangria s;
    TSangriaDao(Con(), false)
        .AlimentaValoresAnteriores(s, EncodeDate(2025, 6, 12), "2\u00BA TURNO", "001", "", false, false, 0);
    paths::SetCommandLine(std::vector<std::string>{"test_records"});
    std::string log;
    // Joins the files found anywhere under the root, so the check does not depend on the log's
    // folder or file name.
    for (const auto& f : std::filesystem::recursive_directory_iterator(raiz.Path()))
        if (f.is_regular_file()) log += testsupport::ReadFile(f.path());
    // Amounts are expected with a decimal comma, which is why the format settings were reset. In
    // the last entry the doubled backslash makes the log hold a backslash and the letter r, not a
    // carriage return.
    for (const char* linha :
         {" ########## TSangriaDao.AlimentaValoresAnteriores ##########\n",
          "      vSangria.ValorVendas: 405,5\n", "      vSangria.ValorSuprimentos_4: 25\n",
          "           Totalizador -> vSangria.Dinheiro: 776\n",
          " ########## self.ValorFinanceiro := self.Notas\\r+self.VendasEmCheque"})
        EXPECT_NE(log.find(linha), std::string::npos) << linha;
}

// Each key that the fixture stores is below what its sequence hands out next, so rows that a test adds
// never collide with them (a new sangria once took the key 90 of the fixture's own).
TEST_F(StationDbTest, FixtureSequencesContinueAfterTheStoredKeys) {
    struct Caso {
        const char* sequencia;
        const char* tabela;
        const char* chave;
    } casos[] = {
        {"sangria_caixa_controle_seq", "sangria_caixa", "controle"},
        {"deposito_cofre_dec_cd_deposito_cofre_seq", "deposito_cofre", "dec_cd_deposito_cofre"},
        {"saque_cofre_saq_cd_saque_cofre_seq", "saque_cofre", "saq_cd_saque_cofre"},
        {"fechacaixa_cai_cd_caixa_seq", "fechacaixa", "cai_cd_caixa"},
        {"caixa_funcionario_cxf_cd_caixa_funcionario_seq", "caixa_funcionario", "cxf_cd_caixa_funcionario"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        // The coalesce turns an empty table into 0, since max over no rows is null and could not
        // be converted to a number.
        const long maior =
            std::stol(Scalar(std::string("SELECT coalesce(max(") + c.chave + "), 0) FROM " + c.tabela));
        // Calling nextval uses the key up, so the sequence itself moves on with this check.
        // Greater, not equal: a key equal to the largest stored one would already collide on the
        // next insert.
        EXPECT_GT(std::stol(Scalar(std::string("SELECT nextval('") + c.sequencia + "')")), maior);
    }
}
