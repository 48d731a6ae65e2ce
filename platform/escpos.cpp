/*
 * Turns text with small formatting tags into ESC/POS bytes and carries them to a printer on a
 * serial or parallel device, a TCP socket, a print queue or a file. InterpretarPorta reads the
 * port text into a type and a path, Abrir opens the matching Conexao, and Enviar writes through
 * it. Ativar has to come first: Enviar and LerStatusImpressora raise while ativo_ is false. With
 * ControlePorta the port is closed after each send, so conexao_ may be null while ativo_ is true,
 * and the next send opens it again. The Montar methods only build bytes, which lets
 * ImprimirRelatorio join a whole copy into one send.
 */
#include "platform/escpos.h"

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace escpos {

namespace {

const char ESC = 0x1B, GS = 0x1D, FS = 0x1C, DLE = 0x10, EOT = 0x04, LF = 0x0A;

// Builds the string byte by byte, so zeros inside a command survive: Bytes({ESC, 'E', 0}) is three
// bytes long, where a C string would end at the second.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

// False for an empty text, so "COM" with no number is not taken for a port.
bool Digitos(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The device number of port n (COMn, LPTn) is n - 1, worked out on the digits themselves: a number of any
// length names a device that simply is not there, and opening it says so, where a conversion to a machine
// integer would end its caller. Empty for port 0.
std::string NumeroDispositivo(const std::string& psDigitos) {
    // Drops leading zeros: "007" becomes "7". For a text of zeros alone the search finds nothing,
    // min turns that into the length, and the result is empty.
    std::string n = psDigitos.substr(std::min(psDigitos.find_first_not_of('0'), psDigitos.size()));
    if (n.empty()) return n;
    size_t i = n.size();
    // Subtracts one with a borrow: in "100" both zeros become 9 and the 1 becomes 0, giving "099".
    // The loop cannot run off the front, because the first digit is not zero here.
    while (n[--i] == '0')
        n[i] = '9';
    --n[i];
    // Removes the zero that a borrow left in front ("099" to "99"). A lone "0" stays, since it is
    // the device of port 1.
    if (n.size() > 1 && n[0] == '0') n.erase(0, 1);
    return n;
}

// The error number is an argument so that a caller can save errno before a close overwrites it.
std::string ErroSistema(const std::string& acao, const std::string& alvo, int err) {
    return acao + " '" + alvo + "': " + std::strerror(err);
}

// Never negative: poll would take a negative time as "wait forever", so a deadline already past
// has to read as 0.
int Restante(std::chrono::steady_clock::time_point limite) {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    return ms.count() > 0 ? static_cast<int>(ms.count()) : 0;
}

// B0 marks a speed outside the list; AbrirDispositivo refuses it before it reaches the line, where
// it would mean hanging up.
speed_t Velocidade(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// No port at all: an empty text, or a queue, file or network prefix with nothing after it.
bool PortaVazia(const std::string& porta) {
    const std::string p = text::UpperCase(text::Trim(porta));
    return p.empty() || p == "RAW:" || p == "FILE:" || p == "TCP:";
}

// Decides whether a path gets the termios set-up: "/dev/ttyUSB0" does, "/dev/usb/lp0" is written
// to as a plain device.
bool EhLinhaSerial(const std::string& caminho) {
    return caminho.rfind("/dev/tty", 0) == 0 || caminho.rfind("/dev/rfcomm", 0) == 0;
}

} // namespace

std::string NomeStatus(TStatusImpressora flag) {
    // Indexed by the flag's value, so the names must stay in the order of TStatusImpressora.
    static const std::array<const char*, kQuantidadeStatus> nomes = {
        "stErro",       "stApenasEscrita",  "stPoucoPapel",  "stSemPapel",    "stGavetaAberta",
        "stImprimindo", "stOffLine",        "stTampaAberta", "stErroLeitura", "stSlip",
        "stMICR",       "stAguardandoSlip", "stTOF",         "stBOF"};
    return flag >= 0 && flag < kQuantidadeStatus ? nomes[flag] : "";
}

// Prefixes are matched in the upper-case copy, but what follows them is cut from the original,
// because paths and queue names keep their case. The prefixed forms are tested before the search
// for "/", otherwise "FILE:/tmp/x" would become a path that includes its prefix. A text of no
// valid form returns r untouched, which Abrir reports as an error.
TEnderecoPorta InterpretarPorta(const std::string& psPorta) {
    TEnderecoPorta r;
    const std::string porta = text::Trim(psPorta);
    const std::string maiusculas = text::UpperCase(porta);
    auto numero = [&](size_t prefixo) { return porta.substr(prefixo); };
    // "COM3" gives "/dev/ttyS2" and "LPT1" gives "/dev/lp0". When something other than digits
    // follows, the text goes on to the tests below; "COM0" is refused here, having no device
    // number.
    if ((maiusculas.rfind("COM", 0) == 0 || maiusculas.rfind("LPT", 0) == 0) && Digitos(numero(3))) {
        const std::string n = NumeroDispositivo(numero(3));
        if (n.empty()) return r;
        bool serial = maiusculas[0] == 'C';
        r.Tipo = serial ? dtSerial : dtParalela;
        r.Caminho = (serial ? "/dev/ttyS" : "/dev/lp") + n;
    } else if (maiusculas.rfind("TCP:", 0) == 0) {
        std::string host = porta.substr(4);
        std::string numero = "9100";
        if (!host.empty() && host.front() == '[') { // [IPv6]:port
            size_t fim = host.find(']');
            if (fim == std::string::npos) return r;
            std::string depois = host.substr(fim + 1);
            if (!depois.empty()) {
                if (depois[0] != ':') return r;
                numero = depois.substr(1);
            }
            host = host.substr(1, fim - 1);
        } else if (size_t dois = host.find(':'); dois != std::string::npos && host.rfind(':') == dois) {
            numero = host.substr(dois + 1);
            host = host.substr(0, dois);
        }
        // At most five digits, so the value (99999 at the most) fits an int and from_chars needs
        // no check of its result.
        if (host.empty() || !Digitos(numero) || numero.size() > 5) return r;
        int n = 0;
        std::from_chars(numero.data(), numero.data() + numero.size(), n);
        if (n < 1 || n > 65535) return r;
        r.Tipo = dtTCP;
        r.Caminho = host;
        r.PortaTcp = n;
    } else if (maiusculas.rfind("RAW:", 0) == 0) {
        if (porta.size() == 4) return r;
        r.Tipo = dtRaw;
        r.Caminho = porta.substr(4);
    } else if (maiusculas.rfind("FILE:", 0) == 0) {
        if (porta.size() == 5) return r;
        r.Tipo = dtArquivo;
        r.Caminho = porta.substr(5);
    } else if (porta.rfind("/dev/", 0) == 0) {
        r.Tipo = EhLinhaSerial(porta) ? dtSerial : dtDispositivo;
        r.Caminho = porta;
    } else if (porta.find('/') != std::string::npos) {
        // A path needs a "/" or the FILE: prefix to be taken as a file; a bare word stays
        // unrecognised.
        r.Tipo = dtArquivo;
        r.Caminho = porta;
    }
    return r;
}

// ---- ports ---------------------------------------------------------------------------------------------

class Conexao {
public:
    // Destroying a port without calling Fechar discards what a queue has gathered, which is how a
    // failed send is dropped.
    virtual ~Conexao() = default;
    // Returns only when the port has taken all the bytes; otherwise it raises
    // EPosPrinterException.
    virtual void Escrever(const std::string& bytes) = 0;
    // Whether status questions can be answered on this port.
    virtual bool Bidirecional() const { return false; }
    // One byte within ms; false when none came.
    virtual bool LerByte(unsigned char& b, int ms) { return false; }
    // Drops what is waiting to be read; false when the port was still sending at the bounds.
    virtual bool Descartar() { return true; }
    // Ends the port; a print queue sends its job here.
    virtual void Fechar() {}
};

namespace {

// A file descriptor: device file, serial line, file or socket.
class ConexaoFd : public Conexao {
public:
    // Takes ownership of fd, which the destructor closes. alvo serves only the error messages, and
    // leitura false makes the port write-only for status questions.
    ConexaoFd(int fd, std::string alvo, int timeOut, bool leitura, bool socket)
        : fd_(fd), alvo_(std::move(alvo)), timeOut_(timeOut), leitura_(leitura), socket_(socket) {}
    ~ConexaoFd() override { ::close(fd_); }

    void Escrever(const std::string& bytes) override {
        // One deadline for the whole call: bytes accepted along the way do not extend it. It is
        // looked at only when the port stops taking data.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOut_);
        size_t feito = 0;
        while (feito < bytes.size()) {
            // MSG_NOSIGNAL makes a connection closed by the printer an EPIPE error here instead of
            // a SIGPIPE that could end the process. write has no such flag, hence the separate
            // call for sockets.
            ssize_t n = socket_ ? ::send(fd_, bytes.data() + feito, bytes.size() - feito, MSG_NOSIGNAL)
                                : ::write(fd_, bytes.data() + feito, bytes.size() - feito);
            if (n > 0) {
                feito += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                throw EPosPrinterException(ErroSistema("Erro ao escrever na porta", alvo_, errno));
            // Reached when the port is full for now: waits until it takes data again. A poll that
            // fails or reports an error condition goes round the loop, and the next write gives
            // the real error.
            pollfd p{fd_, POLLOUT, 0};
            int espera = Restante(limite);
            if (espera == 0 || ::poll(&p, 1, espera) == 0)
                throw EPosPrinterException("Tempo esgotado ao escrever na porta '" + alvo_ + "'");
        }
    }
    bool Bidirecional() const override { return leitura_; }
    bool LerByte(unsigned char& b, int ms) override {
        if (!leitura_) return false;
        // The deadline is fixed once, so a poll broken off by a signal resumes with the time left
        // rather than the full ms.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, Restante(limite));
            if (r < 0 && errno == EINTR) continue;
            // A time-out, or a hang-up with nothing left to read, counts as no answer.
            if (r <= 0 || !(p.revents & POLLIN)) return false;
            ssize_t n = ::read(fd_, &b, 1);
            if (n == 1) return true;
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return false;
        }
    }
    bool Descartar() override {
        if (!leitura_) return true;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxTempoDescarteMs);
        unsigned char lixo[256];
        size_t descartados = 0;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // Waits for nothing: the port counts as drained as soon as no byte is ready at this
            // moment.
            const int r = ::poll(&p, 1, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0 || !(p.revents & POLLIN)) return true;
            // Tested only when more data is ready, so a port that falls quiet right at a bound
            // still gives true. The count may pass kMaxBytesDescarte by up to 255 bytes, since a
            // whole block is read after the test.
            if (descartados >= kMaxBytesDescarte || Restante(limite) == 0) return false;
            const ssize_t n = ::read(fd_, lixo, sizeof lixo);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return true;
            descartados += static_cast<size_t>(n);
        }
    }

private:
    int fd_;
    std::string alvo_;
    int timeOut_;
    bool leitura_;
    bool socket_;
};

std::unique_ptr<Conexao> AbrirDispositivo(const TEnderecoPorta& e, const TPosPrinter::TDevice& d) {
    bool leitura = true;
    // O_NONBLOCK keeps the open from waiting for a carrier or a printer and makes later writes
    // return when the port is full, which Escrever relies on. O_NOCTTY stops a serial line from
    // becoming the process's controlling terminal.
    int fd = ::open(e.Caminho.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Only errors that may come from asking to read lead to a second, write-only try; others, such
    // as a device that does not exist, raise at once.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EINVAL)) {
        leitura = false;
        fd = ::open(e.Caminho.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) throw EPosPrinterException(ErroSistema("Erro ao abrir a porta", e.Caminho, errno));
    if (e.Tipo == dtSerial) {
        speed_t v = Velocidade(d.Baud);
        termios t{};
        // Until the ConexaoFd at the end takes fd over, each failure in this block has to close it
        // by hand.
        if (v == B0) {
            ::close(fd);
            throw EPosPrinterException("Velocidade não suportada: " + std::to_string(d.Baud));
        }
        if (::tcgetattr(fd, &t) != 0) {
            int err = errno;
            ::close(fd);
            throw EPosPrinterException(ErroSistema("Porta serial inválida", e.Caminho, err));
        }
        ::cfmakeraw(&t);
        // CLOCAL ignores the modem control lines and CREAD enables receiving, which status answers
        // need. With the raw mode set above and the flags cleared below, the line runs at 8 data
        // bits, no parity, one stop bit and no hardware flow control.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
        ::cfsetispeed(&t, v);
        ::cfsetospeed(&t, v);
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            int err = errno;
            ::close(fd);
            throw EPosPrinterException(ErroSistema("Erro ao configurar a porta serial", e.Caminho, err));
        }
    }
    return std::make_unique<ConexaoFd>(fd, e.Caminho, d.TimeOut, leitura, false);
}

std::unique_ptr<Conexao> AbrirArquivo(const TEnderecoPorta& e, const TPosPrinter::TDevice& d) {
    // A file the program writes: 0644 whatever the umask, and never through a link planted at its name.
    std::error_code ec;
    const int fd = files::OpenForWriting(e.Caminho, files::Open::Append, ec);
    if (fd < 0)
        throw EPosPrinterException("Erro ao abrir o arquivo '" + e.Caminho + "': " + files::Cause(ec));
    // Opened without reading, so a status request on a file answers stApenasEscrita.
    return std::make_unique<ConexaoFd>(fd, e.Caminho, d.TimeOut, false, false);
}

std::unique_ptr<Conexao> AbrirTcp(const TEnderecoPorta& e, const TPosPrinter::TDevice& d) {
    const std::string alvo = e.Caminho + ":" + std::to_string(e.PortaTcp);
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    // The port is already a number, so no service name is looked up.
    dica.ai_flags = AI_NUMERICSERV;
    addrinfo* lista = nullptr;
    int rc = ::getaddrinfo(e.Caminho.c_str(), std::to_string(e.PortaTcp).c_str(), &dica, &lista);
    if (rc != 0)
        throw EPosPrinterException("Endereço da impressora inválido '" + alvo + "': " + ::gai_strerror(rc));
    // Shared by all the addresses of the host, not granted to each. Name resolution is already
    // over and does not count in it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(d.TimeOut);
    std::string erro = "sem endereço";
    int fd = -1;
    for (addrinfo* a = lista; a && fd < 0; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            fd = s;
            break;
        }
        // A non-blocking connect goes on in the background. The socket turns writable when it
        // ends, well or badly, and SO_ERROR tells which.
        if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            int r = ::poll(&p, 1, Restante(limite));
            int so = 0;
            socklen_t len = sizeof so;
            if (r > 0 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &so, &len) == 0 && so == 0) {
                fd = s;
                break;
            }
            // Only the last address's failure is kept for the message raised when none of them
            // answers.
            erro = r == 0 ? "tempo esgotado" : std::strerror(so ? so : errno);
        } else {
            erro = std::strerror(errno);
        }
        ::close(s);
    }
    ::freeaddrinfo(lista);
    if (fd < 0) throw EPosPrinterException("Erro ao conectar na impressora '" + alvo + "': " + erro);
    return std::make_unique<ConexaoFd>(fd, alvo, d.TimeOut, true, true);
}

