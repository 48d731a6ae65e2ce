/*
 * Sends requests to the back-office service and turns each reply into a success, a failure or
 * another send. The Requisitar forms clean the JSON body first; Request then loops over
 * ExecutarComTentativas, which picks the address, attaches the token and retries, and Interpretar,
 * which reads the reply and gets answers from handlers or message boxes. An answer is written into
 * the same request object, which is then sent again. The asynchronous forms run this same blocking
 * path on a thread of their own and deliver the result through the main thread's queue.
 * Connections joined by withThis share one token object, so a renewal by one serves the others.
 */
#include "backoffice/JsonConnection.h"

#include "backoffice/ConfigRetaguarda.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/http.h"
#include "platform/mainthread.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

using Kind = TRESTRequestParameterKind;

namespace {

constexpr const char* kLoopMessage = "Requisições em loop. Talvez falte @RestController e @RequestMapping.";
// Topmost window, question icon, Yes/No/Cancel buttons.
constexpr int kFlagsPergunta = 262179;

bool ResolverHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string first = "0.0.0.0";
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0 && list) {
        char buf[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(list->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) first = buf;
    }
    if (list) freeaddrinfo(list);
    return first != "0.0.0.0";
}

// Switches the busy cursor on for a call made on the main thread.
class CursorOcupado {
public:
    // The thread is tested once and remembered, so the destructor undoes exactly what was done.
    // Calls from RequestAsync's thread leave the cursor alone.
    CursorOcupado() : on_(mainthread::IsMainThread()) {
        if (on_) ui::SetBusyCursor(true);
    }
    ~CursorOcupado() {
        if (on_) ui::SetBusyCursor(false);
    }

private:
    bool on_;
};

// Attaches a client to the request for one execution and takes it away again (the reply stays).
class ClienteDaChamada {
public:
    explicit ClienteDaChamada(TRESTRequest& r) : req_(r), client_(TJsonConnection::CreateRestClient()) {
        previous_ = r.Client;
        r.Client = client_.get();
    }
    // Runs on exceptions too. The old pointer is put back before client_ is destroyed, so the
    // request is not left pointing at a freed client.
    ~ClienteDaChamada() { req_.Client = previous_; }
    TRESTClient& Client() { return *client_; }

private:
    TRESTRequest& req_;
    std::unique_ptr<TRESTClient> client_;
    TRESTClient* previous_ = nullptr;
};

// The question boxes speak the old platform's message-box flags: buttons in the low four bits, the icon
// in the next four, the default button in the four after those.
ui::Answer Perguntar(const std::string& texto, int flags) {
    // For kFlagsPergunta, which is 0x40023, the low four bits give 3, the next four give 0x20 for
    // the question icon, and the default button is 0. The 0x40000 bit is not read here. Button
    // values above 5 fall back to a plain Ok box.
    int buttons = flags & 0xF;
    ui::Buttons set = buttons <= 5 ? static_cast<ui::Buttons>(buttons) : ui::Buttons::Ok;
    ui::Icon icon = ui::Icon::None;
    switch (flags & 0xF0) {
    case 0x10: icon = ui::Icon::Error; break;
    case 0x20: icon = ui::Icon::Question; break;
    case 0x30: icon = ui::Icon::Warning; break;
    case 0x40: icon = ui::Icon::Information; break;
    }
    int defaultButton = (flags >> 8) & 0xF;
    return ui::ActiveMessageBoxes().Ask(ConfigRetaguarda().NomeFirma, texto, set, icon, defaultButton);
}

// The answer as the service reads it; Cancel has none.
std::string TextoResposta(ui::Answer a) {
    switch (a) {
    case ui::Answer::Ok: return "OK";
    case ui::Answer::Abort: return "ABORT";
    case ui::Answer::Retry: return "RETRY";
    case ui::Answer::Ignore: return "IGNORE";
    case ui::Answer::Yes: return "S";
    case ui::Answer::No: return "N";
    default: return "";
    }
}

