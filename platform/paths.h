#pragma once
// Where things are: the station root, the executable's folder, the command line.
// Tests: tests/platform/core_test.cpp and files_test.cpp.
#include <filesystem>
#include <string>
#include <vector>

namespace paths {

// Recorded once by main(); tests may set their own.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::vector<std::string>& args);
// Number of parameters after parameter 0.
int ParamCount();
// Parameter 0 is the running executable's full path; 1..ParamCount() as given; "" beyond.
std::string ParamStr(int i);

// Full path of the running executable (/proc/self/exe, read once, without the mark of a file removed
// since), its folder and its file name.
std::filesystem::path ExePath();
// Tests may have the files beside the executable (reports, the version file) in a folder of their own: the
// path stands for the running executable's until it is set empty again.
void SetExePath(const std::filesystem::path& path);
std::filesystem::path ExeDir();
std::string ExeFileName();

// The station root: $MORAVEN_ROOT, or /opt/moraven.
std::filesystem::path StationRoot();
// A path below the station root ("Conf/Pdv.ini"), each part matched whatever its case when it exists.
std::filesystem::path StationPath(const std::string& relative);
// A path below the executable's folder, matched the same way.
std::filesystem::path BesideExe(const std::string& relative);
// Resolves each part of relative below base to an existing entry of any case; parts that do not exist
// are kept as written.
std::filesystem::path FindNoCase(const std::filesystem::path& base, const std::string& relative);

} // namespace paths
