#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;

namespace {

class LogFiles : public ::testing::Test {
protected:
    testsupport::TempStationRoot root;
    std::string prog = NomeExecutavel();

    fs::path LogDir() const { return root.Path() / "LOG"; }
    // Every hour file written below the log root.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> r;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(LogDir(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) r.push_back(it->path());
        return r;
    }
};

TEST_F(LogFiles, ProgramNameIsTheWholeFileNameWithoutAPoint) {
    EXPECT_EQ(prog, "test_foundation");
}

TEST_F(LogFiles, HourFileNamesAndDayFolders) {
    struct Case {
        TDateTime at;
        const char* folder;
        const char* suffix;
    } cases[] = {
        {EncodeDateTime(2025, 6, 9, 14, 5, 7, 42), "2025/06/09", "_20256914.txt"},
        {EncodeDateTime(2025, 6, 9, 0, 30, 0), "2025/06/09", "_2025690.txt"},
        {EncodeDateTime(2025, 6, 9, 23, 59, 59, 999), "2025/06/09", "_20256923.txt"},
        {EncodeDateTime(2025, 1, 11, 1, 0, 0), "2025/01/11", "_20251111.txt"},
        {EncodeDateTime(2025, 11, 1, 1, 0, 0), "2025/11/01", "_20251111.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaminhoArquivoLog(c.at), (LogDir() / prog / c.folder / (prog + c.suffix)).string())
            << c.suffix;
    }
    EXPECT_FALSE(fs::exists(LogDir())) << "the path alone creates nothing";
}

TEST_F(LogFiles, LinesCarryTheTimeStampAndTheMessageAsGiven) {
    TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    GravarLinhaLog("Pausa 3 minutos", at);
    GravarLinhaLog("  com brancos  ", IncMilliSecond(at, 1));
    GravarLinhaLog("linha 1\nlinha 2", IncMilliSecond(at, 2));
    GravarLinhaLog("", at);
    GravarLinhaLog(" \t\r\n ", at);
    EXPECT_EQ(ReadFile(CaminhoArquivoLog(at)), "2025-06-09 14:05:07.042 Pausa 3 minutos\n"
                                               "2025-06-09 14:05:07.043   com brancos  \n"
                                               "2025-06-09 14:05:07.044 linha 1\nlinha 2\n");
    // A new hour and a new day each start a file of their own, creating the folders they need.
    GravarLinhaLog("hora nova", EncodeDateTime(2025, 6, 9, 15, 0, 0));
    GravarLinhaLog("dia novo", EncodeDateTime(2026, 1, 1, 0, 0, 0, 5));
    EXPECT_EQ(ReadFile(CaminhoArquivoLog(EncodeDateTime(2025, 6, 9, 15, 0, 0))),
              "2025-06-09 15:00:00.000 hora nova\n");
    EXPECT_EQ(ReadFile(LogDir() / prog / "2026/01/01" / (prog + "_2026110.txt")),
              "2026-01-01 00:00:00.005 dia novo\n");
    EXPECT_EQ(Files().size(), 3u);
}

TEST_F(LogFiles, AFileMovedOrRemovedMeanwhileIsMadeAgain) {
    TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    const fs::path file = CaminhoArquivoLog(at), moved = root.Path() / "guardado.txt";
    GravarLinhaLog("primeira", at);
    fs::rename(file, moved);
    GravarLinhaLog("segunda", IncMilliSecond(at, 1));
    EXPECT_EQ(ReadFile(moved), "2025-06-09 14:05:07.042 primeira\n");
    EXPECT_EQ(ReadFile(file), "2025-06-09 14:05:07.043 segunda\n");
    fs::remove_all(LogDir());
    GravarLinhaLog("terceira", IncMilliSecond(at, 2));
    EXPECT_EQ(ReadFile(file), "2025-06-09 14:05:07.044 terceira\n");
    // Another file put in its place.
    fs::remove(file);
    std::ofstream(file) << "outro\n";
    GravarLinhaLog("quarta", IncMilliSecond(at, 3));
    EXPECT_EQ(ReadFile(file), "outro\n2025-06-09 14:05:07.045 quarta\n");
    // Back to an earlier hour, and on to the next: each line in its own hour's file.
    GravarLinhaLog("seguinte", EncodeDateTime(2025, 6, 9, 15, 0, 0));
    GravarLinhaLog("quinta", IncMilliSecond(at, 4));
    EXPECT_EQ(ReadFile(file), "outro\n2025-06-09 14:05:07.045 quarta\n2025-06-09 14:05:07.046 quinta\n");
}

// Under umask 000 (a unit or a shell may have it) the log stays the program's own: folders 0755, files 0644.
// A link planted at the next hour's file name is left as it is, and nothing is written where it points: the
// lines of that hour are lost, and standard error says so once.
TEST_F(LogFiles, ModesWhateverTheUmaskAndALinkAtTheNextHoursNameLeftUntouched) {
    testsupport::ProcessUmask umask(0);
    const TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    const TDateTime depois = EncodeDateTime(2025, 6, 9, 15, 0, 1);
    GravarLinhaLog("esta hora", at);
    for (fs::path p = fs::path(CaminhoArquivoLog(at)).parent_path(); p != root.Path(); p = p.parent_path())
        EXPECT_EQ(testsupport::ModeOf(p), 0755) << p;
    EXPECT_EQ(testsupport::ModeOf(CaminhoArquivoLog(at)), 0644);

    const fs::path alvo = root.Path() / "alvo.txt", ausente = root.Path() / "ausente.txt";
    std::ofstream(alvo) << "intacto\n";
    struct Caso {
        TDateTime hora;
        fs::path destino;
    } casos[] = {{depois, alvo}, {IncSecond(depois, 3600), ausente}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        const fs::path proxima = CaminhoArquivoLog(c.hora);
        fs::create_symlink(c.destino, proxima);
        testing::internal::CaptureStderr();
        GravarLinhaLog("hora seguinte", c.hora);
        GravarLinhaLog("outra linha", IncMilliSecond(c.hora, 1));
        const std::string aviso = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::is_symlink(proxima));
        EXPECT_EQ(fs::read_symlink(proxima), c.destino);
        EXPECT_EQ(testsupport::Occurrences(aviso, proxima.string()), 1u) << aviso;
    }
    EXPECT_EQ(ReadFile(alvo), "intacto\n");
    EXPECT_FALSE(fs::exists(ausente));
    EXPECT_EQ(ReadFile(CaminhoArquivoLog(at)), "2025-06-09 14:05:07.042 esta hora\n");
}

