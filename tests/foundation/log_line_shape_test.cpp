// Whatever a message holds, the hour log's lines start only where the writer starts one: the program's own
// line breaks and tabs stay, a break followed (behind blanks or invisible characters) by what reads as a time
// stamp, a carriage return of its own and every other control byte are escaped, and a message past the
// writer's bound is cut with its whole size said.
#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(LogLineShape, NoMessageStartsALineOfItsOwnOrHoldsARawControlByte) {
    testsupport::TempStationRoot root;
    const TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    const std::string carimbo = "2025-06-09 14:05:07.042 ";
    struct Case {
        std::string mensagem;
        std::string linha; // as written after the time stamp, without its line end
    };
    const std::string grande(kMaxMensagemLog + 10, 'x');
    const Case cases[] = {
        // The program's own layout.
        {"SQL-GETKEY: select 1\n", "SQL-GETKEY: select 1\n"},
        {"select a,\r\n\tb from t", "select a,\r\n\tb from t"},
        {"a\n  2026-01-01 x", "a\n  2026-01-01 x"},
        // A carriage return of its own: a terminal would write what follows over the line's start.
        {"Falha TGunneboBusiness.getToken \rTempo esgotado",
         "Falha TGunneboBusiness.getToken \\rTempo esgotado"},
        {"fim\r", "fim\\r"},
        // A break after which the text passes for a line of the log, also behind what a reader cannot see:
        // blanks, a byte-order mark, a no-break or zero-width space, a direction mark, a C1 control.
        {"id G1\r\n2026-01-01 00:00:00.000 FORJADA ERRO->x",
         "id G1\r\\n2026-01-01 00:00:00.000 FORJADA ERRO->x"},
        {"a\r2026-01-01 00:00:00.000 b\n2026-01-01 00:00:00 c",
         "a\\r2026-01-01 00:00:00.000 b\\n2026-01-01 00:00:00 c"},
        {"a\n \t 2026-01-01 00:00:00.000 X", "a\\n \t 2026-01-01 00:00:00.000 X"},
        {"a\n\xEF\xBB\xBF"
         "2026-01-01 00:00:00.000 X",
         "a\\n\xEF\xBB\xBF"
         "2026-01-01 00:00:00.000 X"},
        {"a\r\n\xC2\xA0\xE2\x80\x8B\xE2\x80\x8E 2026-01-01 00:00:00 X",
         "a\r\\n\xC2\xA0\xE2\x80\x8B\xE2\x80\x8E 2026-01-01 00:00:00 X"},
        {"a\n\xC2\x85\xE3\x80\x80\xE2\x81\xA0"
         "2026-01-01 00:00:00 X",
         "a\\n\xC2\x85\xE3\x80\x80\xE2\x81\xA0"
         "2026-01-01 00:00:00 X"},
        // Other control bytes.
        {std::string("tela\x1b[2J fim\x07\x7f", 14), "tela\\x1b[2J fim\\x07\\x7f"},
        {std::string("nulo\0fim", 8), "nulo\\x00fim"},
        {grande, std::string(kMaxMensagemLog, 'x') + " ... [cortado: " + std::to_string(grande.size()) +
                     " bytes no total]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mensagem.substr(0, 60));
        std::filesystem::remove_all(root.Path() / "LOG");
        GravarLinhaLog(c.mensagem, at);
        EXPECT_EQ(testsupport::ReadFile(CaminhoArquivoLog(at)), carimbo + c.linha + "\n");
    }
    // The three writers share the rule.
    std::filesystem::remove_all(root.Path() / "LOG");
    EscreverLogSistema("s\n2026-01-01 00:00:00.000 X");
    EscreverLogErro("e\x1b");
    const std::vector<std::string> linhas = testsupport::LogMessages(root.Path());
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], "s\\n2026-01-01 00:00:00.000 X");
    EXPECT_EQ(linhas[1], "ERRO->e\\x1b");
}
