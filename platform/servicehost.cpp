#include "platform/servicehost.h"

#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace servicehost {

namespace {

// A word of a unit file's command line or setting: quoted, with the characters systemd reads specially
// escaped ("%" is a specifier, "\" and quotes escape).
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

} // namespace

fs::path UnitDir() {
    const char* dir = std::getenv("TAVERNEL_SYSTEMD_DIR");
    return dir && *dir ? fs::path(dir) : fs::path("/etc/systemd/system");
}

fs::path UnitPath(const std::string& name) { return UnitDir() / (name + ".service"); }

std::string UnitText(const UnitSettings& s) {
    std::string exec = Quoted(s.ExecStart.string());
    for (const auto& a : s.Arguments)
        exec += " " + Quoted(a);
    std::string t = "[Unit]\nDescription=" + s.Description + "\nAfter=network-online.target postgresql.service\n" +
                    "Wants=network-online.target\n\n[Service]\nType=simple\nExecStart=" + exec + "\n";
    for (const auto& [k, v] : s.Environment)
        t += "Environment=" + Quoted(k + "=" + v) + "\n";
    t += "KillSignal=SIGTERM\n\n[Install]\nWantedBy=multi-user.target\n";
    return t;
}

bool WriteUnit(const UnitSettings& settings) {
    std::error_code ec;
    fs::path path = UnitPath(settings.Name);
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << UnitText(settings);
    out.close();
    return static_cast<bool>(out);
}

int Systemctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"systemctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, cargv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SystemctlServiceControl::Installed(const std::string& name) {
    std::error_code ec;
    return fs::exists(UnitPath(name), ec);
}
bool SystemctlServiceControl::IsActive(const std::string& name) {
    return Systemctl({"is-active", "--quiet", name + ".service"}) == 0;
}
bool SystemctlServiceControl::Start(const std::string& name) { return Systemctl({"start", name + ".service"}) == 0; }
bool SystemctlServiceControl::Stop(const std::string& name) { return Systemctl({"stop", name + ".service"}) == 0; }

} // namespace servicehost
