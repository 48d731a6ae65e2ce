#pragma once
// The files and folders the program writes (hour logs and their folders, the exception spool, the unit
// file, the settings files, reports, the version file): made with fixed modes whatever the process's umask
// (a unit or a shell may run with 000 or 077), and never written through a symbolic link planted at their
// name. A file that holds a password is 0600.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace files {

inline constexpr unsigned kFileMode = 0644;
inline constexpr unsigned kPrivateFileMode = 0600; // a file that holds a password or a key
inline constexpr unsigned kFolderMode = 0755;

// Makes the folder and every missing parent, each one 0755; folders that exist are left as they are.
bool CreateFolders(const std::filesystem::path& folder, std::error_code& ec);

enum class Open {
    Append,   // appends, making the file when it is missing
    Exclusive // makes the file; fails with EEXIST when the name is taken
};
// Opens a regular file for writing (close-on-exec); a file it makes is 0644. A symbolic link or anything but
// a regular file at the name is refused, left as it is (ELOOP for a link), and nothing else is opened.
// The descriptor, or -1 with ec set.
int OpenForWriting(const std::filesystem::path& file, Open how, std::error_code& ec);

// What a person reads for a failure of these functions: the system's text (strerror), or for a name
// refused because of what is planted there, that.
std::string Cause(const std::error_code& ec);

// Writes every byte; false with ec set on an error.
bool WriteAll(int fd, std::string_view bytes, std::error_code& ec);

// How WriteWhole treats the name and what it finds there.
struct Whole {
    unsigned mode = kFileMode;
    // A regular file already at the name keeps its mode; mode is then only for a new file. (Its owner and
    // group are kept in any case, where the system lets this process give them: as root, say, for a file
    // the point-of-sale programs made.)
    bool keepMode = false;
    // Anything but a regular file at the name (a link, a FIFO, a folder) is left as it is and the write
    // fails: ELOOP for a link, EINVAL for the rest. Otherwise a link at the name is replaced.
    bool refuseOther = false;
};
// A settings file: an existing one keeps its mode, a new one is 0644, and a link at its name is refused.
inline constexpr Whole kSettings{kFileMode, true, true};
// A settings file that holds a password: 0600, made so or made so again, and a link at its name refused.
inline constexpr Whole kPrivateSettings{kPrivateFileMode, false, true};

// The file holds exactly the content afterwards: written into a new file beside it and renamed over the
// name, so a reader sees the old content or the new and a link at the name is never followed. By default
// the file is 0644 and a link at the name is replaced. Its folder must exist.
bool WriteWhole(const std::filesystem::path& file, std::string_view content, std::error_code& ec,
                const Whole& how = {});

// A file that holds a password found readable or writable by others than its owner (written under umask
// 022, copied with cp) made 0600, by its own descriptor. A link or anything but a regular file at the name
// is left as it is. True when the mode was changed, with the mode it had in `before`; false with ec set
// when it could not be changed, or with ec clear when there was nothing to do (0600 or stricter, missing).
bool MakePrivate(const std::filesystem::path& file, unsigned& before, std::error_code& ec);

// Writes the content into a new file of the folder named stem + extension, or stem_2 + extension and so on
// when the name is taken (never over a file that exists, up to 999 names); 0644. The file appears whole:
// written under a hidden name of the folder first, then linked to its own. The path of the file made, or an
// empty path with ec set.
std::filesystem::path WriteNew(const std::filesystem::path& folder, const std::string& stem,
                               const std::string& extension, std::string_view content, std::error_code& ec);

} // namespace files
