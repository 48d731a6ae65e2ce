/*
 * Carries out HTTP exchanges through libcurl, with a new handle for each. Send checks the headers,
 * sets the options and runs the transfer, while the two callbacks fill the Response through a
 * shared Transferencia. Replies with an error status are normally returned for the caller to
 * judge; failed transfers and refusals by the proxy are thrown. A request with credentials that
 * may be redirected goes to SeguirNaOrigem, which calls Send once per hop with redirects off. The
 * address helpers use libcurl's own URL parser to compare origins, resolve redirects and shorten
 * addresses for messages.
 */
#include "platform/http.h"

#include "platform/format.h"
#include "platform/text.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace http {

namespace {

// "16 MiB" for whole mebibytes, else the bytes.
std::string TamanhoTexto(size_t bytes) {
    // 16777216 gives "16 MiB", but 1572864, one and a half, stays "1572864 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

void GlobalInit() {
    static std::once_flag once;
    // libcurl's global set-up must come before the first handle; call_once makes threads that
    // arrive together wait until it is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The deleters free libcurl's objects on every way out, the throws in Send included.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

Url Parse(const std::string& url) {
    Url u(curl_url());
    // With flags 0 a URL without a scheme is refused. Null stands for a failed allocation as well
    // as for a text that does not parse.
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

std::string Part(CURLU* u, CURLUPart what, unsigned flags = 0) {
    char* p = nullptr;
    // A part that is absent and a failed read both give an empty string. The text libcurl returns
    // is the caller's to free, hence the copy and curl_free.
    if (curl_url_get(u, what, &p, flags) != CURLUE_OK || !p) return "";
    std::string s(p);
    curl_free(p);
    return s;
}

// What the callbacks of one exchange share.
struct Transferencia {
    Response* resp = nullptr;
    size_t limite = kLimiteCorpoResposta;
    // Tells a stop at the cap from other failures, since libcurl reports only a write error for
    // it.
    bool excedeu = false;
};

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transferencia*>(user);
    // libcurl delivers the body in pieces, already decompressed when gzip was accepted, so the cap
    // counts decoded bytes. With a limit of 10 and 8 bytes held, a piece of 3 exceeds the 2 left.
    // The min below keeps the subtraction from wrapping.
    const size_t bytes = size * n;
    // Checked before appending: the body never holds more than the cap.
    if (bytes > t->limite - std::min(t->limite, t->resp->body.size())) {
        t->excedeu = true;
        // Returning fewer bytes than were given makes libcurl abort the transfer.
        return 0;
    }
    t->resp->body.append(data, bytes);
    return bytes;
}

// Each status line starts a new header block: after redirects only the final reply's headers remain.
size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transferencia*>(user);
    Response* resp = t->resp;
    // The data has no closing NUL, so the length has to be given. The empty line that ends a
    // header block has no colon and is skipped below.
    std::string line(data, size * n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        resp->headers.clear();
        resp->statusText.clear();
        // "HTTP/1.1 200 OK": the reason phrase follows the second blank.
        size_t a = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the reason starts at 13. An
        // HTTP/2 status line has no reason, and the text stays empty.
        size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b != std::string::npos) resp->statusText = line.substr(b + 1);
    } else if (size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
        // Repeated headers are all kept, in the order they arrive.
        resp->headers.push_back({line.substr(0, colon), text::Trim(line.substr(colon + 1))});
    }
    return size * n;
}

// A line break would let a value add headers of its own; a NUL would end the header's line there, so that
// the value went out cut as if it were the whole. The message names the header only: its value may be a
// password or a token.
void CheckHeaderText(const std::string& name, const std::string& s) {
    if (s.find_first_of("\r\n") != std::string::npos)
        throw EArgumentException("Cabeçalho HTTP inválido: quebra de linha em " + name);
    if (s.find('\0') != std::string::npos)
        throw EArgumentException("Cabeçalho HTTP inválido: caractere NUL em " + name);
}

// Send gives libcurl the same number in CURLOPT_MAXREDIRS for requests without credentials; change
// both together.
constexpr int kMaxRedirecionamentos = 5;

// "host:port" of the proxy for a message: a user or password written into its host is left out.
std::string ProxyTexto(const Proxy& proxy) {
    std::string host = proxy.host;
    if (size_t at = host.rfind('@'); at != std::string::npos) {
        size_t esquema = host.find("://");
        host.erase(esquema == std::string::npos ? 0 : esquema + 3,
                   at + 1 - (esquema == std::string::npos ? 0 : esquema + 3));
    }
    return proxy.port > 0 ? host + ":" + IntToStr(proxy.port) : host;
}

// The proxy's answer in a message: its status, its reason and the start of its page.
std::string RespostaDoProxy(long status, const Response& resp) {
    std::string s = IntToStr(status);
    if (!resp.statusText.empty()) s += " " + resp.statusText;
    if (!resp.body.empty()) s += " - " + text::TrechoLog(resp.body, 300);
    return s;
}

int TempoLimite(const Request& request) {
    // libcurl takes a time-out of 0 as no limit at all, so zero and negative values become the
    // default.
    return request.timeoutMs > 0 ? request.timeoutMs : kTempoLimitePadraoMs;
}

} // namespace

