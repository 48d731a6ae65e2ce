/*
 * Checks how a process's executable name and an attached debugger are detected, using real child
 * processes. Some children are copies of this test binary started in a registered mode, so the
 * name or the tracing can differ from the parent's; another is a plain fork that is traced only
 * after its first answer. Where tracing is not permitted, the debugger tests skip instead of
 * failing.
 */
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

// The initialiser runs before main, in the parent and again in each started copy, so a copy knows
// its mode by the time main begins.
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
    EXPECT_EQ(process::ExePathOf(getpid()).filename(), "test_platform");
    // 1 << 30 is above the highest process id Linux can give out, so no such process can exist.
    EXPECT_EQ(process::ExePathOf(1 << 30), "");
    testsupport::TempStationRoot dir;
    ChildProcess copy(testsupport::CopyOfSelf(dir.Path(), "Tavernel.bin"), "wait", {});
    // Until the child has replaced its image it still reports the parent's file name, so the loop
    // waits up to 10 s for the change.
    for (int i = 0; i < 1000 && process::ExePathOf(copy.Pid()).filename() == "test_platform"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until it left the forked binary
    EXPECT_EQ(process::ExePathOf(copy.Pid()).filename(), "Tavernel.bin");
    // A program file replaced or removed while it runs keeps its name.
    fs::remove(dir.Path() / "Tavernel.bin");
    EXPECT_EQ(process::ExePathOf(copy.Pid()).filename(), "Tavernel.bin");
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

// The answer is kept for a moment only: a debugger attached to a running process is seen soon after.
TEST(Process, ADebuggerAttachedLaterIsSeen) {
    // Two pipes fix the order: the child reports its untraced answer on first, then blocks on go
    // until the parent has tried to attach.
    int go[2], first[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(first), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Asking once before the attach means a kept answer of "no" exists, which the later
        // polling must see replaced.
        const char antes = process::DebuggerAttached() ? '1' : '0';
        char c;
        if (write(first[1], &antes, 1) != 1 || read(go[0], &c, 1) != 1) _exit(98);
        // Polls 100 times, 50 ms apart, for about 5 s. Exit code 1 means the tracer was seen, 0
        // that it was not, and 98 that a pipe failed.
        for (int i = 0; i < 100; ++i) {
            if (process::DebuggerAttached()) _exit(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _exit(0);
    }
    close(go[0]);
    close(first[1]);
    char antes = 0;
    ASSERT_EQ(read(first[0], &antes, 1), 1);
    close(first[0]);
    // PTRACE_SEIZE attaches without stopping the child, so it can go on to read the pipe.
    const bool seized = ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0;
    (void)!write(go[1], "g", 1);
    close(go[1]);
    int st = 0;
    // A traced child halts at each signal and would stay halted, so every reported stop is resumed
    // until the child ends.
    while (waitpid(pid, &st, 0) == pid && WIFSTOPPED(st))
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    EXPECT_EQ(antes, '0');
    // The skip comes after the wait loop, so the child has already been reaped.
    if (!seized) GTEST_SKIP() << "cannot trace a child process here";
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1) << "the debugger was not seen within 5 s";
}

} // namespace