// A system print queue: the bytes are gathered and handed to the queue as one raw job when the port ends.
class ConexaoFila : public Conexao {
public:
    ConexaoFila(std::string fila, int timeOut) : fila_(std::move(fila)), timeOut_(timeOut) {}
    // Nothing can fail here: a refusal by the queue shows only in Fechar.
    void Escrever(const std::string& bytes) override { trabalho_ += bytes; }
    void Fechar() override {
        // Ativar with ControlePorta opens and closes the port without writing; this keeps that
        // from sending an empty job.
        if (trabalho_.empty()) return;
        std::string dados;
        // Emptied before lp runs, so that a job that fails is not sent again by a second Fechar.
        dados.swap(trabalho_);
        // The job goes to lp on its standard input: no file in a shared folder that someone could
        // have planted a link at.
        int rc = process::RunAndWaitWithInput({"lp", "-s", "-d", fila_, "-o", "raw"}, timeOut_, dados);
        if (rc != 0)
            throw EPosPrinterException(
                "A fila de impressão '" + fila_ + "' recusou o trabalho (" +
                (rc == -2 ? std::string("tempo esgotado") : "código " + std::to_string(rc)) + ")");
    }

private:
    std::string fila_;
    int timeOut_;
    std::string trabalho_;
};

std::unique_ptr<Conexao> AbrirFila(const TEnderecoPorta& e, const TPosPrinter::TDevice& d) {
    // Looked for at opening, so that a missing lp shows in Ativar and not after a job has been
    // gathered.
    if (process::FindProgram("lp").empty())
        throw EPosPrinterException("Fila de impressão indisponível (lp não encontrado): '" + e.Caminho + "'");
    return std::make_unique<ConexaoFila>(e.Caminho, d.TimeOut);
}

