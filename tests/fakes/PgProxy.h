#pragma once
// A TCP proxy on 127.0.0.1 between the program and the test's PostgreSQL server. It passes everything both
// ways, and when asked loses one COMMIT as a network that drops packets does: the program's side of that
// connection is closed with no answer, while the server's side stays open. It reads the frontend protocol of
// what the program sends (the start-up packets, then typed messages) to find the statements.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

class PgProxy {
public:
    enum class Perda {
        // The COMMIT reaches the server, which commits; its answer never reaches the program.
        Resposta,
        // The COMMIT never reaches the server: the session waits there inside its transaction.
        Commit,
    };

    // Listens at a free port and forwards each connection to host:port.
    PgProxy(std::string host, std::string port);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    int Port() const { return port_; }

    // On the first connection that sends a statement holding apos (without regard to case), the next COMMIT
    // is lost as perda says. Once it is lost the proxy stops listening for recusarMs milliseconds (for good
    // when negative): new connections are refused, as by a server that restarts or is out of reach.
    void PerderCommit(std::string apos, Perda perda, int recusarMs = 0);
    // The program's statements reach the server with de replaced by para (of the same length): a server
    // without a function, say.
    void Trocar(std::string de, std::string para);
    // Whether a COMMIT was lost.
    bool Perdeu() const { return perdeu_; }
    // How many statements sent so far hold trecho (without regard to case).
    size_t Enviados(const std::string& trecho) const;

private:
    void Aceitar();
    void Servir(int cliente, int servidor);
    void DeixarDeOuvir();

    std::string host_, portaServidor_;
    int escuta_ = -1;
    int port_ = 0;
    int fimPipe_[2] = {-1, -1}; // readable once the proxy ends: wakes every thread
    int recusa_[2] = {-1, -1};  // readable once the proxy is to stop listening
    std::atomic<bool> fim_{false};
    std::atomic<bool> recusar_{false};
    bool fechada_ = false; // the listening socket is closed (under mu_)

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::string apos_;
    Perda perda_ = Perda::Resposta;
    int recusarMs_ = 0;
    bool armado_ = false;
    std::atomic<bool> perdeu_{false};
    std::string de_, para_;
    std::vector<std::string> enviados_; // every statement's text, in capitals (under mu_)

    std::thread aceitador_;
    std::vector<std::thread> ligacoes_;
};

} // namespace fakes
