/*
 * Composes systemd service units, writes them to the unit folder and controls services by running
 * systemctl. WriteUnit puts the result of UnitText at UnitPath and issues no systemctl command
 * itself. The Systemctl overloads all go through the one that captures both streams, and differ in
 * what they hand back or print. SystemctlServiceControl maps its start, stop and activity calls
 * onto them and reads exit code 0 as yes. Failures come back as return values and error texts.
 */
#include "platform/servicehost.h"

#include "platform/files.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace servicehost {

namespace {

// A word of a unit file's command line or setting: quoted, with the characters systemd reads specially
// escaped ("%" is a specifier, "\" and quotes escape).
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote or backslash gets a backslash in front and a percent sign is doubled, so 50%
        // becomes "50%%" with its outer quotes.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

} // namespace

fs::path UnitDir() {
    const char* dir = std::getenv("TAVERNEL_SYSTEMD_DIR");
    // An empty variable counts as unset and gives the default folder.
    return dir && *dir ? fs::path(dir) : fs::path("/etc/systemd/system");
}

fs::path UnitPath(const std::string& name) {
    return UnitDir() / (name + ".service");
}

// Each row names its section, and UnitText prints it there. Interval 0 turns off systemd's limit
// on start attempts; with a restart every 500 ms, a service that keeps failing would otherwise
// soon reach it and stay down.
const std::vector<UnitSetting>& RecoverySettings() {
    // TimeoutStopSec: a stop ends the pause at once; one that comes during a pass waits for that pass, whose
    // requests each have their time-out (a pass that hangs past it is killed).
    static const std::vector<UnitSetting> kRecuperacao = {{"Unit", "StartLimitIntervalSec", "0"},
                                                          {"Service", "Restart", "always"},
                                                          {"Service", "RestartSec", "500ms"},
                                                          {"Service", "TimeoutStopSec", "720"}};
    return kRecuperacao;
}

std::string UnitText(const UnitSettings& s) {
    // Picks the rows of one section, since systemd honours a key only under its own section.
    auto recuperacao = [](std::string_view secao) {
        std::string linhas;
        for (const UnitSetting& r : RecoverySettings())
            if (secao == r.Section) linhas += std::string(r.Key) + "=" + r.Value + "\n";
        return linhas;
    };
    std::string exec = Quoted(s.ExecStart.string());
    for (const auto& a : s.Arguments)
        exec += " " + Quoted(a);
    // Wants pulls the network target in, while After only sets the order: PostgreSQL is waited for
    // if it is starting too, but is not required.
    std::string t = "[Unit]\nDescription=" + s.Description +
                    "\nAfter=network-online.target postgresql.service\n" + "Wants=network-online.target\n" +
                    recuperacao("Unit") + "\n[Service]\nType=simple\nExecStart=" + exec + "\n";
    // The quotes enclose the whole assignment, so a value with spaces stays one variable.
    for (const auto& [k, v] : s.Environment)
        t += "Environment=" + Quoted(k + "=" + v) + "\n";
    t += "KillSignal=SIGTERM\n" + recuperacao("Service") + "\n[Install]\nWantedBy=multi-user.target\n";
    return t;
}

bool WriteUnit(const UnitSettings& settings) {
    std::string error;
    return WriteUnit(settings, error);
}

bool WriteUnit(const UnitSettings& settings, std::string& error) {
    error.clear();
    std::error_code ec;
    fs::path path = UnitPath(settings.Name);
    // Run as root: nobody else may change what it starts (0644 whatever the umask).
    if (files::CreateFolders(path.parent_path(), ec) && files::WriteWhole(path, UnitText(settings), ec))
        return true;
    // The folder step failing skips the write, so ec belongs to whichever step failed; the path
    // shown is the unit file in both cases.
    error = path.string() + ": " + ec.message();
    return false;
}

// Empty text means systemctl was found; otherwise the text is the message for the user.
std::string SystemctlAusente() {
    if (!process::FindProgram("systemctl").empty()) return "";
    const char* path = std::getenv("PATH");
    return std::string("o programa systemctl não foi encontrado no PATH (") + (path ? path : "") +
           "): sem o systemd o serviço não é instalado, iniciado nem parado";
}

int Systemctl(const std::vector<std::string>& args, std::string& output, std::string& errors) {
    output.clear();
    errors = SystemctlAusente();
    if (!errors.empty()) return -1;
    std::vector<std::string> argv = {"systemctl"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int rc = process::RunAndCapture(argv, 60000, output, &errors);
    if (rc == -2) errors += (errors.empty() ? "" : "\n") + std::string("systemctl did not end within 60 s");
    // Codes from 128 up, the shell's convention for death by signal, and the time-out become -1.
    // Ordinary codes pass through, such as the non-zero one is-active gives for a stopped unit.
    return rc >= 128 || rc == -2 ? -1 : rc;
}

// Prints both streams only after systemctl has ended, including the message when it was not found.
int Systemctl(const std::vector<std::string>& args) {
    std::string output, errors;
    const int rc = Systemctl(args, output, errors);
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::fwrite(errors.data(), 1, errors.size(), stderr);
    return rc;
}

int Systemctl(const std::vector<std::string>& args, std::string& output) {
    std::string errors;
    const int rc = Systemctl(args, output, errors);
    std::fwrite(errors.data(), 1, errors.size(), stderr);
    return rc;
}

bool SystemctlServiceControl::Installed(const std::string& name) {
    std::error_code ec;
    // Looks only in UnitDir; with ec, a failed check returns false instead of throwing.
    return fs::exists(UnitPath(name), ec);
}
bool SystemctlServiceControl::IsActive(const std::string& name) {
    // False also covers a systemctl that could not be run, as -1 is not 0.
    return Systemctl({"is-active", "--quiet", name + ".service"}) == 0;
}
bool SystemctlServiceControl::Start(const std::string& name) {
    // With Type=simple, success means the process was launched, not that it stayed up.
    return Systemctl({"start", name + ".service"}) == 0;
}
bool SystemctlServiceControl::Stop(const std::string& name) {
    // Restart=always does not undo this: systemd does not restart a unit stopped through
    // systemctl.
    return Systemctl({"stop", name + ".service"}) == 0;
}

} // namespace servicehost
