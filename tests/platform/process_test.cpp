#include "platform/process.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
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

} // namespace
