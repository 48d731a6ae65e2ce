#include "service/vendors/udm_socket.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucRecusaBanco.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/socket.h>

std::unique_ptr<Tdm_socket> dm_socket;

namespace {

bool DoisDigitos(const std::string& s) {
    return s.size() == 2 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9';
}

// An IPv4 peer of the dual-stack server as its IPv4 address.
QHostAddress Endereco(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ipv4) : peer;
}

// An entry of ENDERECOS_PERMITIDOS as the address a person reads in it: four decimal numbers of 0 to 255
// (zeros before a number change nothing: 192.168.001.010 is 192.168.1.10, never octal), or an IPv6 address
// (the IPv4-mapped form being its IPv4 host, as peers are named). Null for anything else: a shortened or
// numeric form ("192.168.1", "3232235777", "0x0a.0.0.1") that the system's parsers read as some other host,
// a name, a network.
QHostAddress EnderecoDaLista(const std::string& e) {
    if (e.find(':') != std::string::npos) {
        const QHostAddress a(QString::fromStdString(e));
        return a.protocol() == QAbstractSocket::IPv6Protocol ? Endereco(a) : QHostAddress();
    }
    auto digito = [&](size_t i) { return i < e.size() && e[i] >= '0' && e[i] <= '9'; };
    quint32 ipv4 = 0;
    size_t i = 0;
    for (int parte = 0; parte < 4; ++parte) {
        if (parte > 0 && (i >= e.size() || e[i++] != '.')) return {};
        unsigned n = 0;
        const size_t inicio = i;
        while (digito(i) && i - inicio < 3)
            n = n * 10 + static_cast<unsigned>(e[i++] - '0');
        if (i == inicio || digito(i) || n > 255) return {};
        ipv4 = ipv4 << 8 | n;
    }
    return i == e.size() ? QHostAddress(ipv4) : QHostAddress();
}

