#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace process {

bool DebuggerAttached() {
    // Asked before every debug line, several times per deposit, and a read of the status file costs more
    // than most of those lines: the answer is read again once it is a second old, so a debugger attached
    // to a running process is seen within a second. One word holds both when it was read (milliseconds
    // of the steady clock, from 1) and the answer (the lowest bit); 0 is never.
    static std::atomic<int64_t> lido{0};
    const int64_t agora = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count() +
                          1;
    const int64_t antes = lido.load(std::memory_order_relaxed);
    if (antes != 0 && agora - (antes >> 1) < 1000) return (antes & 1) != 0;
    bool v = false;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[8192];
        const ssize_t n = ::read(fd, buf, sizeof buf - 1);
        ::close(fd);
        if (n > 0) {
            buf[n] = 0;
            const char* p = std::strstr(buf, "\nTracerPid:");
            v = p && std::atoi(p + 11) != 0;
        }
    }
    lido.store((agora << 1) | (v ? 1 : 0), std::memory_order_relaxed);
    return v;
}

std::filesystem::path ExePathOf(int pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[4096];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    // Only a file that is really gone has the mark; a name of its own that ends so is kept.
    const std::string deleted = " (deleted)";
    struct stat st;
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        ::lstat(path.c_str(), &st) != 0)
        path.resize(path.size() - deleted.size());
    return path;
}

void EndProcess(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

void KeepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number: this one.
        const int nulo = ::open("/dev/null", O_RDWR);
        if (nulo >= 0 && nulo != fd) {
            ::dup2(nulo, fd);
            ::close(nulo);
        }
    }
}

void WriteStandardErrorNow(std::string_view text) {
    while (!text.empty()) {
        // A socket (the journal's) is written without waiting as it is; anything else (a pipe, a file, a
        // terminal) only when poll says it takes a write now: up to PIPE_BUF bytes then go in whole.
        const size_t parte = std::min<size_t>(text.size(), PIPE_BUF);
        ssize_t n = ::send(STDERR_FILENO, text.data(), parte, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            pollfd p{STDERR_FILENO, POLLOUT, 0};
            if (::poll(&p, 1, 0) != 1 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ||
                !(p.revents & POLLOUT))
                return;
            n = ::write(STDERR_FILENO, text.data(), parte);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

void EndSelf() {
    ::kill(::getpid(), SIGKILL);
    std::_Exit(1);
}

std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Our environment with the extra entries replacing those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                    [&](const std::string& x) { return x.substr(0, x.find('=')) == name; });
        if (!replaced) env.push_back(std::move(entry));
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return env;
}

} // namespace

bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    if (argv.empty()) return false;
    std::string program = FindProgram(argv[0]);
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) return false;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = ChildEnvironment(extraEnv);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2];
    if (devnull < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (devnull >= 0) ::close(devnull);
        return false;
    }
    // Two forks: the middle child ends at once and is waited for here, so the program itself belongs to
    // init and leaves no zombie; the pipe (closed by a successful exec) tells whether it started. Only
    // async-signal-safe calls run between fork and exec.
    pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0) {
            ::setsid();
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execve(program.c_str(), argp.data(), envp.data());
            int err = errno;
            (void)!::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(devnull);
    bool started = false;
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        int err = 0;
        ssize_t n;
        while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        started = (n == 0);
    }
    ::close(report[0]);
    return started;
}

namespace {

// Waits for the child until the deadline, feeding its standard input from `input` through `fd` (when
// fd >= 0) as it takes it; the child is killed at the deadline.
int Esperar(pid_t pid, int timeoutMs, int fd, const std::string& input) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t sent = 0;
    auto closeInput = [&] {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    if (fd >= 0 && input.empty()) closeInput();
    int status = 0;
    while (true) {
        if (fd >= 0) {
            ssize_t n = ::send(fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<size_t>(n);
            // All given, or the child stopped reading: its end of input.
            if (sent == input.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                closeInput();
        }
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            closeInput();
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            closeInput();
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -2;
        }
        if (fd >= 0) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    closeInput();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Spawns argv with stdin duplicated from stdinFd; 0 when it cannot.
pid_t Lancar(const std::vector<std::string>& argv, int stdinFd) {
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

} // namespace

int RunAndWaitWithInput(const std::vector<std::string>& argv, int timeoutMs, const std::string& input) {
    if (argv.empty()) return -1;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    pid_t pid = Lancar(argv, sv[1]);
    ::close(sv[1]);
    if (pid == 0) {
        ::close(sv[0]);
        return -1;
    }
    return Esperar(pid, timeoutMs, sv[0], input);
}

int RunAndCapture(const std::vector<std::string>& argv, int timeoutMs, std::string& output,
                  std::string* errors) {
    output.clear();
    if (errors) errors->clear();
    std::string& reasonText = errors ? *errors : output;
    if (argv.empty()) return -1;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        reasonText = std::strerror(errno);
        return -1;
    }
    if (errors && ::pipe2(err, O_CLOEXEC) != 0) {
        reasonText = std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return -1;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors ? err[1] : out[1], 2);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (errors) ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        if (errors) ::close(err[0]);
        reasonText = args[0] + ": " + std::strerror(rc);
        return -1;
    }

    constexpr size_t kKept = 64 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    struct Stream {
        int fd;
        std::string* text;
    };
    std::vector<Stream> open = {{out[0], &output}};
    if (errors) open.push_back({err[0], errors});
    bool timedOut = false;
    while (!open.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        std::vector<pollfd> fds;
        for (const Stream& st : open)
            fds.push_back({st.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left.count(), 100))) < 0 &&
            errno != EINTR)
            break;
        for (size_t i = fds.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                std::string& t = *open[i].text;
                t.append(buf, static_cast<size_t>(n));
                if (t.size() > kKept) t.erase(0, t.size() - kKept);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(open[i].fd);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (const Stream& st : open)
        ::close(st.fd);
    if (timedOut) {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -2;
    }
    // Both streams have closed: the program has ended, or handed them on to a child of its own that still
    // runs; the wait keeps to the same deadline.
    return Esperar(
        pid,
        static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::steady_clock::now())
                                                  .count())),
        -1, std::string());
}

} // namespace process