bool Sucesso(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

// ---- token --------------------------------------------------------------------------------------------------

std::string TJsonToken::ToString() const {
    // Builds the text RenovarToken sends as "code". Zero numbers and empty strings are left out,
    // but TOK_FL_LOG is always present as "S" or "N". The result contains the refresh token, so it
    // must not be logged as it is.
    json::Value o = json::Value::Object();
    auto num = [&](const char* k, int32_t v) {
        if (v != 0) o.Add(k, json::Value::Number(v));
    };
    auto str = [&](const char* k, const std::string& v) {
        if (!v.empty()) o.Add(k, json::Value::String(v));
    };
    num("TOK_CD_USUARIO", usuario);
    num("TOK_CD_UNIDADE_NEGOCIO", unidade_negocio);
    str("TOK_DS_TIMEZONE_OFFSET", timezone_offset);
    num("TOK_CD_REDE", rede);
    num("TOK_CD_PERFIL", perfil);
    o.Add("TOK_FL_LOG", json::Value::String(depuracao ? "S" : "N"));
    num("TOK_CD_MAQUINA", maquina);
    str("ORIGEM_AUDITORIA", origemAuditoria);
    str("TOK_DS_REFRESH_TOKEN", refresh_token);
    return o.ToJson();
}

// ---- connection -----------------------------------------------------------------------------------------

TJsonConnection::TJsonConnection() : Token(std::make_shared<TJsonToken>()) {
    // Both hooks can be replaced after construction, which lets a caller change the name lookup or
    // the waiting between attempts.
    HostResolvivel = ResolverHost;
    Aguardar = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TJsonConnection::~TJsonConnection() = default;

std::unique_ptr<TRESTClient> TJsonConnection::CreateRestClient() {
    auto c = std::make_unique<TRESTClient>();
    // A 5xx has to come back as a response and not as an exception, because ExecutarComTentativas
    // decides on a retry from its status and headers.
    c->RaiseExceptionOn500 = false;
    c->FallbackCharsetEncoding = "";
    return c;
}

std::string TJsonConnection::FusoHorario() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The sign is written separately and the parts are taken from the absolute value, so each is
    // padded correctly: an offset of -10800 seconds is -180 minutes and gives "-0300", and 19800
    // seconds gives "+0530".
    long minutes = local.tm_gmtoff / 60;
    long abs = std::labs(minutes);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%.2ld%.2ld", minutes >= 0 ? "+" : "-", abs / 60, abs % 60);
    return buf;
}

void TJsonConnection::AjustarTimeout(TRESTRequest& r) const {
    // Only a request still at the default is changed, so a timeout set by the caller wins.
    // ReadTimeout is in seconds and Timeout in milliseconds: 30 becomes 30000.
    if (r.Timeout == TRESTRequest::DefaultTimeout) r.Timeout = ReadTimeout * 1000;
}

// Chooses the address for one send. The request's timeout must already be adjusted, since it takes
// part in the choice. The name lookup is done once and its verdict kept in DnsRemotoResolvivel, so
// later requests don't pay for it again.
std::string TJsonConnection::UrlBase(const TRESTRequest& r) {
    if (Servico == TServidor::servicoLocal) return Local;
    if (!VerificadoDnsRemoto) {
        // The scheme goes first, since its own slashes would otherwise end the name. Cutting the
        // path before looking for the port keeps a colon in the path from being taken for one:
        // "name:8443/a:b" becomes "name:8443" and then "name".
        std::string host = text::ReplaceAll(text::ReplaceAll(Servidor, "https://", ""), "http://", "");
        // The host alone: a path or a port behind it is no part of the name.
        if (size_t slash = host.find('/'); slash != std::string::npos) host.erase(slash);
        if (size_t colon = host.rfind(':'); colon != std::string::npos) host.erase(colon);
        DnsRemotoResolvivel = HostResolvivel ? HostResolvivel(host) : true;
        VerificadoDnsRemoto = true;
    }
    if (!DnsRemotoResolvivel) return ConfigRetaguarda().ServidorCloudFront;
    // Only requests willing to wait no longer than kEsperaCloudFront seconds take this address;
    // longer ones go straight to Servidor.
    if (!ServidorCloudFront.empty() && r.Timeout <= kEsperaCloudFront * 1000) return ServidorCloudFront;
    return Servidor;
}

// Fetches a new access token and returns it without storing it; the callers assign it to Token. It
// uses a request of its own and calls Executar directly, so a 401 here is a refusal and can't
// start another renewal. Only transport failures are retried.
TAccessToken TJsonConnection::RenovarToken() {
    TAccessToken result;
    if (!Token) throw Exception("Token não definido.");
    auto client = CreateRestClient();
    TRESTRequest req;
    req.Client = client.get();
    req.Method = TRESTRequestMethod::rmPOST;
    req.Resource = "access_token";
    req.AcceptEncoding = "gzip";
    req.AddParameter("code", Token->ToString(), Kind::pkGETorPOST);
    req.Credenciais = true; // the token text holds the refresh token
    AjustarTimeout(req);
    client->BaseURL = UrlBase(req);
    int retries = 0;
    Executar(req, retries);
    const TRESTResponse& resp = *req.Response();
    // The message is logged by the callers: a huge or multi-line reply is cut and escaped, and the tokens it
    // may quote (the code sent back, which holds the refresh token, or tokens of its own) are hidden.
    const auto recusa = [&] {
        return Exception(text::TrechoLog(
            sigilo::OcultarValores(sigilo::OcultarPorPadrao(resp.Content), {Token->refresh_token})));
    };
    if (resp.StatusCode != 200) throw recusa();
    const json::Value* v = resp.JSONValue();
    const json::Value* token = v ? v->Get("access_token") : nullptr;
    // A 200 without a token cannot be used: it fails as the other refusals do, with the reply's content.
    if (!token || token->IsNull()) throw recusa();
    result.FAccessToken = token->ValueText();
    const json::Value* expires = v->Get("expires_in");
    int32_t secs = 0;
    // The lifetime may arrive as a number or as text; text that can't be read as a number counts
    // as 0.
    if (expires && !expires->IsNull() && !expires->TryGetInt32(secs))
        secs = StrToIntDef(expires->ValueText(), 0);
    result.FExpiresIn = secs;
    // The token is treated as expired 30 seconds early, so it doesn't run out on the way: 3600
    // gives 3570 seconds of use. A lifetime of 0 is already past, so the next request renews
    // again. Widening to 64 bits first keeps the multiplication by 1000 from overflowing.
    result.FValidoAte = IncMilliSecond(Now(), (static_cast<int64_t>(secs) - 30) * 1000);
    return result;
}

void TJsonConnection::ExecutarComTentativas(TRESTRequest& req) {
    // Must come before any renewal below, because the offset is part of the token text that
    // RenovarToken sends.
    if (Token && Token->timezone_offset.empty()) Token->timezone_offset = FusoHorario();
    ClienteDaChamada cliente(req);
    req.AcceptEncoding = "gzip";
    req.AddParameter("servidorPerfil", IntToStr(Token ? Token->servidor_perfil : 0), Kind::pkHTTPHEADER);
    // The timeout is settled before UrlBase, which compares it to choose the address.
    AjustarTimeout(req);
    cliente.Client().BaseURL = UrlBase(req);
    if (Token && Token->db != 0) req.AddParameter("db", IntToStr(Token->db), Kind::pkHTTPHEADER);
    // Renews ahead of the send when there is no access token or its time is up. Without a refresh
    // token nothing is renewed here, and an access token that is present is sent as it stands.
    if (Token && !Token->refresh_token.empty() &&
        (Token->access_token.FAccessToken.empty() || Now() > Token->access_token.FValidoAte))
        Token->access_token = RenovarToken();
    if (Token && !Token->access_token.FAccessToken.empty())
        req.BearerToken = Token->access_token.FAccessToken;

    // The retry count is shared with Executar, so transport failures and 5xx replies draw on one
    // allowance. With TentativaRequisicao at 3, one connection failure followed by two 5xx replies
    // uses it up, after waits of 1, 2 and 3 seconds.
    int retries = 0;
    int renewals = 0;
    // Runs once everything is filled in, so the handler sees and can change the final request. It
    // is not called again for the retries of the loop below.
    if (OnBeforeRequest) OnBeforeRequest(req);
    for (;;) {
        Executar(req, retries);
        if (renewals > 3) throw Exception(kLoopMessage);
        const TRESTResponse& resp = *req.Response();
        // A rejected token is replaced and the request sent again at once, without a wait and
        // without using up a retry.
        if (resp.StatusCode == 401) {
            TAccessToken novo = RenovarToken();
            Token->access_token = novo;
            req.BearerToken = novo.FAccessToken;
            ++renewals;
            continue;
        }
        // A 5xx carrying this header is not repeated; it goes back to Request so that Interpretar
        // can report it.
        if (resp.StatusCode >= 500 && retries < TentativaRequisicao &&
            !resp.HasHeader("X-Brisolt-Erro-Codigo")) {
            ++retries;
            Aguardar(retries * 1000);
            continue;
        }
        return;
    }
}

// Repeats the send only for transport errors that http::ValeTentarDeNovo accepts. The count
// belongs to the caller and keeps growing between calls, and the wait grows with it. Once it is
// spent the original exception goes on to the caller.
void TJsonConnection::Executar(TRESTRequest& req, int& retries) {
    for (;;) {
        try {
            req.Execute();
            return;
        } catch (const EHttpError& e) {
            if (!http::ValeTentarDeNovo(e) || retries >= TentativaRequisicao) throw;
            ++retries;
            Aguardar(retries * 1000);
        }
    }
}

// Both addresses are required, even though Servico selects only one of them for a given request.
void TJsonConnection::VerificarEnderecos() const {
    if (Local.empty()) throw Exception("Endereço para serviço local não informado.");
    if (Servidor.empty()) throw Exception("Endereço para serviço remoto não informado.");
}

// Returns false for refusals reported by the service and lets exceptions through, such as a
// transport failure with no retries left. Each round is a complete send with a new client, and
// OnSetAfterRequest runs after every round that was interpreted, not once per call.
bool TJsonConnection::Request(TRESTRequest& req) {
    VerificarEnderecos();
    CursorOcupado cursor;
    // A service that keeps asking (question, input, options) is answered a bounded number of times.
    for (int rodada = 1; rodada <= kMaxRodadasPergunta; ++rodada) {
        ExecutarComTentativas(req);
        if (!req.Response()) return false;
        const bool ultima = rodada == kMaxRodadasPergunta;
        TDesfecho d = Interpretar(req, ultima);
        if (OnSetAfterRequest) OnSetAfterRequest();
        if (d != TDesfecho::Reenviar) return d == TDesfecho::Sucesso;
    }
    return false;
}

// Decides what a reply means. The order is the rule: an error status, then the input header, the
// question header, a "LIS" member, a "TAG" member and finally a message. Headers come before the
// body, so those replies need not be JSON. A member that is null counts as absent.
TJsonConnection::TDesfecho TJsonConnection::Interpretar(TRESTRequest& req, bool ultimaRodada) {
    const TRESTResponse& resp = *req.Response();
    auto de = [](bool ok) { return ok ? TDesfecho::Sucesso : TDesfecho::Falha; };
    if (!Sucesso(resp.StatusCode)) {
        TratarErro(resp);
        return TDesfecho::Falha;
    }
    // The steps below send the request again; on the last round none may.
    const json::Value* v = resp.JSONValue();
    auto present = [&](const char* name) {
        const json::Value* m = v && v->IsObject() ? v->Get(name) : nullptr;
        return m && !m->IsNull();
    };
    const bool input = !resp.Header("X-Brisolt-Input-Type").empty();
    const bool perguntaCabecalho = !input && !resp.Header("X-Brisolt-Pergunta-Tag").empty();
    const bool opcao = !input && !perguntaCabecalho && present("LIS");
    const bool perguntaPacote = !input && !perguntaCabecalho && !opcao && present("TAG");
    // Input and options count only if their handler is set: without one they end as a failure and
    // send nothing, so there is no extra round to prevent.
    if (ultimaRodada &&
        ((input && OnSetInput) || perguntaCabecalho || (opcao && OnSetOpcao) || perguntaPacote))
        throw Exception(kMensagemRodadas);
    if (input) return TratarInput(req);
    if (perguntaCabecalho) return TratarPerguntaCabecalho(req);
    // A 2xx whose body is empty, plain text or a list has nothing to ask or report and is a
    // success.
    if (!v || !v->IsObject()) return TDesfecho::Sucesso;
    if (opcao) return TratarOpcao(req);
    if (perguntaPacote) {
        json::Value copy = *v; // the request is sent again and its reply replaced while this one is read
        return TratarPerguntaPacote(req, copy);
    }
    // A message doesn't make the reply a failure by itself. With RET 0, "MEN" is passed to
    // OnSetErro and the result is still a success; with RET 1, "DET" is passed and the result is a
    // failure.
    if (present("DET") || present("MEN")) return de(TratarErro(resp));
    return TDesfecho::Sucesso;
}

// Reports through OnSetErro and tells whether the reply still counts as success. With a RET member
// its code decides: 0 and 3 show "MEN", 1 shows "DET", any other code shows nothing, and only 0 is
// a success. Without RET, the whole content and the HTTP status are reported.
bool TJsonConnection::TratarErro(const TRESTResponse& resp) {
    const json::Value* v = resp.JSONValue();
    const json::Value* ret = v && v->IsObject() ? v->Get("RET") : nullptr;
    if (ret) {
        int code = StrToInt(ret->ValueText());
        const char* member = code == 0 || code == 3 ? "MEN" : code == 1 ? "DET" : nullptr;
        if (const json::Value* m = member ? v->Get(member) : nullptr) {
            std::string texto = m->IsArray() ? m->ToJson() : m->ValueText();
            if (OnSetErro) OnSetErro(texto, code);
        }
        return code == 0;
    }
    if (OnSetErro) OnSetErro(resp.Content, resp.StatusCode);
    return resp.StatusCode < 400;
}

TJsonConnection::TDesfecho TJsonConnection::TratarOpcao(TRESTRequest& req) {
    if (!OnSetOpcao) return TDesfecho::Falha;
    std::string pacote = CorpoRequisicao(req);
    // Starts as false, so a handler that does nothing ends the request as a failure instead of
    // sending it again.
    bool confirmado = false;
    OnSetOpcao(pacote, req.Response()->Content, confirmado);
    req.AddBody(pacote, "application/json");
    return confirmado ? TDesfecho::Reenviar : TDesfecho::Falha;
}

// The handler gets the request itself and puts its input there; confirming it sends that same
// object again.
TJsonConnection::TDesfecho TJsonConnection::TratarInput(TRESTRequest& req) {
    if (!OnSetInput) return TDesfecho::Falha;
    bool confirmado = false;
    OnSetInput(req, confirmado);
    return confirmado ? TDesfecho::Reenviar : TDesfecho::Falha;
}

// The tag names a request header and the answer is its value, so Yes sends "S" under that name in
// the next round. The body stays untouched. A missing or unreadable configuration falls back to
// kFlagsPergunta.
TJsonConnection::TDesfecho TJsonConnection::TratarPerguntaCabecalho(TRESTRequest& req) {
    const TRESTResponse& resp = *req.Response();
    int flags = StrToIntDef(resp.Header("X-Brisolt-Pergunta-Config"), kFlagsPergunta);
    std::string tag = resp.Header("X-Brisolt-Pergunta-Tag");
    ui::Answer a = Perguntar(resp.Content, flags);
    if (a == ui::Answer::Cancel) return TDesfecho::Falha;
    req.AddParameter(tag, TextoResposta(a), Kind::pkHTTPHEADER);
    return TDesfecho::Reenviar;
}

// The answer goes into the JSON body under the tag's name: {"ID":5} with tag "CONF" and Yes
// becomes {"ID":5,"CONF":"S"}. For an array the first element receives it, which must be an
// object. Unlike the header form, a CONFIG that isn't a number raises an error.
TJsonConnection::TDesfecho TJsonConnection::TratarPerguntaPacote(TRESTRequest& req, const json::Value& resp) {
    int flags = kFlagsPergunta;
    if (const json::Value* c = resp.Get("CONFIG"); c && !c->IsNull()) flags = StrToInt(c->ValueText());
    const json::Value* per = resp.Get("PER");
    if (!per) throw EJSONException("Value 'PER' not found");
    const json::Value* tagValue = resp.Get("TAG");
    std::string tag = tagValue->ValueText();
    ui::Answer a = Perguntar(per->ValueText(), flags);
    if (a == ui::Answer::Cancel) return TDesfecho::Falha;
    std::string answer = TextoResposta(a);

    std::string corpo;
    if (auto body = json::TryParse(CorpoRequisicao(req))) {
        if (body->IsObject()) {
            body->Add(tag, json::Value::String(answer));
            corpo = body->ToJson();
        } else if (body->IsArray()) {
            if (body->Count() == 0 || !body->Items()[0].IsObject())
                throw EInvalidCast("Invalid class typecast");
            body->Items()[0].Add(tag, json::Value::String(answer));
            corpo = body->ToJson();
        }
    }
    req.AddBody(corpo, "application/json");
    // A DELETE carries the answer as a parameter as well as in the body.
    if (req.Method == TRESTRequestMethod::rmDELETE) req.AddParameter(tag, answer, Kind::pkGETorPOST);
    return TDesfecho::Reenviar;
}

bool TJsonConnection::Requisitar(TRESTRequest& req) {
    // Cleans the body inside the caller's own request, so the caller sees the changed text
    // afterwards. Request called directly skips this step.
    if (TRESTRequestParameter* body = req.BodyParameter()) body->Value = TratarPacote(body->Value);
    return Request(req);
}

bool TJsonConnection::Requisitar(const std::string& Pacote, const std::string& Rotina,
                                 const std::string& Funcao, std::string& Retorno) {
    TRESTRequest req;
    req.Method = TRESTRequestMethod::rmPOST;
    req.Resource = "{rotina}/{funcao}";
    req.AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
    req.AddParameter("funcao", Funcao, Kind::pkURLSEGMENT);
    req.AddBody(TratarPacote(Pacote), "application/json");
    req.Accept = "application/json";
    bool result = Request(req);
    // Filled on failure too, so the caller can read the refusal. If Request throws, Retorno keeps
    // its former value.
    Retorno = req.Response() ? req.Response()->Content : std::string();
    return result;
}

void TJsonConnection::RequestAsync(TRESTRequest& req, std::function<void(bool)> AoCompletar) {
    // Checked here, on the caller's thread, so a missing address is thrown to the caller; inside
    // the thread it would only become a false result.
    VerificarEnderecos();
    // The thread holds a reference to req, which must therefore live until the completion has run.
    // The callers in this code ensure it by capturing a shared pointer to the request in the
    // completion.
    std::thread([this, &req, done = std::move(AoCompletar)]() mutable {
        bool result = false;
        try {
            result = Request(req);
        } catch (...) {
            result = false; // an asynchronous failure reaches the completion as false
        }
        // The completion is moved along, so it runs on the main thread and may touch the dataset
        // and the controls.
        mainthread::Queue([done = std::move(done), result] {
            if (done) done(result);
        });
    }).detach();
}

void TJsonConnection::RequisitarAsync(TRESTRequest& req, std::function<void(bool)> AoCompletar) {
    if (TRESTRequestParameter* body = req.BodyParameter()) body->Value = TratarPacote(body->Value);
    RequestAsync(req, std::move(AoCompletar));
}

void TJsonConnection::RequisitarAsync(const std::string& Pacote, const std::string& Rotina,
                                      const std::string& Funcao,
                                      std::function<void(bool, const std::string&)> FnRetorno) {
    auto req = std::make_shared<TRESTRequest>();
    req->Method = TRESTRequestMethod::rmPOST;
    req->Resource = "{rotina}/{funcao}";
    req->AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
    req->AddParameter("funcao", Funcao, Kind::pkURLSEGMENT);
    req->AddBody(TratarPacote(Pacote), "application/json");
    req->Accept = "application/json";
    // The capture of req keeps the request alive for the thread and lets the completion read its
    // reply.
    RequestAsync(*req, [req, fn = std::move(FnRetorno)](bool ok) {
        if (fn) fn(ok, req->Response() ? req->Response()->Content : std::string());
    });
}

// Takes over addresses, handlers, limits and the token, which is shared and not duplicated. The
// name lookup's verdict and the HostResolvivel and Aguardar hooks remain this object's own.
TJsonConnection& TJsonConnection::withThis(const TJsonConnection& o) {
    Servidor = o.Servidor;
    Local = o.Local;
    OnSetErro = o.OnSetErro;
    OnSetOpcao = o.OnSetOpcao;
    OnBeforeRequest = o.OnBeforeRequest;
    OnSetAfterRequest = o.OnSetAfterRequest;
    OnSetMetrica = o.OnSetMetrica;
    OnSetInput = o.OnSetInput;
    Token = o.Token;
    Servico = o.Servico;
    TentativaRequisicao = o.TentativaRequisicao;
    ReadTimeout = o.ReadTimeout;
    return *this;
}

// ---- packet cleaning ------------------------------------------------------------------------------------

std::string TJsonConnection::TratarPacote(const std::string& Pacote) {
    // Removes object members holding empty strings, at any depth. {"A":"","B":{"C":""},"D":null}
    // becomes {"B":{},"D":null}: nulls stay, and so do objects emptied by the cleaning. Text that
    // is not a JSON object or array is returned as it came.
    if (Pacote == "{}" || Pacote == "[]") return Pacote;
    auto v = json::TryParse(Pacote);
    if (!v) return Pacote;
    try {
        if (v->IsObject())
            TratarPacoteJSONObject(*v);
        else if (v->IsArray())
            TratarPacoteJSONArray(*v);
        else
            return Pacote;
        return v->ToJson();
    } catch (const std::exception&) {
        // The parsed copy may be half cleaned by now, so the original text is sent instead.
        return Pacote;
    }
}

void TJsonConnection::TratarPacoteJSONObject(json::Value& obj) {
    auto& members = obj.Members();
    for (auto& m : members) {
        if (m.value.IsObject())
            TratarPacoteJSONObject(m.value);
        else if (m.value.IsArray())
            TratarPacoteJSONArray(m.value);
    }
    // Erasing waits until the loop is over, since removing members while walking them would
    // invalidate the iteration.
    std::erase_if(members,
                  [](const json::Member& m) { return m.value.IsString() && m.value.AsString().empty(); });
}

// Only objects inside the list are cleaned. Empty strings that are elements themselves stay, which
// keeps every position: ["",{"A":""}] becomes ["",{}].
void TJsonConnection::TratarPacoteJSONArray(json::Value& arr) {
    for (auto& e : arr.Items()) {
        if (e.IsObject())
            TratarPacoteJSONObject(e);
        else if (e.IsArray())
            TratarPacoteJSONArray(e);
    }
}

// A request without a body gives an empty string, so callers don't have to tell the two cases
// apart.
std::string CorpoRequisicao(const TRESTRequest& req) {
    const TRESTRequestParameter* body = req.BodyParameter();
    return body ? body->Value : std::string();
}
