// The end of the process (platform/process.h): a thread still at work when the program ends keeps the
// program's name, its paths and its log to its last line.
#include "foundation/ucGlobal.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

// What a thread sees of the program: its name, its path and the path of an hour's log file.
std::string Visto() {
    return NomeExecutavel() + "|" + paths::ExePath().string() + "|" +
           CaminhoArquivoLog(EncodeDateTime(2025, 6, 9, 14, 5, 0));
}

const bool childModes = [] {
    // The main thread ends the process as main() does while another thread still logs. An exit handler
    // registered before the program's statics exist would run after they were destroyed: it keeps the
    // process alive for the thread meanwhile.
    testsupport::RegisterChildMode("fim-com-thread", [](const auto&) -> int {
        std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
        std::cout << Visto() << std::endl;
        static std::atomic<int> escritas{0};
        std::thread([] {
            for (;;) {
                EscreverLog("tardia " + Visto());
                ++escritas;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }).detach();
        for (int i = 0; i < 2000 && escritas < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        process::EndProcess(0);
    });
    return true;
}();

TEST(FimDoProcesso, AThreadStillLoggingKeepsTheNameAndPathsToTheEnd) {
    testsupport::TempStationRoot root;
    // Longer than a text holds in place: a destroyed name would be read from freed memory.
    const std::string nome = "Tavernel_fim_do_processo";
    const fs::path exe = testsupport::CopyOfSelf(root.Path(), nome);
    ChildProcess child(exe, "fim-com-thread", {});
    const std::string visto = child.Output();
    ASSERT_TRUE(child.ExitedWith(0)) << visto;
    const std::string esperado =
        nome + "|" + exe.string() + "|" +
        (root.Path() / "LOG" / nome / "2025/06/09" / (nome + "_20256914.txt")).string();
    ASSERT_EQ(visto, esperado + "\n");

    for (const auto& e : fs::recursive_directory_iterator(root.Path() / "LOG"))
        if (e.is_regular_file()) {
            EXPECT_EQ(*e.path().lexically_relative(root.Path() / "LOG").begin(), nome) << e.path();
        }
    const auto linhas = testsupport::StartingWith(testsupport::LogMessages(root.Path()), "tardia ");
    ASSERT_GE(linhas.size(), 20u);
    size_t erradas = 0;
    std::string primeira;
    for (const auto& l : linhas)
        if (l != "tardia " + esperado && erradas++ == 0) primeira = l;
    EXPECT_EQ(erradas, 0u) << "of " << linhas.size() << ", first: " << primeira;
}

} // namespace