// Only safes of the station's own network may push deposits: the addresses of the list (";" between
// them) when it names any, else the loopback, link-local and private-use addresses.
bool NaLista(const std::string& lista, const QHostAddress& p) {
    if (!lista.empty()) {
        for (const std::string& e : text::Split(lista, ';'))
            if (!text::Trim(e).empty() && EnderecoDaLista(text::Trim(e)) == p) return true;
        return false;
    }
    if (p.isLoopback() || p.isLinkLocal() || p.isUniqueLocalUnicast()) return true;
    for (const char* rede : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"})
        if (p.isInSubnet(QHostAddress::parseSubnet(rede))) return true;
    return false;
}

// Whether the peer has closed its side or reset the connection: the end of data, or an error, waits in the
// socket although the loop has not yet told it.
bool PeerFechou(QTcpSocket* s) {
    if (s->state() != QAbstractSocket::ConnectedState) return true;
    char b;
    const ssize_t n = ::recv(static_cast<int>(s->socketDescriptor()), &b, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Refusals of as many addresses kept for their counts; past them the one said longest ago is forgotten.
constexpr size_t kRecusasLembradas = 1024;
// Refusals of kinds not seen before that get a line of their own in one interval; the others are counted.
constexpr size_t kRecusasNovasDitas = 16;

// Text from the safe as one log line: CR, LF, the backslash and the other control characters escaped, so
// that a peer cannot forge lines; a long text is cut, with its whole size said. The C1 controls (a byte
// that Windows-1252 leaves undefined reads as one) are written by their code, as a viewer shows them as
// nothing.
std::string ParaLog(const std::string& s) {
    const std::string t = text::TrechoLog(s, text::kMaxTrechoLog, true);
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(t[i]), c = i + 1 < t.size() ? t[i + 1] : 0;
        if (b == 0xC2 && c >= 0x80 && c <= 0x9F) {
            static const char* hex = "0123456789abcdef";
            out += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// Only blanks and control characters: what separates records, not the start of one.
bool SoSeparadores(std::string_view s) {
    for (unsigned char c : s)
        if (c > ' ') return false;
    return true;
}

// Read from Qt's buffer per step: a little more than may wait without a "BRL".
constexpr qint64 kLeituraMaxima = 64 * 1024;

} // namespace

// What the link keeps of one connection: the bytes after its last complete record, and its two clocks.
// The clocks belong to the socket and go with it (a clock may close its connection from its own signal).
struct Tdm_socket::TConexao {
    std::string peer; // its address, for the lines
    std::string buffer;
    QTimer* fragmento; // restarted by every read that leaves a record incomplete
    QTimer* ocioso;    // restarted by every record handled
};

Tdm_socket::Tdm_socket(uint16_t piPorta, TLimitesPerto limites)
    : porta_(piPorta), limites_(limites), ServerSocketPerto(std::make_unique<QTcpServer>()) {
    QObject::connect(ServerSocketPerto.get(), &QTcpServer::newConnection, [this] { AceitarConexoes(); });
}

Tdm_socket::~Tdm_socket() {
    // Connections still open are closed with the server: their handlers must not run into a module that
    // is going away.
    for (auto& [s, c] : conexoes_) {
        s->disconnect();
        c->fragmento->disconnect();
        c->ocioso->disconnect();
    }
    conexoes_.clear();
}

uint16_t Tdm_socket::PortaDoServico() {
    const char* v = std::getenv(kVariavelPorta);
    int32_t porta = 0;
    if (v && TryStrToInt(v, porta) && porta > 0 && porta <= 65535) return static_cast<uint16_t>(porta);
    return kPorta;
}

TLimitesPerto Tdm_socket::LimitesDoServico(int64_t piMsPorSegundo) {
    TLimitesPerto l;
    l.FragmentoMs = kSegundosFragmento * piMsPorSegundo;
    l.OciosoMs = kSegundosOcioso * piMsPorSegundo;
    l.RecusaMs = kSegundosEntreRecusas * piMsPorSegundo;
    return l;
}

bool Tdm_socket::Ativo() const {
    return ServerSocketPerto->isListening();
}

void Tdm_socket::Ativar(int32_t piPdvInstalacao) {
    pdvInstalacao_ = piPdvInstalacao;
    if (Ativo()) return;
    if (!ServerSocketPerto->listen(QHostAddress::Any, porta_))
        EscreverLogErro("Falha ao abrir a porta " + IntToStr(porta_) +
                        " do cofre Perto: " + ServerSocketPerto->errorString().toStdString());
}

uint16_t Tdm_socket::Porta() const {
    return Ativo() ? ServerSocketPerto->serverPort() : 0;
}

bool Tdm_socket::PeerPermitido(const QHostAddress& p) {
    std::string lista, erro;
    bool existe = false;
    // One look at the file gives the list and whether it could be read: an unreadable file read as one
    // without the list would let every host of the station's networks in.
    const bool lido =
        cofre::InstalacaoLida(cofre::modelo::kPerto, "ENDERECOS_PERMITIDOS", lista, existe, erro);
    lista = text::Trim(lista);
    // A file that lost the key after it named addresses was caught while a program rewrote it, or cut
    // short: the list stays. The station's networks are asked for by the key left empty.
    const bool semChave = lido && !existe && lista_.lida && !lista_.texto.empty();
    if (lido && !semChave) {
        if (lista_.retida)
            EscreverLog("Cofre: lista ENDERECOS_PERMITIDOS lida de novo: " +
                        (lista.empty() ? std::string("(vazia)") : ParaLog(lista)));
        // A mistyped entry admits nobody: said once for each list read.
        if (!lista_.lida || lista != lista_.texto)
            for (const std::string& e : text::Split(lista, ';'))
                if (!text::Trim(e).empty() && EnderecoDaLista(text::Trim(e)).isNull())
                    EscreverLogErro("Cofre: ENDERECOS_PERMITIDOS: '" + ParaLog(text::Trim(e)) +
                                    "' nao e um endereco IP; ignorado");
        lista_ = {true, false, lista};
    } else if (!lista_.retida) {
        lista_.retida = true;
        std::string admitidos = "nenhum endereco admitido ate que seja lida";
        if (lista_.lida)
            admitidos = lista_.texto.empty()
                            ? "admitidos so os enderecos das redes da estacao, como na ultima leitura (lista "
                              "vazia)"
                            : "admitidos so os enderecos da ultima leitura: " + ParaLog(lista_.texto);
        EscreverLogErro(
            lido ? "Cofre: lista ENDERECOS_PERMITIDOS ausente de Instalacao.ini (arquivo sendo "
                   "reescrito?): " +
                       admitidos + "; para admitir as redes da estacao, ENDERECOS_PERMITIDOS= vazio"
                 : "Cofre: lista ENDERECOS_PERMITIDOS ilegivel (" + ParaLog(erro) + "): " + admitidos);
    }
    return lista_.lida && NaLista(lista_.texto, p);
}

void Tdm_socket::DizerRecusa(const std::string& psLinha) {
    const auto agora = std::chrono::steady_clock::now();
    auto it = recusas_.find(psLinha);
    if (it == recusas_.end()) {
        if (agora - novas_.inicio >= std::chrono::milliseconds(limites_.RecusaMs)) {
            if (novas_.caladas > 0)
                EscreverLogErro(
                    "Cofre recusado: " + std::to_string(novas_.caladas) +
                    " tentativas recusadas de outros enderecos, nao nomeados, desde o aviso anterior");
            novas_ = {agora, 0, 0};
        }
        if (novas_.ditas >= kRecusasNovasDitas) {
            if (novas_.caladas++ == 0)
                EscreverLogErro("Cofre recusado: conexoes de mais de " + std::to_string(kRecusasNovasDitas) +
                                " enderecos novos em uma hora: as tentativas de outros sao so contadas, numa "
                                "linha por hora");
            return;
        }
        ++novas_.ditas;
        if (recusas_.size() >= kRecusasLembradas)
            recusas_.erase(
                std::min_element(recusas_.begin(), recusas_.end(),
                                 [](const auto& a, const auto& b) { return a.second.dita < b.second.dita; }));
        recusas_[psLinha] = {agora, 0};
        EscreverLogErro(psLinha);
        return;
    }
    ++it->second.tentativas;
    if (agora - it->second.dita < std::chrono::milliseconds(limites_.RecusaMs)) return;
    EscreverLogErro(psLinha + " (" + std::to_string(it->second.tentativas) +
                    " tentativas recusadas desde o aviso anterior)");
    it->second = {agora, 0};
}

void Tdm_socket::LiberarFechadas() {
    std::vector<QTcpSocket*> fechadas;
    for (const auto& [s, c] : conexoes_)
        if (PeerFechou(s)) fechadas.push_back(s);
    // Its records were handled as they came: what the socket holds now is its end.
    for (QTcpSocket* s : fechadas)
        Encerrar(s);
}

std::string Tdm_socket::Peer(QTcpSocket* Socket) const {
    auto it = conexoes_.find(Socket);
    return it != conexoes_.end() ? it->second->peer
                                 : Endereco(Socket->peerAddress()).toString().toStdString();
}

void Tdm_socket::AceitarConexoes() {
    while (QTcpSocket* s = ServerSocketPerto->nextPendingConnection()) {
        const QHostAddress peer = Endereco(s->peerAddress());
        const std::string nome = peer.toString().toStdString();
        if (!PeerPermitido(peer)) {
            DizerRecusa("Cofre recusado: conexao de " + nome);
            s->abort();
            s->deleteLater();
            continue;
        }
        if (conexoes_.size() >= limites_.Conexoes) LiberarFechadas();
        if (conexoes_.size() >= limites_.Conexoes) {
            DizerRecusa("Cofre recusado: " + std::to_string(conexoes_.size()) +
                        " conexoes ja abertas, conexao de " + nome + " encerrada");
            s->abort();
            s->deleteLater();
            continue;
        }
        s->setReadBufferSize(kLeituraMaxima);
        auto c = std::make_unique<TConexao>(TConexao{nome, {}, new QTimer(s), new QTimer(s)});
        c->fragmento->setSingleShot(true);
        c->fragmento->setInterval(std::chrono::milliseconds(limites_.FragmentoMs));
        QObject::connect(c->fragmento, &QTimer::timeout, [this, s] { FragmentoVencido(s); });
        c->ocioso->setSingleShot(true);
        c->ocioso->setInterval(std::chrono::milliseconds(limites_.OciosoMs));
        QObject::connect(c->ocioso, &QTimer::timeout, [this, s] {
            EscreverLogErro("Cofre sem enviar dados: conexao de " + Peer(s) + " encerrada");
            Encerrar(s);
        });
        c->ocioso->start();
        conexoes_[s] = std::move(c);
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] { ServerSocketPertoClientRead(s); });
        QObject::connect(s, &QTcpSocket::disconnected, [this, s] { ServerSocketPertoClientDisconnect(s); });
        ServerSocketPertoClientConnect(s);
    }
}

void Tdm_socket::ServerSocketPertoClientConnect(QTcpSocket* Socket) {
    EscreverLog("Cofre Conectou: " + Peer(Socket));
}

void Tdm_socket::ServerSocketPertoClientDisconnect(QTcpSocket* Socket) {
    // What an unfinished record held goes with the connection: it was never acknowledged, so the safe
    // sends it again.
    auto it = conexoes_.find(Socket);
    if (it == conexoes_.end()) return;
    const std::string peer = it->second->peer;
    it->second->fragmento->stop();
    it->second->ocioso->stop();
    conexoes_.erase(it);
    EscreverLog("Cofre Desconectou: " + peer);
    Socket->deleteLater();
}

void Tdm_socket::Encerrar(QTcpSocket* Socket) {
    auto it = conexoes_.find(Socket);
    if (it == conexoes_.end()) return;
    it->second->buffer.clear();
    Socket->abort();
    // abort reports the disconnection when the socket was connected; otherwise it ends here.
    ServerSocketPertoClientDisconnect(Socket);
}

std::string Tdm_socket::RecortarRegistro(const std::string& psLido) {
    const int p = text::Pos("BRL", psLido);
    return text::Trim(text::Copy(psLido, 1, p + 2));
}

void Tdm_socket::ServerSocketPertoClientRead(QTcpSocket* Socket) {
    auto it = conexoes_.find(Socket);
    if (it == conexoes_.end()) {
        Socket->readAll();
        return;
    }
    TConexao& c = *it->second;
    while (Socket->bytesAvailable() > 0) {
        const QByteArray bytes = Socket->read(kLeituraMaxima);
        const std::string_view lidos(bytes.constData(), static_cast<size_t>(bytes.size()));
        // Only a record is data: a peer that sends blanks, or trickles a record that never ends, keeps no
        // place of the sixteen past the idle time.
        c.buffer.append(lidos);
        // Every complete record, in order; each acknowledged only once it is handled.
        for (size_t fim = c.buffer.find("BRL"); fim != std::string::npos && fim <= limites_.BytesSemFim;
             fim = c.buffer.find("BRL")) {
            const std::string registro = c.buffer.substr(0, fim + 3);
            c.buffer.erase(0, fim + 3);
            if (!TratarRegistro(Socket, registro)) {
                // Nothing after a record that was not stored may be acknowledged: the safe would take that
                // acknowledgement for the failed record's. Closing makes it send them all again.
                Encerrar(Socket);
                return;
            }
            Confirmar(Socket);
            c.ocioso->start();
        }
        const size_t semFim = std::min(c.buffer.find("BRL"), c.buffer.size());
        if (semFim > limites_.BytesSemFim) {
            EscreverLogErro("Cofre enviou " + std::to_string(semFim) +
                            " bytes sem BRL: descartados, conexao de " + c.peer + " encerrada");
            Encerrar(Socket);
            return;
        }
    }
    // An incomplete record has its time from the last byte that came: a slow line that keeps sending
    // finishes its record.
    if (SoSeparadores(c.buffer))
        c.fragmento->stop();
    else
        c.fragmento->start();
}

void Tdm_socket::FragmentoVencido(QTcpSocket* Socket) {
    auto it = conexoes_.find(Socket);
    if (it == conexoes_.end() || SoSeparadores(it->second->buffer)) return;
    const std::string fragmento = std::move(it->second->buffer);
    it->second->buffer.clear();
    if (!TratarRegistro(Socket, fragmento)) {
        Encerrar(Socket);
        return;
    }
    Confirmar(Socket);
    if (auto c = conexoes_.find(Socket); c != conexoes_.end()) c->second->ocioso->start();
}

void Tdm_socket::Confirmar(QTcpSocket* Socket) {
    Socket->write("\x06", 1);
    // Out now, not when the loop next turns: a safe that half-closes its side after its record has its end
    // of data seen first, and the socket would be torn down with the acknowledgement still queued.
    Socket->flush();
}

bool Tdm_socket::TratarRegistro(QTcpSocket* Socket, const std::string& psBytes) {
    // The safe may write in its own code page: each byte that is not UTF-8 is read as Windows-1252.
    const std::string lido = text::Utf8OuCp1252(psBytes);
    const std::string registro = RecortarRegistro(lido);
    const std::string tipo = text::Copy(registro, 57, 2);
    peerRegistro_ = Peer(Socket);
    EscreverLog("Client" + IntToStr(static_cast<int64_t>(Socket->socketDescriptor())) + " de " +
                peerRegistro_);
    EscreverLog(ParaLog(registro));
    EscreverLog(ParaLog(tipo));
    // A read that never got its "BRL" is acknowledged, and a safe that takes the 06 for its record's sends
    // it no more: what came is said whole, not by its first two characters, and the spool keeps it.
    if (text::Pos("BRL", lido) == 0) {
        if (text::Trim(lido).empty()) return true;
        const std::string causa =
            "sem BRL: " + IntToStr(text::Length(lido)) + " caracteres sem o fim do registro";
        return RegistroNuncaGravado(lido, EConvertError(causa), "ilegivel - " + causa);
    }
    // A record whose fields are not where its layout puts them would be read with others' characters.
    if (const std::optional<std::string> fora = ForaDoLeiaute(registro))
        return RegistroNuncaGravado(registro, EConvertError(*fora), "ilegivel - " + *fora);
    if (tipo != "01") return true;
    try {
        return IncluirDepositoPerto(registro);
    } catch (const std::exception& e) {
        // A failure that may pass (the connection, a lock, a serialization failure, a time-out, a clash on
        // the table's own key): the record gets no acknowledgement, so the safe sends it again.
        EscreverLogErro(std::string(ExceptionClassName(e)) + ": " + NomeDoRegistro(registro) +
                        " nao gravado, sem confirmacao ao cofre (ele envia de novo): " + ParaLog(e.what()));
        return false;
    }
}

std::optional<std::string> Tdm_socket::ForaDoLeiaute(const std::string& psRegistro) {
    // A read without "BRL" is no record: its first characters are logged, as they came.
    if (psRegistro.size() < 3 || psRegistro.compare(psRegistro.size() - 3, 3, "BRL") != 0) return {};
    // What the cut and trim leave before a record's first character is a byte that starts none (DEL, a C1
    // control, a blank other than the space): every field after it would be read one place off.
    size_t i = 0;
    const char32_t primeiro = text::NextCodePoint(psRegistro, i);
    if (primeiro == 0x7F || (primeiro >= 0x80 && primeiro <= 0x9F) || text::IsBlankCodePoint(primeiro))
        return "inicio: '" + ParaLog(psRegistro.substr(0, i)) + "': nao inicia um registro";
    const std::string tipo = text::Copy(psRegistro, 57, 2);
    if (!DoisDigitos(tipo))
        return "tipo: '" + ParaLog(tipo) + "': nao e de dois digitos (registro de " +
               IntToStr(text::Length(psRegistro)) + " caracteres)";
    if (tipo == "01" && text::Length(psRegistro) < kTamanhoDeposito)
        return "tamanho: " + IntToStr(text::Length(psRegistro)) + " caracteres, um deposito tem ao menos " +
               IntToStr(kTamanhoDeposito);
    return {};
}

std::string Tdm_socket::NomeDoRegistro(const std::string& psRegistro) {
    // A text without its end has no reference: where the reference stands is counted from the "BRL".
    const bool fim = psRegistro.size() >= 3 && psRegistro.compare(psRegistro.size() - 3, 3, "BRL") == 0;
    const int L = fim ? text::Length(psRegistro) : 0;
    const std::string terminal = text::TrimBlanks(text::Copy(psRegistro, 11, 12));
    return "Cofre " + std::string(cofre::modelo::kPerto) + " terminal " +
           (terminal.empty() ? std::string("(vazio)") : ParaLog(terminal)) + " Deposito:" +
           (L < kTamanhoDeposito ? std::string("(fora do leiaute)")
                                 : ParaLog(text::Copy(psRegistro, L - 18, 15)));
}

bool Tdm_socket::RegistroNuncaGravado(const std::string& psRegistro, const std::exception& e,
                                      const std::string& psCausa) const {
    // The safe is told the record was taken (06), so the spool is its only copy: the record goes there
    // whole, escaped as a log line (it is bounded by the link's buffer). Without that copy the record is not
    // acknowledged: the safe keeps it and sends it again.
    const std::string nome = NomeDoRegistro(psRegistro) + " " + psCausa;
    const std::string peer = " - conexao de " + peerRegistro_;
    if (!cofre::SpoolarRecusa("Perto\x1f" + psRegistro, ExceptionClassName(e),
                              nome + " - confirmado ao cofre sem gravar: " +
                                  text::TrechoLog(psRegistro, psRegistro.size(), true) + peer)) {
        EscreverLogErro(std::string(ExceptionClassName(e)) + ": " + nome +
                        " - copia no spool nao gravada, sem confirmacao ao cofre (ele envia de novo)" + peer);
        return false;
    }
    // The line quotes the record within the log's bound; the copy is the spool's.
    EscreverLogErro(std::string(ExceptionClassName(e)) + ": " + nome +
                    " - confirmado ao cofre sem gravar: " + ParaLog(psRegistro) + peer);
    return true;
}

TDepositoCofre Tdm_socket::LerDepositoPerto(const std::string& psRegistro) {
    auto c = [&](int i, int n) { return text::Copy(psRegistro, i, n); };
    const int L = text::Length(psRegistro);
    TDepositoCofre d;
    // Whole reais, not scaled: all twelve digits, so up to 999.999.999.999, which a double holds exactly.
    d.dec_vl_deposito = static_cast<double>(cofre::LerCampo("valor", c(L - 30, 12), [](const std::string& s) {
        if (s.size() != 12 || !std::all_of(s.begin(), s.end(), [](char x) { return x >= '0' && x <= '9'; }))
            throw EConvertError("'" + s + "' is not a valid integer value");
        return StrToInt64(s);
    }));
    // The seconds stand between the minute and the depositor's id.
    const std::string segundos = DoisDigitos(c(39, 2)) && c(39, 2) < "60" ? c(39, 2) : "00";
    d.dec_ts_deposito = cofre::LerCampo("data", c(27, 12), [&](const std::string&) {
        return cofre::DataHoraDasPartes({c(27, 4), c(31, 2), c(33, 2), c(35, 2), c(37, 2), segundos, ""},
                                        true);
    });
    // Blanks name no deposit: stored, the next record without a reference would pass for its resend.
    d.dec_ds_ref_deposito = c(L - 18, 15);
    if (text::IsBlank(d.dec_ds_ref_deposito))
        throw cofre::ECampoIlegivel("referencia", d.dec_ds_ref_deposito, "o movimento nao tem id (vazio)");
    d.dec_ds_ref_funcionario = c(41, 16);
    d.dec_ds_terminal = text::TrimBlanks(c(11, 12));
    d.dec_ds_num_envelope = "0";
    d.dec_ds_tipo = "C";
    return d;
}

bool Tdm_socket::IncluirDepositoPerto(const std::string& psRegistro) {
    // Read first: a record that cannot be read opens no connection, and it never will be read.
    TDepositoCofre d;
    try {
        d = LerDepositoPerto(psRegistro);
    } catch (const cofre::ECampoIlegivel& e) {
        return RegistroNuncaGravado(psRegistro, e,
                                    "ilegivel - " + e.Membro() + ": '" + ParaLog(e.Texto()) +
                                        "': " + ParaLog(e.what()));
    }
    std::unique_ptr<db::Connection> conexao = UtilsDB::getConexao(false, "getConexao1");
    TDepositoCofreDao dao(*conexao, false);
    // A refusal of the record's own values is for good as well; anything else is raised.
    bool copiado = true;
    cofre::GravarRecusavel(
        *conexao, [&] { cofre::IncluirDepositoNovo(dao, d, pdvInstalacao_); },
        [&](const std::exception& e) { copiado = RegistroNuncaGravado(psRegistro, e, db::RefusalText(e)); });
    return copiado;
}
