#pragma once
// Process control: the debugger test, the executables of running processes and the end of this one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace process {

// True while a tracer (debugger) is attached to this process: TracerPid in /proc/self/status is not 0. The
// answer is at most a second old.
bool DebuggerAttached();

// Full path of a running process's executable; empty when it cannot be read (gone, or another user's
// process without the right to look). A program file removed or replaced while it runs keeps its path:
// the " (deleted)" that the kernel then appends is dropped.
std::filesystem::path ExePathOf(int pid);

// How a process of this program ends. No object with static or thread storage is ever destroyed: main()
// stops its workers (the service's worker and control threads joined, the forms closed) and then ends the
// process with EndProcess, which flushes the standard streams and calls _exit; the configuration program
// ends so at once over the workers it left running. No exit handler, static destructor or thread_local
// destructor runs, so a thread still at work (an asynchronous request of the back-office link) and a line
// logged while the process ends meet the program's name, paths, settings, class information and
// converters as they were. Nothing of ours calls exit(); the test programs end the same way.
[[noreturn]] void EndProcess(int code);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is closed, so that no file, socket or
// log opened later takes their number: a process started with standard error closed would otherwise write
// its warnings into whatever came to hold descriptor 2 (the hour log, the database's socket). Called first
// thing in main().
void KeepStandardDescriptorsOpen();

// Writes the text to standard error without ever waiting: under the service manager it is the journal's
// socket, but a process may be started with a pipe nobody reads, and a full pipe must not hold the thread
// that wanted to say something (it holds the log's lock). What does not fit at once is dropped; nothing
// is written when standard error is closed.
void WriteStandardErrorNow(std::string_view text);

// Ends this process at once (SIGKILL, so that no handler or destructor of any thread runs on), and never
// returns: should the signal not end it, _Exit does. Other processes are never touched.
[[noreturn]] void EndSelf();

// The path of a program: as given when it holds a "/", else the first executable of that name in PATH;
// "" when there is none.
std::string FindProgram(const std::string& program);

// Starts a program with an argument vector (argv[0] is the program: a path, or a name looked up in PATH),
// never through a shell, and does not wait for it: its standard streams go to /dev/null and it outlives
// nobody's wait (no zombie is left behind). extraEnv entries ("NAME=value") are added to our environment
// for the child only. False when the program cannot be started (missing, not executable).
bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Runs a program with an argument vector and waits up to timeoutMs for its end, with the bytes of input as
// its standard input (through a socket pair: no file holds them) and its other streams to /dev/null. Its
// exit code; -1 when it cannot be started; -2 when it was killed at the time-out.
int RunAndWaitWithInput(const std::vector<std::string>& argv, int timeoutMs, const std::string& input);

// Runs a program with an argument vector (argv[0] a path, or a name looked up in PATH), never through a
// shell, and waits up to timeoutMs for its end: its standard input is /dev/null, its standard output is
// read into output and its errors into errors (into output as well when errors is nullptr); of each, the
// last 64 KiB are kept. Its exit code (128 + the signal's number when a signal ended it); -1 when it cannot
// be started, with the system's reason as the errors' text; -2 when it was killed at the time-out.
int RunAndCapture(const std::vector<std::string>& argv, int timeoutMs, std::string& output,
                  std::string* errors = nullptr);

} // namespace process
