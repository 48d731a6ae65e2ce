#pragma once
// Child processes of a test: the test binary run again (often as a copy under a file name of its own) in a
// "child mode" that runs one function instead of the tests.
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Registers a mode; a run with "--child <mode> args..." calls fn(args) and exits with its result.
// Use at namespace scope: static const bool registered = RegisterChildMode("name", fn);
bool RegisterChildMode(const std::string& mode, std::function<int(const std::vector<std::string>&)> fn);

// A copy of the running test binary named fileName in dir.
std::filesystem::path CopyOfSelf(const std::filesystem::path& dir, const std::string& fileName);

// One started child: killed and reaped by the destructor when still running.
class ChildProcess {
public:
    // traced: this process attaches to it as its tracer (a debugger) before it starts the program;
    // throws std::runtime_error when the system does not allow it.
    ChildProcess(const std::filesystem::path& exe, const std::string& mode,
                 const std::vector<std::string>& args, bool traced = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True once the child ended within timeoutMs; Status() is then its wait status.
    bool WaitEnd(int timeoutMs);
    bool Running() { return !WaitEnd(0); }
    bool KilledBy(int signal) const;
    bool ExitedWith(int code) const;
    // What the child mode wrote to its standard output (read once it ended).
    const std::string& Output();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool ended_ = false, traced_ = false;
    int status_ = 0;
    std::string output_;
};

} // namespace testsupport
