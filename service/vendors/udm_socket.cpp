#include "service/vendors/udm_socket.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/format.h"
#include "platform/text.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucCofreAdapter.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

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

// Only safes of the station's own network may push deposits: the addresses of Instalacao.ini's
// [PERTO] ENDERECOS_PERMITIDOS (";" between them) when it names any, else the loopback, link-local and
// private-use addresses.
bool PeerPermitido(const QHostAddress& p) {
    const std::string lista = text::Trim(cofre::Instalacao("PERTO", "ENDERECOS_PERMITIDOS"));
    if (!lista.empty()) {
        for (const std::string& e : text::Split(lista, ';'))
            if (!text::Trim(e).empty() && QHostAddress(QString::fromStdString(text::Trim(e))) == p)
                return true;
        return false;
    }
    if (p.isLoopback() || p.isLinkLocal() || p.isUniqueLocalUnicast()) return true;
    for (const char* rede : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"})
        if (p.isInSubnet(QHostAddress::parseSubnet(rede))) return true;
    return false;
}

} // namespace

Tdm_socket::Tdm_socket(uint16_t piPorta)
    : porta_(piPorta), ServerSocketPerto(std::make_unique<QTcpServer>()) {
    QObject::connect(ServerSocketPerto.get(), &QTcpServer::newConnection, [this] {
        while (QTcpSocket* s = ServerSocketPerto->nextPendingConnection()) {
            const QHostAddress peer = Endereco(s->peerAddress());
            if (!PeerPermitido(peer)) {
                EscreverLogErro("Cofre recusado: conexao de " + peer.toString().toStdString());
                s->abort();
                s->deleteLater();
                continue;
            }
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] { ServerSocketPertoClientRead(s); });
            QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                ServerSocketPertoClientDisconnect(s);
                s->deleteLater();
            });
            ServerSocketPertoClientConnect(s);
        }
    });
}

Tdm_socket::~Tdm_socket() {
    // Connections still open are closed with the server: their handlers must not run into a module that
    // is going away.
    for (QTcpSocket* s : ServerSocketPerto->findChildren<QTcpSocket*>())
        s->disconnect();
}

bool Tdm_socket::Ativo() const {
    return ServerSocketPerto->isListening();
}

void Tdm_socket::Ativar() {
    if (Ativo()) return;
    if (!ServerSocketPerto->listen(QHostAddress::Any, porta_))
        EscreverLogErro("Falha ao abrir a porta " + IntToStr(porta_) +
                        " do cofre Perto: " + ServerSocketPerto->errorString().toStdString());
}

uint16_t Tdm_socket::Porta() const {
    return Ativo() ? ServerSocketPerto->serverPort() : 0;
}

void Tdm_socket::ServerSocketPertoClientConnect(QTcpSocket*) {
    EscreverLog("Cofre Conectou");
}

void Tdm_socket::ServerSocketPertoClientDisconnect(QTcpSocket*) {
    EscreverLog("Cofre Desconectou");
}

std::string Tdm_socket::RecortarRegistro(const std::string& psLido) {
    const int p = text::Pos("BRL", psLido);
    return text::Trim(text::Copy(psLido, 1, p + 2));
}

void Tdm_socket::ServerSocketPertoClientRead(QTcpSocket* Socket) {
    const QByteArray bytes = Socket->readAll();
    std::string lido(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The safe writes in its own code page: text that is not UTF-8 is read as Windows-1252.
    if (!text::IsValidUtf8(lido)) lido = text::Cp1252ToUtf8(lido);
    const std::string registro = RecortarRegistro(lido);
    const std::string tipo = text::Copy(registro, 57, 2);
    EscreverLog("Client" + IntToStr(static_cast<int64_t>(Socket->socketDescriptor())));
    EscreverLog(registro);
    EscreverLog(tipo);
    try {
        if (tipo == "01") IncluirDepositoPerto(registro);
    } catch (const std::exception& e) {
        // A record that could not be stored is not acknowledged, so the safe sends it again.
        EscreverLogErro(std::string(ExceptionClassName(e)) + ": " + e.what());
        return;
    }
    Socket->write("\x06", 1);
}

void Tdm_socket::IncluirDepositoPerto(const std::string& psRegistro) {
    std::unique_ptr<db::Connection> conexao = UtilsDB::getConexao(false, "getConexao1");
    TDepositoCofreDao dao(*conexao, false);
    auto c = [&](int i, int n) { return text::Copy(psRegistro, i, n); };
    const int L = text::Length(psRegistro);
    TDepositoCofre d;
    d.dec_vl_deposito = StrToInt(c(L - 30, 12)); // whole reais, not scaled
    // The seconds stand between the minute and the depositor's id.
    const std::string segundos = DoisDigitos(c(39, 2)) && c(39, 2) < "60" ? c(39, 2) : "00";
    d.dec_ts_deposito = cofre::DataHoraDiaPrimeiro(c(33, 2) + "/" + c(31, 2) + "/" + c(27, 4) + " " +
                                                   c(35, 2) + ":" + c(37, 2) + ":" + segundos);
    d.dec_ds_ref_deposito = c(L - 18, 15);
    d.dec_ds_ref_funcionario = c(41, 16);
    d.dec_ds_terminal = text::Trim(c(11, 12));
    d.dec_ds_num_envelope = "0";
    d.dec_ds_tipo = "C";
    cofre::IncluirDepositoNovo(dao, d);
}
