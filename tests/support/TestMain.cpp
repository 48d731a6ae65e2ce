// main() of every test program: the environment that the tests share, then GoogleTest.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TAVERNEL_SOURCE_DIR", TAVERNEL_SOURCE_DIR, 0);
    setenv("TAVERNEL_BINARY_DIR", TAVERNEL_BINARY_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display on the build machines
    ::testing::InitGoogleTest(&argc, argv);
    // Ends as the program does (platform/process.h).
    process::EndProcess(RUN_ALL_TESTS());
}
