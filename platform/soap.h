#pragma once
// A small SOAP 1.1 client for document/literal services: the request envelope of one operation (its
// wrapper element in the service's namespace, one child per parameter), posted over platform/http with its
// SOAPAction, and the answer's body read back with its faults. The service address is given, or taken from
// the WSDL's port address the first time an operation is called.
// Tests: tests/service/vendors_soap_test.cpp and tests/platform/outside_bytes_test.cpp.
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/http.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

// A SOAP fault answered by the service; the message is its faultstring. The class name is the one the
// log lines of the old platform showed for remote faults.
class ERemotableException : public Exception {
public:
    ERemotableException(std::string message, std::string faultCode)
        : Exception(std::move(message)), FaultCode(std::move(faultCode)) {}
    const char* ClassName() const noexcept override { return "ERemotableException"; }
    std::string FaultCode;
};
// An answer that is not a SOAP envelope of the expected shape, or a WSDL without the port asked for.
TAVERNEL_EXCEPTION(ESOAPDomConvertError, Exception)

namespace soap {

// One parameter of an operation: its element name and text; a nil parameter is written xsi:nil="true".
struct Param {
    std::string name;
    std::string value;
    bool nil = false;
};
Param Text(const std::string& name, const std::string& value);
Param Int(const std::string& name, int64_t value);
Param Bool(const std::string& name, bool value);
// xs:dateTime of a local time, with the local zone offset ("2025-06-13T08:05:09.000-03:00").
Param DateTime(const std::string& name, TDateTime local);
std::string XsDateTime(TDateTime local);

// The answer of one call: its document, and the operation's result element (the child of the
// "<operation>Response" element named "<operation>Result"; empty when the answer has none).
class Answer {
public:
    Answer() : doc_(std::make_shared<pugi::xml_document>()) {}
    pugi::xml_document& Document() { return *doc_; }
    pugi::xml_node Response; // "<operation>Response"
    pugi::xml_node Result;   // "<operation>Result", may be empty
private:
    std::shared_ptr<pugi::xml_document> doc_;
};

class Client {
public:
    // The service address; ignored while WsdlLocation is set.
    std::string Url;
    // When set, the address is the soap:address of port Port of service Service in that WSDL, fetched once.
    std::string WsdlLocation;
    std::string Service;
    std::string Port;
    // The services set none of their own: the transport's.
    int TimeoutMs = http::kTempoLimitePadraoMs;

    // Calls one operation. Raises EHttpError/EHttpTimeout when the exchange fails, ERemotableException for a
    // fault, ESOAPDomConvertError for an answer that is no SOAP envelope or lacks the operation's response.
    Answer Call(const std::string& targetNamespace, const std::string& soapAction,
                const std::string& operation, const std::vector<Param>& params);
    // The address calls go to (fetches the WSDL when it is used).
    const std::string& Address();

private:
    std::string resolved_;
};

// The request envelope of an operation (what Call sends).
std::string Envelope(const std::string& targetNamespace, const std::string& operation,
                     const std::vector<Param>& params);

// Element helpers that ignore namespace prefixes.
std::string LocalName(const pugi::xml_node& n);
pugi::xml_node Child(const pugi::xml_node& n, const std::string& localName);
std::vector<pugi::xml_node> Elements(const pugi::xml_node& n);
// The node's XML text, unindented, without declaration.
std::string XmlText(const pugi::xml_node& n);
// xsi:nil="true" on the element.
bool IsNil(const pugi::xml_node& n);

} // namespace soap
