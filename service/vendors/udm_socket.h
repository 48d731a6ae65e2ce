#pragma once
// The Perto safes' link: a TCP server on port 6010 of every local address, switched on by the first pass
// that finds COFRE_MODELO "PERTO" and listening until the process ends. Its events run on the main thread's
// message loop (the passes run there too, so they never overlap). A safe sends one text record per read;
// every read is answered with the byte 06 hex, and deposit records (type "01") are stored once, each
// through a database connection of its own. Connections from outside the station's network are refused.
#include <cstdint>
#include <memory>
#include <string>

class QTcpServer;
class QTcpSocket;

class Tdm_socket {
public:
    static constexpr uint16_t kPorta = 6010;

    // Inactive until Ativar. Tests pass another port (0: any free one).
    explicit Tdm_socket(uint16_t piPorta = kPorta);
    ~Tdm_socket();
    Tdm_socket(const Tdm_socket&) = delete;
    Tdm_socket& operator=(const Tdm_socket&) = delete;

    // ServerSocketPerto's Active state.
    bool Ativo() const;
    // Starts listening; a port that cannot be opened is logged ("ERRO->...") and leaves the server inactive,
    // so the next pass tries again.
    void Ativar();
    // The port listened on (0 while inactive).
    uint16_t Porta() const;

    // The record a read holds: up to and including the first "BRL" (its first two characters when there is
    // none), without blanks and control characters at both ends.
    static std::string RecortarRegistro(const std::string& psLido);

private:
    void ServerSocketPertoClientConnect(QTcpSocket* Socket);
    void ServerSocketPertoClientDisconnect(QTcpSocket* Socket);
    void ServerSocketPertoClientRead(QTcpSocket* Socket);
    void IncluirDepositoPerto(const std::string& psRegistro);

    uint16_t porta_;
    std::unique_ptr<QTcpServer> ServerSocketPerto;
};

// The process's module: made by the start-up in the service and configuration modes, absent in the
// foreground debug mode.
extern std::unique_ptr<Tdm_socket> dm_socket;
