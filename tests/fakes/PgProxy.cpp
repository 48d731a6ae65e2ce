/*
 * Relays loopback connections to a PostgreSQL server, with one thread that accepts and one more
 * for each accepted connection. What the program sends is cut into whole protocol messages, so
 * that a statement can be rewritten, recorded or lost; what the server sends passes uninterpreted.
 * A connection that loses a COMMIT asks the accepting thread, through a pipe, to close the
 * listening socket, and waits on a condition variable until that is done. The mutex guards the
 * test's settings and the recorded statements, and a second pipe wakes the threads when the proxy
 * ends.
 */
#include "tests/fakes/PgProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace fakes {

namespace {

// Start-up packets that another start-up packet follows (the server answers each with one byte).
constexpr uint32_t kPedidoSsl = 80877103;
constexpr uint32_t kPedidoGss = 80877104;

// Big-endian, as the protocol sends its integers. The cast to uint8_t keeps a byte of 0x80 or more
// from being sign-extended into the higher bytes. The caller makes sure that four bytes exist from
// at on.
uint32_t Be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

std::string Maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// A send may take just part of the data, so it repeats from where the last one stopped.
// MSG_NOSIGNAL turns a peer that has gone into a false result; without it SIGPIPE would end the
// whole test process.
bool EnviarTudo(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Tries the resolved addresses in order and keeps the first that connects; -1 when the name does
// not resolve or none accepts.
int Conectar(const std::string& host, const std::string& port) {
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &dica, &lista) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = lista; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(lista);
    return fd;
}

// A socket listening on 127.0.0.1:port (0: a free port), reusable; -1 when the port cannot be had.
int OuvirEm(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int sim = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

PgProxy::PgProxy(std::string host, std::string port)
    : host_(host.empty() ? "127.0.0.1" : std::move(host)), portaServidor_(std::move(port)) {
    // Reusable, it and the connections it takes, so that it can listen again at its port (PerderCommit).
    escuta_ = OuvirEm(0);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (escuta_ < 0 || ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("PgProxy: cannot listen on a local port");
    port_ = ntohs(a.sin_port);
    if (::pipe(fimPipe_) != 0 || ::pipe(recusa_) != 0) throw std::runtime_error("PgProxy: pipe");
    // Started last: the thread uses the listening socket and both pipes from its first poll.
    aceitador_ = std::thread([this] { Aceitar(); });
}

PgProxy::~PgProxy() {
    fim_ = true;
    (void)!::write(fimPipe_[1], "x", 1);
    // The accepting thread goes first, since it is what adds to ligacoes_; after this join the
    // vector no longer changes. The byte in fimPipe_ is never read, so the pipe stays readable for
    // all the polls that watch it.
    aceitador_.join();
    for (auto& t : ligacoes_)
        t.join();
    if (!fechada_) ::close(escuta_);
    for (int fd : {fimPipe_[0], fimPipe_[1], recusa_[0], recusa_[1]})
        ::close(fd);
}

void PgProxy::PerderCommit(std::string apos, Perda perda, int recusarMs) {
    std::lock_guard<std::mutex> l(mu_);
    apos_ = Maiusculas(std::move(apos));
    perda_ = perda;
    recusarMs_ = recusarMs;
    armado_ = true;
}

size_t PgProxy::Enviados(const std::string& trecho) const {
    const std::string procurado = Maiusculas(trecho);
    std::lock_guard<std::mutex> l(mu_);
    size_t n = 0;
    for (const auto& t : enviados_)
        n += t.find(procurado) != std::string::npos;
    return n;
}

void PgProxy::Trocar(std::string de, std::string para) {
    // A message carries its own length ahead of the text, so a replacement of another size would
    // make that length wrong.
    if (de.size() != para.size())
        throw std::invalid_argument("PgProxy::Trocar: textos de tamanhos diferentes");
    std::lock_guard<std::mutex> l(mu_);
    de_ = std::move(de);
    para_ = std::move(para);
}

void PgProxy::Aceitar() {
    while (!fim_) {
        pollfd fds[3] = {{escuta_, POLLIN, 0}, {fimPipe_[0], POLLIN, 0}, {recusa_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        if (fds[1].revents || fim_) return;
        if (fds[2].revents) {
            char c;
            (void)!::read(recusa_[0], &c, 1);
            // Connections that come meanwhile are refused by the system.
            int recusarMs;
            {
                // The close and the flag change under one lock, so whoever waits in DeixarDeOuvir
                // wakes to a port that already refuses.
                std::lock_guard<std::mutex> l(mu_);
                ::close(escuta_);
                fechada_ = true;
                recusarMs = recusarMs_;
                cv_.notify_all();
            }
            if (recusarMs < 0) return;
            pollfd fim{fimPipe_[0], POLLIN, 0};
            // Zero means that the refusal time ran out; another result means that the proxy is
            // ending. The same port is then taken again, so the program's connection settings
            // still hold.
            if (::poll(&fim, 1, recusarMs) != 0) return;
            escuta_ = OuvirEm(uint16_t(port_));
            std::lock_guard<std::mutex> l(mu_);
            fechada_ = escuta_ < 0;
            if (fechada_) return;
            continue;
        }
        if (!fds[0].revents) continue;
        int cliente = ::accept(escuta_, nullptr, nullptr);
        if (cliente < 0) continue;
        int servidor = Conectar(host_, portaServidor_);
        if (servidor < 0) {
            ::close(cliente);
            continue;
        }
        ligacoes_.emplace_back([this, cliente, servidor] { Servir(cliente, servidor); });
    }
}

void PgProxy::DeixarDeOuvir() {
    (void)!::write(recusa_[1], "x", 1);
    std::unique_lock<std::mutex> l(mu_);
    // After a refusal for good the accepting thread has returned and fechada_ stays true, so this
    // does not block.
    cv_.wait(l, [this] { return fechada_ || fim_; });
}

void PgProxy::Servir(int cliente, int servidor) {
    std::string entrada; // what the program sent and is not yet a whole message
    bool inicio = true;  // the start-up packets, which carry no type byte
    bool armada = false; // this connection sent the statement after which a COMMIT is lost
    bool engolir = false;
    char buf[16384];
    while (!fim_) {
        pollfd fds[3] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}, {fimPipe_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        if (fds[2].revents) break;
        if (fds[1].revents) {
            ssize_t n = ::read(servidor, buf, sizeof buf);
            if (n <= 0) break;
            // Once a COMMIT is lost the server's bytes are still read, but dropped: its session
            // stays open until the server closes it or the proxy ends.
            if (!engolir && cliente >= 0 && !EnviarTudo(cliente, buf, size_t(n))) break;
        }
        // With the client closed, cliente is -1, a descriptor that poll ignores.
        if (cliente < 0 || !fds[0].revents) continue;
        ssize_t n = ::read(cliente, buf, sizeof buf);
        if (n <= 0) break;
        entrada.append(buf, size_t(n));
        while (cliente >= 0) {
            size_t total;
            if (inicio) {
                if (entrada.size() < 8) break;
                total = Be32(entrada, 0);
                if (entrada.size() < total) break;
                const uint32_t codigo = Be32(entrada, 4);
                // An encryption request is followed by another start-up packet, so the untyped
                // format goes on; any other code ends it.
                inicio = codigo == kPedidoSsl || codigo == kPedidoGss;
            } else {
                if (entrada.size() < 5) break;
                // The length counts itself but not the type byte. A simple-query COMMIT has length
                // 4 + 7 = 11, hence 12 bytes in total, and its text from offset 5 is COMMIT with
                // the closing zero.
                total = 1 + size_t(Be32(entrada, 1));
                if (entrada.size() < total) break;
            }
            std::string msg = entrada.substr(0, total);
            entrada.erase(0, total);
            const char tipo = msg[0];
            bool perder = false;
            Perda perda = Perda::Resposta;
            int recusar = 0;
            // The last start-up packet also gets here with inicio false, but its first byte is the
            // high byte of its length, zero at ordinary sizes, and so matches neither type.
            if (!inicio && (tipo == 'Q' || tipo == 'P')) {
                std::lock_guard<std::mutex> l(mu_);
                if (!de_.empty())
                    for (size_t p = msg.find(de_, 5); p != std::string::npos; p = msg.find(de_, p + 1))
                        msg.replace(p, de_.size(), para_);
                const std::string texto = Maiusculas(msg.substr(5));
                // Recorded after the replacement and before forwarding: Enviados finds the
                // replaced text, and counts a lost COMMIT too.
                enviados_.push_back(texto);
                if (armado_ && texto.find(apos_) != std::string::npos) {
                    // The first connection to match takes the arming for itself, so a COMMIT on
                    // another connection passes untouched.
                    armado_ = false;
                    armada = true;
                } else if (armada && tipo == 'Q' && texto == std::string("COMMIT") + '\0') {
                    armada = false;
                    perder = true;
                    perda = perda_;
                    recusar = recusarMs_;
                }
            }
            if (perder) {
                // From here nothing the server sends reaches the program.
                engolir = true;
                if (perda == Perda::Resposta && !EnviarTudo(servidor, msg.data(), msg.size())) break;
                // The port closes before the client's socket does, so a program that reconnects at
                // once is already refused. perdeu_ is likewise set before the program can see the
                // disconnection.
                if (recusar != 0) DeixarDeOuvir();
                perdeu_ = true;
                ::shutdown(cliente, SHUT_RDWR);
                ::close(cliente);
                cliente = -1;
                entrada.clear();
                break;
            }
            if (!EnviarTudo(servidor, msg.data(), msg.size())) {
                ::close(servidor);
                servidor = -1;
                break;
            }
        }
        if (servidor < 0) break;
    }
    if (cliente >= 0) ::close(cliente);
    if (servidor >= 0) ::close(servidor);
}

} // namespace fakes
