#pragma once
// Hand-over of work to the main thread: other threads queue calls that the main thread runs when it checks
// for them (its message loop, or a wait of its own), as the old platform's thread synchronisation did.
#include <functional>

namespace mainthread {

// The thread that started the process.
bool IsMainThread();
// Queues the call for the main thread and returns at once. On the main thread too it waits for the next
// check, never runs at once.
void Queue(std::function<void()> call);
// Runs the call on the main thread and waits for it (at once when called there); its exception is raised
// again in the caller.
void Synchronize(const std::function<void()>& call);
// On the main thread: runs every queued call, waiting up to timeoutMs for the first one when none is
// queued. True when a call ran. Elsewhere it does nothing.
bool CheckSynchronize(int timeoutMs = 0);
// Called after every queued call, from the queuing thread: a message loop wakes itself up here and then
// calls CheckSynchronize on the main thread. Empty: no wake-up.
void SetWakeMainThread(std::function<void()> wake);

} // namespace mainthread
