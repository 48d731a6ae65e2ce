#pragma once
// Client of the product family's back-office REST service: the connection chooses the service address,
// adds the session headers and the bearer token (obtaining one when needed), executes a request with a
// bounded number of retries and interprets the reply: its status, a few reply headers and the packet keys
// can report an error, offer options, ask a question or ask for input, after which the request may be sent
// again. The transport writes no log lines and reads no settings; its users set addresses and counts.
#include "platform/datetime.h"
#include "platform/http_rest.h"
#include "platform/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class TServidor { servicoLocal, servicoRemoto };

// The most times one request is sent while the service keeps asking (a question, an input, options);
// a reply that still asks on the last round fails the request with kMensagemRodadas.
inline constexpr int kMaxRodadasPergunta = 10;
inline constexpr const char* kMensagemRodadas =
    "O serviço continuou perguntando: a requisição parou após 10 rodadas.";

struct TMetrica {
    int64_t TempoGastoTransporte = 0;
    int64_t TempoGastoProcessamento = 0;
};

// The bearer token; a cleared record (no FAccessToken) is the state without a token.
struct TAccessToken {
    int32_t FExpiresIn = 0; // validity in seconds, as received
    TDateTime FValidoAte;   // local time from which it counts as expired (receipt + FExpiresIn - 30 s)
    std::string FAccessToken;
};

using TSetErro = std::function<void(const std::string& Mensagem, int Retorno)>;
using TSetOpcao = std::function<void(std::string& Pacote, const std::string& LastRequest, bool& Confirmado)>;
using TOnBeforeRequest = std::function<void(TRESTRequest& RestRequest)>;
using TSetOnAfterRequest = std::function<void()>;
using TSetMetrica = std::function<void(const TMetrica& Metrica)>;
using TSetInput = std::function<void(TRESTRequest& RestRequest, bool& Confirmado)>;

// The session that a connection carries: identity fields set by its user, the bearer token obtained on demand.
class TJsonToken {
public:
    std::string Name = "Token";
    int32_t usuario = 0;
    std::string nome_usuario;
    int32_t unidade_negocio = 0;
    std::string nome_unidade;
    int32_t rede = 0;
    std::string nome_rede;
    int32_t perfil = 0;
    std::string origemAuditoria;
    std::string nome_perfil;
    bool depuracao = false; // the service is to log this session
    bool ramal = false;
    int32_t servidor_perfil = 0; // header "servidorPerfil"
    std::string timezone_offset; // "-0300"
    int32_t db = 0;              // header "db" when not 0
    int32_t maquina = 0;
    TAccessToken access_token;
    std::string refresh_token; // without it no token is obtained before a request

    // The token text sent to obtain a bearer token: {"TOK_CD_USUARIO":5,...,"TOK_FL_LOG":"N",...}.
    std::string ToString() const;
};

class TJsonConnection {
public:
    TJsonConnection();
    ~TJsonConnection();
    TJsonConnection(const TJsonConnection&) = delete;
    TJsonConnection& operator=(const TJsonConnection&) = delete;

    // The longest wait, in seconds, of a request that may go to ServidorCloudFront; also the default
    // ReadTimeout, so that a request that keeps its default time-out goes there.
    static constexpr int kEsperaCloudFront = 179;

    std::string Name;
    std::string Servidor;           // base address of the remote service
    std::string ServidorCloudFront; // its alternative address, for requests of up to kEsperaCloudFront
    std::string Local;              // base address of the local service
    // Shared: withThis makes two connections carry one token.
    std::shared_ptr<TJsonToken> Token;
    TServidor Servico = TServidor::servicoLocal;
    TSetErro OnSetErro;
    TSetOpcao OnSetOpcao;
    TOnBeforeRequest OnBeforeRequest;
    TSetOnAfterRequest OnSetAfterRequest;
    TSetMetrica OnSetMetrica; // raised by no operation
    TSetInput OnSetInput;
    int ReadTimeout = kEsperaCloudFront; // seconds, for requests that keep the REST layer's default time-out
    int TentativaRequisicao = 3;         // retries after the first attempt

    // Executes a request that the caller prepared and interprets the reply. The caller keeps the request
    // and reads its reply afterwards.
    bool Request(TRESTRequest& RestRequest);
    // The body cleaned (TratarPacote), then Request.
    bool Requisitar(TRESTRequest& RestRequest);
    // POST "{rotina}/{funcao}" with the cleaned packet as JSON body; Retorno gets the reply's content.
    bool Requisitar(const std::string& Pacote, const std::string& Rotina, const std::string& Funcao,
                    std::string& Retorno);
    // Request on a thread of its own; the result reaches AoCompletar on the main thread (a failure counts
    // as false). The addresses are checked first, in the calling thread. The caller keeps the request
    // alive until the completion ran.
    void RequestAsync(TRESTRequest& RestRequest, std::function<void(bool)> AoCompletar);
    void RequisitarAsync(TRESTRequest& RestRequest, std::function<void(bool)> AoCompletar);
    void RequisitarAsync(const std::string& Pacote, const std::string& Rotina, const std::string& Funcao,
                         std::function<void(bool, const std::string&)> FnRetorno);
    // Copies the addresses (not ServidorCloudFront), the events, the token object, the service and the
    // counts of the other connection; returns this one.
    TJsonConnection& withThis(const TJsonConnection& JsonConnection);

    // Packet cleaning: members whose value is an empty string are removed, at any depth.
    static std::string TratarPacote(const std::string& Pacote);
    static void TratarPacoteJSONObject(json::Value& JSON);
    static void TratarPacoteJSONArray(json::Value& JSON);
    // A client that keeps statuses of 500 and above from raising, with no fallback character set.
    static std::unique_ptr<TRESTClient> CreateRestClient();

    // The local offset from UTC as sign, hours and minutes ("-0300", "+0530").
    static std::string FusoHorario();

    // Host-name lookup of the remote address (first address not 0.0.0.0); tests replace it.
    std::function<bool(const std::string& host)> HostResolvivel;
    // The pause between retries, in milliseconds; tests replace it.
    std::function<void(int ms)> Aguardar;

private:
    // What one reply leads to: the result, or the request sent again.
    enum class TDesfecho { Sucesso, Falha, Reenviar };

    std::string UrlBase(const TRESTRequest& RestRequest);
    void AjustarTimeout(TRESTRequest& RestRequest) const;
    TAccessToken RenovarToken();
    void ExecutarComTentativas(TRESTRequest& RestRequest);
    // Every exchange with the service, the token's renewal included: one send, and again after a failure of
    // the transport that http::ValeTentarDeNovo admits, while retries (counted with the caller's) remain.
    void Executar(TRESTRequest& RestRequest, int& retries);
    TDesfecho Interpretar(TRESTRequest& RestRequest, bool ultimaRodada);
    bool TratarErro(const TRESTResponse& Resposta);
    TDesfecho TratarOpcao(TRESTRequest& RestRequest);
    TDesfecho TratarInput(TRESTRequest& RestRequest);
    TDesfecho TratarPerguntaCabecalho(TRESTRequest& RestRequest);
    TDesfecho TratarPerguntaPacote(TRESTRequest& RestRequest, const json::Value& Resposta);
    void VerificarEnderecos() const;

    bool VerificadoDnsRemoto = false;
    bool DnsRemotoResolvivel = false;
};

// The text of the request's body: the value of its first body parameter, empty when it has none.
std::string CorpoRequisicao(const TRESTRequest& RestRequest);
