#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace process {

bool DebuggerAttached() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

std::string ExeFileNameOf(int pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[4096];
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
std::vector<int> ProcessIds() {
    std::vector<int> ids;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            char* end = nullptr;
            long pid = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0' && pid > 0) ids.push_back(static_cast<int>(pid));
        }
        ::closedir(d);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

void KillSameNamedUpToSelf(const std::string& fileName) {
    if (fileName.empty()) return; // processes whose name cannot be read give "": never a match
    const int self = static_cast<int>(::getpid());
    for (int pid : ProcessIds()) {
        if (ExeFileNameOf(pid) != fileName) continue;
        ::kill(pid, SIGKILL);
        if (pid == self) break; // not reached: SIGKILL on ourselves does not return
    }
}

} // namespace process
