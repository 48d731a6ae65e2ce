#pragma once
// Process control: the debugger test and the restart walk that ends every copy of this program.
#include <string>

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

} // namespace process
