/*
 * Turns an operation and its parameters into a SOAP request, posts it and hands back the parsed
 * reply or an exception. Call drives the work: Address settles where to post, Envelope writes the
 * body, and the reply is parsed into the document that the Answer shares with its copies, so its
 * nodes stay valid while one copy lives. Elements are matched by local name, so the service may
 * use whatever prefixes it likes. The one state kept between calls is resolved_, the address read
 * from the WSDL.
 */
#include "platform/soap.h"

#include "platform/format.h"
#include "platform/http.h"
#include "platform/http_texto.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <ctime>
#include <sstream>

namespace soap {

namespace {

const char* const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// Serves both element text and attribute values in double quotes, hence the &quot;. A carriage
// return goes out as a character reference because an XML reader turns a bare one into a line
// feed. Text that is already escaped is escaped again: "&lt;" becomes "&amp;lt;".
std::string Escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// Nodes point into the document returned, so the caller must keep it while it walks them. The
// argument what only names the text in the error message.
pugi::xml_document LoadDocument(const std::string& text, const char* what) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = xml::Carregar(doc, text);
    if (!r || !doc.document_element())
        throw ESOAPDomConvertError(std::string(what) + " is not well-formed XML: " + r.description());
    return doc;
}

} // namespace

// The value is kept raw here and in the builders below; Envelope escapes it, so callers must not.
Param Text(const std::string& name, const std::string& value) {
    return {name, value, false};
}
Param Int(const std::string& name, int64_t value) {
    return {name, std::to_string(value), false};
}
Param Bool(const std::string& name, bool value) {
    return {name, value ? "true" : "false", false};
}
Param DateTime(const std::string& name, TDateTime local) {
    return {name, XsDateTime(local), false};
}

std::string XsDateTime(TDateTime local) {
    // The zone offset in force at that local time.
    TDateTimeParts p = DecodeDateTime(local);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    // -1 lets mktime decide whether daylight saving time applies on that date; a fixed 0 could
    // give an offset one hour out in summer.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    std::tm lt{};
    localtime_r(&t, &lt);
    // tm_gmtoff is in seconds east of UTC: -10800 gives -180 minutes, written "-03:00".
    int offset = static_cast<int>(lt.tm_gmtoff / 60);
    char sign = offset < 0 ? '-' : '+';
    // The sign is already taken, so the division and remainder work on a positive number: -210
    // becomes 210, then 3 and 30.
    if (offset < 0) offset = -offset;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", sign, (offset / 60) % 100, offset % 60);
    // The date and time come from the argument itself, not from the fields that mktime may have
    // normalised.
    return FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz", local) + zone;
}

// The operation and parameter names go in unescaped, so they must be valid XML names. Children
// inherit the wrapper's default namespace and keep the order of params.
std::string Envelope(const std::string& targetNamespace, const std::string& operation,
                     const std::vector<Param>& params) {
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<soap:Envelope xmlns:soap=\"" +
                    std::string(kEnvelopeNs) + "\" xmlns:xsi=\"" + kXsiNs +
                    "\">"
                    "<soap:Body><" +
                    operation + " xmlns=\"" + Escape(targetNamespace) + "\">";
    for (const Param& p : params) {
        // A nil parameter drops its value; an empty one that is not nil is written as an element
        // with no text.
        if (p.nil)
            x += "<" + p.name + " xsi:nil=\"true\"/>";
        else
            x += "<" + p.name + ">" + Escape(p.value) + "</" + p.name + ">";
    }
    return x + "</" + operation + "></soap:Body></soap:Envelope>";
}

