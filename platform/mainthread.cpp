/*
 * Passes calls to the main thread through one locked list held in S(). Queue appends and wakes the
 * waiter, CheckSynchronize takes the whole list and runs it in order, and Synchronize wraps its
 * call with a promise so that the caller can wait for the outcome. Queued calls run with the lock
 * released.
 */
#include "platform/mainthread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

namespace mainthread {

namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id g_main = std::this_thread::get_id();

struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> calls;
    std::function<void()> wake;
};

State& S() {
    static State s;
    return s;
}

} // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == g_main;
}

void Queue(std::function<void()> call) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().calls.push_back(std::move(call));
        // Copied under the lock but called after its release, so the wake-up may itself use Queue
        // or SetWakeMainThread without deadlocking.
        wake = S().wake;
    }
    S().cv.notify_all();
    if (wake) wake();
}

void Synchronize(const std::function<void()>& call) {
    if (IsMainThread()) {
        call();
        return;
    }
    // std::function needs a copyable callable and a promise can only be moved, hence the shared
    // pointer.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> result = done->get_future();
    Queue([call, done] {
        try {
            call();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    // Blocks without a time limit until the main thread checks, so the caller must not hold a lock
    // that the main thread needs first.
    result.get();
}

bool CheckSynchronize(int timeoutMs) {
    if (!IsMainThread()) return false;
    std::deque<std::function<void()>> calls;
    {
        std::unique_lock<std::mutex> lock(S().mutex);
        if (S().calls.empty() && timeoutMs > 0)
            S().cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !S().calls.empty(); });
        // Calls queued while this batch runs go into the emptied list and wait for the next check.
        calls.swap(S().calls);
    }
    // A failing call does not take the ones queued after it along: they run, then the first failure rises.
    std::exception_ptr first;
    for (auto& c : calls) {
        try {
            c();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    return !calls.empty();
}

void SetWakeMainThread(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().wake = std::move(wake);
}

} // namespace mainthread