// A request with credentials: libcurl follows none of its redirects, whatever the code; each one is
// looked at here, and only one within the request's scheme, host and port is followed. The method changes
// as libcurl changes it (a POST to GET on 301 and 302, anything but GET to GET on 303), and the time-out
// still covers the whole exchange.
static Response SeguirNaOrigem(const Request& request) {
    using Relogio = std::chrono::steady_clock;
    // Fixed once, before the first hop, on a clock that system time changes do not move.
    const auto limite = Relogio::now() + std::chrono::milliseconds(TempoLimite(request));
    Request atual = request;
    // Without this, Send would hand the request straight back to this function and never reach the
    // network.
    atual.followRedirects = false;
    for (int saltos = 0;; ++saltos) {
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
        // Must throw before the next hop: passed on, a remainder of zero or less would be read as
        // the default time-out.
        if (resta <= 0)
            throw EHttpTimeout("Tempo esgotado aguardando a resposta: " + EnderecoSeguro(atual.url));
        atual.timeoutMs = static_cast<int>(resta);
        Response r = Send(atual);
        const std::string location = r.HeaderValue("Location");
        // A 3xx without a Location, such as a 304, goes to the caller like any other reply.
        if (r.status < 300 || r.status > 399 || location.empty()) return r;
        const std::string destino = Resolver(atual.url, location);
        // The test for an empty destination comes first because Origem also answers an address it
        // cannot parse with an empty string. A move from https to http on the same host is refused
        // too.
        if (destino.empty() || Origem(destino) != Origem(atual.url))
            throw EHttpRedirecionamento("Redirecionamento recusado: a requisição a " +
                                        EnderecoSeguro(atual.url) + " leva credenciais e foi enviada para " +
                                        EnderecoSeguro(destino.empty() ? location : destino));
        // At 5, five redirects have been followed and this is the sixth.
        if (saltos == kMaxRedirecionamentos)
            throw EHttpError("Falha na comunicação HTTP: Maximum (" + std::to_string(kMaxRedirecionamentos) +
                             ") redirects followed");
        if ((atual.method == Method::Post && (r.status == 301 || r.status == 302)) ||
            (atual.method != Method::Get && r.status == 303)) {
            // The body goes with its Content-Type; the other headers and the credentials stay, as
            // the origin is the same. On 307 and 308 the method and body are sent again unchanged.
            atual.method = Method::Get;
            atual.body.clear();
            atual.contentType.clear();
        }
        atual.url = destino;
    }
}

const char* MethodName(Method m) {
    switch (m) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Delete: return "DELETE";
    case Method::Patch: return "PATCH";
    }
    return "GET";
}

std::string Response::HeaderValue(std::string_view name) const {
    // The first of several headers with the name wins. An absent header and one with an empty
    // value both give ""; HasHeader tells them apart.
    for (const auto& h : headers)
        if (text::SameText(h.name, name)) return h.value;
    return "";
}

bool Response::HasHeader(std::string_view name) const {
    for (const auto& h : headers)
        if (text::SameText(h.name, name)) return true;
    return false;
}

