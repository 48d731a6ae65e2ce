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

TEST_F(GerenciadorSystemdTest, TheInstalledExecutableIsStartedWithoutWaitingForIt) {
    const fs::path marca = pasta / "executou", sinal = pasta / "sinal";
    // The program only ends once the test has seen Executar return: were it waited for, Executar would
    // return after the program's bounded wait, with the mark already written.
    Script("Tavernel", "i=0; while [ ! -f '" + sinal.string() +
                           "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                           "printf '%s' \"$1\" > '" +
                           marca.string() + ".tmp' && mv '" + marca.string() + ".tmp' '" + marca.string() +
                           "'\n");
    auto g = NovoGerenciadorSystemd();
    EXPECT_TRUE(g->Executar({(pasta / "Tavernel").string(), "/INSTALL"}));
    EXPECT_FALSE(fs::exists(marca)) << "returned before the program ended";
    std::ofstream(sinal) << "1";
    for (int i = 0; i < 1000 && !fs::exists(marca); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testsupport::ReadFile(marca), "/INSTALL");
    EXPECT_FALSE(g->Executar({(pasta / "nenhum").string(), "/INSTALL"}));
}

} // namespace
