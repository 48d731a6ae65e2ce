/*
 * Checks the choice of a printer model number from its name, and the report printer built around a
 * thermal printer that the caller supplies. Settings come from a temporary station root, and the
 * print goes to a file that is read back.
 */
#include "foundation/ucGlobal.h"
#include "platform/escpos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Letter case is ignored but blanks count: "epson" gives 1 while " EPSON" gives 2. The fallback
// equals the number of BEMAFI32, so a result of 2 does not tell a known name from an unknown one.
TEST(ModeloImpressora, NamesGiveTheirModelNumberAndAnyOtherTheFirst) {
    struct Case {
        const char* nome;
        int modelo;
    } cases[] = {
        {"BEMAFI32", 2}, {"DARUMA32", 3},  {"DIEBOLD", 5}, {"EPSON", 1},  {"epson", 1}, {"ELGIN32", 6},
        {"zjiang", 9},   {"CustomPos", 7}, {" EPSON", 2},  {"EPSON ", 2}, {"", 2},      {"ELGIN", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModeloImpressora(c.nome), c.modelo) << c.nome;
}

TEST(CriarImpressoraDanfe, MakesTheReportPrinterWithTheFixedLayoutOnTheGivenPrinter) {
    testsupport::TempStationRoot root;
    root.WriteFile("Conf/Instalacao.ini", "[SERVICOS]\nSITE=www.exemplo.com.br\n");
    escpos::TPosPrinter printer;
    auto danfe = CriarImpressoraDanfe(printer);
    // A pointer is kept, not a copy, so the printer must outlive danfe; declared first, it is
    // destroyed last.
    EXPECT_EQ(danfe->PosPrinter, &printer);
    EXPECT_EQ(danfe->Sistema, "BrisoltPDV");
    EXPECT_EQ(danfe->Site, "www.exemplo.com.br");
    EXPECT_TRUE(danfe->MostraStatus);
    EXPECT_TRUE(danfe->ImprimeEmUmaLinha);
    EXPECT_TRUE(danfe->ImprimeNomeFantasia);
    EXPECT_EQ(danfe->DescricaoPagamentos, (std::vector<escpos::TDescricaoPagamento>{
                                              escpos::icaTipo, escpos::icaBandeira, escpos::icaAutorizacao}));
    EXPECT_EQ(danfe->CasasDecimais.qCom, 3);

    // It prints through that printer.
    auto out = root.Path() / "saida.prn";
    // A file path as the port captures the output. It is set before Ativar, and the file is read
    // after Desativar.
    printer.Porta = out.string();
    printer.ConfigLogo.IgnorarLogo = true;
    printer.CortaPapel = false;
    printer.Ativar();
    danfe->ImprimirRelatorio({"SANGRIA"});
    printer.Desativar();
    EXPECT_NE(testsupport::ReadFile(out).find("SANGRIA\n"), std::string::npos);
}

TEST(CriarImpressoraDanfe, WithoutTheSettingTheSiteIsEmpty) {
    testsupport::TempStationRoot root;
    escpos::TPosPrinter printer;
    EXPECT_EQ(CriarImpressoraDanfe(printer)->Site, "");
}

} // namespace
