#pragma once
// The system's service manager (systemd): the unit file of a service, and systemctl run with an argument
// vector, never through a shell.
// Tests: tests/foundation/ucGlobal_test.cpp and tests/service_forms/ucGerenciadorServico_test.cpp.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace servicehost {

struct UnitSettings {
    std::string Name;        // "VivovodEzeve": the unit is Name + ".service"
    std::string Description; // shown by the service manager
    std::filesystem::path ExecStart;
    std::vector<std::string> Arguments;
    std::vector<std::pair<std::string, std::string>> Environment;
};

// What makes the service manager start the service again 500 ms after every end of its process, without
// limit, and wait for a stop that comes during a pass: section, key and value of the unit file.
struct UnitSetting {
    const char* Section;
    const char* Key;
    const char* Value;
};
const std::vector<UnitSetting>& RecoverySettings();

// Where unit files are installed: $TAVERNEL_SYSTEMD_DIR, or /etc/systemd/system.
std::filesystem::path UnitDir();
std::filesystem::path UnitPath(const std::string& name);
// The unit's text: started at boot for multi-user operation, stopped with SIGTERM, restarted as
// RecoverySettings say.
std::string UnitText(const UnitSettings& settings);
// Writes the text to the unit file (creating its folder), whole, in one write; false when it cannot be
// written.
bool WriteUnit(const UnitSettings& settings);
// The same, with why it could not be written: the file's path and the system's reason.
bool WriteUnit(const UnitSettings& settings, std::string& error);

// "" when "systemctl" is found on PATH; else the cause for a message: systemctl missing, with the PATH
// searched (a machine without systemd, or a PATH without its folder).
std::string SystemctlAusente();

// Runs "systemctl" (found on PATH) with the arguments and waits for it, at most 60 s: its exit code, -1 when
// it could not run (without it on PATH its errors are SystemctlAusente's), ended by a signal or did not end. What it wrote goes to the caller's standard output
// and errors once it has ended.
int Systemctl(const std::vector<std::string>& args);
// The same, with its standard output captured into output (errors still go to the caller's).
int Systemctl(const std::vector<std::string>& args, std::string& output);
// The same, with its errors captured into errors too (what it said when it refused).
int Systemctl(const std::vector<std::string>& args, std::string& output, std::string& errors);

// The state, start and stop of an installed service, as the configuration program uses them.
class ServiceControl {
public:
    virtual ~ServiceControl() = default;
    virtual bool Installed(const std::string& name) = 0;
    virtual bool IsActive(const std::string& name) = 0;
    virtual bool Start(const std::string& name) = 0;
    virtual bool Stop(const std::string& name) = 0;
};

class SystemctlServiceControl : public ServiceControl {
public:
    bool Installed(const std::string& name) override;
    bool IsActive(const std::string& name) override;
    bool Start(const std::string& name) override;
    bool Stop(const std::string& name) override;
};

} // namespace servicehost
