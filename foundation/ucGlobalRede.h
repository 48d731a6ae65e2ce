#pragma once
// Machine identity and network lookups (local and public address, computer name, hardware address, the
// connected state) and the JSON sender to the back-office service. Included by foundation/ucGlobal.h.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRESTRequest;
class TRESTResponse;
namespace json {
class Value;
}

// The last IPv4 address of the computer's network interfaces, loopback skipped; "" when there is none.
std::string IpLocal();
// The last address of the list that is IPv4 and not loopback ("a.b.c.d"); "" when there is none.
std::string UltimoIpv4NaoLoopback(const std::vector<std::string>& enderecos);
// The computer's host name.
std::string NomeComputador();
// The public address as the IP-echo service of the installation sees it ($MORAVEN_ROOT/Conf/Instalacao.ini,
// section "SERVICOS", key "URL_IP_PUBLICO"): the digits and points of its answer, trimmed. "" when no
// service is set, on any failure and for an answer outside 200-299.
std::string IpPublico();
// The hardware address of the network adapter at that position (loopback skipped, in interface order):
// "00-1A-2B-3C-4D-5E"; "-----" when it cannot be read. raizSysNet: where the adapters are listed.
std::string EnderecoMac(int piIndice, const std::string& raizSysNet = "/sys/class/net");
// Address bytes as two upper-case hex digits each joined by "-", the dashes of unused bytes up to six
// following ("AA-BB-CC-DD--"); "-----" for no bytes; more than six bytes are all written.
std::string EnderecoMacTexto(const std::vector<uint8_t>& bytes);
// True when the system has a default route (an Internet connection as far as it knows); nothing is contacted.
bool InternetConectada();

// ---- the JSON sender ------------------------------------------------------------------------------------

using TPreparaRequisicaoWeb = std::function<void(TRESTRequest& Request)>;
using TRespostaRequisicaoWeb = std::function<void(TRESTResponse& Response)>;
// The back-office link's general request: prepares a new request with the first procedure, sends it and
// hands its reply to the second (when given). Failures reach the caller.
using TEnviarRequisicaoWeb =
    std::function<void(const TPreparaRequisicaoWeb& Request, const TRespostaRequisicaoWeb& Response)>;
// The back-office link registers its general request here when the program starts; empty removes it.
void RegistrarEnviarRequisicaoWeb(TEnviarRequisicaoWeb enviar);

// Logs "EnviarPacoteJson: " and the object, then POSTs the object as JSON to the route of the back-office
// service; the answer's body when its status is 200-299, else "". Failures of the request reach the
// caller, and so does a program that registered no back-office link. The caller keeps pJson.
std::string EnviarPacoteJson(const std::string& psResource, const json::Value& pJson);