// ---- commands of the models --------------------------------------------------------------------------

bool FamiliaBematech(TPosPrinterModelo m) {
    return m == ppEscBematech || m == ppEscDaruma;
}

std::string ComandoCorte(TPosPrinterModelo m) {
    return FamiliaBematech(m) ? Bytes({ESC, 'm'}) : Bytes({GS, 'V', 1});
}

std::string ComandoLogo(TPosPrinterModelo m, int kc1, int kc2) {
    // Key codes are cut to one byte each, as the command has a single byte for each.
    if (FamiliaBematech(m) || m == ppCustomPos) return Bytes({FS, 'p', kc1 & 0xFF, kc2 & 0xFF});
    // Print the stored graphic by its two key codes at normal size.
    return Bytes({GS, '(', 'L', 6, 0, 48, 69, kc1 & 0xFF, kc2 & 0xFF, 1, 1});
}

// The commands of one tag (name in small letters, "/" first for a closing tag); false when it is none.
bool ComandoTag(TPosPrinterModelo m, const std::string& tag, int& modo, std::string& out) {
    // When the name is no tag, both modo and out are left as they were, so a caller may print the
    // text instead. "/corte" is no tag, a cut having nothing to close.
    const bool fecha = !tag.empty() && tag[0] == '/';
    const std::string nome = fecha ? tag.substr(1) : tag;
    // Width and height share the one byte of GS !, so each tag changes only its own bit and
    // resends the whole: "<e>" sends 0x10, "<a>" inside it 0x11, and "</e>" then 0x01, which keeps
    // the height.
    auto tamanho = [&](int bit) {
        modo = fecha ? (modo & ~bit) : (modo | bit);
        out += Bytes({GS, '!', modo});
    };
    if (nome == "n")
        out += Bytes({ESC, 'E', fecha ? 0 : 1});
    else if (nome == "s")
        out += Bytes({ESC, '-', fecha ? 0 : 1});
    else if (nome == "e")
        tamanho(0x10);
    else if (nome == "a")
        tamanho(0x01);
    else if (nome == "c")
        out += FamiliaBematech(m) ? Bytes({fecha ? 0x12 : 0x0F}) : Bytes({ESC, 'M', fecha ? 0 : 1});
    else if (nome == "ce")
        out += Bytes({ESC, 'a', fecha ? 0 : 1});
    else if (nome == "ad")
        out += Bytes({ESC, 'a', fecha ? 0 : 2});
    else if (nome == "corte" && !fecha)
        out += ComandoCorte(m);
    else
        return false;
    return true;
}

} // namespace

