#include "platform/ini.h"

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/kept_while_unchanged.h"
#include "platform/process.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsSectionLine(const std::string& trimmed, std::string& name) {
    if (trimmed.size() < 2 || trimmed.front() != '[') return false;
    size_t close = trimmed.find(']');
    if (close == std::string::npos) return false;
    name = text::Trim(trimmed.substr(1, close - 1));
    return true;
}

bool SplitKeyLine(const std::string& line, std::string& key, std::string& value) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = text::Trim(line.substr(0, eq));
    value = text::Trim(line.substr(eq + 1));
    return true;
}

// Calls visit(i) for each line i after the heading of the first section named `section` (compared without
// case), until the section ends or visit returns false. The heading's line, or -1 when there is none.
template <class Visit>
int EachLineOfSection(const std::vector<std::string>& lines, const std::string& section, Visit visit) {
    int heading = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (IsSectionLine(text::Trim(lines[i]), name)) {
            if (heading >= 0) break; // only the first section of the name counts, as on Windows
            if (text::AnsiSameText(name, section)) heading = static_cast<int>(i);
            continue;
        }
        if (heading >= 0 && !visit(i)) break;
    }
    return heading;
}

std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

struct Aviso {
    std::mutex trava;
    TIniFile::UnreadableReport relato;
    std::map<std::string, std::chrono::steady_clock::time_point> ditos; // message: when last told
};

Aviso& Avisos() {
    static Aviso aviso;
    return aviso;
}

// Once per hour for each file and cause: a pass reads the same file many times.
void Avisar(const std::string& mensagem) {
    Aviso& a = Avisos();
    TIniFile::UnreadableReport relato;
    {
        std::lock_guard<std::mutex> l(a.trava);
        const auto agora = std::chrono::steady_clock::now();
        auto it = a.ditos.find(mensagem);
        if (it != a.ditos.end() && agora - it->second < std::chrono::hours(1)) return;
        if (a.ditos.size() >= 64) a.ditos.clear();
        a.ditos[mensagem] = agora;
        relato = a.relato;
    }
    if (relato)
        relato(mensagem);
    else
        process::WriteStandardErrorNow(mensagem + "\n");
}

std::string ErroLeitura(const fs::path& p, const std::string& causa) {
    return "Não foi possível ler " + p.string() + ": " + causa;
}

std::string ErroLeitura(const fs::path& p, int erro) {
    return ErroLeitura(p, files::Cause(std::error_code(erro, std::generic_category())));
}