// The result refers to a member of this Client. resolved_ is filled only on success, so a failed
// lookup is tried again at the next call, while a later change of WsdlLocation, Service or Port
// goes unnoticed once it is filled.
const std::string& Client::Address() {
    if (WsdlLocation.empty()) return Url;
    if (!resolved_.empty()) return resolved_;
    http::Request r;
    r.url = WsdlLocation;
    r.timeoutMs = TimeoutMs;
    http::Response resposta = http::Send(r);
    resposta.body = http::TextoDaResposta(resposta);
    if (resposta.status != 200)
        throw EHttpError("WSDL " + WsdlLocation + ": " + std::to_string(resposta.status) + " " +
                         resposta.statusText);
    pugi::xml_document doc = LoadDocument(resposta.body, "WSDL");
    for (pugi::xml_node s : doc.document_element().children()) {
        if (LocalName(s) != "service" || std::string(s.attribute("name").value()) != Service) continue;
        for (pugi::xml_node p : s.children()) {
            if (LocalName(p) != "port" || std::string(p.attribute("name").value()) != Port) continue;
            pugi::xml_node a = Child(p, "address");
            // A port without a usable location is passed over and the search goes on.
            if (!a || !*a.attribute("location").value()) continue;
            // The WSDL may name any address; the envelopes, with their passwords, go only to the
            // configured server.
            std::string endereco = a.attribute("location").value();
            // An empty origin is refused on its own, since two empty ones would compare equal.
            if (http::Origem(endereco).empty() || http::Origem(endereco) != http::Origem(WsdlLocation))
                throw ESOAPDomConvertError(
                    "O endereço do serviço no WSDL (" + http::EnderecoSeguro(endereco) +
                    ") não está no servidor configurado (" + http::EnderecoSeguro(WsdlLocation) + ")");
            return resolved_ = endereco;
        }
    }
    throw ESOAPDomConvertError("WSDL " + WsdlLocation + ": no address of port " + Port + " of service " +
                               Service);
}

Answer Client::Call(const std::string& targetNamespace, const std::string& soapAction,
                    const std::string& operation, const std::vector<Param>& params) {
    http::Request r;
    r.method = http::Method::Post;
    r.url = Address();
    r.body = Envelope(targetNamespace, operation, params);
    r.contentType = "text/xml; charset=utf-8";
    r.headers.push_back({"SOAPAction", "\"" + soapAction + "\""});
    r.timeoutMs = TimeoutMs;
    r.credenciais = true; // the envelopes carry the vendor's user and password
    http::Response resposta = http::Send(r);
    resposta.body = http::TextoDaResposta(resposta);

    Answer a;
    // Parsed before the status is looked at, because a SOAP 1.1 fault travels with HTTP status 500
    // and its faultstring says more than the status does.
    pugi::xml_parse_result pr = xml::Carregar(a.Document(), resposta.body);
    pugi::xml_node envelope = a.Document().document_element();
    if (!pr || LocalName(envelope) != "Envelope") {
        // The first bytes of what came instead (an error page, most often) tell what went wrong.
        const std::string inicio = " - Resposta: " + text::TrechoLog(resposta.body, 512);
        if (resposta.status != 200)
            throw EHttpError(IntToStr(resposta.status) + " " + resposta.statusText + inicio);
        throw ESOAPDomConvertError("The answer of " + operation + " is not a SOAP envelope" + inicio);
    }
    // A missing Body gives an empty node, whose children are none, so the code falls through to
    // the checks below instead of crashing.
    pugi::xml_node body = Child(envelope, "Body");
    if (pugi::xml_node fault = Child(body, "Fault"))
        throw ERemotableException(Child(fault, "faultstring").text().get(),
                                  Child(fault, "faultcode").text().get());
    if (resposta.status != 200) throw EHttpError(std::to_string(resposta.status) + " " + resposta.statusText);
    a.Response = Child(body, operation + "Response");
    if (!a.Response) throw ESOAPDomConvertError("The answer has no " + operation + "Response");
    // May stay empty without an error: an operation that returns nothing has no result element.
    a.Result = Child(a.Response, operation + "Result");
    return a;
}

// "soap:Body" gives "Body"; a name without a prefix comes back whole.
std::string LocalName(const pugi::xml_node& n) {
    std::string name = n.name();
    size_t p = name.find(':');
    return p == std::string::npos ? name : name.substr(p + 1);
}

// Looks at direct children only and returns the first match, or an empty node, on which further
// Child calls are harmless.
pugi::xml_node Child(const pugi::xml_node& n, const std::string& localName) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && LocalName(c) == localName) return c;
    return {};
}

std::vector<pugi::xml_node> Elements(const pugi::xml_node& n) {
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element) v.push_back(c);
    return v;
}

std::string XmlText(const pugi::xml_node& n) {
    std::ostringstream out;
    n.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

bool IsNil(const pugi::xml_node& n) {
    for (pugi::xml_attribute a : n.attributes()) {
        std::string name = a.name();
        // The size test asks for at least one character of prefix: in "xsi:nil", 7 long, the
        // comparison starts at 3 and finds ":nil".
        if ((name == "nil" || (name.size() > 4 && name.compare(name.size() - 4, 4, ":nil") == 0)) &&
            std::string(a.value()) == "true")
            return true;
    }
    return false;
}

} // namespace soap