// ---- the printer ---------------------------------------------------------------------------------------

TPosPrinter::TPosPrinter() = default;

// Fechar may raise when a queue refuses its last job, and an exception leaving a destructor would
// end the program.
TPosPrinter::~TPosPrinter() {
    try {
        Desativar();
    } catch (...) {
    }
}

// GravarLog, when set, takes the place of the file. A log file that cannot be opened loses the
// line and does not stop the printing.
void TPosPrinter::Log(const std::string& psMensagem) const {
    if (GravarLog) {
        GravarLog("PosPrinter: " + psMensagem);
        return;
    }
    if (ArqLOG.empty()) return;
    std::error_code ec;
    const int fd = files::OpenForWriting(ArqLOG, files::Open::Append, ec);
    if (fd < 0) return;
    files::WriteAll(
        fd, FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()) + " PosPrinter: " + psMensagem + "\n", ec);
    ::close(fd);
}

// Does nothing on an open port, so Enviar and LerStatusImpressora call it each time without
// knowing whether ControlePorta closed the port.
void TPosPrinter::Abrir() {
    if (conexao_) return;
    TEnderecoPorta e = InterpretarPorta(Porta);
    try {
        switch (e.Tipo) {
        case dtSerial:
        case dtParalela:
        case dtDispositivo: conexao_ = AbrirDispositivo(e, Device); break;
        case dtTCP: conexao_ = AbrirTcp(e, Device); break;
        case dtRaw: conexao_ = AbrirFila(e, Device); break;
        case dtArquivo: conexao_ = AbrirArquivo(e, Device); break;
        case dtNenhum:
            // PortaVazia separates a printer never set up from a mistyped port: "FILE:" is
            // reported as empty, "COM0" as unrecognised.
            throw EPosPrinterException(PortaVazia(Porta)
                                           ? std::string("nenhuma impressora configurada (porta vazia)")
                                           : "porta não reconhecida: '" + Porta + "'");
        }
    } catch (const std::exception& ex) {
        Log(std::string("Erro ao abrir: ") + ex.what());
        throw;
    }
}

