/*
 * Turns a parameterised REST request into one synchronous http::Send call and keeps the answer as
 * text and JSON. Execute takes the address from FullURL, fills in the client's settings, headers
 * and body, sends, converts the reply to UTF-8 text and hands it to SetReply. FullURL and Execute
 * both ask FormInBody where the form fields belong, so each field travels either in the query or
 * in the body. The reply object is created on the first answer and refilled by later ones.
 */
#include "platform/http_rest.h"

#include "platform/format.h"
#include "platform/http_texto.h"
#include "platform/text.h"

using Kind = TRESTRequestParameterKind;

namespace {

http::Method ToHttp(TRESTRequestMethod m) {
    switch (m) {
    case TRESTRequestMethod::rmGET: return http::Method::Get;
    case TRESTRequestMethod::rmPOST: return http::Method::Post;
    case TRESTRequestMethod::rmPUT: return http::Method::Put;
    case TRESTRequestMethod::rmDELETE: return http::Method::Delete;
    case TRESTRequestMethod::rmPATCH: return http::Method::Patch;
    }
    return http::Method::Get;
}

bool SameName(const TRESTRequestParameter& p, const std::string& name, Kind kind) {
    if (p.Kind != kind) return false;
    // Header names match without case, so "accept" replaces "Accept"; names of the other kinds
    // must match exactly.
    return kind == Kind::pkHTTPHEADER ? text::SameText(p.Name, name) : p.Name == name;
}

} // namespace

// ---- reply ----------------------------------------------------------------------------------------------

std::string TRESTResponse::Header(const std::string& name) const {
    for (const auto& h : headers_)
        if (text::SameText(h.name, name)) return h.value;
    return "";
}

bool TRESTResponse::HasHeader(const std::string& name) const {
    for (const auto& h : headers_)
        if (text::SameText(h.name, name)) return true;
    return false;
}

const json::Value* TRESTResponse::JSONValue() const {
    if (!parsed_) {
        // Set before parsing, so that empty or malformed content is tried only once. A change to
        // Content after the first call is not seen here until SetReply clears the flag.
        parsed_ = true;
        if (!text::Trim(Content).empty()) json_ = json::TryParse(Content);
    }
    return json_ ? &*json_ : nullptr;
}

// When there is no JSON or no such member, value keeps what the caller had in it.
bool TRESTResponse::GetSimpleValue(const std::string& name, std::string& value) const {
    const json::Value* v = JSONValue();
    const json::Value* m = v ? v->Get(name) : nullptr;
    if (!m) return false;
    value = m->ValueText();
    return true;
}

// Overwrites the previous reply in place. Pointers obtained from JSONValue before this call are no
// longer valid after it.
void TRESTResponse::SetReply(const http::Response& r) {
    StatusCode = r.status;
    StatusText = r.statusText;
    headers_ = r.headers;
    Headers.clear();
    for (const auto& h : r.headers)
        Headers.push_back(h.name + "=" + h.value);
    ContentType = r.HeaderValue("Content-Type");
    Content = r.body;
    parsed_ = false;
    json_.reset();
}

// ---- request --------------------------------------------------------------------------------------------

TRESTRequestParameter& TRESTRequest::AddParameter(const std::string& name, const std::string& value,
                                                  Kind kind, bool doNotEncode) {
    // The returned reference points into Params, so a later addition or removal may invalidate it.
    for (auto& p : Params)
        if (SameName(p, name, kind)) {
            p.Value = value;
            p.DoNotEncode = doNotEncode;
            return p;
        }
    Params.push_back({name, value, kind, doNotEncode, ""});
    return Params.back();
}

TRESTRequestParameter* TRESTRequest::BodyParameter() {
    for (auto& p : Params)
        if (p.Kind == Kind::pkREQUESTBODY) return &p;
    return nullptr;
}

const TRESTRequestParameter* TRESTRequest::BodyParameter() const {
    return const_cast<TRESTRequest*>(this)->BodyParameter();
}

void TRESTRequest::AddBody(const std::string& body, const std::string& contentType) {
    if (TRESTRequestParameter* p = BodyParameter()) {
        p->Value = body;
        p->ContentType = contentType;
        return;
    }
    Params.push_back({"body", body, Kind::pkREQUESTBODY, false, contentType});
}

void TRESTRequest::ClearBody() {
    // Removes every body parameter, while AddBody replaces only the first. Without one, the form
    // fields of a POST or PUT go into the body again.
    std::erase_if(Params, [](const TRESTRequestParameter& p) { return p.Kind == Kind::pkREQUESTBODY; });
}

