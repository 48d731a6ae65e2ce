/*
 * Calls the operations of the terminal service and reads their answers into the structs of the
 * header. Each operation sends its parameters through Chamar and gives the answer to LerItens with
 * two callbacks: one appends an empty item and returns its Falha slot, the other fills the last
 * item by element name. The first must therefore run before the second. GetITerminais builds the
 * proxy and points its SOAP client at the WSDL or at the service directly.
 */
#include "service/vendors/ucPentasisWsdl.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "service/vendors/ucPentasisBusiness.h"

#include <functional>

namespace {

const char* const kSecao = TPentaSisBusiness::kModelo;
// The namespaces WCF gives a service and its data contracts when none is configured.
const char* const kNamespacePadrao = "http://tempuri.org/";

// Looked up anew for each call; the default serves when the installation sets no namespace.
std::string NamespaceServico() {
    return cofre::Instalacao(kSecao, "NAMESPACE", kNamespacePadrao);
}

// An element without text gives "", so a field read from it holds an empty value, whereas an
// absent element leaves the field unset.
std::string Texto(const pugi::xml_node& n) {
    return n.text().get();
}

int32_t Inteiro(const pugi::xml_node& n) {
    int32_t v;
    // There is no default for bad text: "12a" raises, and LerItens decides where the failure is
    // kept.
    if (!TryStrToInt(Texto(n), v)) throw EConvertError("'" + Texto(n) + "' is not a valid integer value");
    return v;
}

// An xs:decimal amount: the number it says, rounded at the cent as JSON numbers are.
double Decimal(const pugi::xml_node& n) {
    return cofre::ValorDecimal(Texto(n));
}

// The note counts, the terminal and the kind, which deposits and collections share.
template <class T> void LerComuns(T& d, const std::string& n, const pugi::xml_node& c) {
    // Picks the field that the element's name stands for; a null pointer means it is no note count
    // and the names below are tried. The template relies on both structs naming these fields
    // alike.
    std::optional<int32_t>* notas = n == "QtFiftyBills"     ? &d.QtFiftyBills
                                    : n == "QtFiveBills"    ? &d.QtFiveBills
                                    : n == "QtHundredBills" ? &d.QtHundredBills
                                    : n == "QtTenBills"     ? &d.QtTenBills
                                    : n == "QtTwentyBills"  ? &d.QtTwentyBills
                                    : n == "QtTwoBills"     ? &d.QtTwoBills
                                                            : nullptr;
    if (notas)
        *notas = Inteiro(c);
    else if (n == "TerminalNumber")
        d.TerminalNumber = Texto(c);
    else if (n == "Type")
        d.Type_ = Texto(c);
    // any other element is one the type does not know: passed over
}

// The fields of one item: each element read into the field of its name; a nil element leaves it unset.
using Leitor = std::function<void(const std::string&, const pugi::xml_node&)>;

// novo() starts an item and gives where a failure to read it is kept (nullptr: the item's failure is the
// answer's). A kept failure ends the reading of that item only: the items after it are read.
void LerItens(const soap::Answer& a, const char* item, const Leitor& campo,
              const std::function<std::exception_ptr*()>& novo) {
    // A missing or nil result is an empty list, not an error.
    if (!a.Result || soap::IsNil(a.Result)) return;
    for (const pugi::xml_node& e : soap::Elements(a.Result)) {
        // Names are compared without their prefix, so "b:Terminal" passes as "Terminal". Another
        // element fails the whole answer, since no item has been started that could keep the
        // failure.
        if (soap::LocalName(e) != item)
            throw ESOAPDomConvertError("Element " + soap::LocalName(e) + " is not a " + item);
        // Has to come before any field is read, because the field callbacks write to the last
        // item. The pointer leads into the caller's vector and stays valid until the next item is
        // appended, which happens in the next turn of this loop.
        std::exception_ptr* falha = novo();
        // The first failure is kept, and the other fields still read: the deposit's id names it.
        auto guardar = [&] {
            // The bare throw and current_exception need an exception being handled, so guardar may
            // be called from a catch block alone.
            if (!falha) throw;
            // If DepositDate and then Amount fail in one deposit, Falha keeps the failure of
            // DepositDate.
            if (!*falha) *falha = std::current_exception();
        };
        if (soap::IsNil(e)) {
            try {
                // Thrown and caught on the spot to give guardar a current exception. The nil item
                // stays in the list with its failure, so it is not silently lost.
                throw cofre::ECampoIlegivel(item, "nil", "o elemento e nulo", "ESOAPDomConvertError");
            } catch (const std::exception&) {
                guardar();
            }
            continue;
        }
        for (const pugi::xml_node& c : soap::Elements(e)) {
            if (soap::IsNil(c)) continue;
            try {
                // LerCampo is used here for the name and text it is given to describe a failure.
                // The value itself is stored by campo, so the inner lambda ignores its argument
                // and returns a dummy 0.
                cofre::LerCampo(soap::LocalName(c), Texto(c), [&](const std::string&) {
                    campo(soap::LocalName(c), c);
                    return 0;
                });
            } catch (const std::exception&) {
                guardar();
            }
        }
    }
}

class TTerminais : public ITerminais {
public:
    // A client passed in is referenced and not owned, so it must outlive this proxy; with a null
    // pointer the proxy creates its own.
    explicit TTerminais(soap::Client* client)
        : owned_(client ? nullptr : std::make_unique<soap::Client>()), client_(client ? *client : *owned_) {}