void TPosPrinter::FecharSeControle() {
    if (!ControlePorta || !conexao_) return;
    // Moved out before Fechar, which may raise: conexao_ is then null already and the next Abrir
    // starts on a new port.
    std::unique_ptr<Conexao> c = std::move(conexao_);
    c->Fechar();
}

void TPosPrinter::Ativar() {
    if (ativo_) return;
    Log("Ativar - Porta: " + Porta);
    // Opens the port even when it is closed again right below, so that a wrong port shows now. If
    // this raises, ativo_ stays false.
    Abrir();
    ativo_ = true;
    FecharSeControle();
}

void TPosPrinter::Desativar() {
    if (!ativo_ && !conexao_) return;
    // Cleared before the port is closed, so the printer counts as inactive even when Fechar
    // raises.
    ativo_ = false;
    Log("Desativar");
    if (std::unique_ptr<Conexao> c = std::move(conexao_)) c->Fechar();
}

void TPosPrinter::Enviar(const std::string& bytes) {
    if (!ativo_) throw EPosPrinterException("A impressora não está ativa");
    Abrir();
    try {
        Log("TX " + std::to_string(bytes.size()) + " bytes");
        // With LinhasBuffer above 0 the bytes go in pieces of that many lines: with 2, "a", "b"
        // and "c" on three lines go out as "a" and "b" together, then "c". Each piece is its own
        // Escrever and so has its own time-out. An LF byte inside a command only moves a boundary;
        // the order of the bytes does not change.
        if (LinhasBuffer <= 0) {
            conexao_->Escrever(bytes);
        } else {
            size_t inicio = 0;
            while (inicio < bytes.size()) {
                size_t fim = inicio;
                for (int n = 0; n < LinhasBuffer && fim < bytes.size(); ++n) {
                    size_t lf = bytes.find(LF, fim);
                    fim = lf == std::string::npos ? bytes.size() : lf + 1;
                }
                conexao_->Escrever(bytes.substr(inicio, fim - inicio));
                inicio = fim;
            }
        }
    } catch (const std::exception& ex) {
        Log(std::string("Erro: ") + ex.what());
        // Part of the bytes may have gone out, so the connection is dropped without Fechar and the
        // next send opens another. ativo_ does not change.
        conexao_.reset();
        throw;
    }
    // For a queue with ControlePorta, this is where the job really goes to lp, so a refusal is
    // raised from here.
    FecharSeControle();
}

