/*
 * Starts a program again as a child process that executes one registered function, and gives the
 * parent control over its start, end and output. The parent forks and holds the child at a pipe
 * until tracing, if requested, is in place; the child then execs with "--child", the mode and its
 * arguments. There a gtest environment finds these, prints a marker, calls the function and exits
 * before any test runs. In the parent, WaitEnd does the reaping, and the status checks and Output
 * rely on the end it records.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <signal.h>
#include <stdexcept>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr const char* kOutputMark = "\n--child output--\n";

using Modes = std::map<std::string, std::function<int(const std::vector<std::string>&)>>;
Modes& RegisteredModes() {
    // Built on first use, so registrations made by static initializers of other source files find
    // it ready in whatever order they run.
    static Modes modes;
    return modes;
}

std::vector<std::string> CommandLine() {
    // SetUp receives no argv, so the arguments come from the kernel, each ended by a NUL; an empty
    // argument stays an entry of its own.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string a;
    while (std::getline(in, a, '\0'))
        args.push_back(a);
    return args;
}

// Runs the requested mode once gtest has started, after every static object of the program exists.
class ChildModeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<std::string> args = CommandLine();
        if (args.size() < 3 || args[1] != "--child") return;
        auto it = RegisteredModes().find(args[2]);
        if (it == RegisteredModes().end()) _exit(99);
        std::printf("%s", kOutputMark); // what gtest printed so far stays in front of it
        int rc = it->second(std::vector<std::string>(args.begin() + 3, args.end()));
        // _exit skips the stdio flush, so without this line buffered output would be lost.
        std::fflush(nullptr);
        _exit(rc);
    }
};

} // namespace

bool RegisterChildMode(const std::string& mode, std::function<int(const std::vector<std::string>&)> fn) {
    // The static makes only the first registration add the environment, which gtest then owns.
    static bool environment = (::testing::AddGlobalTestEnvironment(new ChildModeEnvironment), true);
    (void)environment;
    RegisteredModes()[mode] = std::move(fn);
    return true;
}

fs::path CopyOfSelf(const fs::path& dir, const std::string& fileName) {
    fs::path target = dir / fileName;
    fs::copy_file(fs::read_symlink("/proc/self/exe"), target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
    return target;
}

ChildProcess::ChildProcess(const fs::path& exe, const std::string& mode, const std::vector<std::string>& args,
                           bool traced)
    : traced_(traced) {
    std::vector<std::string> argv = {exe.string(), "--child", mode};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    // execv needs the closing null. The pointers borrow from argv, and all allocation happens
    // before the fork.
    cargv.push_back(nullptr);

    int out[2], go[2];
    if (pipe(out) != 0 || pipe(go) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Only async-signal-safe calls here: wait for the go byte, then run the program.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        close(go[1]);
        char c;
        // The read returns 0 when the parent closes its end without writing. The child closed its
        // own copy of go[1] first, as that would keep the pipe open.
        if (read(go[0], &c, 1) != 1) _exit(98);
        close(go[0]);
        execv(cargv[0], cargv.data());
        _exit(97);
    }
    // While the parent held this write end, Output would never reach end of file.
    close(out[1]);
    close(go[0]);
    out_ = out[0];
    bool attached = !traced || ptrace(PTRACE_SEIZE, pid_, nullptr, nullptr) == 0;
    if (!attached) {
        kill(pid_, SIGKILL);
        close(go[1]);
        WaitEnd(5000);
        throw std::runtime_error("cannot trace a child process here");
    }
    (void)!write(go[1], "g", 1);
    close(go[1]);
}

ChildProcess::~ChildProcess() {
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitEnd(10000);
    }
    if (out_ >= 0) close(out_);
}

bool ChildProcess::WaitEnd(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended_) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_ && WIFSTOPPED(st)) {
            // A traced child stops at each signal: let it go on, with the signal unless it is the tracer's
            // own.
            int sig = WSTOPSIG(st);
            // Event stops carry a value above bit 15 and are resumed without a signal; a plain
            // SIGTERM stop has 0 there, so 15 is passed on.
            ptrace(PTRACE_CONT, pid_, nullptr, (sig == SIGTRAP || (st >> 16) != 0) ? 0 : sig);
            continue;
        }
        if (r == pid_) {
            ended_ = true;
            status_ = st;
            break;
        }
        // Checked after waitpid, so a timeout of 0 still polls once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended_;
}

bool ChildProcess::KilledBy(int signal) const {
    return ended_ && WIFSIGNALED(status_) && WTERMSIG(status_) == signal;
}
bool ChildProcess::ExitedWith(int code) const {
    return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == code;
}

const std::string& ChildProcess::Output() {
    // An open out_ means the output is not collected yet: a timeout returns an empty string and a
    // later call tries again, while success closes the pipe and keeps the text.
    if (out_ >= 0 && WaitEnd(30000)) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out_, buf, sizeof buf)) > 0)
            output_.append(buf, static_cast<size_t>(n));
        close(out_);
        out_ = -1;
        auto mark = output_.find(kOutputMark);
        output_ = mark == std::string::npos ? std::string() : output_.substr(mark + std::strlen(kOutputMark));
    }
    return output_;
}

} // namespace testsupport
