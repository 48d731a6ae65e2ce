/*
 * Drives calls between threads from both sides: a worker queues one call and then waits on two
 * more, while the test's own thread runs them by checking in a loop. The list of results needs no
 * lock, because the calls that fill it run on the main thread.
 */
#include "platform/exceptions.h"
#include "platform/mainthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(MainThread, CallsFromOtherThreadsRunWhenTheMainThreadChecks) {
    ASSERT_TRUE(mainthread::IsMainThread());
    std::atomic<int> woken{0};
    mainthread::SetWakeMainThread([&] { ++woken; });
    std::vector<int> ran;
    std::thread worker([&] {
        EXPECT_FALSE(mainthread::IsMainThread());
        EXPECT_FALSE(mainthread::CheckSynchronize()); // only the main thread runs queued calls
        mainthread::Queue([&] { ran.push_back(1); });
        // Synchronize waits for the main thread and brings its failure back.
        EXPECT_THROW(mainthread::Synchronize([] { throw EAbort("parado"); }), EAbort);
        mainthread::Synchronize([&] { ran.push_back(2); });
    });
    // Joining before this loop would deadlock, since the worker blocks in Synchronize until this
    // thread runs its call.
    while (ran.size() < 2)
        mainthread::CheckSynchronize(50);
    worker.join();
    mainthread::SetWakeMainThread({});
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // One wake for each Queue or Synchronize call, the throwing one included.
    EXPECT_EQ(woken.load(), 3);
    EXPECT_FALSE(mainthread::CheckSynchronize());
}
