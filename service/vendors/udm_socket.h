#pragma once
// The Perto safes' link: a TCP server on port 6010 of every local address, switched on by the first pass
// that finds COFRE_MODELO "PERTO" and listening until the process ends. Its events run on the main thread's
// message loop (the passes run there too, so they never overlap). A safe writes text records ended by "BRL";
// TCP may split one record over several reads or bring several in one, so each connection keeps what it has
// received and takes every complete record in order. Each record is answered with one byte 06 hex once it
// is stored (or is one that stores nothing); deposit records (type "01") are stored once, each through a
// database connection of its own opened once the record is read. A record that can never be stored (one that
// does not fit its layout, a field that does not convert, a refusal of its own values) is logged, spooled whole once per run and acknowledged
// all the same, so the safe goes on with the next one; a failure that may pass gets no acknowledgement.
// Only the addresses of Instalacao.ini's [PERTO] ENDERECOS_PERMITIDOS may connect (with no list, those of
// the station's own networks); every line about a connection or a record names its peer.
// Tests: tests/service/vendors_perto_test.cpp.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHostAddress;
class QTcpServer;
class TDepositoCofre;
class QTcpSocket;

// What one safe may hold of the link, and for how long.
struct TLimitesPerto {
    // Connections at once; one more is closed at once.
    size_t Conexoes = 16;
    // Bytes received without a "BRL"; past them the connection's bytes are dropped and it is closed.
    size_t BytesSemFim = 4096;
    // A record left incomplete this long after its last byte is handled as a read without "BRL".
    int64_t FragmentoMs = 2000;
    // A connection that brings no record this long is closed: separators (blanks, CR, LF, control
    // characters) and a record trickled byte by byte without end are no data.
    int64_t OciosoMs = 300000;
    // A refused address is said at its first try, then at most once in this time, with its count.
    int64_t RecusaMs = 3600000;
};

class Tdm_socket {
public:
    static constexpr uint16_t kPorta = 6010;
    // The times of the link, in the service's seconds.
    static constexpr int kSegundosFragmento = 2;
    static constexpr int kSegundosOcioso = 300;
    static constexpr int kSegundosEntreRecusas = 3600;
    // A setting for tests only: the port the service listens on in place of kPorta.
    static constexpr const char* kVariavelPorta = "TAVERNEL_PORTA_PERTO";

    // Inactive until Ativar. Tests pass another port (0: any free one) and shorter times.
    explicit Tdm_socket(uint16_t piPorta = kPorta, TLimitesPerto limites = {});
    ~Tdm_socket();
    Tdm_socket(const Tdm_socket&) = delete;
    Tdm_socket& operator=(const Tdm_socket&) = delete;

    // The service's port: kPorta, unless kVariavelPorta names another (1 to 65535).
    static uint16_t PortaDoServico();
    // The service's bounds, its times counted in seconds of piMsPorSegundo milliseconds.
    static TLimitesPerto LimitesDoServico(int64_t piMsPorSegundo);

    // ServerSocketPerto's Active state.
    bool Ativo() const;
    // Starts listening; a port that cannot be opened is logged ("ERRO->...") and leaves the server inactive,
    // so the next pass tries again. piPdvInstalacao: the terminal (pdv_cd_pdv) of the installation whose
    // pass switches it on, which stores the records and alone settles them (0: none recorded).
    void Ativar(int32_t piPdvInstalacao = 0);
    // The port listened on (0 while inactive).
    uint16_t Porta() const;

    // The record a read holds: up to and including the first "BRL" (its first two characters when there is
    // none), without blanks and control characters at both ends.
    static std::string RecortarRegistro(const std::string& psLido);

private:
    struct TConexao;