// A log that cannot be written (its folder read-only or not a folder, its file past what may be written, as
// on a full disk) loses its lines, but standard error, which the journal keeps, says so: the file and the
// system's cause, once per hour and cause, not once per line.
TEST_F(LogFiles, AnUnwritableLogIsSaidOnStandardErrorOncePerHourAndCause) {
    const TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42), depois = IncSecond(at, 3600);
    struct Caso {
        const char* nome;
        int causa;
        std::function<void()> preparar;
    };
    const std::string longa(6000, 'x');
    std::vector<Caso> casos = {
        {"not a folder", ENOTDIR, [&] { root.WriteFile("LOG/" + prog, "um arquivo"); }},
        {"past the size a file may have", EFBIG, [] {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limite{4096, RLIM_INFINITY};
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
         }}};
    if (::geteuid() != 0) // root writes into a read-only folder all the same
        casos.push_back({"read-only", EACCES, [&] {
                             fs::create_directories(LogDir());
                             fs::permissions(LogDir(), fs::perms(0555));
                         }});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::permissions(root.Path(), fs::perms(0755));
        if (fs::exists(LogDir())) fs::permissions(LogDir(), fs::perms(0755));
        fs::remove_all(LogDir());
        testing::internal::CaptureStderr();
        c.preparar();
        for (TDateTime hora : {at, depois})
            for (int i = 0; i < 3; ++i)
                GravarLinhaLog(longa, IncMilliSecond(hora, i));
        const rlimit livre{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &livre);
        const std::string aviso = testing::internal::GetCapturedStderr();
        const std::string causa = std::error_code(c.causa, std::generic_category()).message();
        for (TDateTime hora : {at, depois}) {
            EXPECT_EQ(testsupport::Occurrences(aviso, CaminhoArquivoLog(hora)), 1u) << aviso;
            EXPECT_NE(
                aviso.find(prog + ": log não gravado: " + CaminhoArquivoLog(hora) + ": " + causa + "\n"),
                std::string::npos)
                << aviso;
        }
        EXPECT_EQ(testsupport::Occurrences(aviso, "\n"), 2u) << aviso;
    }
    if (fs::exists(LogDir())) fs::permissions(LogDir(), fs::perms(0755));
}