// A name the system calls missing may be a link whose target is gone (a share not mounted, a file moved
// away), at the file's name or at one of its folders': that is no missing file, and its defaults would reach
// another server or terminal without a word. The cause, naming the link and the target at the end of its
// chain; empty when nothing is at the name.
std::string LinkSemDestino(const fs::path& p) {
    fs::path caminho;
    for (const fs::path& parte : p) {
        caminho /= parte;
        struct stat st {};
        if (::lstat(caminho.c_str(), &st) != 0) return ""; // nothing at this name: the file is missing
        if (!S_ISLNK(st.st_mode) || ::stat(caminho.c_str(), &st) == 0) continue;
        fs::path alvo = caminho;
        for (int elo = 0; elo < 40; ++elo) {
            std::error_code ec;
            fs::path proximo = fs::read_symlink(alvo, ec);
            if (ec) break;
            alvo = (proximo.is_relative() ? alvo.parent_path() / proximo : proximo).lexically_normal();
            if (::lstat(alvo.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        }
        return (caminho == p ? std::string("é um link para ")
                             : "a pasta " + caminho.string() + " é um link para ") +
               alvo.string() + ", que não existe";
    }
    return "";
}

// The cause of a name that cannot be opened as missing (ENOENT, ENOTDIR): empty when it is missing.
std::string CausaDeAusente(const fs::path& p) {
    const std::string link = LinkSemDestino(p);
    return link.empty() ? "" : ErroLeitura(p, link);
}

} // namespace

void TIniFile::SetUnreadableReport(UnreadableReport report) {
    std::lock_guard<std::mutex> l(Avisos().trava);
    Avisos().relato = std::move(report);
}

TIniFile::TIniFile(fs::path path, Holds holds) : path_(std::move(path)), holds_(holds) {}

std::shared_ptr<const TIniFile::Content> TIniFile::Load() const {
    // The service reads the same few files several times a second: what a file held is kept while the file
    // is the same.
    static unchanged::KeptWhileUnchanged<std::shared_ptr<const Content>> lidos(64);
    auto lido = lidos.Get(path_.string(), path_, [&] { return std::make_shared<const Content>(LoadFile()); });
    if (!lido) {
        // A missing file reads as empty, without an open; one that is there but cannot be looked at (a
        // folder on its way without access) is said.
        struct stat st {};
        std::string erro;
        if (::stat(path_.c_str(), &st) != 0)
            erro = errno == ENOENT || errno == ENOTDIR ? CausaDeAusente(path_) : ErroLeitura(path_, errno);
        if (erro.empty()) return std::make_shared<const Content>();
        auto c = std::make_shared<Content>();
        c->error = std::move(erro);
        lido = c;
    }
    if (!(*lido)->error.empty()) Avisar((*lido)->error);
    return *lido;
}

TIniFile::Content TIniFile::LoadFile() const {
    Content c;
    // Without blocking: a FIFO at the name must not hold the reader until someone writes into it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        c.error = errno == ENOENT || errno == ENOTDIR ? CausaDeAusente(path_) : ErroLeitura(path_, errno);
        return c;
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        c.error = ErroLeitura(path_, errno);
    } else if (S_ISDIR(st.st_mode)) {
        c.error = ErroLeitura(path_, EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        // A device or a FIFO (a link to /dev/zero would never end).
        c.error = ErroLeitura(path_, "o nome não é um arquivo comum");
    } else {
        char bloco[65536];
        for (;;) {
            const ssize_t n = ::read(fd, bloco, sizeof bloco);
            if (n > 0) {
                bytes.append(bloco, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                c.error = ErroLeitura(path_, errno);
                break;
            }
        }
    }
    ::close(fd);
    if (!c.error.empty()) return c; // nothing of a file read halfway
    std::string_view view(bytes);
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    std::string txt;
    if (text::IsValidUtf8(view)) {
        txt = std::string(view);
    } else {
        txt = text::Cp1252ToUtf8(view);
        c.cp1252 = true;
    }
    std::string line;
    std::istringstream ls(txt);
    while (std::getline(ls, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c.lines.push_back(line);
    }
    return c;
}

void TIniFile::Save(const Content& c) const {
    std::string out;
    for (const auto& l : c.lines)
        out += l + "\n";
    // Every byte that was read comes back as it was: the writes take no value the code page cannot hold.
    if (std::string bytes; c.cp1252)
        out = text::TryUtf8ToCp1252(out, bytes) ? std::move(bytes) : text::Utf8ToCp1252(out);
    std::error_code ec;
    const bool ok = (path_.parent_path().empty() || files::CreateFolders(path_.parent_path(), ec)) &&
                    files::WriteWhole(path_, out, ec,
                                      holds_ == Holds::Password ? files::kPrivateSettings : files::kSettings);
    if (ok) return;
    throw EInOutError("Não foi possível gravar " + path_.string() + ": " + files::Cause(ec));
}

namespace {

std::string ValueOf(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
                    const std::string& def) {
    std::string value = def;
    EachLineOfSection(lines, section, [&](size_t i) {
        std::string k, v;
        if (!SplitKeyLine(lines[i], k, v) || !text::AnsiSameText(k, key)) return true;
        value = Unquote(v);
        return false;
    });
    return value;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    return ValueOf(Load()->lines, section, key, def);
}

bool TIniFile::ReadStringChecked(const std::string& section, const std::string& key, const std::string& def,
                                 std::string& value, std::string& error) const {
    const auto c = Load();
    error = c->error;
    value = error.empty() ? ValueOf(c->lines, section, key, def) : def;
    return error.empty();
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::SectionExists(const std::string& section) const {
    return EachLineOfSection(Load()->lines, section, [](size_t) { return false; }) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    for (const auto& k : ReadSection(section))
        if (text::AnsiSameText(k, key)) return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    const auto c = Load();
    EachLineOfSection(c->lines, section, [&](size_t i) {
        std::string k, v;
        if (SplitKeyLine(c->lines[i], k, v) && !k.empty()) keys.push_back(k);
        return true;
    });
    return keys;
}

std::string TIniFile::ReadError() const {
    return Load()->error;
}

void TIniFile::Put(Content& c, const Value& v) {
    int lastInSection = -1;
    bool replaced = false;
    const int sectionLine = EachLineOfSection(c.lines, v.section, [&](size_t i) {
        std::string k, old;
        if (!text::Trim(c.lines[i]).empty()) lastInSection = static_cast<int>(i);
        if (!SplitKeyLine(c.lines[i], k, old) || !text::AnsiSameText(k, v.key)) return true;
        c.lines[i] = k + "=" + v.value;
        replaced = true;
        return false;
    });
    if (replaced) return;
    lastInSection = std::max(lastInSection, sectionLine);
    if (sectionLine < 0) {
        if (!c.lines.empty() && !text::Trim(c.lines.back()).empty()) c.lines.emplace_back("");
        c.lines.push_back("[" + v.section + "]");
        c.lines.push_back(v.key + "=" + v.value);
    } else {
        c.lines.insert(c.lines.begin() + lastInSection + 1, v.key + "=" + v.value);
    }
}

namespace {

// The writes of the settings files of one folder, one at a time across the processes of the program (the
// service completing its connection file while the configuration program saves it): each reads the file,
// changes its values and puts the whole file in place, and without this lock the one that read first would
// put back the file without the other's values. The lock is the folder's own (flock on its descriptor): it
// holds no file, and ends with the process. A writer that does not let it go within kEsperaMs (stopped, say)
// does not stop the write.
class TravaPastaIni {
public:
    explicit TravaPastaIni(const fs::path& pasta) {
        fd_ = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= fim) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~TravaPastaIni() {
        if (fd_ >= 0) ::close(fd_); // the lock goes with the descriptor
    }
    TravaPastaIni(const TravaPastaIni&) = delete;
    TravaPastaIni& operator=(const TravaPastaIni&) = delete;

private:
    static constexpr int kEsperaMs = 5000;
    int fd_ = -1;
};

} // namespace

std::string TIniFile::RefusedValue(const Value& v) {
    if (v.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) return "";
    // The value itself is not told: it may be a password.
    return "o valor da chave " + v.key + " da seção [" + v.section +
           "] tem uma quebra de linha (CR ou LF) ou um caractere NUL, que uma linha do arquivo não guarda";
}

void TIniFile::WriteStrings(const std::vector<Value>& values) {
    for (const Value& v : values)
        if (const std::string recusa = RefusedValue(v); !recusa.empty())
            throw EInOutError("Não foi possível gravar " + path_.string() + ": " + recusa +
                              "; nada foi gravado");
    std::error_code ec;
    if (!path_.parent_path().empty()) files::CreateFolders(path_.parent_path(), ec);
    TravaPastaIni trava(path_.parent_path());
    Content c = *Load(); // read under the lock: what another process wrote a moment ago is kept
    // Written over, a file that could not be read would lose every other line it holds.
    if (!c.error.empty()) throw EInOutError(c.error + "; nada foi gravado");
    for (const Value& v : values) {
        // A file kept in Windows-1252 holds only what that code page can: anything else would come back
        // as "?", a password that is no longer the one typed. The value itself is not told: it may be one.
        if (std::string bytes; c.cp1252 && !text::TryUtf8ToCp1252(v.value, bytes))
            throw EInOutError("Não foi possível gravar " + path_.string() + ": o valor da chave " + v.key +
                              " da seção [" + v.section +
                              "] tem caracteres que a codificação do arquivo (Windows-1252) não guarda");
        Put(c, v);
    }
    Save(c);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteStrings({{section, key, value}});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}
