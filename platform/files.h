#pragma once
// The files and folders the program writes (hour logs and their folders, the exception spool, the unit
// file, reports, the version file): made with fixed modes whatever the process's umask (a unit or a shell
// may run with 000), and never written through a symbolic link planted at their name.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace files {

inline constexpr unsigned kFileMode = 0644;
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

// Makes an empty 0644 file at the name when nothing is there, for a settings file that is then written in
// place; whatever is there already (a file and its mode, a link an administrator made) is left as it is.
bool CreateIfMissing(const std::filesystem::path& file, std::error_code& ec);

// Writes every byte; false with ec set on an error.
bool WriteAll(int fd, std::string_view bytes, std::error_code& ec);

// The file holds exactly the content afterwards: written into a new file beside it and renamed over the
// name, so a reader sees the old content or the new, and a link at the name is replaced, never followed.
// The file is 0644. Its folder must exist.
bool WriteWhole(const std::filesystem::path& file, std::string_view content, std::error_code& ec);

// Writes the content into a new file of the folder named stem + extension, or stem_2 + extension and so on
// when the name is taken (never over a file that exists, up to 999 names); 0644. The path of the file made,
// or an empty path with ec set.
std::filesystem::path WriteNew(const std::filesystem::path& folder, const std::string& stem,
                               const std::string& extension, std::string_view content, std::error_code& ec);

} // namespace files
