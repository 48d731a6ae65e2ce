#include "service/uVivovodEzeveThread.h"

#include "tests/service/ServiceDbTest.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The worker of a program whose file an upgrade replaced (args[0]) before the failure: the connection that
// cannot be opened, or a pass that raises. Returning at all means the worker carried on.
void Substituir(const std::string& exe) {
    RegistrarRecordsDoServico();
    fs::remove(exe);
    std::ofstream(exe) << "the new version";
}

const bool kModos = [] {
    testsupport::RegisterChildMode("trabalhador-criar", [](const std::vector<std::string>& a) {
        Substituir(a.at(0));
        TServicoThread t(true);
        return 3;
    });
    testsupport::RegisterChildMode("trabalhador-passo", [](const std::vector<std::string>& a) {
        Substituir(a.at(0));
        TServicoThread t(true);
        t.Executa();
        return 3;
    });
    // The worker's session ended while it sat idle, and its database takes no new one (args[1]).
    testsupport::RegisterChildMode("trabalhador-sessao", [](const std::vector<std::string>& a) {
        RegistrarRecordsDoServico();
        TServicoThread t(true);
        {
            db::Connection outro(testsupport::SettingsFor("postgres"));
            outro.Open();
            outro.Execute("ALTER DATABASE \"" + a.at(1) + "\" ALLOW_CONNECTIONS false");
            outro.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1",
                        {db::Param(a.at(1))});
            // Ended well before the pass, as after a pause: its end has reached the worker's socket.
            while (
                outro.Query("SELECT count(*) FROM pg_stat_activity WHERE datname = $1", {db::Param(a.at(1))})
                    .Fields(0)
                    .AsInteger() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        t.Executa();
        return 3;
    });
    return true;
}();

class TrabalhadorTest : public ServiceDbTest {
protected:
    void Conexao(const std::string& porta, const std::string& base) {
        Raiz().WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() +
                                                    "\nPORTA=" + porta + "\nNOME_BASE=" + base +
                                                    "\nUSUARIO=" + testsupport::PgUser() + "\n");
        Raiz().WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
    }
    // Runs the child mode and expects it to end itself after logging the failure.
    void TerminaAposFalha(const std::string& modo, const std::string& falha) {
        const std::string nome = "trabalhador_" + std::to_string(getpid());
        const fs::path exe = testsupport::CopyOfSelf(Raiz().Path(), nome);
        testsupport::ChildProcess filho(exe, modo, {exe.string()});
        ASSERT_TRUE(filho.WaitEnd(60000));
        EXPECT_TRUE(filho.KilledBy(SIGKILL)) << "the worker carried on";
        const std::string log = Log();
        // The line that says why the pass ended is an error line, and names the failure.
        size_t p = log.find("ERRO->");
        while (p != std::string::npos &&
               log.substr(p, log.find('\n', p) - p).find(falha) == std::string::npos)
            p = log.find("ERRO->", p + 1);
        ASSERT_NE(p, std::string::npos) << log;
        EXPECT_NE(log.find("Reinicia Processo!", p), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(Raiz().Path() / "LOG" / (nome + " (deleted)")));
    }
};

TEST_F(TrabalhadorTest, NoConnectionEndsTheProcess) {
    Conexao(std::to_string(testsupport::UnusedLocalPort()), "nenhuma");
    TerminaAposFalha("trabalhador-criar", "Erro ao conectar no banco de dados");
}

// A session that cannot be replaced before a pass ends the process with one line that says why, not two.
TEST_F(TrabalhadorTest, ASessionThatCannotBeReplacedIsToldOnce) {
    const std::string base = Scalar("select current_database()");
    Conexao(testsupport::PgPort(), base);
    const size_t antes = testsupport::Occurrences(Log(), "ERRO->Erro ao conectar no banco de dados");
    const std::string nome = "trabalhador_" + std::to_string(getpid());
    const fs::path exe = testsupport::CopyOfSelf(Raiz().Path(), nome);
    {
        testsupport::ChildProcess filho(exe, "trabalhador-sessao", {exe.string(), base});
        const bool terminou = filho.WaitEnd(60000);
        db::Connection outro(testsupport::SettingsFor("postgres"));
        outro.Open();
        outro.Execute("ALTER DATABASE \"" + base + "\" ALLOW_CONNECTIONS true");
        ASSERT_TRUE(terminou);
        EXPECT_TRUE(filho.KilledBy(SIGKILL)) << "the worker carried on";
    }
    const std::string log = Log();
    EXPECT_EQ(testsupport::Occurrences(log, "ERRO->Erro ao conectar no banco de dados"), antes + 1) << log;
    EXPECT_NE(log.find("Reinicia Processo!"), std::string::npos) << log;
}

TEST_F(TrabalhadorTest, AFailedPassEndsTheProcess) {
    Conexao(testsupport::PgPort(), Scalar("select current_database()"));
    Exec("DROP TABLE deposito_cofre");
    TerminaAposFalha("trabalhador-passo", "deposito_cofre");
}

// A pass on a terminal that the database does not have does nothing; each pass says, in one line, which
// terminal was not found and where its code came from, naming the section as the file must spell it; a
// section written without its accents is not read, and the line says so.
TEST_F(TrabalhadorTest, APassOnATerminalNotFoundSaysWhichAndWhereFromInOneLine) {
    Conexao(testsupport::PgPort(), Scalar("select current_database()"));
    const std::string arquivo = (Raiz().Path() / "Conf" / "Pdv.ini").string();
    const std::string semAcentos =
        " (o arquivo tem a secao [CONFIGURACAO], sem acentos, que nao e lida: o nome "
        "da secao deve ser [CONFIGURAÇÃO])";
    struct Caso {
        const char* conteudo; // nullptr: no station file
        const char* terminal;
        std::string depois; // what follows the file's name
    } casos[] = {
        {nullptr, "000", " (arquivo inexistente);"},
        {"[CONFIGURAÇÃO]\nPDV=999\n", "999", ";"},
        {"[CONFIGURACAO]\nPDV=1\n", "000", semAcentos + ";"},
        {"[configuracao]\r\nPDV=1\r\n", "000", semAcentos + ";"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conteudo ? c.conteudo : "no file");
        fs::remove(arquivo);
        if (c.conteudo) Raiz().WriteFile("Conf/Pdv.ini", c.conteudo);
        const std::string linha = "ERRO->Terminal " + std::string(c.terminal) +
                                  " nao encontrado na tabela PDV (CODPDV): veio da chave PDV da secao "
                                  "[CONFIGURAÇÃO] de " +
                                  arquivo + c.depois + " nada e importado nem sangrado neste passo\n";
        TServicoThread t(true);
        auto contagem = [&](const std::string& texto) { return testsupport::Occurrences(Log(), texto); };
        const size_t linhas = contagem(linha), erros = contagem("ERRO->"),
                     pausas = contagem("Pausa 3 minutos");
        t.Executa();
        t.Executa();
        EXPECT_EQ(contagem(linha), linhas + 2) << Log();
        EXPECT_EQ(contagem("ERRO->"), erros + 2) << "one line per pass\n" << Log();
        EXPECT_EQ(contagem("Pausa 3 minutos"), pausas + 2) << Log();
    }
}

} // namespace