void TPosPrinter::EnviarComando(const std::string& bytes) {
    Enviar(bytes);
}

std::string TPosPrinter::MontarInicializacao() const {
    // The reset comes first because it would undo the code page chosen after it. The page has to
    // match the conversion in TextoImprimivel.
    std::string s = Bytes({ESC, '@', ESC, 't', 2}); // code page 850
    // 0 selects the printer's default line spacing.
    s += EspacoEntreLinhas ? Bytes({ESC, '3', EspacoEntreLinhas}) : Bytes({ESC, '2'});
    return s;
}

namespace {

// Text goes to the printer as text: a control byte inside it (ESC, GS, a drawer pulse) prints as a blank.
std::string TextoImprimivel(const std::string& s) {
    // Converted first, then checked: with one byte per character the loop can replace bytes
    // singly. The unsigned copy keeps accented letters, above 0x7F, from comparing as negative and
    // turning into blanks.
    std::string out = text::Utf8ToCp850(s);
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

} // namespace

std::string TextoExterno(std::string_view psTexto) {
    // Works on UTF-8 directly: the bytes of a multi-byte character are all 0x80 or above, so none
    // is mistaken for a control byte. Line breaks stay.
    std::string out(psTexto);
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\r' && u != '\n') || u == 0x7F) c = ' ';
    }
    // Scanned as the printer scans a line: a tag it would obey loses its "<".
    size_t i = 0;
    while ((i = out.find('<', i)) != std::string::npos) {
        // Stops at a line end as well, since MontarTexto never joins a tag across lines. When
        // neither ">" nor a line end follows, no later "<" can start a tag and the scan ends.
        size_t fecha = out.find_first_of(">\r\n", i);
        if (fecha == std::string::npos) break;
        // Serves only to ask ComandoTag whether the name is a tag; the bytes are thrown away. Any
        // model would do, as the names are the same for all. "<n>Total" becomes " n>Total", while
        // "<x>" stays as it is.
        int modo = 0;
        std::string comandos;
        if (out[fecha] == '>' &&
            ComandoTag(ppEscPosEpson, text::LowerCase(out.substr(i + 1, fecha - i - 1)), modo, comandos))
            out[i] = ' ';
        ++i;
    }
    return out;
}

