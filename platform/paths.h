#pragma once
// Where things are: the station root, the executable's folder, the command line.
#include <filesystem>
#include <sys/stat.h>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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
std::filesystem::path ExeDir();
std::string ExeFileName();

// The station root: $MORAVEN_ROOT, or /opt/moraven.
std::filesystem::path StationRoot();
// A path below the station root ("Conf/Pdv.ini"), each part matched whatever its case when it exists.
std::filesystem::path StationPath(const std::string& relative);
// A path below the executable's folder, matched the same way.
std::filesystem::path ExePathOf(const std::string& relative);
// Resolves each part of relative below base to an existing entry of any case; parts that do not exist
// are kept as written.
std::filesystem::path FindNoCase(const std::filesystem::path& base, const std::string& relative);

// What a file or folder is at one moment, to tell whether it changed since it was read. A version counts
// only once settled: unchanged for two seconds, since a change within the file system's clock tick leaves
// the times as they were.
struct FileVersion {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileVersion& o) const;
    bool Settled() const;
};
// False when the path cannot be looked at (missing, no access).
bool ReadFileVersion(const std::filesystem::path& p, FileVersion& v);

// What was worked out from a file or folder, kept under a key while the path stays at the settled version
// it was worked out from. Its users make it once and never destroy it: threads may still ask while the
// process exits.
template <class T> class KeptByVersion {
public:
    explicit KeptByVersion(size_t limite) : limite_(limite) {}

    // The kept value when `p` is still `versao` (read by the caller just before), else make()'s.
    template <class Make>
    T Get(const std::string& chave, const std::filesystem::path& p, const FileVersion& versao, Make make) {
        {
            std::lock_guard<std::mutex> trava(m_);
            auto it = kept_.find(chave);
            if (it != kept_.end() && it->second.first == versao) return it->second.second;
        }
        T valor = make();
        FileVersion depois;
        std::lock_guard<std::mutex> trava(m_);
        if (versao.Settled() && ReadFileVersion(p, depois) && depois == versao) {
            if (kept_.size() >= limite_) kept_.clear();
            kept_[chave] = {versao, valor};
        } else {
            kept_.erase(chave);
        }
        return valor;
    }

private:
    size_t limite_;
    std::mutex m_;
    std::map<std::string, std::pair<FileVersion, T>> kept_;
};

} // namespace paths
