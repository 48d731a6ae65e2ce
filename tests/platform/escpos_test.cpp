#include "platform/escpos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace escpos;

namespace {

// Takes ints so that byte values and letters can be mixed in one list. Zero bytes are kept, since
// each value is pushed singly and no C string is involved.
std::string B(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

// A network printer on 127.0.0.1: keeps what each connection sent and answers the real-time status
// requests (DLE EOT n) with the byte given for n; without one it stays silent.
class FakePrinter {
public:
    // The listener is ready before the constructor returns, so a client may connect at once and
    // wait in the backlog until Serve accepts it.
    explicit FakePrinter(std::map<int, int> answers = {}) : answers_(std::move(answers)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays zero, which lets the system pick a free port; getsockname then reads back
        // the one chosen, so tests running side by side don't clash.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: stop_ ends Serve, which joins its client threads before it returns, and
    // only then is the listening socket closed under no one's feet.
    ~FakePrinter() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string Port() const { return "TCP:127.0.0.1:" + std::to_string(port_); }
    // The bytes of each connection, once that many have come and been closed (or two seconds passed).
    std::vector<std::string> Jobs(size_t count) {
        // When the wait runs out the jobs so far are returned as they are, so a missing connection
        // shows up as a failed comparison and not as a hang.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> l(m_);
                // open_ falls to zero only after a client has stored its bytes, so the size alone
                // would not do: a slot exists, still empty, from the moment of accept.
                if (jobs_.size() >= count && open_ == 0) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> l(m_);
        return jobs_;
    }

private:
    void Serve() {
        std::vector<std::thread> clients;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout brings the loop back to look at stop_ at least every 20 ms while
            // nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            size_t index;
            {
                std::lock_guard<std::mutex> l(m_);
                ++open_;
                // The slot is reserved at accept, so jobs_ follows the order of connection even if
                // a later one closes first. The client gets an index because a reference would
                // dangle once the vector grows.
                index = jobs_.size();
                jobs_.emplace_back();
            }
            clients.emplace_back([this, c, index] { Client(c, index); });
        }
        for (auto& t : clients)
            t.join();
    }
    void Client(int c, size_t index) {
        std::string got;
        size_t scanned = 0;
        char buf[512];
        for (;;) {
            pollfd p{c, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r == 0) {
                // stop_ is looked at only when the socket has been idle for 20 ms, so bytes that
                // have already arrived are still read.
                if (stop_) break;
                continue;
            }
            ssize_t n = ::read(c, buf, sizeof buf);
            // Zero means the other side closed. An error ends the job as well, and what came
            // before it is still stored.
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            // Answer each complete status request once.
            while (scanned + 3 <= got.size()) {
                // scanned lags behind by up to two bytes, so a request split over two reads is
                // still found: after 10 04 nothing is consumed, and the next byte completes it.
                if (got[scanned] == 0x10 && got[scanned + 1] == 0x04) {
                    auto it = answers_.find(got[scanned + 2]);
                    if (it != answers_.end()) {
                        char a = static_cast<char>(it->second);
                        (void)!::write(c, &a, 1);
                    }
                    // A whole request is stepped over even when it has no answer, so its last byte
                    // can't be taken for the start of another.
                    scanned += 3;
                } else {
                    ++scanned;
                }
            }
        }
        ::close(c);
        {
            std::lock_guard<std::mutex> l(m_);
            jobs_[index] = got;
        }
        // Must come after the bytes are stored: Jobs takes zero here as the sign that the slots
        // are filled.
        --open_;
    }

    // Read by the client threads without the mutex, which holds as long as it isn't changed after
    // construction.
    std::map<int, int> answers_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> open_{0};
    // Guards jobs_, which the accepting thread, the client threads and the test's own thread all
    // touch.
    std::mutex m_;
    std::vector<std::string> jobs_;
    std::thread thread_;
};

// COM and LPT numbers count from one and the devices from zero, so COM010 is read as ten and gives
// /dev/ttyS9, while zero in any spelling is no port. A TCP port left out becomes 9100, and 0 or
// 65536 makes the whole text invalid. Brackets around an IPv6 address are dropped from the path.
TEST(EscPosPort, PortTextsNameTheirKindOfPort) {
    struct Case {
        std::string porta;
        TDeviceType tipo;
        std::string caminho;
        int tcp;
    } cases[] = {
        {"COM1", dtSerial, "/dev/ttyS0", 0},
        {"com3", dtSerial, "/dev/ttyS2", 0},
        {"LPT2", dtParalela, "/dev/lp1", 0},
        {"COM0", dtNenhum, "", 0},
        {"COM", dtNenhum, "", 0},
        {"COM000", dtNenhum, "", 0},
        {"COM010", dtSerial, "/dev/ttyS9", 0},
        {"LPT1000", dtParalela, "/dev/lp999", 0},
        // Past any machine integer: a device that is not there, which opening says.
        {"COM99999999999", dtSerial, "/dev/ttyS99999999998", 0},
        {"LPT2147483648", dtParalela, "/dev/lp2147483647", 0},
        {"TCP:impressora:65536", dtNenhum, "", 0},
        {"TCP:impressora:0", dtNenhum, "", 0},
        {"/dev/ttyUSB0", dtSerial, "/dev/ttyUSB0", 0},
        {"/dev/usb/lp0", dtDispositivo, "/dev/usb/lp0", 0},
        {"TCP:192.168.0.50", dtTCP, "192.168.0.50", 9100},
        {"tcp:impressora:9101", dtTCP, "impressora", 9101},
        {"TCP:[::1]:9102", dtTCP, "::1", 9102},
        {"TCP:host:porta", dtNenhum, "", 0},
        {"TCP:", dtNenhum, "", 0},
        {"RAW:Caixa 1", dtRaw, "Caixa 1", 0},
        {"FILE:saida.prn", dtArquivo, "saida.prn", 0},
        {"/tmp/saida.prn", dtArquivo, "/tmp/saida.prn", 0},
        {"EPSON TM-T20", dtNenhum, "", 0},
        {"", dtNenhum, "", 0},
    };
    for (const auto& c : cases) {
        TEnderecoPorta e = InterpretarPorta(c.porta);
        EXPECT_EQ(e.Tipo, c.tipo) << c.porta;
        EXPECT_EQ(e.Caminho, c.caminho) << c.porta;
        EXPECT_EQ(e.PortaTcp, c.tcp) << c.porta;
    }
}

// Gives each test its own directory and a printer aimed at a file in it. dir has to be declared
// before file, whose initializer uses it.
struct EscPosFile : ::testing::Test {
    fs::path dir = testsupport::MakeTempDir("escpos_");
    fs::path file = dir / "saida.prn";
    TPosPrinter printer;
    void SetUp() override { printer.Porta = file.string(); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(EscPosFile, ReportCopiesGoToTheFileInCodePage850WithTheModelsCommands) {
    // ESC @ resets, ESC t 2 selects code page 850 and ESC 2 restores the default line spacing.
    const std::string init = B({0x1B, '@', 0x1B, 't', 2, 0x1B, '2'});
    // In code page 850 the letters ç and ã are the single bytes 87 and C6. The tag n turns into
    // bold on and off, and e into double width; <b> is not a tag here and is printed as text.
    const std::string body = std::string("Observa\x87\xC6o: ") + B({0x1B, 'E', 1}) + "ok" +
                             B({0x1B, 'E', 0}) + "\n" + "a<b> " + B({0x1D, '!', 0x10}) + "X" +
                             B({0x1D, '!', 0}) + "\n";
    struct Case {
        const char* nome;
        void (*prepara)(TPosPrinter&);
        std::string esperado;
    } cases[] = {
        {"epson, logo by key codes, two lines fed, cut",
         [](TPosPrinter& p) {
             // The logo command carries its length first: 6, 0 announces the six bytes from 48 to
             // the last 1. This case sets no key codes, so the 32, 32 among them are the defaults.
             p.Modelo = ppEscPosEpson;
             p.LinhasEntreCupons = 2;
         },
         init + B({0x1D, '(', 'L', 6, 0, 48, 69, 32, 32, 1, 1}) + body + "\n\n" + B({0x1D, 'V', 1})},
        {"bematech with its own cut, logo ignored, line spacing",
         [](TPosPrinter& p) {
             p.Modelo = ppEscBematech;
             p.ConfigLogo.IgnorarLogo = true;
             // ESC 3 with 40 takes the place of ESC 2 in the opening bytes.
             p.EspacoEntreLinhas = 40;
         },
         B({0x1B, '@', 0x1B, 't', 2, 0x1B, '3', 40}) + body + B({0x1B, 'm'})},
        {"custom model with stored logo 1 0, no cut",
         [](TPosPrinter& p) {
             p.Modelo = ppCustomPos;
             // The two key codes go out as the two parameters of FS p, in this order.
             p.ConfigLogo.KeyCode1 = 1;
             p.ConfigLogo.KeyCode2 = 0;
             p.CortaPapel = false;
             p.LinhasEntreCupons = 1;
         },
         init + B({0x1C, 'p', 1, 0}) + body + "\n"},
    };
    for (const auto& c : cases) {
        // Each case starts without the file, so the bytes read back are its own, and with a fresh
        // printer, so no option carries over.
        fs::remove(file);
        TPosPrinter p;
        p.Porta = file.string();
        c.prepara(p);
        TDanfeEscPos danfe;
        danfe.PosPrinter = &p;
        p.Ativar();
        danfe.ImprimirRelatorio({"Observação: <n>ok</N>", "a<b> <e>X</e>"}, 2);
        p.Desativar();
        // The expected bytes come twice because each of the two copies is a full job, with its own
        // initialization, logo, feed and cut.
        EXPECT_EQ(testsupport::ReadFile(file), c.esperado + c.esperado) << c.nome;
    }
}

// CR LF counts as one break, and the last line gets its line feed though the text has none.
TEST_F(EscPosFile, IgnoredTagsArePrintedAndSeveralLinesInOneTextBreak) {
    printer.IgnorarTags = true;
    printer.Ativar();
    printer.Imprimir("<n>x</n>\r\nsegunda");
    printer.Desativar();
    EXPECT_EQ(testsupport::ReadFile(file), "<n>x</n>\nsegunda\n");
}

TEST_F(EscPosFile, TextFromOutsideCanNeitherCutNorOpenTheDrawer) {
    struct Case {
        std::string in, out;
    };
    // ESC p (drawer pulse), GS V (cut), a cut tag, also one hidden behind a lone "<"; line breaks stay.
    for (const Case& c : {Case{"ID" + B({0x1B, 'p', '0', 0x19, 0x19}) + "X", "ID p0  X"},
                          Case{B({0x1D, 'V', 1}) + "<CORTE>fim<<corte>", " V  CORTE>fim< corte>"},
                          Case{"Deposito:9\r\nTipo:<b>x</n>", "Deposito:9\r\nTipo:<b>x /n>"},
                          Case{"a < b > c", "a < b > c"}}) {
        // Each byte taken out leaves one blank, so the length stays the same. In "<<corte>" the
        // first "<" opens no tag and stays, while the second one does and is blanked.
        EXPECT_EQ(TextoExterno(c.in), c.out);
    }

    // Control bytes in any printed text are blanks; the layout's tags are still commands.
    printer.Modelo = ppEscPosEpson;
    printer.Ativar();
    // Eight of the bytes between A and Z are controls, 7F included, and each becomes a blank; only
    // p and V are left of the two commands.
    printer.Imprimir("<n>" + std::string("A") + B({0x1B, 'p', 0, 0x19, 0x19, 0x1D, 'V', 1, 0x7F}) + "Z</n>");
    printer.Desativar();
    EXPECT_EQ(testsupport::ReadFile(file), B({0x1B, 'E', 1}) + "A p    V  Z" + B({0x1B, 'E', 0}) + "\n");
}

TEST(EscPosQueue, ARawQueueJobGoesToLpOnItsStandardInput) {
    fs::path dir = testsupport::MakeTempDir("escpos_fila_");
    fs::path bin = dir / "bin";
    fs::path tmp = dir / "tmp";
    fs::create_directories(bin);
    fs::create_directories(tmp);
    // The stand-in lp keeps its arguments and what it reads.
    {
        // The inner block closes the script before it is run: its text must be on disk, and Linux
        // refuses to execute a file still open for writing.
        std::ofstream lp(bin / "lp");
        lp << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args").string() << "'\ncat > '"
           << (dir / "job").string() << "'\n";
    }
    // Without the execute bit the search through PATH would pass over this lp.
    fs::permissions(bin / "lp", fs::perms::owner_all);
    // Links planted where a job file of the old predictable name would go.
    { std::ofstream(dir / "alvo") << "intacto"; }
    for (int i = 1; i <= 5; ++i)
        fs::create_symlink(dir / "alvo", tmp / ("tavernel_fila_" + std::to_string(::getpid()) + "_" +
                                                std::to_string(i) + ".prn"));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied, because the pointer from getenv may no longer hold once setenv has changed the
    // variable. A null pointer is kept apart from an empty value, so that the variable can be
    // unset again afterwards.
    const std::string tmpdirAntes = tmpdir ? tmpdir : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    ::setenv("TMPDIR", tmp.string().c_str(), 1);

    TPosPrinter p;
    p.Porta = "RAW:Caixa 1";
    p.Modelo = ppEscPosEpson;
    p.ControlePorta = true;
    p.Ativar();
    p.Imprimir("cupom");
    p.Desativar();

    ::setenv("PATH", path.c_str(), 1);
    if (tmpdir)
        ::setenv("TMPDIR", tmpdirAntes.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // One argument to a line, so "Caixa 1" on a single line shows that the queue name, with its
    // blank, went over as one argument.
    EXPECT_EQ(testsupport::ReadFile(dir / "args"), "-s\n-d\nCaixa 1\n-o\nraw\n");
    EXPECT_EQ(testsupport::ReadFile(dir / "job"), "cupom\n");
    // Had the job been written through one of the links, this text would be gone.
    EXPECT_EQ(testsupport::ReadFile(dir / "alvo"), "intacto");
    fs::remove_all(dir);
}

TEST_F(EscPosFile, AFileTakesNoStatusQuestions) {
    printer.Ativar();
    TPosPrinterStatus s = printer.LerStatusImpressora(1);
    EXPECT_TRUE(s.test(stApenasEscrita));
    // The count shows that no reading error is reported beside the write-only flag.
    EXPECT_EQ(s.count(), 1u);
}

// One port for each way to fail: nobody listening, a missing directory, a text that names no port
// and a device that doesn't exist.
TEST_F(EscPosFile, PortsThatCannotBeOpenedRefuseToActivate) {
    for (std::string porta : {"TCP:127.0.0.1:" + std::to_string(testsupport::UnusedLocalPort()),
                              (dir / "falta" / "x.prn").string(), std::string("EPSON TM-T20"),
                              std::string("/dev/tavernel_nenhum")}) {
        TPosPrinter p;
        p.Porta = porta;
        p.Device.TimeOut = 2000;
        EXPECT_THROW(p.Ativar(), EPosPrinterException) << porta;
        EXPECT_FALSE(p.Ativo()) << porta;
        // A failed activation leaves the port closed, so printing afterwards throws too and the
        // text isn't dropped in silence.
        EXPECT_THROW(p.Imprimir("x"), EPosPrinterException) << porta;
    }
}

// A printer that writes to a file writes it as every file of the program: 0644 whatever the umask, and
// never through a link planted at its name (the link is left, its target unchanged, and the port refuses).
TEST_F(EscPosFile, TheOutputFileIsMadeAsEveryFileOfTheProgramAndNoLinkIsFollowed) {
    for (unsigned mascara : {000u, 022u, 077u}) {
        SCOPED_TRACE(mascara);
        // The mode is settled when a file is made, so the one from the previous umask has to go
        // first. A plain create with 0666 would give 0666, 0644 and 0600 in the three rounds.
        fs::remove(file);
        {
            testsupport::ProcessUmask umask(mascara);
            printer.Ativar();
            printer.Imprimir("x");
            printer.Desativar();
        }
        EXPECT_EQ(testsupport::ModeOf(file), 0644);
    }
    const fs::path alvo = dir / "alvo.txt";
    std::ofstream(alvo) << "intacto";
    // The second target doesn't exist: an open that followed the link would create it, which the
    // last check rules out.
    for (const fs::path& destino : {alvo, dir / "ausente.txt"}) {
        SCOPED_TRACE(destino);
        // Removes the link itself and not its target, so alvo.txt outlasts the second round.
        fs::remove(file);
        fs::create_symlink(destino, file);
        EXPECT_THROW(printer.Ativar(), EPosPrinterException);
        EXPECT_TRUE(fs::is_symlink(file));
    }
    EXPECT_EQ(testsupport::ReadFile(alvo), "intacto");
    EXPECT_FALSE(fs::exists(dir / "ausente.txt"));
}

TEST_F(EscPosFile, TrafficIsLoggedWithoutTheText) {
    printer.ArqLOG = (dir / "log.txt").string();
    printer.Ativar();
    printer.Imprimir("segredo do caixa");
    printer.Desativar();
    std::string log = testsupport::ReadFile(dir / "log.txt");
    EXPECT_NE(log.find("PosPrinter: Ativar - Porta: " + file.string()), std::string::npos) << log;
    // 16 characters of text and the line feed make 17 bytes.
    EXPECT_NE(log.find("PosPrinter: TX 17 bytes"), std::string::npos) << log;
    EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
}

// A sound status byte has the bits of 0x12 set, and the conditions are added to it. For question
// 1, 0x08 is off line and 0x04 the drawer; for question 2, 0x04 is the cover, 0x20 paper out and
// 0x40 an error; for question 4, 0x0C is paper low and 0x60 paper out. So 0x1A reads as 0x12 with
// off line.
TEST(EscPosTcp, StatusAnswersBecomeFlags) {
    struct Case {
        const char* nome;
        std::map<int, int> answers;
        std::vector<TStatusImpressora> flags;
    } cases[] = {
        {"all well", {{1, 0x12}, {2, 0x12}, {4, 0x12}}, {}},
        {"paper near its end", {{1, 0x12}, {2, 0x12}, {4, 0x1E}}, {stPoucoPapel}},
        {"no paper, cover open, off line",
         {{1, 0x1A}, {2, 0x36}, {4, 0x72}},
         {stSemPapel, stOffLine, stTampaAberta}},
        {"drawer and error", {{1, 0x16}, {2, 0x52}, {4, 0x12}}, {stErro, stGavetaAberta}},
        {"silent printer", {}, {stErroLeitura}},
        {"answer that is no status byte", {{1, 0xFF}}, {stErroLeitura}},
    };
    for (const auto& c : cases) {
        FakePrinter fake(c.answers);
        TPosPrinter p;
        p.Porta = fake.Port();
        p.Device.TempoStatus = 200;
        p.Ativar();
        TPosPrinterStatus s = p.LerStatusImpressora(1);
        TPosPrinterStatus esperado;
        for (auto f : c.flags)
            esperado.set(f);
        EXPECT_EQ(s, esperado) << c.nome;
        p.Desativar();
    }
}

TEST(EscPosTcp, WithPortControlEachJobHasAConnectionOfItsOwn) {
    FakePrinter fake;
    TPosPrinter p;
    p.Porta = fake.Port();
    p.ControlePorta = true;
    p.LinhasBuffer = 1;
    p.ConfigLogo.IgnorarLogo = true;
    p.CortaPapel = false;
    TDanfeEscPos danfe;
    danfe.PosPrinter = &p;
    p.Ativar();
    danfe.ImprimirRelatorio({"linha 1", "linha 2"}, 2);
    p.Desativar();
    const std::string job = B({0x1B, '@', 0x1B, 't', 2, 0x1B, '2'}) + "linha 1\nlinha 2\n";
    // The empty first job is the connection that Ativar opens and closes without sending. Each
    // copy then arrives whole on one connection, even with LinhasBuffer at 1.
    EXPECT_EQ(fake.Jobs(3), (std::vector<std::string>{"", job, job}));
}

TEST(EscPosTcp, WithoutPortControlTheConnectionLastsUntilDeactivated) {
    FakePrinter fake({{1, 0x12}, {2, 0x12}, {4, 0x12}});
    TPosPrinter p;
    p.Porta = fake.Port();
    p.Device.TempoStatus = 1000;
    p.Ativar();
    // Asks questions 1, 2 and 4 on the connection already open, so they head the same job as the
    // text below.
    EXPECT_EQ(p.LerStatusImpressora(1).count(), 0u);
    p.Imprimir("ok");
    p.CortarPapel();
    // Has to come before Jobs, which otherwise waits its full two seconds for the connection to
    // close.
    p.Desativar();
    // No Modelo is set, so the cut is ESC m, the same command as in the Bematech case.
    EXPECT_EQ(fake.Jobs(1),
              (std::vector<std::string>{B({0x10, 4, 1, 0x10, 4, 2, 0x10, 4, 4}) + "ok\n" + B({0x1B, 'm'})}));
}

// With PosPrinter left unset the report throws the printer's own exception type, so callers can
// handle it like a port that fails.
TEST(EscPosReport, NeedsAPrinter) {
    TDanfeEscPos danfe;
    EXPECT_THROW(danfe.ImprimirRelatorio({"x"}), EPosPrinterException);
}

TEST(EscPosStatus, FlagNames) {
    EXPECT_EQ(NomeStatus(stSemPapel), "stSemPapel");
    EXPECT_EQ(NomeStatus(stTampaAberta), "stTampaAberta");
    EXPECT_EQ(NomeStatus(stBOF), "stBOF");
}

} // namespace