// The same for a read-only log folder, the station's usual case, which root does not meet (it writes into a
// read-only folder all the same): as root the writer runs in a child process as the unprivileged "nobody".
TEST_F(LogFiles, AReadOnlyLogFolderIsSaidOnStandardErrorOncePerHourAlsoUnderRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the read-only case of the test above runs in this process";
    const TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42), depois = IncSecond(at, 3600);
    fs::permissions(root.Path(), fs::perms(0755));
    fs::create_directories(LogDir());
    fs::permissions(LogDir(), fs::perms(0555));
    const fs::path avisos = root.Path() / "stderr.txt";
    const int fd = ::open(avisos.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::dup2(fd, STDERR_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0)
            ::_exit(2);
        for (TDateTime hora : {at, depois})
            for (int i = 0; i < 3; ++i)
                GravarLinhaLog("linha", IncMilliSecond(hora, i));
        ::_exit(0);
    }
    ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string aviso = ReadFile(avisos);
    const std::string causa = std::error_code(EACCES, std::generic_category()).message();
    for (TDateTime hora : {at, depois})
        EXPECT_EQ(testsupport::Occurrences(aviso, prog + ": log não gravado: " + CaminhoArquivoLog(hora) +
                                                      ": " + causa + "\n"),
                  1u)
            << aviso;
    EXPECT_EQ(testsupport::Occurrences(aviso, "\n"), 2u) << aviso;
    fs::permissions(LogDir(), fs::perms(0755));
}

// Standard error may be a pipe nobody reads (full) or whose reader is gone: saying that the log cannot be
// written must neither hold the writer (it holds the log's lock, every thread would wait behind it) nor end
// the process (a write into a pipe without a reader raises SIGPIPE).
TEST_F(LogFiles, StandardErrorThatTakesNothingNeverHoldsNorEndsTheWriter) {
    root.WriteFile("LOG/" + prog, "um arquivo"); // every hour's file fails, and wants to be said
    struct Caso {
        const char* nome;
        bool semLeitor;
    } casos[] = {{"a full pipe", false}, {"a pipe without its reader", true}};
    int hora = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        ASSERT_EQ(::fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
        const std::string bloco(4096, 'z');
        while (::write(p[1], bloco.data(), bloco.size()) > 0) {
        }
        ASSERT_EQ(::fcntl(p[1], F_SETFL, 0), 0); // blocking again, as a pipe is handed to a process
        if (c.semLeitor) ::close(p[0]);
        const int salvo = ::dup(STDERR_FILENO);
        ::dup2(p[1], STDERR_FILENO);
        std::atomic<bool> feito{false};
        std::thread escritor([&] {
            for (int i = 0; i < 20; ++i, ++hora)
                GravarLinhaLog("linha", IncSecond(EncodeDateTime(2025, 6, 9, 0, 0, 0), 3600 * hora));
            feito = true;
        });
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!feito && std::chrono::steady_clock::now() < fim)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool terminou = feito;
        // Let a writer that waits go, whatever happened.
        if (!c.semLeitor) {
            ::fcntl(p[0], F_SETFL, O_NONBLOCK);
            char lixo[4096];
            while (!feito)
                if (::read(p[0], lixo, sizeof lixo) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::close(p[0]);
        }
        escritor.join();
        ::dup2(salvo, STDERR_FILENO);
        ::close(salvo);
        ::close(p[1]);
        EXPECT_TRUE(terminou) << "the writer waited for a reader of standard error";
    }
}

