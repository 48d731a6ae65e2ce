/*
 * Runs text and sangria reports through the non-fiscal printer code and checks the bytes that come
 * out. Settings travel from configpista rows into TConfigPistaNaoFiscal, from there into the
 * printer device, and TNaoFiscalBusiness sends the text; TSangriaBusiness builds its report from a
 * stored row and prints it the same way. The output lands in a plain file for most tests, and in
 * an ImpressoraRede where printer status or the exact stream matters. Tests change the settings
 * rows first and build the business object afterwards.
 */
#include "service/ucSangriaBusiness.h"

#include "platform/escpos.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "service/ucNaoFiscalBusiness.h"
#include "tests/fakes/ImpressoraRede.h"
#include "tests/service/ServiceDbTest.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using fakes::ImpressoraRede;

// Shared ground for the printing tests: a station configured as terminal 001 whose printer is a
// file under the temporary root, so that what was printed can be read back as bytes.
class ImpressaoTest : public ServiceDbTest {
protected:
    // The base class goes first because the steps after it use its station root and its database.
    // PDV=1 in the file becomes reference "001", the same terminal code that Chave gives its rows
    // by default; with a different number the settings below would not be found.
    void SetUp() override {
        ServiceDbTest::SetUp();
        RegistrarConfigPistaNaoFiscal();
        Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        impressora = (Raiz().Path() / "impressora.bin").string();
        Chave("NAO_FISCAL", "NAO_FISCAL_CAMINHO", "FILE:" + impressora);
        Chave("NAO_FISCAL", "NAO_FISCAL_COLUNAS_FONTE_NORMAL", "40");
        Chave("ECF", "IMPRIME_DATA_HORA_REL_GERENCIAL", "SIM");
    }
    // The command line is shared by the whole process, and one test puts SEM_IMPRESSAO into it.
    // Without this reset the tests that run later would write report files and print nothing.
    void TearDown() override {
        paths::SetCommandLine(std::vector<std::string>{"test"});
        ServiceDbTest::TearDown();
    }
    // Adds one settings row. The texts are placed between quotes exactly as given, so an argument
    // must not contain an apostrophe.
    void Chave(const std::string& grupo, const std::string& chave, const std::string& valor,
               const std::string& padrao = "", const std::string& pdv = "001") {
        Exec("INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
             "VALUES ('" +
             pdv + "', '" + grupo + "', '" + chave + "', '" + valor + "', '" + padrao + "')");
    }
    // A sangria of terminal 001 by operator 0007.
    int Sangria(const std::string& extra_colunas = "", const std::string& extra_valores = "") {
        // Extra columns and values are appended to the two lists, so each text starts with a comma
        // and both must hold the same number of items, as in ", cre_cd_conta" with ", 3". The
        // generated controle is returned, which is the key TSangriaBusiness is built with.
        return std::stoi(Scalar("INSERT INTO sangria_caixa (dtmov, turno, operador, codpdv, dinheiro, hsmov, "
                                "dataemissao, san_ds_coo, "
                                "san_tx_obs, san_vl_atual_total" +
                                extra_colunas +
                                ") VALUES ('2025-06-12', '2º TURNO', '0007', '001', 1234.5, "
                                "'10:15:00', '2025-06-12', '00000043', 'Deposito:9\r\nTipo:Cédula', -5" +
                                extra_valores + ") RETURNING controle"));
    }
    // A printer file that was never created reads as empty text, so "nothing was printed" can be
    // checked without a special case.
    std::string Impresso() { return fs::exists(impressora) ? testsupport::ReadFile(impressora) : ""; }
    // The search resumes one character after each hit, so overlapping occurrences would be counted
    // too.
    static size_t Conta(const std::string& s, const std::string& trecho) {
        size_t n = 0;
        for (size_t p = s.find(trecho); p != std::string::npos; p = s.find(trecho, p + 1))
            ++n;
        return n;
    }
    std::string impressora;
};

