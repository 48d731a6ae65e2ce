// What the program writes gets fixed modes whatever the umask, and nothing planted at a name (a link, a FIFO)
// is followed, opened or changed.
#include "platform/files.h"
#include "platform/ini.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ProgramFiles, ModesWhateverTheUmask) {
    for (unsigned mascara : {0000u, 0077u, 0022u}) {
        SCOPED_TRACE(mascara);
        const fs::path raiz = testsupport::MakeTempDir("files_");
        testsupport::ProcessUmask umask(mascara);
        std::error_code ec;
        ASSERT_TRUE(files::CreateFolders(raiz / "a" / "b", ec)) << ec.message();
        ASSERT_TRUE(files::CreateFolders(raiz / "a" / "b", ec)); // already there
        EXPECT_EQ(testsupport::ModeOf(raiz / "a"), 0755);
        EXPECT_EQ(testsupport::ModeOf(raiz / "a" / "b"), 0755);

        const int fd = files::OpenForWriting(raiz / "a" / "log.txt", files::Open::Append, ec);
        ASSERT_GE(fd, 0) << ec.message();
        ::close(fd);
        ASSERT_TRUE(files::WriteWhole(raiz / "a" / "inteiro.txt", "x", ec));
        const fs::path nova = files::WriteNew(raiz / "a", "novo", ".log", "y", ec);
        TIniFile(raiz / "a" / "Conf" / "Pdv.ini").WriteString("CONFIGURAÇÃO", "PDV", "1");
        // A settings file that holds the database's password is its owner's alone.
        TIniFile(raiz / "a" / "Conf" / "PDVService.ini", TIniFile::Holds::Password)
            .WriteString("BANCO DE DADOS", "SENHA", "x");
        EXPECT_EQ(testsupport::ModeOf(raiz / "a" / "Conf"), 0755);
        for (const fs::path& f :
             {raiz / "a" / "log.txt", raiz / "a" / "inteiro.txt", nova, raiz / "a" / "Conf" / "Pdv.ini"})
            EXPECT_EQ(testsupport::ModeOf(f), 0644) << f;
        EXPECT_EQ(testsupport::ModeOf(raiz / "a" / "Conf" / "PDVService.ini"), 0600);
        fs::remove_all(raiz);
    }
}

TEST(ProgramFiles, NothingPlantedAtANameIsFollowedOrOpened) {
    const fs::path raiz = testsupport::MakeTempDir("files_");
    const fs::path alvo = raiz / "alvo.txt", link = raiz / "link.txt", fifo = raiz / "fifo.txt";
    std::ofstream(alvo) << "intacto";
    fs::create_symlink(alvo, link);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::error_code ec;
    for (files::Open modo : {files::Open::Append, files::Open::Exclusive}) {
        EXPECT_LT(files::OpenForWriting(link, modo, ec), 0);
        EXPECT_NE(ec, std::error_code());
        EXPECT_LT(files::OpenForWriting(fifo, modo, ec), 0); // refused at once, never waiting for a reader
    }
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");

    // A settings file is never written through a link at its name: the write fails naming the file, and the
    // link and what it points at stay as they were.
    EXPECT_FALSE(files::WriteWhole(link, "outro", ec, files::kSettings));
    EXPECT_EQ(ec, std::errc::too_many_symbolic_link_levels);
    for (TIniFile::Holds h : {TIniFile::Holds::Settings, TIniFile::Holds::Password}) {
        try {
            TIniFile(link, h).WriteString("S", "K", "V");
            ADD_FAILURE() << "written through the link";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(link.string() + ": o nome é um link simbólico"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");
    // One that exists keeps its mode, and its owner where this process may give it (as root); a password
    // file becomes its owner's alone.
    const fs::path comum = raiz / "comum.ini", senha = raiz / "senha.ini";
    const uid_t dono = ::geteuid() == 0 ? 4321 : ::geteuid();
    for (const fs::path& f : {comum, senha}) {
        std::ofstream(f) << "[S]\nK=1\n";
        fs::permissions(f, fs::perms(0640));
        ASSERT_EQ(::chown(f.c_str(), dono, static_cast<gid_t>(-1)), 0);
    }
    TIniFile(comum).WriteString("S", "K", "2");
    TIniFile(senha, TIniFile::Holds::Password).WriteString("S", "K", "2");
    EXPECT_EQ(testsupport::ModeOf(comum), 0640);
    EXPECT_EQ(testsupport::ModeOf(senha), 0600);
    for (const fs::path& f : {comum, senha}) {
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, dono) << f;
    }
    EXPECT_EQ(testsupport::ReadFile(comum), "[S]\nK=2\n");
    fs::remove(comum);
    fs::remove(senha);

    // A whole file replaces a link at its name and leaves what it pointed at alone.
    ASSERT_TRUE(files::WriteWhole(link, "novo", ec));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::ReadFile(link), "novo");
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");

    // A new file never takes a name in use: the next number is taken.
    EXPECT_EQ(files::WriteNew(raiz, "alvo", ".txt", "z", ec), raiz / "alvo_2.txt");
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(raiz))
        nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"alvo.txt", "alvo_2.txt", "fifo.txt", "link.txt"}));
    fs::remove_all(raiz);
}

// Two processes of the program writing one settings file at once (the service completing the connection
// file while the configuration program saves it): each value written is in the file afterwards.
TEST(ProgramFiles, TwoProcessesWritingOneSettingsFileLoseNoValue) {
    const fs::path raiz = testsupport::MakeTempDir("files_");
    const fs::path arquivo = raiz / "Conf" / "comum.ini";
    constexpr int kValores = 60;
    std::vector<pid_t> filhos;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int codigo = 0;
            try {
                for (int i = 0; i < kValores; ++i)
                    TIniFile(arquivo, TIniFile::Holds::Password)
                        .WriteString("S", "P" + std::to_string(p) + "_" + std::to_string(i), "v");
            } catch (...) {
                codigo = 1;
            }
            ::_exit(codigo);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TIniFile ini(arquivo);
    EXPECT_EQ(ini.ReadSection("S").size(), 2u * kValores) << testsupport::ReadFile(arquivo);
    EXPECT_EQ(testsupport::ModeOf(arquivo), 0600);
    fs::remove_all(raiz);
}