TEST_F(LogFiles, LinesOfConcurrentWritersNeverMix) {
    constexpr int kThreads = 4, kLines = 300;
    const TDateTime at = EncodeDateTime(2025, 6, 9, 14, 5, 7, 42);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            const std::string text(1000 + t, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                GravarLinhaLog(text, at);
        });
    for (auto& w : writers)
        w.join();
    std::istringstream in(ReadFile(CaminhoArquivoLog(at)));
    std::map<std::string, int> counts;
    for (std::string line; std::getline(in, line);)
        ++counts[line];
    ASSERT_EQ(counts.size(), static_cast<size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ((counts["2025-06-09 14:05:07.042 " + std::string(1000 + t, static_cast<char>('a' + t))]),
                  kLines);
}

TEST_F(LogFiles, BlankMessagesCreateNothing) {
    EscreverLog("   ");
    EscreverLogSistema("");
    EscreverLogErro(""); // "ERRO->" alone is not blank: it is written
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(ReadFile(files[0]).find(" ERRO->\n"), std::string::npos);
    fs::remove_all(LogDir());
    EscreverLog(" \t ");
    EXPECT_FALSE(fs::exists(LogDir()));
}

TEST_F(LogFiles, WritersReplaceOrKeepAccents) {
    EscreverLog("Ação concluída");
    EscreverLogSistema("Ação concluída");
    EscreverLogErro("Falha");
    std::string content;
    for (const auto& f : Files())
        content += ReadFile(f); // two files only when the hour turned meanwhile
    std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} (.*)\n)");
    std::vector<std::string> messages;
    for (std::sregex_iterator it(content.begin(), content.end(), line), end; it != end; ++it)
        messages.push_back((*it)[1]);
    EXPECT_EQ(messages, (std::vector<std::string>{"Acao concluida", "Ação concluída", "ERRO->Falha"}));
}

TEST(LogText, AccentTable) {
    EXPECT_EQ(RemoverAcentos("Évora, Ñandú, São Paulo"), "Evora, Nandu, Sao Paulo");
    EXPECT_EQ(RemoverAcentos("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ"), "aaeouaoaeioucunyAAEOUAOAEIOUCUNY");
    EXPECT_EQ(RemoverAcentos("crème èìòùîäëïö ÈÌÒÙÎÄËÏÖ ß €"), "crème èìòùîäëïö ÈÌÒÙÎÄËÏÖ ß €");
    EXPECT_EQ(RemoverAcentos(std::string("a\xC3") + "\xFF" + "\xC3"), std::string("a\xC3") + "\xFF" + "\xC3");
}

TEST(LogText, ZerosEsquerda) {
    struct Case {
        const char* in;
        int size;
        const char* want;
    } cases[] = {
        {"7", 2, "07"}, {" 5 ", 2, "05"}, {"123", 2, "123"}, {"", 3, "000"}, {"\t42\r\n", 4, "0042"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZerosEsquerda(c.in, c.size), c.want) << c.in;
}

TEST(LogFilesUnwritable, WritersReturnQuietly) {
    testsupport::TempStationRoot root;
    // A regular file where the root should be: no folder can be made below it, whoever runs the test.
    root.WriteFile("root-is-a-file", "x");
    std::string blocked = (root.Path() / "root-is-a-file").string();
    setenv("MORAVEN_ROOT", blocked.c_str(), 1);
    EXPECT_NO_THROW(EscreverLog("perdida"));
    EXPECT_NO_THROW(EscreverLogErro("perdida"));
    EXPECT_NO_THROW(EscreverLogSistema("perdida"));
    // LOG itself a file under a real root.
    setenv("MORAVEN_ROOT", root.Path().c_str(), 1);
    root.WriteFile("LOG", "x");
    EXPECT_NO_THROW(EscreverLog("perdida"));
    EXPECT_EQ(ReadFile(blocked), "x");
    EXPECT_EQ(ReadFile(root.Path() / "LOG"), "x");
}

} // namespace
