#pragma once
// INI files read and written with the rules of the old platform's profile functions: sections and keys
// matched without case, blanks around keys and values dropped, a value in matching quotes unquoted,
// a missing file or key giving the default, and writes that keep every other line of the file. A file that
// exists but cannot be read (a folder, no permission, an I/O error) reads as empty too, but is said: every
// read tells the report below, and a write refuses, so that what the file holds is never lost.
// Files are UTF-8; a file that is not valid UTF-8 is read as Windows-1252 and written back the same way,
// every byte of a line not written to as it was (the five bytes the code page leaves undefined included).
// Each write puts the whole file in place at once (files::WriteWhole): a link at the name is never
// followed but refused, and a file that holds a password is 0600.
// Tests: tests/platform/core_test.cpp and files_test.cpp.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TIniFile {
public:
    enum class Holds {
        Settings, // a new file 0644, an existing one keeps its mode
        Password  // 0600 whatever the umask and whatever it was
    };
    explicit TIniFile(std::filesystem::path path, Holds holds = Holds::Settings);
    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The same read, and whether the file could be read in that one look at it: false with ReadError's
    // message in error (value then def) for a file that is there but cannot be read. A reader that must not
    // take an unreadable file for one without the key asks this, never ReadString then ReadError.
    bool ReadStringChecked(const std::string& section, const std::string& key, const std::string& def,
                           std::string& value, std::string& error) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSection(const std::string& section) const;
    // Why the file cannot be read although it is there: "Não foi possível ler <file>: <cause>"; empty when
    // it was read or is missing.
    std::string ReadError() const;
    // Who is told that a file cannot be read, at most once per hour for each file and cause: standard
    // error until the program sets its own.
    using UnreadableReport = std::function<void(const std::string& message)>;
    static void SetUnreadableReport(UnreadableReport report);

    // Raise EInOutError when the file cannot be written, naming the file and why. A value that a line of the
    // file cannot hold (CR, LF or NUL: the rest would become lines, keys or sections of their own) is refused
    // the same way, naming its key, and nothing is written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    struct Value {
        std::string section, key, value;
    };
    // Every value in one write of the file.
    void WriteStrings(const std::vector<Value>& values);
    // Why the value cannot be written to a settings file ("o valor da chave K da seção [S] ..."), or empty:
    // what the writes refuse, for a caller that asks before it does anything else.
    static std::string RefusedValue(const Value& v);

private:
    struct Content {
        std::vector<std::string> lines;
        bool cp1252 = false;
        std::string error; // the file is there but could not be read
    };
    std::shared_ptr<const Content> Load() const;
    Content LoadFile() const;
    static void Put(Content& c, const Value& v);
    void Save(const Content& c) const;

    std::filesystem::path path_;
    Holds holds_;
};
