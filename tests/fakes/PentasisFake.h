#pragma once
// A Pentasis terminal service on loopback: its WSDL names the fake itself as the service's address; the
// operations answer the terminals and each terminal's deposits that the test set (the inner XML of the
// result element), or a fault.
#include "tests/fakes/FakeHttpServer.h"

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
                auto d = depositos_.find(r.body.substr(p, r.body.find('<', p) - p));
                if (d != depositos_.end()) conteudo = d->second;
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
    // Every operation answers a fault with this text ("" ends it).
    void Falha(const std::string& texto) {
        std::lock_guard<std::mutex> lock(mutex_);
        falha_ = texto;
    }

    static std::string Envelope(const std::string& corpo) {
        return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + corpo +
               "</s:Body></s:Envelope>";
    }

private:
    std::string Wsdl() const {
        return "<?xml version=\"1.0\"?><wsdl:definitions name=\"Terminais\" "
               "targetNamespace=\"http://tempuri.org/\" "
               "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
               "<wsdl:service name=\"Terminais\"><wsdl:port name=\"BasicHttpBinding_ITerminais\" "
               "binding=\"tns:BasicHttpBinding_ITerminais\"><soap:address location=\"" +
               server_.Url() + kPath + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    }

    std::mutex mutex_;
    std::string terminais_;
    std::map<std::string, std::string> depositos_;
    std::string falha_;
    FakeHttpServer server_;
};

} // namespace fakes