Response Send(const Request& request) {
    // Handled before any handle is made; the calls that come back from there have followRedirects
    // off and go on below.
    if (request.followRedirects && LevaCredenciais(request)) return SeguirNaOrigem(request);
    GlobalInit();
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto add = [&](const std::string& line) {
        curl_slist* l = curl_slist_append(headers.get(), line.c_str());
        if (!l) throw EHttpError("Falha ao preparar a requisição HTTP");
        // Append returns the head of the list, normally the pointer already held, so it is
        // released first; reset alone would free the list still in use. When append fails, the old
        // list is still owned and is freed by the throw.
        headers.release();
        headers.reset(l);
    };
    for (const auto& h : request.headers) {
        // The name is checked first because the message about a bad value quotes it.
        CheckHeaderText("nome de cabeçalho", h.name);
        CheckHeaderText(h.name, h.value);
        if (h.name.empty() || h.name.find(':') != std::string::npos)
            throw EArgumentException("Cabeçalho HTTP inválido: \"" + h.name + "\"");
        // "Name;" is libcurl's way to send a header with an empty value.
        add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
    }
    if (request.bearerToken) {
        CheckHeaderText("Authorization", *request.bearerToken);
        add("Authorization: Bearer " + *request.bearerToken);
    }
    if (!request.contentType.empty()) {
        CheckHeaderText("Content-Type", request.contentType);
        add("Content-Type: " + request.contentType);
    }
    // libcurl would otherwise wait for "100 Continue" before sending a large body.
    add("Expect:");

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw EHttpError("Falha ao iniciar o cliente HTTP");
    CURL* c = curl.get();
    Response resp;
    Transferencia t;
    t.resp = &resp;
    t.limite = request.maxBodyBytes;
    char error[CURL_ERROR_SIZE] = {};
    const long timeout = TempoLimite(request);

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a process
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Other schemes libcurl may support, such as file, fail here and in redirects.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    if (request.acceptGzip) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");

    // POST, PUT and PATCH set even an empty body, so that libcurl sends a length of zero instead
    // of asking its read callback for data. A GET's body is not sent.
    const bool sendsBody = request.method == Method::Post || request.method == Method::Put ||
                           request.method == Method::Patch ||
                           (request.method == Method::Delete && !request.body.empty());
    switch (request.method) {
    case Method::Get: curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); break;
    case Method::Post: curl_easy_setopt(c, CURLOPT_POST, 1L); break;
    // Replaces only the verb on the request line; a body set below still goes out by libcurl's
    // POST mechanism.
    default: curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, MethodName(request.method)); break;
    }
    if (sendsBody) {
        // libcurl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. The explicit size lets the body hold NUL bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (!request.basicUser.empty()) {
        // With Basic as the only scheme allowed, the credentials go with the first request,
        // without waiting for a 401.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, request.basicUser.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.basicPassword.c_str());
    }
    if (!request.proxy.host.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, request.proxy.host.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, CURLPROXY_HTTP);
        if (request.proxy.port > 0)
            curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(request.proxy.port));
        if (!request.proxy.user.empty()) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.proxy.user.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, request.proxy.password.c_str());
        }
    } else {
        // The environment's proxy settings do not apply: a request goes where the program says.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }
    // The list is not copied either; it has to live until the transfer is over.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    CURLcode rc = curl_easy_perform(c);
    // Tested before rc, which holds only a write error then: the general exception thrown for that
    // would count as worth retrying.
    if (t.excedeu) {
        resp.body.clear();
        resp.body.shrink_to_fit();
        throw EHttpRespostaGrande("A resposta de " + EnderecoSeguro(request.url) + " passou do limite de " +
                                  TamanhoTexto(t.limite) + " e foi descartada");
    }
    const bool viaProxy = !request.proxy.host.empty();
    if (rc != CURLE_OK) {
        // The buffer's text is usually more precise than the code's; it was zeroed at the start,
        // so an empty first byte means libcurl wrote nothing there.
        std::string why = error[0] ? std::string(error) : curl_easy_strerror(rc);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        if (viaProxy) {
            const std::string proxy = ProxyTexto(request.proxy);
            long tunel = 0;
            // Stays 0 when no CONNECT was answered, as for plain http through a proxy. The 4xx
            // codes become a refusal that is not retried, while others from 300 up, such as 502,
            // become a general error that may be.
            curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &tunel);
            if (tunel >= 400 && tunel < 500)
                throw EHttpProxyRecusa("O proxy " + proxy + " recusou o túnel até " + Origem(request.url) +
                                       ": " + RespostaDoProxy(tunel, resp));
            if (tunel >= 300)
                throw EHttpError("O proxy " + proxy + " não abriu o túnel até " + Origem(request.url) + ": " +
                                 RespostaDoProxy(tunel, resp));
            if (rc == CURLE_COULDNT_RESOLVE_PROXY)
                throw EHttpError("Falha na comunicação HTTP: o proxy " + proxy +
                                 " não foi encontrado: " + why);
            // With a proxy the only connection made is the proxy's.
            if (rc == CURLE_COULDNT_CONNECT)
                throw EHttpError("Falha na comunicação HTTP: sem conexão com o proxy " + proxy + ": " + why);
            why += " (pelo proxy " + proxy + ")";
        }
        if (rc == CURLE_OPERATION_TIMEDOUT)
            throw EHttpTimeout("Tempo esgotado aguardando a resposta: " + why);
        throw EHttpError("Falha na comunicação HTTP: " + why);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A 407 comes from the proxy, never from the peer behind it.
    if (viaProxy && status == 407)
        throw EHttpProxyRecusa("O proxy " + ProxyTexto(request.proxy) + " recusou a autenticação" +
                               (request.proxy.user.empty() ? "" : " do usuário " + request.proxy.user) +
                               ": " + RespostaDoProxy(status, resp));
    resp.status = static_cast<int>(status);
    return resp;
}

