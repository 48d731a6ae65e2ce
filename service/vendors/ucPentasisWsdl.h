#pragma once
// The Pentasis web service (interface ITerminais, document/literal SOAP 1.1): its three operations and the
// types of their answers. Every field of a type is optional: a field whose element the answer lacks holds
// no value.
// Tests: tests/service/vendors_pentasis_test.cpp.
#include "platform/datetime.h"
#include "platform/soap.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Terminal2 {
    std::optional<std::string> Description;
    std::optional<int32_t> TerminalId;
    std::optional<std::string> TerminalNumber;
    // Why this terminal's elements could not be read (cofre::ECampoIlegivel); the other terminals are read.
    std::exception_ptr Falha;
};
struct Deposito2 {
    std::optional<double> Amount;           // xs:decimal
    std::optional<std::string> DepositDate; // xs:dateTime as the answer wrote it
    std::optional<int32_t> DepositId;
    std::optional<std::string> EnvelopNumber;
    std::optional<int32_t> QtFiftyBills, QtFiveBills, QtHundredBills, QtTenBills, QtTwentyBills, QtTwoBills;
    std::optional<std::string> TerminalNumber;
    std::optional<std::string> Type_; // element "Type"
    std::optional<int32_t> UserCode;
    std::optional<std::string> UserReg;
    // Why this deposit's elements could not be read (cofre::ECampoIlegivel); the other deposits are read.
    std::exception_ptr Falha;
};
struct Coleta2 {
    std::optional<double> AmountCollected;
    std::optional<std::string> CollectDate;
    std::optional<int32_t> CollectId;
    std::optional<int32_t> EnvelopesCollected;
    std::optional<int32_t> QtFiftyBills, QtFiveBills, QtHundredBills, QtTenBills, QtTwentyBills, QtTwoBills;
    std::optional<std::string> TerminalNumber;
    std::optional<std::string> Type_;
    std::exception_ptr Falha; // as Deposito2's
};
using Terminal = Terminal2;
using Deposito = Deposito2;
using Coleta = Coleta2;
using ArrayOfTerminal = std::vector<Terminal2>;
using ArrayOfDeposito = std::vector<Deposito2>;
using ArrayOfColeta = std::vector<Coleta2>;

class ITerminais {
public:
    virtual ~ITerminais() = default;
    // Raise what soap::Client::Call raises, and ESOAPDomConvertError/EConvertError for an answer whose
    // elements do not read as their types; a terminal, deposit or collection that does not read keeps its
    // failure in Falha instead.
    virtual ArrayOfTerminal ObterTerminais(const std::string& keyid, const std::string& TerminalNumber) = 0;
    virtual ArrayOfDeposito ObterDepositos(const std::string& keyid, const std::string& TerminalNumber,
                                           TDateTime dataini, TDateTime datafim) = 0;
    virtual ArrayOfColeta ObterColetas(const std::string& keyid, const std::string& TerminalNumber,
                                       TDateTime dataini, TDateTime datafim) = 0;
};

// The service's default address: the installation's URL of section "PENTASIS" + "/WSTerminal/Terminais.svc",
// with "?wsdl" for its WSDL.
std::string EnderecoPentasis(bool pbUsarWsdl);
// A proxy of the service. An empty address takes the default; with the WSDL the address is the WSDL's and
// the service's own address comes from its port "BasicHttpBinding_ITerminais" of service "Terminais". A
// given client is configured and used (not owned); without one the proxy makes its own.
std::unique_ptr<ITerminais> GetITerminais(bool UseWSDL = true, const std::string& Addr = "",
                                          soap::Client* HTTPRIO = nullptr);