std::string TPosPrinter::MontarTexto(const std::string& psTexto) const {
    std::string out;
    // Lives across lines, so a size opened on one line is still known when its closing tag comes
    // on a later one.
    int modo = 0;
    std::string linha;
    auto fimLinha = [&] {
        // Accepts CR LF line ends; a CR elsewhere in the line prints as a blank.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        size_t i = 0;
        while (i < linha.size()) {
            // With IgnorarTags no "<" is ever looked for, and tags print as plain text.
            size_t abre = IgnorarTags ? std::string::npos : linha.find('<', i);
            size_t fecha = abre == std::string::npos ? std::string::npos : linha.find('>', abre);
            if (fecha == std::string::npos) {
                out += TextoImprimivel(linha.substr(i));
                break;
            }
            out += TextoImprimivel(linha.substr(i, abre - i));
            std::string tag = text::LowerCase(linha.substr(abre + 1, fecha - abre - 1));
            if (ComandoTag(Modelo, tag, modo, out)) {
                i = fecha + 1;
            } else {
                // Not a tag: prints the "<" alone and goes on right after it, so that in "<<n>"
                // the second "<" still starts its tag.
                out += '<';
                i = abre + 1;
            }
        }
        out += LF;
        linha.clear();
    };
    for (char c : psTexto) {
        if (c == '\n')
            fimLinha();
        else
            linha += c;
    }
    // A last line without a line break is printed and fed too; a text that ends in one gets no
    // extra blank line.
    if (!linha.empty()) fimLinha();
    return out;
}

std::string TPosPrinter::MontarLogo() const {
    return ConfigLogo.IgnorarLogo ? std::string()
                                  : ComandoLogo(Modelo, ConfigLogo.KeyCode1, ConfigLogo.KeyCode2);
}

std::string TPosPrinter::MontarCorte() const {
    // A negative count has to become 0 first, as size_t would turn it into a huge length.
    std::string s(static_cast<size_t>(std::max(0, LinhasEntreCupons)), LF);
    if (CortaPapel) s += ComandoCorte(Modelo);
    return s;
}

void TPosPrinter::Inicializar() {
    Enviar(MontarInicializacao());
}
void TPosPrinter::Imprimir(const std::string& psTexto) {
    Enviar(MontarTexto(psTexto));
}
void TPosPrinter::ImprimirLogo() {
    // Tested here as well, because Enviar would open the port even for an empty text.
    if (!ConfigLogo.IgnorarLogo) Enviar(MontarLogo());
}
void TPosPrinter::CortarPapel() {
    Enviar(MontarCorte());
}

