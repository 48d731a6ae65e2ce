#pragma once
// The Brinks web service (interface ServiceSoap, document/literal SOAP 1.1): the operations this program
// calls, with their results. An XML result holds the one element inside its result element.
// Tests: tests/service/vendors_brinks_test.cpp.
#include "platform/soap.h"

#include <memory>
#include <optional>
#include <string>

// A result that carries XML: the element inside the result element when there is exactly one (an
// empty node otherwise), in a document that the result keeps alive.
class TXmlResultado {
public:
    TXmlResultado() = default;
    explicit TXmlResultado(soap::Answer resposta, pugi::xml_node no)
        : resposta_(std::move(resposta)), no_(no) {}
    pugi::xml_node Node() const { return no_; }
    bool HasNode() const { return static_cast<bool>(no_); }

private:
    soap::Answer resposta_;
    pugi::xml_node no_;
};

// Result of getDadosCofre_Cliente: its referenced schema element, when the answer has one.
class getDadosCofre_ClienteResult {
public:
    TXmlResultado schema;
};

class ServiceSoap {
public:
    virtual ~ServiceSoap() = default;
    // Raise what soap::Client::Call raises.
    virtual TXmlResultado listarDepositosCofre(const std::string& strNumeroSerial,
                                               const std::string& strDataIni, const std::string& strDataFim,
                                               const std::string& strUsuario,
                                               const std::string& strSenha) = 0;
    // Empty when the answer has no result element.
    virtual std::unique_ptr<getDadosCofre_ClienteResult>
    getDadosCofre_Cliente(const std::string& numeroSerial, const std::string& strUsuario,
                          const std::string& strSenha) = 0;
};

// The service's namespace: key NAMESPACE of section "BRINKS" of the installation's settings; by default
// "http://" + the host of its URL + "/cwc".
std::string NamespaceBrinks();
// The default address: the section's URL + "/wsCompusafeReceive/service.asmx", with "?WSDL" for its WSDL.
std::string EnderecoBrinks(bool pbUsarWsdl);
// A proxy of the service; as GetITerminais, with service "Service" and port "ServiceSoap".
std::unique_ptr<ServiceSoap> GetServiceSoap(bool UseWSDL = true, const std::string& Addr = "",
                                            soap::Client* HTTPRIO = nullptr);
