/*
 * Implements the client side of the SOAP service. GetServiceSoap builds the proxy and points its
 * client at the WSDL or at the plain address; each operation then goes through Chamar, which adds
 * the namespace, and moves the answer into the result so that the node handed out stays valid.
 * Namespace and address both come from the settings section named by kSecao.
 */
#include "service/vendors/ucBrinksWsdl.h"

#include "service/vendors/ucBrinksBusiness.h"

namespace {

const char* const kSecao = TBrinksBusiness::kModelo;

class TServiceSoap : public ServiceSoap {
public:
    // A client passed in is borrowed and must outlive this object; without one the proxy creates
    // its own.
    explicit TServiceSoap(soap::Client* client)
        : owned_(client ? nullptr : std::make_unique<soap::Client>()), client_(client ? *client : *owned_) {}
    soap::Client& Cliente() { return client_; }

    TXmlResultado listarDepositosCofre(const std::string& strNumeroSerial, const std::string& strDataIni,
                                       const std::string& strDataFim, const std::string& strUsuario,
                                       const std::string& strSenha) override {
        soap::Answer a = Chamar("listarDepositosCofre",
                                {soap::Text("strNumeroSerial", strNumeroSerial),
                                 soap::Text("strDataIni", strDataIni), soap::Text("strDataFim", strDataFim),
                                 soap::Text("strUsuario", strUsuario), soap::Text("strSenha", strSenha)});
        auto filhos = soap::Elements(a.Result);
        // Anything but exactly one child gives an empty node, which the caller sees through
        // HasNode().
        pugi::xml_node no = filhos.size() == 1 ? filhos[0] : pugi::xml_node();
        // The node is picked before the move; the result then owns the document that the node
        // points into.
        return TXmlResultado(std::move(a), no);
    }

    std::unique_ptr<getDadosCofre_ClienteResult> getDadosCofre_Cliente(const std::string& numeroSerial,
                                                                       const std::string& strUsuario,
                                                                       const std::string& strSenha) override {
        soap::Answer a = Chamar("getDadosCofre_Cliente",
                                {soap::Text("numeroSerial", numeroSerial),
                                 soap::Text("strUsuario", strUsuario), soap::Text("strSenha", strSenha)});
        // No result element gives a null pointer, while a result without a schema gives an object
        // whose schema has no node. Callers have to test both.
        if (!a.Result) return nullptr;
        auto r = std::make_unique<getDadosCofre_ClienteResult>();
        pugi::xml_node schema = soap::Child(a.Result, "schema");
        r->schema = TXmlResultado(std::move(a), schema);
        return r;
    }

private:
    soap::Answer Chamar(const std::string& operacao, const std::vector<soap::Param>& params) {
        // Resolved on every call, so a changed NAMESPACE or URL setting counts from the next
        // operation on.
        const std::string ns = NamespaceBrinks();
        return client_.Call(ns, ns + "/" + operacao, operacao, params);
    }

    // Must stay declared before client_: members are initialised in this order, and client_ may
    // refer to *owned_.
    std::unique_ptr<soap::Client> owned_;
    soap::Client& client_;
};

} // namespace

std::string NamespaceBrinks() {
    std::string ns = cofre::Instalacao(kSecao, "NAMESPACE");
    if (!ns.empty()) return ns;
    // The host part of the service's address.
    std::string url = cofre::UrlBase(kSecao);
    size_t inicio = url.find("://");
    inicio = inicio == std::string::npos ? 0 : inicio + 3;
    size_t fim = url.find_first_of(":/", inicio);
    return "http://" + url.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio) +
           "/cwc";
}

std::string EnderecoBrinks(bool pbUsarWsdl) {
    return cofre::UrlBase(kSecao) + "/wsCompusafeReceive/service.asmx" + (pbUsarWsdl ? "?WSDL" : "");
}

std::unique_ptr<ServiceSoap> GetServiceSoap(bool UseWSDL, const std::string& Addr, soap::Client* HTTPRIO) {
    auto proxy = std::make_unique<TServiceSoap>(HTTPRIO);
    soap::Client& c = proxy->Cliente();
    // "?WSDL" is added only to the default address; an Addr given with UseWSDL must already lead
    // to the WSDL.
    const std::string endereco = Addr.empty() ? EnderecoBrinks(UseWSDL) : Addr;
    // The settings go to whichever client the proxy uses, so one passed in by the caller is
    // changed too. Only one of WsdlLocation and Url is set here.
    if (UseWSDL) {
        c.WsdlLocation = endereco;
        c.Service = "Service";
        c.Port = "ServiceSoap";
    } else {
        c.Url = endereco;
    }
    return proxy;
}
