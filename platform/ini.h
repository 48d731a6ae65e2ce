#pragma once
// INI files read and written with the rules of the old platform's profile functions: sections and keys
// matched without case, blanks around keys and values dropped, a value in matching quotes unquoted,
// a missing file or key giving the default, and writes that keep every other line of the file.
// Files are UTF-8; a file that is not valid UTF-8 is read as Windows-1252 and written back the same way.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(std::filesystem::path path);
    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSection(const std::string& section) const;

    // Raise EInOutError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

private:
    struct Content {
        std::vector<std::string> lines;
        bool cp1252 = false;
    };
    std::shared_ptr<const Content> Load() const;
    Content LoadFile() const;
    void Save(const Content& c) const;

    std::filesystem::path path_;
};
