#include "platform/paths.h"

#include "platform/process.h"
#include "platform/text.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace paths {

namespace {
std::vector<std::string> g_args;
}

void SetCommandLine(int argc, const char* const* argv) {
    g_args.clear();
    for (int i = 0; i < argc; ++i)
        g_args.emplace_back(argv[i] ? argv[i] : "");
}

void SetCommandLine(const std::vector<std::string>& args) {
    g_args = args;
}

int ParamCount() {
    return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1;
}

std::string ParamStr(int i) {
    if (i == 0) return ExePath().string();
    if (i < 0 || i >= static_cast<int>(g_args.size())) return {};
    return g_args[i];
}

fs::path ExePath() {
    // Read once: an upgrade replaces the file while the program runs, and the program keeps its path.
    static const fs::path proprio = process::ExePathOf(static_cast<int>(::getpid()));
    if (!proprio.empty()) return proprio;
    std::error_code ec;
    return g_args.empty() ? fs::path() : fs::absolute(g_args[0], ec);
}

fs::path ExeDir() {
    return ExePath().parent_path();
}
std::string ExeFileName() {
    return ExePath().filename().string();
}

fs::path StationRoot() {
    const char* r = std::getenv("MORAVEN_ROOT");
    return (r && *r) ? fs::path(r) : fs::path("/opt/moraven");
}

fs::path FindNoCase(const fs::path& base, const std::string& relative) {
    fs::path cur = base;
    for (const auto& part : fs::path(relative)) {
        std::string name = part.string();
        if (name.empty() || name == "/") continue;
        std::error_code ec;
        fs::path exact = cur / name;
        if (fs::exists(exact, ec)) {
            cur = exact;
            continue;
        }
        fs::path found;
        for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
            if (text::AnsiSameText(it->path().filename().string(), name)) {
                found = it->path();
                break;
            }
        }
        cur = found.empty() ? exact : found;
    }
    return cur;
}

fs::path StationPath(const std::string& relative) {
    return FindNoCase(StationRoot(), relative);
}
fs::path ExePathOf(const std::string& relative) {
    return FindNoCase(ExeDir(), relative);
}

} // namespace paths