const TRESTRequestParameter* TRESTRequest::FindParameter(const std::string& name, Kind kind) const {
    for (const auto& p : Params)
        if (SameName(p, name, kind)) return &p;
    return nullptr;
}

namespace {

// Form fields go into the body of a POST or PUT that has no body of its own.
bool FormInBody(const TRESTRequest& r) {
    // For the other methods, or beside an explicit body, the fields go to the query instead.
    return (r.Method == TRESTRequestMethod::rmPOST || r.Method == TRESTRequestMethod::rmPUT) &&
           !r.BodyParameter();
}

// With DoNotEncode the name stays raw as well as the value. Otherwise the value "a b" becomes
// "a+b" in a form and "a%20b" in a query.
std::string Encoded(const TRESTRequestParameter& p, bool form) {
    if (p.DoNotEncode) return p.Name + "=" + p.Value;
    return form ? http::FormEncode(p.Name) + "=" + http::FormEncode(p.Value)
                : http::UrlEncode(p.Name) + "=" + http::UrlEncode(p.Value);
}

} // namespace

std::string TRESTRequest::FullURL() const {
    std::string resource = Resource;
    for (const auto& p : Params)
        if (p.Kind == Kind::pkURLSEGMENT)
            resource = text::ReplaceAll(resource, "{" + p.Name + "}",
                                        p.DoNotEncode ? p.Value : http::UrlEncode(p.Value));
    std::string url = Client ? Client->BaseURL : std::string();
    if (!resource.empty()) {
        if (!url.empty() && url.back() == '/') url.pop_back();
        if (resource.front() == '/') resource.erase(0, 1);
        url += "/" + resource;
    }
    std::string query;
    const bool formInBody = FormInBody(*this);
    for (const auto& p : Params)
        if (p.Kind == Kind::pkQUERY || (p.Kind == Kind::pkGETorPOST && !formInBody))
            query += (query.empty() ? "" : "&") + Encoded(p, false);
    // The base address or the resource may already hold a query; the parameters are then appended
    // with "&".
    if (!query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + query;
    return url;
}

void TRESTRequest::Execute() {
    if (!Client) throw Exception("TRESTRequest: nenhum cliente REST atribuído");
    http::Request req;
    req.method = ToHttp(Method);
    req.url = FullURL();
    // Zero or less does not mean endless: http::Send then applies kTempoLimitePadraoMs.
    req.timeoutMs = Timeout;
    req.acceptGzip = text::ContainsText(AcceptEncoding, "gzip");
    req.followRedirects = Client->HandleRedirects;
    req.credenciais = Credenciais;
    req.bearerToken = BearerToken;
    req.proxy = Client->Proxy;
    if (Client->Authenticator) {
        req.basicUser = Client->Authenticator->Username;
        req.basicPassword = Client->Authenticator->Password;
    }
    // The request's own Accept starts out non-empty, so the client's value counts only after the
    // request's is cleared; the same holds for the charset.
    std::string accept = Accept.empty() ? Client->Accept : Accept;
    std::string charset = AcceptCharset.empty() ? Client->AcceptCharset : AcceptCharset;
    if (!accept.empty()) req.headers.push_back({"Accept", accept});
    if (!charset.empty()) req.headers.push_back({"Accept-Charset", charset});
    for (const auto& p : Params)
        if (p.Kind == Kind::pkHTTPHEADER) req.headers.push_back({p.Name, p.Value});
    if (const TRESTRequestParameter* body = BodyParameter()) {
        req.body = body->Value;
        req.contentType = body->ContentType;
    } else if (FormInBody(*this)) {
        for (const auto& p : Params)
            if (p.Kind == Kind::pkGETorPOST) req.body += (req.body.empty() ? "" : "&") + Encoded(p, true);
        // Set even when there are no form fields, in which case the body is empty.
        req.contentType = "application/x-www-form-urlencoded";
    }

    // If this raises, response_ still holds the reply of an earlier execution, or null when there
    // was none.
    http::Response r = http::Send(req);
    // Must come before SetReply, which copies the body into Content, the text that JSONValue
    // parses.
    r.body = http::TextoDaResposta(r, Client->FallbackCharsetEncoding);
    if (!response_) response_ = std::make_unique<TRESTResponse>();
    response_->SetReply(r);
    // Checked after the reply is stored, so a caller that catches the exception can still read the
    // status and body through Response().
    if (Client->RaiseExceptionOn500 && r.status >= 500)
        throw EHttpError(IntToStr(r.status) + " " + r.statusText);
}
