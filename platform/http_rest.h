#pragma once
// REST requests over the HTTP client: a client with a base address, a request whose resource template
// ("{rotina}/{funcao}") is filled from URL-segment parameters, parameters of the kinds URL segment, HTTP
// header, form field and body, and a reply with its status, headers, text and parsed JSON.
// Tests: tests/platform/http_test.cpp and tests/backoffice/JsonConnection_test.cpp.
#include "platform/http.h"
#include "platform/json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class TRESTRequestMethod { rmGET, rmPOST, rmPUT, rmDELETE, rmPATCH };

enum class TRESTRequestParameterKind {
    pkURLSEGMENT,  // fills "{name}" in the resource
    pkHTTPHEADER,  // a header of the request
    pkGETorPOST,   // a form field: in the body of a POST or PUT without a body parameter, else in the query
    pkQUERY,       // always in the query
    pkREQUESTBODY, // the body, with its content type
};

struct TRESTRequestParameter {
    std::string Name;
    std::string Value;
    TRESTRequestParameterKind Kind = TRESTRequestParameterKind::pkGETorPOST;
    // The value goes into the address or the form as it stands (a header value is never encoded).
    bool DoNotEncode = false;
    std::string ContentType; // of a body parameter
};

// User name and password for basic authentication of every request through a client.
struct THTTPBasicAuthenticator {
    std::string Username;
    std::string Password;
};

class TRESTClient {
public:
    std::string BaseURL;
    // A status of 500 or above raises EHttpError "<status> <reason>" after the reply is stored.
    bool RaiseExceptionOn500 = true;
    // Character set of a reply that names none ("" or "utf-8": UTF-8, each byte that is not UTF-8 read as
    // Windows-1252; "windows-1252" or "iso-8859-1": converted whole to UTF-8).
    std::string FallbackCharsetEncoding = "utf-8";
    // Used when the request sets none.
    std::string Accept;
    std::string AcceptCharset;
    bool HandleRedirects = true;
    std::shared_ptr<THTTPBasicAuthenticator> Authenticator;
    http::Proxy Proxy; // ProxyServer, ProxyPort, ProxyUsername, ProxyPassword
};

class TRESTResponse {
public:
    int StatusCode = 0;
    std::string StatusText;
    std::string Content; // the body as text (UTF-8)
    std::string ContentType;
    // "Name=value", one per reply header, in order.
    std::vector<std::string> Headers;

    // Value of the first header of that name (without case); "" when missing.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The content parsed as JSON; nullptr when it is empty or no JSON.
    const json::Value* JSONValue() const;
    // A top-level member of a JSON object reply: its value's text; false when there is none.
    bool GetSimpleValue(const std::string& name, std::string& value) const;

    void SetReply(const http::Response& r);

private:
    std::vector<http::Header> headers_;
    mutable bool parsed_ = false;
    mutable std::optional<json::Value> json_;
};

class TRESTRequest {
public:
    // Not owned; a request needs one to execute.
    TRESTClient* Client = nullptr;
    TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
    // Joined to the client's base address with one "/"; empty: the base address itself.
    std::string Resource;
    std::string Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    std::string AcceptCharset = "utf-8, *;q=0.8";
    // "gzip" asks for a compressed reply and inflates it; empty asks for none.
    std::string AcceptEncoding;
    // The layer's own default time-out, in milliseconds: a caller that keeps it sets none of its own.
    static constexpr int DefaultTimeout = 30000;
    int Timeout = DefaultTimeout;
    std::vector<TRESTRequestParameter> Params;
    // The request carries a secret in its body or query: no redirect takes it to another origin
    // (http::Request::credenciais). Basic authentication, a bearer token and an Authorization header count
    // without it.
    bool Credenciais = false;
    // Sent as http::Request::bearerToken: "Authorization: Bearer <token>" whenever set.
    std::optional<std::string> BearerToken;

    // Adds a parameter, replacing one of the same name and kind (without case for headers).
    TRESTRequestParameter&
    AddParameter(const std::string& name, const std::string& value,
                 TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST,
                 bool doNotEncode = false);
    // The body: replaces the value of the first body parameter, or adds one.
    void AddBody(const std::string& body, const std::string& contentType);
    void ClearBody();
    // The first body parameter; nullptr when there is none.
    TRESTRequestParameter* BodyParameter();
    const TRESTRequestParameter* BodyParameter() const;
    // The first parameter of that name and kind; nullptr when there is none.
    const TRESTRequestParameter* FindParameter(const std::string& name, TRESTRequestParameterKind kind) const;

    // The address that Execute sends to: base address, resource with its segments, query.
    std::string FullURL() const;
    // Sends the request synchronously and keeps the reply (also when the status raises). Raises
    // EHttpError/EHttpTimeout for failed exchanges and Exception without a client.
    void Execute();
    // The last reply; nullptr before the first execution that got one.
    TRESTResponse* Response() const { return response_.get(); }

private:
    std::unique_ptr<TRESTResponse> response_;
};
