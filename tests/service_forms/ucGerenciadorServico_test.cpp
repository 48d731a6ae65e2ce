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
    const fs::path marca = pasta / "executou";
    Script("Tavernel", "sleep 0.2\nprintf '%s' \"$1\" > '" + marca.string() + "'\n");
    auto g = NovoGerenciadorSystemd();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(g->Executar({(pasta / "Tavernel").string(), "/INSTALL"}));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    for (int i = 0; i < 500 && !fs::exists(marca); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(testsupport::ReadFile(marca), "/INSTALL");
    EXPECT_FALSE(g->Executar({(pasta / "nenhum").string(), "/INSTALL"}));
}

} // namespace
