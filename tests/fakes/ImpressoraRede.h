#pragma once
// A network receipt printer for the tests.
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fakes {

// A network receipt printer on a loopback port: it answers the real-time status requests (DLE EOT n) with
// the given bytes and keeps everything else it receives.
class ImpressoraRede {
public:
    ImpressoraRede(unsigned char impressora, unsigned char offline, unsigned char papel)
        : respostas_{impressora, offline, papel} {
        escuta_ = testsupport::ListenLocal(porta_);
        thread_ = std::thread([this] { Atender(); });
    }
    ~ImpressoraRede() {
        fim_ = true;
        shutdown(escuta_, SHUT_RDWR);
        close(escuta_);
        thread_.join();
    }
    std::string Porta() const { return "TCP:127.0.0.1:" + std::to_string(porta_); }
    // Whether the bytes have arrived within the time (the printer takes each connection to its end).
    bool Recebeu(const std::string& trecho, int ms) {
        for (int i = 0;; i += 20) {
            {
                std::lock_guard<std::mutex> l(m_);
                if (recebido_.find(trecho) != std::string::npos) return true;
            }
            if (i >= ms) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Everything received on the connections that ended.
    std::string Recebido() {
        std::lock_guard<std::mutex> l(m_);
        return recebido_;
    }

private:
    void Atender() {
        while (!fim_) {
            int c = accept(escuta_, nullptr, nullptr);
            if (c < 0) return;
            std::string pendente;
            char buf[4096];
            for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) {
                pendente.append(buf, static_cast<size_t>(n));
                for (size_t p;
                     (p = pendente.find("\x10\x04")) != std::string::npos && p + 2 < pendente.size();) {
                    const int pedido = pendente[p + 2];
                    const unsigned char r = pedido == 1   ? respostas_[0]
                                            : pedido == 2 ? respostas_[1]
                                                          : respostas_[2];
                    (void)!write(c, &r, 1);
                    pendente.erase(p, 3);
                }
            }
            std::lock_guard<std::mutex> l(m_);
            recebido_ += pendente;
            close(c);
        }
    }
    unsigned char respostas_[3];
    int escuta_ = -1;
    uint16_t porta_ = 0;
    std::atomic<bool> fim_{false};
    std::thread thread_;
    std::mutex m_;
    std::string recebido_;
};

} // namespace fakes