bool ValeTentarDeNovo(const EHttpError& e) {
    // Tested by type, so classes derived from these four are not retried either. After a time-out
    // the peer may already have acted on the request.
    return !dynamic_cast<const EHttpTimeout*>(&e) && !dynamic_cast<const EHttpRespostaGrande*>(&e) &&
           !dynamic_cast<const EHttpRedirecionamento*>(&e) && !dynamic_cast<const EHttpProxyRecusa*>(&e);
}

bool LevaCredenciais(const Request& request) {
    // Credentials for the proxy do not count. A secret in a header other than the two named below
    // needs the credenciais flag, or its redirects are left to libcurl.
    if (request.credenciais || !request.basicUser.empty() || request.bearerToken) return true;
    for (const auto& h : request.headers)
        if (text::SameText(h.name, "Authorization") || text::SameText(h.name, "Token")) return true;
    return false;
}

std::string EnderecoSeguro(const std::string& url) {
    Url u = Parse(url);
    if (!u) return "(endereço inválido)";
    std::string s = Part(u.get(), CURLUPART_SCHEME) + "://" + Part(u.get(), CURLUPART_HOST);
    std::string porta = Part(u.get(), CURLUPART_PORT);
    if (!porta.empty()) s += ":" + porta;
    return s + Part(u.get(), CURLUPART_PATH);
}

std::string Origem(const std::string& url) {
    Url u = Parse(url);
    if (!u) return "";
    return text::LowerCase(Part(u.get(), CURLUPART_SCHEME)) + "://" +
           text::LowerCase(Part(u.get(), CURLUPART_HOST)) + ":" +
           Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

std::string Resolver(const std::string& base, const std::string& referencia) {
    Url u = Parse(base);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, referencia.c_str(), 0) != CURLUE_OK) return "";
    return Part(u.get(), CURLUPART_URL);
}

std::string UrlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // Works byte by byte, so a UTF-8 "é" becomes "%C3%A9"; unsigned keeps the shift within the hex
    // table. Slashes are encoded too, so it suits one component, not a whole URL.
    for (unsigned char ch : s) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '.' || ch == '_' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string FormEncode(std::string_view s) {
    // The order matters: a plus in the input is already "%2B" by now, so each "+" in the result
    // stands for a blank.
    return text::ReplaceAll(UrlEncode(s), "%20", "+");
}

} // namespace http