    void AceitarConexoes();
    // Whether the peer may connect, by the list as last read: a list that cannot be read any more (or whose
    // key is gone) admits only the addresses read before it, and one never read admits none.
    bool PeerPermitido(const QHostAddress& p);
    // A refusal's "ERRO->" line: at the first try of its kind, then once per RecusaMs with the tries since.
    // Lines of new kinds are bounded too: a host taking ever new addresses (IPv6 gives each host many)
    // gets a few lines per RecusaMs and a count, never one per try.
    void DizerRecusa(const std::string& psLinha);
    // Frees the places of connections whose peers have closed (or reset) them while their end is not yet
    // handled: right after a burst they would keep a safe out.
    void LiberarFechadas();
    // The peer's address, as the lines name it.
    std::string Peer(QTcpSocket* Socket) const;
    void ServerSocketPertoClientConnect(QTcpSocket* Socket);
    void ServerSocketPertoClientDisconnect(QTcpSocket* Socket);
    void ServerSocketPertoClientRead(QTcpSocket* Socket);
    // An incomplete record that has waited its time, handled as a read without "BRL": acknowledged, and
    // what came of it spooled whole with its line (RegistroNuncaGravado).
    void FragmentoVencido(QTcpSocket* Socket);
    // One record: logged, and stored when it is a deposit. False when storing it failed for a cause that may
    // pass: it gets no acknowledgement.
    bool TratarRegistro(QTcpSocket* Socket, const std::string& psBytes);
    // The acknowledgement of a handled record, written out at once.
    void Confirmar(QTcpSocket* Socket);
    // Drops what the connection holds and closes it.
    void Encerrar(QTcpSocket* Socket);
    // Reads the deposit record, then stores it when it is new. A record that cannot be read or that the
    // database refuses for its own values is left to the spool: false when its copy could not be written
    // there (it gets no acknowledgement). Any other failure is raised.
    bool IncluirDepositoPerto(const std::string& psRegistro);
    // The deposit a record says; ECampoIlegivel naming the field that does not convert.
    static TDepositoCofre LerDepositoPerto(const std::string& psRegistro);
    // "Cofre PERTO terminal <terminal> Deposito:<reference>", for the lines about the record (a record too
    // short for a deposit has no reference: "(fora do leiaute)").
    static std::string NomeDoRegistro(const std::string& psRegistro);
    // A record that can never be stored: its whole text spooled once per run, and its "ERRO->" line. False
    // when the spool could not take the copy: the record then may not be acknowledged.
    bool RegistroNuncaGravado(const std::string& psRegistro, const std::exception& e,
                              const std::string& psCausa) const;
    // Why a record ended by "BRL" does not fit its layout: a first character that starts no record, a type
    // that is not two digits, a deposit shorter than kTamanhoDeposito. Nothing for one that fits, and for a
    // read without "BRL".
    static std::optional<std::string> ForaDoLeiaute(const std::string& psRegistro);
    // A deposit's layout: 58 characters up to its type, then the amount, the reference, one character and
    // "BRL" (30 more) at its end.
    static constexpr int kTamanhoDeposito = 89;

    uint16_t porta_;
    TLimitesPerto limites_;
    int32_t pdvInstalacao_ = 0;
    std::string peerRegistro_; // the peer of the record being handled, for its lines
    std::unique_ptr<QTcpServer> ServerSocketPerto;
    std::map<QTcpSocket*, std::unique_ptr<TConexao>> conexoes_;
    // What ENDERECOS_PERMITIDOS held when Instalacao.ini was last read.
    struct TLista {
        bool lida = false;   // read at least once
        bool retida = false; // unreadable, or without the key, since its last read (said once)
        std::string texto;
    } lista_;
    struct TRecusa {
        std::chrono::steady_clock::time_point dita;
        int64_t tentativas = 0; // since the line
    };
    std::map<std::string, TRecusa> recusas_;
    // Refusals not yet remembered (addresses never refused before) in the current interval: past
    // kRecusasNovasDitas of them they are counted without a line, and the count is said after it.
    struct TNovas {
        std::chrono::steady_clock::time_point inicio;
        size_t ditas = 0;
        int64_t caladas = 0;
    } novas_;
};

// The process's module: made by the start-up in the service and configuration modes, absent in the
// foreground debug mode.
extern std::unique_ptr<Tdm_socket> dm_socket;
