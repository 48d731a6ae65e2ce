#include "platform/process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

const bool childModes = [] {
    testsupport::RegisterChildMode("wait", [](const auto&) {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    });
    testsupport::RegisterChildMode("debugger", [](const auto&) {
        std::cout << process::DebuggerAttached();
        return 0;
    });
    return true;
}();

TEST(Process, ExecutableFileNamesOfRunningProcesses) {
    EXPECT_EQ(process::ExeFileNameOf(getpid()), "test_platform");
    EXPECT_EQ(process::ExeFileNameOf(1 << 30), "");
    testsupport::TempStationRoot dir;
    ChildProcess copy(testsupport::CopyOfSelf(dir.Path(), "Tavernel.bin"), "wait", {});
    for (int i = 0; i < 1000 && process::ExeFileNameOf(copy.Pid()) == "test_platform"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until it left the forked binary
    EXPECT_EQ(process::ExeFileNameOf(copy.Pid()), "Tavernel.bin");
    // A program file replaced or removed while it runs keeps its name.
    fs::remove(dir.Path() / "Tavernel.bin");
    EXPECT_EQ(process::ExeFileNameOf(copy.Pid()), "Tavernel.bin");
}

TEST(Process, DebuggerIsSeenThroughTheTracer) {
    testsupport::TempStationRoot dir;
    fs::path exe = testsupport::CopyOfSelf(dir.Path(), "probe");
    EXPECT_EQ(ChildProcess(exe, "debugger", {}).Output(), "0");
    std::unique_ptr<ChildProcess> traced;
    try {
        traced = std::make_unique<ChildProcess>(exe, "debugger", std::vector<std::string>{}, true);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(traced->Output(), "1");
}

// The answer is kept for a moment; a child of a fork does not take its parent's.
TEST(Process, AForkedChildUnderADebuggerSeesItAtOnce) {
    ASSERT_FALSE(process::DebuggerAttached());
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c;
        if (read(go[0], &c, 1) != 1) _exit(98);
        _exit(process::DebuggerAttached() ? 1 : 0);
    }
    close(go[0]);
    const bool seized = ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0;
    (void)!write(go[1], "g", 1);
    close(go[1]);
    int st = 0;
    while (waitpid(pid, &st, 0) == pid && WIFSTOPPED(st))
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    if (!seized) GTEST_SKIP() << "cannot trace a child process here";
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

} // namespace
