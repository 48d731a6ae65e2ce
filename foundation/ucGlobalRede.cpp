/*
 * Finds the machine's network identity through the system's interface calls and its /sys and /proc
 * files, and posts JSON through a sender that other code plugs in. The lookups keep no state and
 * answer a failure with an empty string, dashes or false instead of raising. The plugged-in sender
 * is the one shared state: RegistrarEnviarRequisicaoWeb must have stored a function before
 * EnviarPacoteJson runs, and errors there do reach the caller.
 */
#include "foundation/ucGlobalRede.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/http_rest.h"
#include "platform/ini.h"
#include "platform/json.h"
#include "platform/paths.h"
#include "platform/sigilo.h"
#include "platform/text.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The local static is built on first use, so registering works even from another file's static
// initialiser; returning a reference lets the registration and the sending reach the same object.
TEnviarRequisicaoWeb& EnviadorRegistrado() {
    static TEnviarRequisicaoWeb enviar;
    return enviar;
}

std::string LerLinha(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return text::Trim(s);
}

} // namespace

std::string UltimoIpv4NaoLoopback(const std::vector<std::string>& enderecos) {
    std::string ultimo;
    for (const auto& e : enderecos) {
        in_addr a{};
        if (inet_pton(AF_INET, e.c_str(), &a) != 1) continue;
        if ((ntohl(a.s_addr) >> 24) == 127) continue;
        ultimo = e;
    }
    return ultimo;
}

std::string IpLocal() {
    std::vector<std::string> enderecos;
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return "";
    for (ifaddrs* i = lista; i; i = i->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char buf[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, buf, sizeof buf))
            enderecos.emplace_back(buf);
    }
    freeifaddrs(lista);
    return UltimoIpv4NaoLoopback(enderecos);
}

std::string NomeComputador() {
    // The call is given one byte less than the zeroed buffer, so a name cut to fit is still
    // terminated.
    char buf[257] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    return buf;
}

std::string IpPublico() {
    try {
        std::string url =
            TIniFile(paths::StationPath("Conf/Instalacao.ini")).ReadString("SERVICOS", "URL_IP_PUBLICO", "");
        if (text::Trim(url).empty()) return "";
        http::Request req;
        req.url = text::Trim(url); // no time-out of its own: the transport's bounds it
        http::Response resp = http::Send(req);
        if (resp.status < 200 || resp.status > 299) return "";
        std::string ip;
        for (char c : resp.body)
            if ((c >= '0' && c <= '9') || c == '.') ip += c;
        return text::Trim(ip);
    } catch (...) {
        return "";
    }
}

std::string EnderecoMacTexto(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return "-----";
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) s += '-';
        s += hex[bytes[i] >> 4];
        s += hex[bytes[i] & 15];
    }
    if (bytes.size() < 6) s.append(6 - bytes.size(), '-');
    return s;
}

std::string EnderecoMac(int piIndice, const std::string& raizSysNet) {
    try {
        struct Adaptador {
            int indice;
            fs::path pasta;
        };
        std::vector<Adaptador> adaptadores;
        for (const auto& e : fs::directory_iterator(raizSysNet)) {
            // Type 772 is the loopback device.
            if (LerLinha(e.path() / "type") == "772") continue;
            int indice = 0;
            try {
                // An entry with no readable number makes stoi throw and is left out, without
                // ending the whole lookup.
                indice = std::stoi(LerLinha(e.path() / "ifindex"));
            } catch (...) {
                continue;
            }
            adaptadores.push_back({indice, e.path()});
        }
        // The directory is read in no fixed order, so sorting makes the position repeatable.
        // piIndice counts places, not interface numbers: with interfaces 2 and 5, position 1 is
        // interface 5.
        std::sort(adaptadores.begin(), adaptadores.end(),
                  [](const Adaptador& a, const Adaptador& b) { return a.indice < b.indice; });
        if (piIndice < 0 || static_cast<size_t>(piIndice) >= adaptadores.size()) return "-----";
        std::vector<uint8_t> bytes;
        std::stringstream in(LerLinha(adaptadores[static_cast<size_t>(piIndice)].pasta / "address"));
        std::string par;
        while (std::getline(in, par, ':'))
            if (!par.empty()) bytes.push_back(static_cast<uint8_t>(std::stoi(par, nullptr, 16)));
        return EnderecoMacTexto(bytes);
    } catch (...) {
        return "-----";
    }
}

bool InternetConectada() {
    // A default route: destination 00000000 on an interface that is up (flag 0x1).
    std::ifstream in("/proc/net/route");
    std::string linha;
    std::getline(in, linha); // header
    while (std::getline(in, linha)) {
        std::stringstream s(linha);
        std::string iface, destino, gateway, flags;
        s >> iface >> destino >> gateway >> flags;
        // The flags are hexadecimal text: "0003" has its lowest bit set, so that route counts as
        // up.
        if (destino == "00000000" && (std::strtoul(flags.c_str(), nullptr, 16) & 1)) return true;
    }
    std::ifstream in6("/proc/net/ipv6_route");
    while (std::getline(in6, linha)) {
        std::stringstream s(linha);
        std::string destino, prefixo;
        s >> destino >> prefixo;
        // The kernel may list a default route on loopback, which leads nowhere, so such lines are
        // passed over.
        if (destino == std::string(32, '0') && prefixo == "00" && linha.find(" lo") == std::string::npos)
            return true;
    }
    return false;
}

void RegistrarEnviarRequisicaoWeb(TEnviarRequisicaoWeb enviar) {
    EnviadorRegistrado() = std::move(enviar);
}

std::string EnviarPacoteJson(const std::string& psResource, const json::Value& pJson) {
    std::string vPacote;
    EscreverLog("EnviarPacoteJson: " + sigilo::OcultarPorPadrao(pJson.ToJson()));
    const TEnviarRequisicaoWeb& enviar = EnviadorRegistrado();
    if (!enviar) throw Exception("Serviço de retaguarda não disponível neste programa.");
    // Both procedures capture this call's locals by reference, so the sender must run them before
    // it returns.
    enviar(
        [&](TRESTRequest& req) {
            req.Resource = psResource;
            req.Method = TRESTRequestMethod::rmPOST;
            req.AddBody(pJson.ToJson(), "application/json");
        },
        [&](TRESTResponse& resp) {
            // Any other status leaves the text empty, which the caller cannot tell from a
            // successful answer without a body.
            if (resp.StatusCode >= 200 && resp.StatusCode <= 299) vPacote = resp.Content;
        });
    return vPacote;
}