// Asks three real-time questions and turns the answers into flags. A printer that does not answer
// gives stErroLeitura, while a port that fails raises. piTentativas counts only for the first
// question; once the printer has answered, the other two get one try each.
TPosPrinterStatus TPosPrinter::LerStatusImpressora(int piTentativas) {
    TPosPrinterStatus status;
    if (!ativo_) throw EPosPrinterException("A impressora não está ativa");
    Abrir();
    if (!conexao_->Bidirecional()) {
        status.set(stApenasEscrita);
        FecharSeControle();
        return status;
    }
    // Real-time status: each answer has bits 1 and 4 set and bits 0 and 7 clear.
    bool falante = false;
    auto pergunta = [&](int n, unsigned char& b, int tentativas) {
        for (int t = 0; t < std::max(1, tentativas); ++t) {
            // Old bytes are dropped before each question, so that a late answer to an earlier one
            // is not taken for this one's. A port that never falls quiet ends the attempts at
            // once.
            if (!conexao_->Descartar()) {
                falante = true;
                return false;
            }
            conexao_->Escrever(Bytes({DLE, EOT, n}));
            // The mask 0x93 keeps bits 0, 1, 4 and 7: 0x16 gives 0x12 and is accepted, whereas a
            // byte of other traffic such as 0x41 gives 0x01 and uses up the attempt.
            if (conexao_->LerByte(b, Device.TempoStatus) && (b & 0x93) == 0x12) return true;
        }
        return false;
    };
    try {
        unsigned char impressora = 0, offline = 0, papel = 0;
        // Stops at the first question that fails, so the bits below are read only when all three
        // answers came.
        if (!pergunta(1, impressora, piTentativas) || !pergunta(2, offline, 1) || !pergunta(4, papel, 1)) {
            status.set(stErroLeitura);
            if (falante)
                Log("Erro ao ler o status: a porta continua enviando dados (mais de " +
                    std::to_string(kMaxBytesDescarte) + " bytes ou " + std::to_string(kMaxTempoDescarteMs) +
                    " ms antes da pergunta)");
        } else {
            if (impressora & 0x04) status.set(stGavetaAberta);
            if (impressora & 0x08) status.set(stOffLine);
            if (offline & 0x04) status.set(stTampaAberta);
            if (offline & 0x40) status.set(stErro);
            // Either bit of the pair is enough. A paper answer of 0x1E sets stPoucoPapel; 0x72
            // sets stSemPapel alone, which the offline answer can also set by its own bit 0x20.
            if (papel & 0x0C) status.set(stPoucoPapel);
            if ((papel & 0x60) || (offline & 0x20)) status.set(stSemPapel);
        }
    } catch (const std::exception& ex) {
        Log(std::string("Erro ao ler o status: ") + ex.what());
        // Dropped as in Enviar: a late answer on this connection could be mistaken for a new one.
        conexao_.reset();
        throw;
    }
    std::string nomes;
    for (int i = 0; i < kQuantidadeStatus; ++i)
        if (status.test(i)) nomes += " " + NomeStatus(static_cast<TStatusImpressora>(i));
    Log("Status:" + (nomes.empty() ? std::string(" OK") : nomes));
    FecharSeControle();
    return status;
}

// ---- the report printer --------------------------------------------------------------------------------

void TDanfeEscPos::ImprimirRelatorio(const std::vector<std::string>& pLinhas, int piVias, bool pbLogo,
                                     bool pbCorte) {
    if (!PosPrinter) throw EPosPrinterException("Impressora não informada");
    std::string texto;
    for (const std::string& l : pLinhas)
        texto += l + "\n";
    // Each copy goes out in one piece, so that a port opened per job (or a print queue) takes it whole.
    for (int via = 0; via < piVias; ++via) {
        // Every copy starts with the reset, so a style left open by one copy does not carry into
        // the next.
        std::string job = PosPrinter->MontarInicializacao();
        if (pbLogo) job += PosPrinter->MontarLogo();
        job += PosPrinter->MontarTexto(texto);
        if (pbCorte) job += PosPrinter->MontarCorte();
        // The printer must already be active. A failure raises at this copy: those before it have
        // been sent, those after it are not tried.
        PosPrinter->EnviarComando(job);
    }
}

} // namespace escpos
