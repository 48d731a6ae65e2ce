#include "platform/files.h"

#include "platform/format.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {

namespace {

bool Falha(std::error_code& ec, int err) {
    ec.assign(err, std::generic_category());
    return false;
}

// A folder made here gets its mode by its own descriptor: the name may have been replaced meanwhile.
bool PastaNova(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, kFolderMode) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool CreateFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    if (folder.empty()) return true;
    fs::path atual;
    for (const fs::path& parte : folder.lexically_normal()) {
        atual /= parte;
        if (parte.empty() || parte == "/" || parte == "." || parte == "..") continue;
        if (::mkdir(atual.c_str(), kFolderMode) == 0) {
            if (!PastaNova(atual)) return Falha(ec, errno);
            continue;
        }
        const int err = errno;
        struct stat st;
        if (err != EEXIST || ::stat(atual.c_str(), &st) != 0) return Falha(ec, err);
        if (!S_ISDIR(st.st_mode)) return Falha(ec, ENOTDIR);
    }
    return true;
}

int OpenForWriting(const fs::path& file, Open how, std::error_code& ec) {
    ec.clear();
    // O_NONBLOCK until the file is known to be regular: a FIFO planted at the name must not hold us.
    constexpr int kBase = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int extra = how == Open::Append ? O_APPEND : 0;
    for (int tentativa = 0; tentativa < 8; ++tentativa) {
        bool nova = true;
        int fd = ::open(file.c_str(), kBase | extra | O_CREAT | O_EXCL, kFileMode);
        if (fd < 0 && errno == EEXIST && how == Open::Append) {
            nova = false;
            fd = ::open(file.c_str(), kBase | extra);
            if (fd < 0 && errno == ENOENT) continue; // removed in between: make it again
        }
        if (fd < 0) {
            Falha(ec, errno);
            return -1;
        }
        struct stat st;
        const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
        if (err != 0) {
            ::close(fd);
            Falha(ec, err);
            return -1;
        }
        if ((nova && ::fchmod(fd, kFileMode) != 0) || ::fcntl(fd, F_SETFL, extra) != 0) {
            const int erro = errno;
            ::close(fd);
            Falha(ec, erro);
            return -1;
        }
        return fd;
    }
    Falha(ec, ENOENT);
    return -1;
}

std::string Cause(const std::error_code& ec) {
    if (ec == std::errc::too_many_symbolic_link_levels)
        return "o nome é um link simbólico, que não é seguido; o arquivo não foi alterado";
    if (ec == std::errc::invalid_argument || ec == std::errc::no_such_device_or_address)
        return "o nome não é um arquivo comum; nada foi gravado";
    return ec.message();
}

bool WriteAll(int fd, std::string_view bytes, std::error_code& ec) {
    ec.clear();
    size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Falha(ec, n < 0 ? errno : EIO);
        feito += static_cast<size_t>(n);
    }
    return true;
}

bool WriteWhole(const fs::path& file, std::string_view content, std::error_code& ec, const Whole& how) {
    ec.clear();
    struct stat antes;
    const bool existe = ::lstat(file.c_str(), &antes) == 0;
    if (existe && how.refuseOther && !S_ISREG(antes.st_mode))
        return Falha(ec, S_ISLNK(antes.st_mode) ? ELOOP : EINVAL);
    const bool comum = existe && S_ISREG(antes.st_mode);
    const fs::path pasta = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string modelo = (pasta / ".").string() + file.filename().string() + ".XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) return Falha(ec, errno);
    // The owner is kept where the system lets this process give the file away; failing that, the file is
    // this process's, with the mode asked. A link planted at the name after the check above is replaced by
    // the rename, never followed.
    if (comum) (void)!::fchown(fd, antes.st_uid, antes.st_gid);
    const mode_t modo = comum && how.keepMode ? antes.st_mode & 0777 : how.mode;
    bool ok = ::fchmod(fd, modo) == 0 ? WriteAll(fd, content, ec) : Falha(ec, errno);
    if (::close(fd) != 0 && ok) ok = Falha(ec, errno);
    if (ok && ::rename(modelo.c_str(), file.c_str()) != 0) ok = Falha(ec, errno);
    if (!ok) ::unlink(modelo.c_str());
    return ok;
}

bool MakePrivate(const fs::path& file, unsigned& before, std::error_code& ec) {
    ec.clear();
    before = 0;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Falha(ec, errno);
    bool ok = ::fstat(fd, &st) == 0;
    int err = errno;
    if (ok && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
        before = st.st_mode & 07777;
        ok = ::fchmod(fd, kPrivateFileMode) == 0;
        err = errno;
    } else if (ok) {
        ok = false; // replaced meanwhile by something that needs nothing
        err = 0;
    }
    ::close(fd);
    if (!ok && err != 0) return Falha(ec, err);
    return ok;
}

fs::path WriteNew(const fs::path& folder, const std::string& stem, const std::string& extension,
                  std::string_view content, std::error_code& ec) {
    ec.clear();
    // Written whole under a hidden name first and then linked to its own: a reader (the spool's replay in
    // another process) never sees the file half written, and a name that is taken is never written over.
    std::string modelo = (folder / ".").string() + stem + extension + ".XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) {
        Falha(ec, errno);
        return {};
    }
    bool ok = ::fchmod(fd, kFileMode) == 0 ? WriteAll(fd, content, ec) : Falha(ec, errno);
    if (::close(fd) != 0 && ok) ok = Falha(ec, errno);
    fs::path feito;
    for (int n = 1; ok && n < 1000 && feito.empty(); ++n) {
        std::string nome = stem;
        if (n > 1) nome.append("_").append(IntToStr(n));
        const fs::path arquivo = folder / nome.append(extension);
        if (::link(modelo.c_str(), arquivo.c_str()) == 0) {
            feito = arquivo;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
            // A file system without hard links: the file is made at its name and written there.
            const int direto = OpenForWriting(arquivo, Open::Exclusive, ec);
            if (direto < 0) {
                if (ec == std::errc::file_exists) continue;
                ok = false;
                break;
            }
            ok = WriteAll(direto, content, ec);
            if (::close(direto) != 0 && ok) ok = Falha(ec, errno);
            if (ok) feito = arquivo;
        } else if (errno != EEXIST) {
            ok = Falha(ec, errno);
        }
    }
    if (ok && feito.empty()) Falha(ec, EEXIST);
    ::unlink(modelo.c_str());
    return feito;
}

} // namespace files