TEST_F(ImpressaoTest, PrinterFromTheSettings) {
    struct Caso {
        // A pointer to the settings field under test, which lets one loop fill a different field
        // in each case while the others stay empty.
        std::string TConfigPistaNaoFiscal::*chave;
        const char* valor;
        std::function<void(const escpos::TPosPrinter&)> confere;
    } casos[] = {
        {&TConfigPistaNaoFiscal::NAO_FICAL_VELOCIDADE_PORTA, "abc",
         [](auto& d) { EXPECT_EQ(d.Device.Baud, 9600); }},
        {&TConfigPistaNaoFiscal::NAO_FICAL_VELOCIDADE_PORTA, "19200",
         [](auto& d) { EXPECT_EQ(d.Device.Baud, 19200); }},
        {&TConfigPistaNaoFiscal::NAO_FICAL_VELOCIDADE_PORTA, " 19200 ",
         [](auto& d) { EXPECT_EQ(d.Device.Baud, 19200); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_COLUNAS_FONTE_NORMAL, " 48 ",
         [](auto& d) { EXPECT_EQ(d.Colunas(), 48); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_COLUNAS_FONTE_NORMAL, "",
         [](auto& d) { EXPECT_EQ(d.Colunas(), 0); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_CORTA_PAPEL, "SIM", [](auto& d) { EXPECT_TRUE(d.CortaPapel); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_CORTA_PAPEL, "sim", [](auto& d) { EXPECT_FALSE(d.CortaPapel); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_IMPRIMIR_LOGO, "NAO",
         [](auto& d) { EXPECT_TRUE(d.ConfigLogo.IgnorarLogo); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_MODELO, "epson",
         [](auto& d) { EXPECT_EQ(d.Modelo, escpos::ppEscPosEpson); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_MODELO, "CUSTOMPOS",
         [](auto& d) {
             EXPECT_EQ(d.ConfigLogo.KeyCode1, 1);
             EXPECT_EQ(d.ConfigLogo.KeyCode2, 0);
         }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_CAMINHO, "FILA1",
         [](auto& d) { EXPECT_EQ(d.Porta, "RAW:FILA1"); }},
        {&TConfigPistaNaoFiscal::NAO_FISCAL_CAMINHO, "TCP:10.0.0.5:9100",
         [](auto& d) { EXPECT_EQ(d.Porta, "TCP:10.0.0.5:9100"); }},
    };
    // Each case starts from fresh settings, so a value from one row cannot influence the next. The
    // table shows the conversions: numbers are trimmed, an unreadable speed falls back to 9600, an
    // empty column count gives 0, "SIM" must be in capitals, the model may be in small letters,
    // and a bare queue name gets the RAW: prefix.
    for (const auto& c : casos) {
        TConfigPistaNaoFiscal config;
        config.*c.chave = c.valor;
        SCOPED_TRACE(c.valor);
        auto d = config.getDevice();
        c.confere(*d);
        EXPECT_TRUE(d->ControlePorta);
    }
    // With no setting at all the device is still created, using the ppEscBematech model, 0 columns
    // and no paper cut.
    TConfigPistaNaoFiscal vazio;
    auto d = vazio.getDevice();
    EXPECT_EQ(d->Modelo, escpos::ppEscBematech);
    EXPECT_EQ(d->Colunas(), 0);
    EXPECT_FALSE(d->CortaPapel);
}

TEST_F(ImpressaoTest, SettingsOfTheStationsTerminalByReferenceOrKey) {
    Chave("NAO_FISCAL", "nao_fiscal_modelo", "   ", "EPSON"); // blank: the default; key in small letters
    Chave("NAO_FISCAL", "NAO_FISCAL_CORTA_PAPEL", "SIM", "", "002"); // another terminal
    Chave("PDV", "NAO_FISCAL_IMPRIMIR_LOGO", "SIM");                 // another group
    TConfigPistaNaoFiscalDao dao(Con(), false);
    // Without an argument the terminal comes from the station's Pdv.ini, here 001, so the rows of
    // terminal 002 and of the group PDV must not show up in the result.
    auto c = dao.Read();
    EXPECT_EQ(c->NAO_FISCAL_MODELO, "EPSON");
    EXPECT_EQ(c->NAO_FISCAL_COLUNAS_FONTE_NORMAL, "40");
    EXPECT_EQ(c->IMPRIME_DATA_HORA_REL_GERENCIAL, "SIM");
    EXPECT_EQ(c->NAO_FISCAL_CORTA_PAPEL, "");
    EXPECT_EQ(c->NAO_FISCAL_IMPRIMIR_LOGO, "");
    // A number selects the terminal by key and a text by reference. An unknown reference gives
    // settings with empty fields, not a null pointer, so the result can be used directly.
    EXPECT_EQ(dao.Read(2)->NAO_FISCAL_CORTA_PAPEL, "SIM");
    EXPECT_EQ(dao.Read("999")->NAO_FISCAL_CAMINHO, "");
}

TEST_F(ImpressaoTest, TextPrintedWithTheCompanysHeaderAndTheDateLine) {
    TNaoFiscalBusiness nf(Con());
    EXPECT_TRUE(nf.ImprimeTexto({"LINHA UM", "LINHA DOIS"}, true, true, true));
    // The printer file holds code page 850 bytes; they are converted back before being compared
    // with the UTF-8 texts of the test.
    const std::string saida = text::Cp850ToUtf8(Impresso());
    EXPECT_EQ(Conta(saida, "LINHA DOIS"), 2u); // pRepete: two copies
    EXPECT_NE(saida.find(Centralizar("POSTO EXEMPLO LTDA", 40)), std::string::npos);
    EXPECT_NE(saida.find("Data:"), std::string::npos);
    EXPECT_LT(saida.find("POSTO EXEMPLO LTDA"), saida.find("LINHA UM"));

    // The first job's output is removed so that the counts and absences below speak of the second
    // call alone.
    fs::remove(impressora);
    EXPECT_TRUE(nf.ImprimeTexto({"SO O TEXTO"}, false, true, false)); // no header, no date line
    const std::string so = text::Cp850ToUtf8(Impresso());
    EXPECT_EQ(so.find("POSTO EXEMPLO"), std::string::npos);
    EXPECT_EQ(so.find("Data:"), std::string::npos);
    EXPECT_EQ(Conta(so, "SO O TEXTO"), 1u);
}

// The CNPJ/IE line of the company header fills the paper's width exactly, so it never wraps.
TEST_F(ImpressaoTest, CompanyHeaderCnpjLineIsExactlyThePrintersWidth) {
    struct Caso {
        const char* colunas;
        std::string linha;
    } casos[] = {
        {"40", "CNPJ:12.345.678/0001-95  IE:123456789110"},
        {"48", "CNPJ:12.345.678/0001-95          IE:123456789110"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colunas);
        // Guards the table itself. "CNPJ:12.345.678/0001-95" takes 23 characters and
        // "IE:123456789110" takes 15, together 38, which leaves 2 blanks on 40 columns and 10 on
        // 48.
        ASSERT_EQ(c.linha.size(), std::stoul(c.colunas));
        // The three arguments are the status bytes the printer answers with. 0x12 alone carries
        // none of the paper or cover bits that PrinterStatusDecidesWhetherToPrint adds, so
        // printing goes ahead.
        ImpressoraRede rede(0x12, 0x12, 0x12);
        Exec("UPDATE configpista SET valor_configuracao = '" + rede.Porta() +
             "' WHERE chave_configuracao = 'NAO_FISCAL_CAMINHO'");
        Exec(std::string("UPDATE configpista SET valor_configuracao = '") + c.colunas +
             "' WHERE chave_configuracao = 'NAO_FISCAL_COLUNAS_FONTE_NORMAL'");
        TNaoFiscalBusiness nf(Con());
        EXPECT_TRUE(nf.ImprimeTexto({"CORPO"}, false, true, true));
        // The line breaks on both sides are part of the expected text: a line that wrapped, or a
        // blank line before the body, would not match.
        EXPECT_TRUE(rede.Recebeu("\n" + c.linha + "\nCORPO\n", 5000));
    }
}

// The line says what failed after a separator, and a terminal without a printer says just that.
TEST_F(ImpressaoTest, APortThatDoesNotOpenIsLoggedAndNothingRaises) {
    // Serial and parallel names count from one while the devices count from zero, so COMn opens
    // /dev/ttyS(n-1) and LPTn opens /dev/lp(n-1). The two large numbers do not fit a signed 32-bit
    // integer: LPT2147483648 must still yield 2147483647 and not a wrapped or negative number.
    struct Caso {
        const char* caminho;
        const char* linha;
    } casos[] = {
        {"/dev/nao_existe_impressora",
         "Erro ao ativar Nao fiscal: Erro ao abrir a porta '/dev/nao_existe_impressora'"},
        {"", "Erro ao ativar Nao fiscal: nenhuma impressora configurada (porta vazia)"},
        {"  ", "Erro ao ativar Nao fiscal: nenhuma impressora configurada (porta vazia)"},
        // A port number past any device: the device that is not there, as for any other.
        {"COM99999999999", "Erro ao ativar Nao fiscal: Erro ao abrir a porta '/dev/ttyS99999999998'"},
        {"LPT2147483648", "Erro ao ativar Nao fiscal: Erro ao abrir a porta '/dev/lp2147483647'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        Exec(std::string("UPDATE configpista SET valor_configuracao = '") + c.caminho +
             "' WHERE chave_configuracao = 'NAO_FISCAL_CAMINHO'");
        // The log folder is cleared for each case; otherwise the count of exactly one error line
        // would include those of the cases before it.
        fs::remove_all(Raiz().Path() / "LOG");
        TNaoFiscalBusiness nf(Con());
        EXPECT_FALSE(nf.ImprimeTexto({"X"}, false, true, true));
        const auto linhas =
            testsupport::StartingWith(testsupport::LogMessages(Raiz().Path()), "Erro ao ativar");
        ASSERT_EQ(linhas.size(), 1u);
        // Only the beginning is compared, so the logged line may carry more detail after the
        // expected text.
        EXPECT_EQ(linhas[0].rfind(c.linha, 0), 0u) << linhas[0];
    }
}

TEST_F(ImpressaoTest, ThePrintersTrafficLandsInTheHourLog) {
    TNaoFiscalBusiness nf(Con());
    EXPECT_TRUE(nf.ImprimeTexto({"X"}, false, true, true));
    const std::string log = Log();
    // The printer's open, send and close steps are looked for separately, so each has to appear in
    // the log but their order is not asserted.
    EXPECT_NE(log.find(" PosPrinter: Ativar - Porta: FILE:" + impressora + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" PosPrinter: TX "), std::string::npos) << log;
    EXPECT_NE(log.find(" PosPrinter: Desativar\n"), std::string::npos) << log;
}

// Under umask 000 too, the report files are the program's own: the folder 0755, each file 0644.
TEST_F(ImpressaoTest, WithoutPrintingEachTextGoesToAFile) {
    paths::SetCommandLine(std::vector<std::string>{"test", "SEM_IMPRESSAO"});
    // The report folder lies beside the program, so the program's location is moved under the
    // temporary root before PastaRelatorios is asked for it.
    testsupport::ExeIn exe(Raiz().Path() / "bin");
    // With a mask of 0 the system removes no permission bits, so the modes checked below are the
    // ones the program itself asked for. Under a usual mask of 022 a file requested as 0666 would
    // also end up 0644 and the check would prove nothing.
    testsupport::ProcessUmask umask(0);
    const fs::path pasta = TNaoFiscalBusiness::PastaRelatorios();
    ASSERT_EQ(pasta, Raiz().Path() / "bin" / "Relatorios");
    TNaoFiscalBusiness nf(Con());
    // The result is false although the text is saved, because it tells whether something was
    // printed.
    EXPECT_FALSE(nf.ImprimeTexto({"A", "B"}, false, true, true));
    EXPECT_FALSE(nf.ImprimeTexto({"C"}, false, true, true));
    std::vector<fs::path> novos;
    for (auto& e : fs::directory_iterator(pasta))
        novos.push_back(e.path());
    // directory_iterator returns entries in no particular order, so the paths are sorted to make
    // the run repeatable.
    std::sort(novos.begin(), novos.end());
    ASSERT_EQ(novos.size(), 2u);
    EXPECT_EQ(testsupport::ModeOf(Raiz().Path() / "bin"), 0755);
    EXPECT_EQ(testsupport::ModeOf(pasta), 0755);
    for (const auto& f : novos) {
        EXPECT_TRUE(f.filename().string().starts_with("RelatorioGerencial_")) << f;
        EXPECT_EQ(testsupport::ModeOf(f), 0644) << f;
    }
    const std::string a = testsupport::ReadFile(novos[0]), b = testsupport::ReadFile(novos[1]);
    // Either content may be in either file, since the order of the names is not taken as the order
    // of the calls. What matters is that the two texts are kept apart and that each line ends in
    // CR LF.
    EXPECT_TRUE((a == "A\r\nB\r\n" && b == "C\r\n") || (a == "C\r\n" && b == "A\r\nB\r\n")) << a << b;
    EXPECT_EQ(Impresso(), ""); // the printer is not touched
}

TEST_F(ImpressaoTest, SangriaReportLayout) {
    Exec("UPDATE configpista SET valor_configuracao = 'NAO' WHERE chave_configuracao = "
         "'IMPRIME_CONTAGEM_CEDULAS'");
    // The extra column links the sangria to account 3, which the report resolves to "COF - COFRE"
    // in the line "Conta:".
    TSangriaBusiness relatorio(Con(), Sangria(", cre_cd_conta", ", 3"));
    const auto linhas = relatorio.MontarRelatorio();
    // Protects the fixed indexes below, the highest of which is 20; a shorter report stops the
    // test here and not in an access past the end.
    ASSERT_GE(linhas.size(), 21u);
    EXPECT_EQ(linhas[0], "     ***   SANGRIA  DE  CAIXA   ***");
    // The number shown is san_ds_coo as stored, leading zeros included, and not the controle key
    // the report was loaded by.
    EXPECT_EQ(linhas[1], "Número: 00000043");
    EXPECT_EQ(linhas[2], "Data:12/06/2025 Hora:10:15:00");
    EXPECT_EQ(linhas[3], "Movimento:12/06/2025 - 2º TURNO Pdv: PISTA 01");
    EXPECT_EQ(linhas[4], "Operador:0007 - JOAO DA SILVA");
    EXPECT_EQ(linhas[5], "Conta:COF - COFRE");
    EXPECT_EQ(linhas[6], std::string(40, '-'));
    // Each amount line is a label filled to 21 characters followed by the value right-aligned in
    // 15: "1.234,50" has 8 characters and so gets 7 blanks in front, 36 in all.
    EXPECT_EQ(linhas[7], " Dinheiro:           " + std::string(7, ' ') + "1.234,50");
    EXPECT_EQ(text::Length(linhas[7]), 36);
    EXPECT_EQ(linhas[8], " Cheque Pre:         " + std::string(11, ' ') + "0,00");
    // The total is the stored san_vl_atual_total. It is -5 while the cash amount is 1234.5, so a
    // total added up from the lines would fail here.
    EXPECT_EQ(linhas[17], " Total:              " + std::string(10, ' ') + "-5,00");
    // Vertical space is made of blanks that fill whole lines: 80 are two lines on a 40-column
    // printer, and the 120 at the end are three.
    EXPECT_EQ(linhas[19], std::string(80, ' '));
    // The note stays a single entry with its own line break inside, so an entry of this list can
    // take more than one line on paper.
    EXPECT_EQ(linhas[20], "Observação:Deposito:9\r\nTipo:Cédula");
    EXPECT_EQ(linhas.back(), std::string(120, ' '));
}

TEST_F(ImpressaoTest, CopiesAsTheTerminalAsks) {
    for (const auto& [vias, impressos] : {std::pair{"0", 0u}, std::pair{"2", 2u}}) {
        // Every pass adds a new sangria, and removing the file first keeps the copies of one pass
        // out of the next count. With 0 copies no file may appear, which Impresso turns into an
        // empty text and Conta into 0.
        fs::remove(impressora);
        Exec(std::string("UPDATE configpista SET valor_configuracao = '") + vias +
             "' WHERE chave_configuracao = 'PDV_QUANTIDADE_VIA_SANGRIA'");
        TSangriaBusiness relatorio(Con(), Sangria());
        relatorio.ImprimirRelatorioSangria();
        EXPECT_EQ(Conta(Impresso(), "SANGRIA  DE  CAIXA"), impressos) << vias;
    }
}

TEST_F(ImpressaoTest, CountOfNotesAndCoins) {
    Exec("UPDATE configpista SET valor_configuracao = '0' WHERE chave_configuracao = "
         "'NAO_FISCAL_COLUNAS_FONTE_NORMAL'");
    Exec("UPDATE configpista SET valor_configuracao = '10' WHERE chave_configuracao = "
         "'NAO_FISCAL_COLUNAS_FONTE_NORMAL'");
    // The JSON names two kinds of money, and just those two appear in the result. The coins come
    // before the notes even though the note is written first: 3 x 0.05 gives 0,15, 2 x 50 gives
    // 100,00, and the total is 100,15.
    TSangriaBusiness relatorio(
        Con(), Sangria(", san_js_cedulas", R"(, '{"REAL50":2,"CENTAVOS5":3,"TOTAL":100.15}')"));
    std::vector<std::string> t;
    EXPECT_TRUE(relatorio.ContagemCedulas(t));
    // The dashes and blanks follow the 10 columns set above, 10 for a rule and 20 for two blank
    // lines, whereas the text lines are left longer than the paper and are not cut.
    const std::vector<std::string> esperado = {
        std::string(20, ' '),
        std::string(10, '-'),
        " *** CONTAGEM DE CÉDULAS/MOEDAS ***",
        std::string(10, '-'),
        "003 moeda(s)  de   5 Centavos = R$ 0,15",
        "002 cédula(s) de  50 Reais    = R$ 100,00",
        std::string(10, '-'),
        "Valor Total: R$ 100,15",
        std::string(10, '-'),
    };
    EXPECT_EQ(t, esperado);

    // A sangria stored without a note count gives false and leaves the caller's list untouched,
    // which lets the caller skip the section.
    TSangriaBusiness sem(Con(), Sangria());
    std::vector<std::string> vazio;
    EXPECT_FALSE(sem.ContagemCedulas(vazio));
    EXPECT_TRUE(vazio.empty());
}

TEST_F(ImpressaoTest, PrinterStatusDecidesWhetherToPrint) {
    {
        ImpressoraRede pouco(0x12, 0x12, 0x12 | 0x0C); // paper running low: printing goes on
        Exec("UPDATE configpista SET valor_configuracao = '" + pouco.Porta() +
             "' WHERE chave_configuracao = "
             "'NAO_FISCAL_CAMINHO'");
        TNaoFiscalBusiness nf(Con());
        // The low paper bits in the third byte are only a warning, so the call succeeds and the
        // text has to arrive.
        EXPECT_TRUE(nf.ImprimeTexto({"COM POUCO PAPEL"}, false, false, false));
        EXPECT_TRUE(pouco.Recebeu("COM POUCO PAPEL", 5000));
    }
    ImpressoraRede sem(0x12, 0x12 | 0x04, 0x12 | 0x60); // cover open, no paper
    Exec("UPDATE configpista SET valor_configuracao = '" + sem.Porta() +
         "' WHERE chave_configuracao = "
         "'NAO_FISCAL_CAMINHO'");
    TNaoFiscalBusiness nf(Con());
    // Both the open cover and the missing paper are reported, and the text is held back before any
    // of it reaches the printer.
    EXPECT_FALSE(nf.ImprimeTexto({"NAO SAI"}, false, false, false));
    // This wait is expected to run out, so it is kept much shorter than the one used where text
    // must arrive.
    EXPECT_FALSE(sem.Recebeu("NAO SAI", 300));
    const std::string log = Log();
    EXPECT_NE(log.find("Status: stSemPapel"), std::string::npos);
    EXPECT_NE(log.find("Status: stTampaAberta"), std::string::npos);
    // The paper status is logged before the cover status, although the cover bit sits in an
    // earlier byte than the paper bits.
    EXPECT_LT(log.find("Status: stSemPapel"), log.find("Status: stTampaAberta"));
}

TEST_F(ImpressaoTest, AVendorIdWithPrinterCommandsIsPrintedAsText) {
    ImpressoraRede impressoraRede(0x12, 0x12, 0x12);
    Exec("UPDATE configpista SET valor_configuracao = '" + impressoraRede.Porta() +
         "' WHERE chave_configuracao = 'NAO_FISCAL_CAMINHO'");
    Exec("UPDATE configpista SET valor_configuracao = '1' WHERE chave_configuracao = "
         "'PDV_QUANTIDADE_VIA_SANGRIA'");
    // The vendor's deposit id, as the automatic sangria writes it into the note: a drawer pulse (ESC p),
    // a cut (GS V) and a cut tag.
    const std::string id = "AB\x1bp0\x19\x19\x1dV\x01<corte>CD";
    const int sangria = Sangria();
    Exec("UPDATE sangria_caixa SET san_tx_obs = 'Deposito:" + id +
         "\r\nTipo:Envelope' WHERE controle = " + std::to_string(sangria));
    TSangriaBusiness relatorio(Con(), sangria);
    relatorio.ImprimirRelatorioSangria();
    // Every control character and the "<" that opens a tag turn into one blank each, so nothing
    // moves: ESC gives one blank, 0x19 0x19 0x1d give three, and 0x01 with "<" give two. The CR LF
    // of the note reaches the printer as a plain LF.
    ASSERT_TRUE(impressoraRede.Recebeu("Deposito:AB p0   V  corte>CD\nTipo:Envelope", 5000));
    // No waiting is needed for these two checks, as the assertion above has already seen the whole
    // note arrive.
    EXPECT_FALSE(impressoraRede.Recebeu("\x1bp", 0)) << "no drawer pulse";
    EXPECT_FALSE(impressoraRede.Recebeu("\x1dV", 0)) << "no cut of the other models";
}

// ---- the CNPJ and state registration line of the company header ------------------------------------------

// Both numbers whole: side by side exactly as wide as the paper when they fit with a blank between them, the
// registration right-aligned on the next line when they do not.
TEST_F(ImpressaoTest, CompanyHeaderPrintsTheWholeCnpjAndStateRegistration) {
    // The CNPJ is printed as stored, with or without punctuation, while the registration loses its
    // dots, slashes and dashes. The limit on 40 columns is 13 digits: 23 + 1 + 16 = 40. With 14
    // digits the two parts need 23 + 17 = 40 and leave no room for a blank, so the registration
    // moves down behind 23 blanks; on 48 columns the same pair fits with 8 blanks.
    struct Caso {
        int colunas;
        const char* cnpj;
        const char* ie;
        std::vector<std::string> linhas;
    } casos[] = {
        {40, "12.345.678/0001-95", "12.345.678", {"CNPJ:12.345.678/0001-95      IE:12345678"}},
        {40, "12.345.678/0001-95", "123.456.789", {"CNPJ:12.345.678/0001-95     IE:123456789"}},
        {40, "12.345.678/0001-95", "12.345.678-90", {"CNPJ:12.345.678/0001-95    IE:1234567890"}},
        {40, "12.345.678/0001-95", "123.456.789-01", {"CNPJ:12.345.678/0001-95   IE:12345678901"}},
        {40, "12.345.678/0001-95", "123.456.789.110", {"CNPJ:12.345.678/0001-95  IE:123456789110"}},
        {40, "12.345.678/0001-95", "062.307.904/0081", {"CNPJ:12.345.678/0001-95 IE:0623079040081"}},
        {40,
         "12.345.678/0001-95",
         "123.456.789.012-34",
         {"CNPJ:12.345.678/0001-95", "                       IE:12345678901234"}},
        {40, "12.345.678/0001-95", "ISENTO", {"CNPJ:12.345.678/0001-95        IE:ISENTO"}},
        {40, "12.345.678/0001-95", "", {"CNPJ:12.345.678/0001-95              IE:"}},
        {48, "12.345.678/0001-95", "12.345.678", {"CNPJ:12.345.678/0001-95              IE:12345678"}},
        {48, "12.345.678/0001-95", "123.456.789", {"CNPJ:12.345.678/0001-95             IE:123456789"}},
        {48, "12.345.678/0001-95", "12.345.678-90", {"CNPJ:12.345.678/0001-95            IE:1234567890"}},
        {48, "12.345.678/0001-95", "123.456.789-01", {"CNPJ:12.345.678/0001-95           IE:12345678901"}},
        {48, "12.345.678/0001-95", "123.456.789.110", {"CNPJ:12.345.678/0001-95          IE:123456789110"}},
        {48, "12.345.678/0001-95", "062.307.904/0081", {"CNPJ:12.345.678/0001-95         IE:0623079040081"}},
        {48,
         "12.345.678/0001-95",
         "123.456.789.012-34",
         {"CNPJ:12.345.678/0001-95        IE:12345678901234"}},
        {48, "12.345.678/0001-95", "ISENTO", {"CNPJ:12.345.678/0001-95                IE:ISENTO"}},
        {48, "12.345.678/0001-95", "", {"CNPJ:12.345.678/0001-95                      IE:"}},
        {40, "12345678000195", "123.456.789.012-34", {"CNPJ:12345678000195    IE:12345678901234"}},
        {40, "12345678000195", "ISENTO", {"CNPJ:12345678000195            IE:ISENTO"}},
        {40, "12345678000195", "", {"CNPJ:12345678000195                  IE:"}},
        {48, "12345678000195", "123.456.789.012-34", {"CNPJ:12345678000195            IE:12345678901234"}},
        {48, "12345678000195", "ISENTO", {"CNPJ:12345678000195                    IE:ISENTO"}},
        {48, "12345678000195", "", {"CNPJ:12345678000195                          IE:"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.colunas) + " " + c.cnpj + " " + c.ie);
        Exec(std::string("UPDATE empresa SET cnpj = '") + c.cnpj + "', inscricao_estadual = '" + c.ie + "'");
        Exec("UPDATE configpista SET valor_configuracao = '" + std::to_string(c.colunas) +
             "' WHERE chave_configuracao = 'NAO_FISCAL_COLUNAS_FONTE_NORMAL'");
        fs::remove(impressora);
        TNaoFiscalBusiness nf(Con());
        ASSERT_TRUE(nf.ImprimeTexto({"CORPO"}, false, true, true));
        // The leading line break ties the match to the start of a line, so stray characters before
        // "CNPJ:" would be noticed.
        std::string esperado = "\n";
        for (const auto& l : c.linhas) {
            // Only a shared line fills the paper exactly. When the header is split, its first part
            // ends after the CNPJ and is shorter than the width.
            if (c.linhas.size() == 1) {
                EXPECT_EQ(l.size(), static_cast<size_t>(c.colunas));
            }
            esperado += l + "\n";
        }
        const std::string saida = Impresso();
        // Placing the body right after the header lines shows that no further line is printed
        // between them.
        EXPECT_NE(saida.find(esperado + "CORPO\n"), std::string::npos) << saida;
    }
}
