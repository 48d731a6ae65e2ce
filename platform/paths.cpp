/*
 * Works out the program's own path, its arguments and the station root, and resolves relative
 * names below a folder whatever their case. StationPath and BesideExe differ only in the base they
 * hand to FindNoCase, which tries the exact name before it searches the folder. The recorded
 * arguments and the replacement executable path are plain globals without a lock, so they are to
 * be set before other threads read them.
 */
#include "platform/paths.h"

#include "platform/kept_while_unchanged.h"
#include "platform/process.h"
#include "platform/text.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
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
    // Parameter 0 is not counted: three recorded arguments give 2, and an empty list gives 0
    // rather than -1.
    return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1;
}

std::string ParamStr(int i) {
    if (i == 0) return ExePath().string();
    if (i < 0 || i >= static_cast<int>(g_args.size())) return {};
    return g_args[i];
}

namespace {
fs::path g_exeDeTeste;
}

void SetExePath(const fs::path& path) {
    g_exeDeTeste = path;
}

fs::path ExePath() {
    // Tested before the static below, so setting or emptying the replacement path takes effect
    // even after the real path has been read.
    if (!g_exeDeTeste.empty()) return g_exeDeTeste;
    // Read once: an upgrade replaces the file while the program runs, and the program keeps its path.
    static const fs::path proprio = process::ExePathOf(static_cast<int>(::getpid()));
    // Without a readable link the first argument is used, made absolute against the folder that is
    // current at the time of the call.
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
    // A variable that is set but empty counts as unset.
    return (r && *r) ? fs::path(r) : fs::path("/opt/moraven");
}

namespace {

// The entry of a folder whose name matches without case, or an empty text.
std::string ProcurarSemCaixa(const fs::path& pasta, const std::string& name) {
    std::string achado;
    if (DIR* d = ::opendir(pasta.c_str())) {
        // When two entries differ only in case, the first one readdir returns wins, and that order
        // is not alphabetical. A folder that cannot be opened gives the same empty text as no
        // match.
        const std::string procurado = text::AnsiUpperCase(name);
        while (const dirent* e = ::readdir(d)) {
            const std::string_view nome = e->d_name;
            if (nome == "." || nome == "..") continue;
            if (text::AnsiUpperCase(nome) == procurado) {
                achado = nome;
                break;
            }
        }
        ::closedir(d);
    }
    return achado;
}

// The service looks for the same missing files over and over: what a search found in a folder holds while
// the folder is the same.
std::string ProcurarNaPasta(const fs::path& pasta, const std::string& name) {
    static unchanged::KeptWhileUnchanged<std::string> buscas(256);
    // A zero byte cannot occur in a path, so it keeps the pairs "a" + "bc" and "ab" + "c" apart in
    // the key.
    return buscas.Get(pasta.string() + '\0' + name, pasta, [&] { return ProcurarSemCaixa(pasta, name); })
        .value_or(std::string());
}

} // namespace

fs::path FindNoCase(const fs::path& base, const std::string& relative) {
    fs::path cur = base;
    for (const auto& part : fs::path(relative)) {
        std::string name = part.string();
        // "/Conf/Pdv.ini" splits into "/", "Conf" and "Pdv.ini". Appending "/" would replace cur
        // and lose the base, so it is skipped, as is the empty part a trailing slash leaves.
        if (name.empty() || name == "/") continue;
        fs::path exact = cur / name;
        struct stat st;
        if (::stat(exact.c_str(), &st) == 0) {
            cur = std::move(exact);
            continue;
        }
        const std::string achado = ProcurarNaPasta(cur, name);
        // A missing part stays as written and the loop goes on, so the path of a file yet to be
        // created still gets its existing folders matched.
        cur = achado.empty() ? std::move(exact) : cur / achado;
    }
    return cur;
}

fs::path StationPath(const std::string& relative) {
    return FindNoCase(StationRoot(), relative);
}
fs::path BesideExe(const std::string& relative) {
    return FindNoCase(ExeDir(), relative);
}

} // namespace paths
