#pragma once
// A Pentasis terminal service on loopback: its WSDL names the fake itself as the service's address; the
// operations answer the terminals and each terminal's deposits that the test set (the inner XML of the
// result element), or a fault.
#include "tests/fakes/FakeHttpServer.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace fakes {

class PentasisFake {
public:
    static constexpr const char* kPath = "/WSTerminal/Terminais.svc";

    PentasisFake() {
        server_.SetHandler([this](const RecordedRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            Reply reply;
            reply.contentType = "text/xml; charset=utf-8";
            if (r.method == "GET") {
                reply.body = Wsdl();
                return reply;
            }
            if (!falha_.empty()) {
                reply.status = 500;
                reply.body = Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>" + falha_ +
                                      "</faultstring></s:Fault>");
                return reply;
            }
            std::string operacao = r.Header("SOAPAction");
            operacao = operacao.substr(operacao.rfind('/') + 1);
            operacao.pop_back(); // the closing quote
            std::string conteudo;
            if (operacao == "ObterTerminais") {
                conteudo = terminais_;
            } else {
                const std::string chave = "<TerminalNumber>";
                size_t p = r.body.find(chave) + chave.size();
                const std::string terminal = r.body.substr(p, r.body.find('<', p) - p);
                if (auto f = falhasTerminal_.find(terminal); f != falhasTerminal_.end()) {
                    reply.status = 500;
                    reply.body = Envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>" +
                                          f->second + "</faultstring></s:Fault>");
                    return reply;
                }
                auto d = depositos_.find(terminal);
                if (d != depositos_.end())
                    conteudo = pelaJanela_ ? DesdeOInicio(d->second, r.body) : d->second;
            }
            reply.body = Envelope("<" + operacao + "Response xmlns=\"http://tempuri.org/\"><" + operacao +
                                  "Result xmlns:a=\"http://schemas.datacontract.org/2004/07/WSTerminal\" "
                                  "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                                  conteudo + "</" + operacao + "Result></" + operacao + "Response>");
            return reply;
        });
    }
    // The address of section PENTASIS (scheme, host and port).
    std::string Url() const { return server_.Url(); }
    FakeHttpServer& Server() { return server_; }
    // The inner XML of ObterTerminaisResult, e.g.
    // <a:Terminal><a:TerminalNumber>P1</a:TerminalNumber></a:Terminal>.
    void Terminais(const std::string& xml) {
        std::lock_guard<std::mutex> lock(mutex_);
        terminais_ = xml;
    }
    // The inner XML of one terminal's ObterDepositosResult.
    void Depositos(const std::string& terminal, const std::string& xml) {
        std::lock_guard<std::mutex> lock(mutex_);
        depositos_[terminal] = xml;
    }
    // The deposits answered are only those from the request's "dataini" on, compared as instants, as the
    // vendor's service does (off by default: every deposit set is answered).
    void PelaJanela(bool sim) {
        std::lock_guard<std::mutex> lock(mutex_);
        pelaJanela_ = sim;
    }
    // Every operation answers a fault with this text ("" ends it).
    void Falha(const std::string& texto) {
        std::lock_guard<std::mutex> lock(mutex_);
        falha_ = texto;
    }

    // One terminal's deposits answer a fault with this text ("" ends it).
    void FalhaDoTerminal(const std::string& terminal, const std::string& texto) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (texto.empty())
            falhasTerminal_.erase(terminal);
        else
            falhasTerminal_[terminal] = texto;
    }

    static std::string Envelope(const std::string& corpo) {
        return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + corpo +
               "</s:Body></s:Envelope>";
    }

    // Seconds since 1970 of an xs:dateTime "yyyy-mm-ddThh:nn:ss[.fff][Z|+hh:mm|-hh:mm]" (no zone: UTC).
    static long long Instante(const std::string& x) {
        std::tm tm{};
        if (std::sscanf(x.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                        &tm.tm_min, &tm.tm_sec) != 6)
            return 0;
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        long long t = timegm(&tm);
        const size_t zona = x.find_first_of("+-", 19);
        if (zona != std::string::npos && zona + 6 <= x.size()) {
            const int minutos = std::stoi(x.substr(zona + 1, 2)) * 60 + std::stoi(x.substr(zona + 4, 2));
            t -= (x[zona] == '-' ? -1 : 1) * minutos * 60LL;
        }
        return t;
    }

    // Names the fake itself as the service's address.
    std::string Wsdl() const {
        return "<?xml version=\"1.0\"?><wsdl:definitions name=\"Terminais\" "
               "targetNamespace=\"http://tempuri.org/\" "
               "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
               "<wsdl:service name=\"Terminais\"><wsdl:port name=\"BasicHttpBinding_ITerminais\" "
               "binding=\"tns:BasicHttpBinding_ITerminais\"><soap:address location=\"" +
               server_.Url() + kPath + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    }

private:
    static std::string Entre(const std::string& x, const std::string& tag) {
        const size_t a = x.find("<" + tag + ">");
        if (a == std::string::npos) return "";
        const size_t b = a + tag.size() + 2;
        return x.substr(b, x.find("</" + tag + ">", b) - b);
    }
    static std::string DesdeOInicio(const std::string& depositos, const std::string& pedido) {
        const long long inicio = Instante(Entre(pedido, "dataini"));
        std::string r;
        const std::string fim = "</a:Deposito>";
        for (size_t i = 0, j; (j = depositos.find(fim, i)) != std::string::npos; i = j + fim.size()) {
            const std::string d = depositos.substr(i, j + fim.size() - i);
            if (Instante(Entre(d, "a:DepositDate")) >= inicio) r += d;
        }
        return r;
    }

    std::mutex mutex_;
    std::string terminais_;
    std::map<std::string, std::string> depositos_;
    std::string falha_;
    std::map<std::string, std::string> falhasTerminal_;
    bool pelaJanela_ = false;
    FakeHttpServer server_;
};

} // namespace fakes
