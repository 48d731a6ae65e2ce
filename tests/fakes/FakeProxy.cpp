/*
 * Accepts connections on a loopback socket and gives each request the same fixed answer, after
 * noting its first line. One thread serves the connections in turn, and linhas, read by the test
 * thread, is guarded by the mutex.
 */
#include "tests/fakes/FakeProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fakes {

struct FakeProxy::Impl {
    std::string resposta;
    int escuta = -1;
    std::atomic<bool> parar{false};
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<std::string> linhas;

    void Atender(int s) {
        std::string lido;
        char buf[4096];
        // Headers may arrive in pieces, so reading goes on until the blank line; a client silent
        // for 2 s is dropped unrecorded.
        while (lido.find("\r\n\r\n") == std::string::npos) {
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) return;
            ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) return;
            lido.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            linhas.push_back(lido.substr(0, lido.find("\r\n")));
        }
        // send may take only part of the answer. MSG_NOSIGNAL turns a closed peer into an error
        // instead of a SIGPIPE that would end the test process.
        for (size_t feito = 0; feito < resposta.size();) {
            ssize_t n = send(s, resposta.data() + feito, resposta.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) return;
            feito += static_cast<size_t>(n);
        }
    }

    void Laco() {
        while (!parar) {
            pollfd p{escuta, POLLIN, 0};
            // The 50 ms limit lets the loop notice parar when no client comes.
            if (poll(&p, 1, 50) <= 0) continue;
            int s = accept(escuta, nullptr, nullptr);
            if (s < 0) continue;
            Atender(s);
            shutdown(s, SHUT_RDWR);
            close(s);
        }
    }
};

FakeProxy::FakeProxy(std::string resposta) : impl_(std::make_unique<Impl>()) {
    impl_->resposta = std::move(resposta);
    impl_->escuta = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The zeroed address asks for port 0, so the system picks one and getsockname tells which.
    if (impl_->escuta < 0 || bind(impl_->escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(impl_->escuta, 16) != 0 ||
        getsockname(impl_->escuta, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("fake proxy: no free port");
    port_ = ntohs(a.sin_port);
    impl_->thread = std::thread([this] { impl_->Laco(); });
}

FakeProxy::~FakeProxy() {
    // The thread must have ended before the socket it polls is closed.
    impl_->parar = true;
    if (impl_->thread.joinable()) impl_->thread.join();
    close(impl_->escuta);
}

std::vector<std::string> FakeProxy::Requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->linhas;
}

std::string FakeProxy::Resposta407(const std::string& pagina) {
    return "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"
           "Content-Type: text/html\r\nContent-Length: " +
           std::to_string(pagina.size()) + "\r\nConnection: close\r\n\r\n" + pagina;
}

} // namespace fakes