    soap::Client& Cliente() { return client_; }

    ArrayOfTerminal ObterTerminais(const std::string& keyid, const std::string& TerminalNumber) override {
        ArrayOfTerminal r;
        LerItens(
            Chamar("ObterTerminais",
                   {soap::Text("keyid", keyid), soap::Text("TerminalNumber", TerminalNumber)}),
            "Terminal",
            [&](const std::string& n, const pugi::xml_node& c) {
                // The item that the last callback has just appended. Elements with other names are
                // passed over.
                Terminal2& t = r.back();
                if (n == "Description")
                    t.Description = Texto(c);
                else if (n == "TerminalId")
                    t.TerminalId = Inteiro(c);
                else if (n == "TerminalNumber")
                    t.TerminalNumber = Texto(c);
            },
            [&] { return &r.emplace_back().Falha; });
        return r;
    }

    ArrayOfDeposito ObterDepositos(const std::string& keyid, const std::string& TerminalNumber,
                                   TDateTime dataini, TDateTime datafim) override {
        ArrayOfDeposito r;
        LerItens(
            Chamar("ObterDepositos", Janela(keyid, TerminalNumber, dataini, datafim)), "Deposito",
            [&](const std::string& n, const pugi::xml_node& c) {
                // The deposit's own fields are tried first and the rest go to LerComuns.
                // DepositDate stays text here; converting it is left to the user of the struct.
                Deposito2& d = r.back();
                if (n == "Amount")
                    d.Amount = Decimal(c);
                else if (n == "DepositDate")
                    d.DepositDate = Texto(c);
                else if (n == "DepositId")
                    d.DepositId = Inteiro(c);
                else if (n == "EnvelopNumber")
                    d.EnvelopNumber = Texto(c);
                else if (n == "UserCode")
                    d.UserCode = Inteiro(c);
                else if (n == "UserReg")
                    d.UserReg = Texto(c);
                else
                    LerComuns(d, n, c);
            },
            [&] { return &r.emplace_back().Falha; });
        return r;
    }

    ArrayOfColeta ObterColetas(const std::string& keyid, const std::string& TerminalNumber, TDateTime dataini,
                               TDateTime datafim) override {
        ArrayOfColeta r;
        LerItens(
            Chamar("ObterColetas", Janela(keyid, TerminalNumber, dataini, datafim)), "Coleta",
            [&](const std::string& n, const pugi::xml_node& c) {
                // Same scheme as for deposits, with the collection's own amount, date, id and
                // envelope count.
                Coleta2& d = r.back();
                if (n == "AmountCollected")
                    d.AmountCollected = Decimal(c);
                else if (n == "CollectDate")
                    d.CollectDate = Texto(c);
                else if (n == "CollectId")
                    d.CollectId = Inteiro(c);
                else if (n == "EnvelopesCollected")
                    d.EnvelopesCollected = Inteiro(c);
                else
                    LerComuns(d, n, c);
            },
            [&] { return &r.emplace_back().Falha; });
        return r;
    }

private:
    // Deposits and collections take the same four parameters, so both build them here.
    static std::vector<soap::Param> Janela(const std::string& keyid, const std::string& terminal,
                                           TDateTime ini, TDateTime fim) {
        return {soap::Text("keyid", keyid), soap::Text("TerminalNumber", terminal),
                soap::DateTime("dataini", ini), soap::DateTime("datafim", fim)};
    }
    soap::Answer Chamar(const std::string& operacao, const std::vector<soap::Param>& params) {
        const std::string ns = NamespaceServico();
        // The action is the namespace, the interface and the operation joined without a separator:
        // a namespace "N/" gives "N/ITerminais/ObterDepositos". A configured namespace therefore
        // needs its closing slash.
        return client_.Call(ns, ns + "ITerminais/" + operacao, operacao, params);
    }

    // Must stay declared before client_: members are initialised in this order, and client_ binds
    // to *owned_ when no client is given.
    std::unique_ptr<soap::Client> owned_;
    soap::Client& client_;
};

} // namespace

std::string EnderecoPentasis(bool pbUsarWsdl) {
    return cofre::UrlBase(kSecao) + "/WSTerminal/Terminais.svc" + (pbUsarWsdl ? "?wsdl" : "");
}

std::unique_ptr<ITerminais> GetITerminais(bool UseWSDL, const std::string& Addr, soap::Client* HTTPRIO) {
    auto proxy = std::make_unique<TTerminais>(HTTPRIO);
    // This reference reaches the given client or the proxy's own, so both are set up the same way.
    soap::Client& c = proxy->Cliente();
    const std::string endereco = Addr.empty() ? EnderecoPentasis(UseWSDL) : Addr;
    // Either the WSDL fields or Url are set; the other fields of a given client keep what they
    // held.
    if (UseWSDL) {
        c.WsdlLocation = endereco;
        c.Service = "Terminais";
        c.Port = "BasicHttpBinding_ITerminais";
    } else {
        c.Url = endereco;
    }
    return proxy;
}
