#pragma once
// What was worked out from a file or folder (an INI file's lines, a case-blind search of a folder), kept
// while the file or folder is unchanged: the same device, inode, mode, size, modification and change times.
// A file or folder changed within the last two seconds is worked out anew each time, since a change within
// the file system's clock tick leaves the times as they were; so is anything but a regular file or folder.
// The results are those of working it out every time.
// Tests: through its callers, tests/platform/core_test.cpp and files_test.cpp (INI files, folders searched without
// case).
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace unchanged {

// What a file or folder is at one moment, to tell whether it changed since.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FileState& o) const;
    // Unchanged for two seconds and a regular file or folder: what is worked out from it may be kept.
    bool Keepable() const;
};

// False when the path cannot be looked at (missing, no access).
bool ReadFileState(const std::filesystem::path& p, FileState& s);

// Values worked out from files or folders, each under a key of its own, at most `limit` of them (all are
// dropped when one more comes).
template <class T> class KeptWhileUnchanged {
public:
    explicit KeptWhileUnchanged(size_t limit) : limit_(limit) {}

    // The value kept under `key` while `p` is as it was when the value was made, else make()'s, kept when
    // `p` stayed the same while it was made. std::nullopt when `p` cannot be looked at: make() is not called.
    template <class Make>
    std::optional<T> Get(const std::string& key, const std::filesystem::path& p, Make make) {
        FileState before;
        if (!ReadFileState(p, before)) return std::nullopt;
        {
            std::lock_guard<std::mutex> lock(m_);
            auto it = kept_.find(key);
            if (it != kept_.end() && it->second.first == before) return it->second.second;
        }
        T value = make();
        FileState after;
        std::lock_guard<std::mutex> lock(m_);
        if (before.Keepable() && ReadFileState(p, after) && after == before) {
            if (kept_.size() >= limit_) kept_.clear();
            kept_[key] = {before, value};
        } else {
            kept_.erase(key);
        }
        return value;
    }

private:
    size_t limit_;
    std::mutex m_;
    std::map<std::string, std::pair<FileState, T>> kept_;
};

} // namespace unchanged
