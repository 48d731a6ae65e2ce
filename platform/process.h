#pragma once
// Process control: the debugger test and the restart walk that ends every copy of this program.
#include <string>
#include <vector>

namespace process {

// True while a tracer (debugger) is attached to this process: TracerPid in /proc/self/status is not 0.
bool DebuggerAttached();

// Executable file name (no folder) of a running process; "" when it cannot be read (gone, or another
// user's process without the right to look). A program file replaced while running still counts under
// its name.
std::string ExeFileNameOf(int pid);

// Walks /proc in ascending process id and sends SIGKILL to every process whose executable file name equals
// fileName, the calling process included: the walk ends there, so copies listed after it keep running.
// Errors of single processes are ignored. Returns only when the caller is not one of them.
void KillSameNamedUpToSelf(const std::string& fileName);

// The path of a program: as given when it holds a "/", else the first executable of that name in PATH;
// "" when there is none.
std::string FindProgram(const std::string& program);

// Starts a program with an argument vector (argv[0] is the program: a path, or a name looked up in PATH),
// never through a shell, and does not wait for it: its standard streams go to /dev/null and it outlives
// nobody's wait (no zombie is left behind). extraEnv entries ("NAME=value") are added to our environment
// for the child only. False when the program cannot be started (missing, not executable).
bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Runs a program with an argument vector and waits up to timeoutMs for its end, with stdin from
// inputFile ("" for /dev/null) and its other streams to /dev/null. Its exit code; -1 when it cannot be
// started; -2 when it was killed at the time-out.
int RunAndWait(const std::vector<std::string>& argv, int timeoutMs, const std::string& inputFile = "");
// The same with the bytes of input as its standard input (through a pipe: no file holds them).
int RunAndWaitWithInput(const std::vector<std::string>& argv, int timeoutMs, const std::string& input);

} // namespace process
