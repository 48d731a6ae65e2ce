// The real service manager with a stand-in "systemctl" first on PATH: what it is given, and what it says.
#include "service/forms/ucGerenciadorServico.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct GerenciadorSystemdTest : ::testing::Test {
    fs::path pasta = testsupport::MakeTempDir("systemctl");
    fs::path registro = pasta / "argumentos";
    std::string pathAntes = std::getenv("PATH") ? std::getenv("PATH") : "";

    void SetUp() override {
        // One line per argument, so that blanks and quotes inside one stay visible.
        Script("systemctl", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + registro.string() +
                                "'; done\nprintf 'deactivating\\n'\nexit 3\n");
        setenv("PATH", (pasta.string() + ":" + pathAntes).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", pathAntes.c_str(), 1);
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
    void Script(const std::string& nome, const std::string& corpo) {
        const fs::path p = pasta / nome;
        std::ofstream(p) << "#!/bin/sh\n" << corpo;
        chmod(p.c_str(), 0755);
    }
};

TEST_F(GerenciadorSystemdTest, SystemctlGetsTheArgumentsAsTheyAreAndItsAnswerComesBack) {
    auto g = NovoGerenciadorSystemd();
    std::string saida = "lixo";
    EXPECT_EQ(g->Systemctl({"is-active", "VivovodEzeve.service", "a b; rm -rf x"}, saida), 3);
    EXPECT_EQ(saida, "deactivating\n");
    EXPECT_EQ(testsupport::ReadFile(registro), "is-active\nVivovodEzeve.service\na b; rm -rf x\n");

    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(g->Systemctl({"is-active", "VivovodEzeve.service"}, saida), -1);
    EXPECT_TRUE(saida.empty());
}

// The installed program is waited for: what it wrote on its output and errors and its status come back,
// and one that cannot be started says why.
TEST_F(GerenciadorSystemdTest, TheInstalledExecutableIsWaitedForAndWhatItSaidComesBack) {
    Script("Tavernel", "sleep 0.2\nprintf 'resultado %s\\n' \"$1\"\necho 'causa' >&2\nexit 4\n");
    auto g = NovoGerenciadorSystemd();
    std::string saida;
    EXPECT_EQ(g->Executar({(pasta / "Tavernel").string(), "/INSTALL"}, saida), 4);
    EXPECT_EQ(saida, "resultado /INSTALL\ncausa\n");

    EXPECT_EQ(g->Executar({(pasta / "nenhum").string(), "/INSTALL"}, saida), -1);
    EXPECT_NE(saida.find("No such file or directory"), std::string::npos) << saida;
}

// systemctl's refusal comes back apart from its answer.
TEST_F(GerenciadorSystemdTest, SystemctlsErrorsComeBackApart) {
    Script("systemctl", "echo 'Failed to start VivovodEzeve.service: Access denied' >&2\nexit 4\n");
    auto g = NovoGerenciadorSystemd();
    std::string saida, erros;
    EXPECT_EQ(g->Systemctl({"start", "--no-block", "VivovodEzeve.service"}, saida, erros), 4);
    EXPECT_EQ(saida, "");
    EXPECT_EQ(erros, "Failed to start VivovodEzeve.service: Access denied\n");
}

} // namespace
