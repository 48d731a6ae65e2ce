#pragma once
// HTTP client over libcurl: one synchronous exchange per call. Every exchange has a time-out
// (kTempoLimitePadraoMs when the caller sets none), so a hung peer never holds the calling thread. Bodies are
// bytes as sent; a reply is inflated by libcurl only when the caller asked for gzip.
#include "platform/exceptions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// EHttpError (platform/exceptions.h): the exchange could not be completed (no connection, name not found,
// broken transfer, bad address).
// The reply did not arrive within the time-out.
TAVERNEL_EXCEPTION(EHttpTimeout, EHttpError)
// The answer's body grew past the request's cap (counted after decompression); nothing of it is kept.
TAVERNEL_EXCEPTION(EHttpRespostaGrande, EHttpError)
// A request that carries credentials was redirected to another scheme, host or port.
TAVERNEL_EXCEPTION(EHttpRedirecionamento, EHttpError)
// The proxy on the way refused the request (its 407, or its refusal of the tunnel with a 4xx); the message
// names the proxy and its answer, never its password.
TAVERNEL_EXCEPTION(EHttpProxyRecusa, EHttpError)

namespace http {

// The time-out of an outside request whose caller sets none of its own.
inline constexpr int kTempoLimitePadraoMs = 60000;

// The most an answer's body may hold, after decompression: a peer cannot make the program hold more.
inline constexpr size_t kLimiteCorpoResposta = 16 * 1024 * 1024;

enum class Method { Get, Post, Put, Delete, Patch };
const char* MethodName(Method m);

struct Header {
    std::string name;
    std::string value;
};

// A proxy on the way (HTTP proxy); no host: a direct connection. A failure at the proxy (it cannot be found
// or reached, it answers 407, it refuses the tunnel) is told as the proxy's, "host:port", with its answer.
struct Proxy {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

struct Request {
    Method method = Method::Get;
    std::string url;                      // scheme, host, path and query, already encoded
    std::vector<Header> headers;          // sent in this order; CR, LF or NUL in a name or value is refused
    std::string body;                     // sent for POST, PUT and PATCH, and for DELETE when not empty
    std::string contentType;              // Content-Type of the body, when not empty
    bool acceptGzip = false;              // "Accept-Encoding: gzip" and the reply inflated; none otherwise
    int timeoutMs = kTempoLimitePadraoMs; // whole exchange; 0 or less counts as kTempoLimitePadraoMs
    // Basic authentication, sent with the first request, when the user name is not empty.
    std::string basicUser;
    std::string basicPassword;
    // The one way a bearer token is sent: "Authorization: Bearer <token>" whenever it is set, also to an
    // empty token ("Bearer " alone); nothing when unset. A line break or a NUL in it is refused as in any
    // header.
    std::optional<std::string> bearerToken;
    Proxy proxy;
    bool followRedirects = true; // up to 5, http and https only
    // The request carries a secret of its own (a key header, a password in the body or the address): it
    // follows redirects, of any 3xx code, only within its scheme, host and port. Basic and bearer
    // authentication and the headers Authorization and Token count without it.
    bool credenciais = false;
    // Past this many body bytes the exchange fails with EHttpRespostaGrande.
    size_t maxBodyBytes = kLimiteCorpoResposta;
};

struct Response {
    int status = 0;
    std::string statusText;      // the reason phrase of the status line
    std::vector<Header> headers; // of the final reply, in order
    std::string body;
    // First header of that name (without case); "" when there is none.
    std::string HeaderValue(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// One exchange. Raises EHttpTimeout when the reply does not arrive in time, EHttpRespostaGrande for a body
// past the cap, EHttpRedirecionamento for a request with credentials sent elsewhere, EHttpError for every
// other failure to exchange, EArgumentException for a header with a line break. Any status is a reply.
Response Send(const Request& request);

// Whether a failed exchange may be sent again: a failure of the transport (no connection, a broken transfer,
// a proxy that cannot be reached) may; a time-out (it would only wait as long once more), an answer past the
// cap, a refused redirect and a proxy's refusal (the same request gets the same answer) may not.
bool ValeTentarDeNovo(const EHttpError& e);

// Whether the request carries credentials (see Request::credenciais).
bool LevaCredenciais(const Request& request);

// An address fit for a message: scheme, host, port and path, without user, password or query (which may
// hold a password). A text that is no address comes back as "(endereço inválido)".
std::string EnderecoSeguro(const std::string& url);
// Scheme, host and port of an address ("http://host:80"), the port filled in from the scheme when the
// address names none; "" when it is no address.
std::string Origem(const std::string& url);
// A (possibly relative) reference resolved against a base address; "" when it cannot be.
std::string Resolver(const std::string& base, const std::string& referencia);

// Percent-encoding of everything but the unreserved characters A-Z a-z 0-9 - . _ ~ (UTF-8 bytes).
std::string UrlEncode(std::string_view s);
// application/x-www-form-urlencoded: as UrlEncode, with the blank as "+".
std::string FormEncode(std::string_view s);

} // namespace http
