/*
 * Starts real programs through the process functions and checks them by the files they leave or
 * the code that comes back. Each test has its own temporary directory, which holds the generated
 * script, its output and a marker named "done". A detached start returns only whether it began, so
 * the script touches the marker last and the test waits for it before reading the output.
 */
#include "platform/process.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct ProcessStart : ::testing::Test {
    fs::path dir = testsupport::MakeTempDir("spawn_");
    void TearDown() override { fs::remove_all(dir); }
    fs::path Script(const std::string& body) {
        fs::path p = dir / "script.sh";
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    // Polls for the marker rather than for p, because p exists from the script's first
    // redirection, before its last line is appended. The wait ends after 300 rounds of 10 ms,
    // about 3 s, and p is then read either way.
    std::string WaitForFile(const fs::path& p) {
        for (int i = 0; i < 300 && !fs::exists(dir / "done"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return testsupport::ReadFile(p);
    }
};

TEST_F(ProcessStart, DetachedProgramGetsEachArgumentWholeAndTheExtraEnvironment) {
    fs::path out = dir / "out.txt";
    fs::path s =
        Script("for a in \"$@\"; do echo \"[$a]\"; done > '" + out.string() + "'\necho \"$SEGREDO\" >> '" +
               out.string() + "'\ntouch '" + (dir / "done").string() + "'\n");
    // A blank, a command substitution and a quote would be split, run or broken if a shell parsed
    // the arguments again.
    ASSERT_TRUE(process::StartDetached({s.string(), "a b", "$(touch x)", "'; rm -rf /"}, {"SEGREDO=s3nha"}));
    EXPECT_EQ(WaitForFile(out), "[a b]\n[$(touch x)]\n['; rm -rf /]\ns3nha\n");
}

TEST_F(ProcessStart, ProgramsThatCannotStartAreReported) {
    EXPECT_FALSE(process::StartDetached({(dir / "nenhum.sh").string()}));
    // This file exists but is created without execute permission, a different failure from the
    // missing path above.
    std::ofstream(dir / "sem_permissao.sh") << "#!/bin/sh\n";
    EXPECT_FALSE(process::StartDetached({(dir / "sem_permissao.sh").string()}));
    EXPECT_FALSE(process::StartDetached({}));
    EXPECT_EQ(process::RunAndWaitWithInput({(dir / "nenhum.sh").string()}, 1000, ""), -1);
    EXPECT_EQ(process::FindProgram("tavernel-programa-inexistente"), "");
    EXPECT_NE(process::FindProgram("sh"), "");
}

TEST_F(ProcessStart, RunAndWaitGivesTheExitCodeAndStopsAtTheTimeOut) {
    EXPECT_EQ(process::RunAndWaitWithInput({"sh", "-c", "read n; exit $n"}, 5000, "7\n"), 7);
    // The 5 s sleep outlasts the 100 ms limit; -2 keeps a time-out apart from the -1 of a program
    // that could not start.
    EXPECT_EQ(process::RunAndWaitWithInput({"sleep", "5"}, 100, ""), -2);
}

} // namespace
