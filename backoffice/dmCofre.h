#pragma once
// The vendor relay data module: relays a request that a vendor adapter builds through the back-office service
// (which forwards it to the vendor), and holds a plain REST client, request and basic authenticator for the
// adapters' own requests.
#include "backoffice/JsonConnection.h"
#include "backoffice/JsonPacote.h"
#include "foundation/ucGlobalRede.h"
#include "platform/http_rest.h"

#include <memory>

class TudmCofre {
public:
    // Runs DataModuleCreate.
    TudmCofre();
    TudmCofre(const TudmCofre&) = delete;
    TudmCofre& operator=(const TudmCofre&) = delete;

    // Read time-out 60 s with "DEBUG" among the parameters, else 5 s; relayed requests are sent once.
    void DataModuleCreate();
    // Relays one request: prepared by Request (Accept "application/json"), sent once through JsonConnection1
    // to the service that DefinirServicoConexao chose, its reply (any status) handed to Response. Failures of
    // the transport reach the caller.
    void EnviarPacote(const TPreparaRequisicaoWeb& Request, const TRespostaRequisicaoWeb& Response);
    // Local service with "DEBUG" among the parameters or EXECUTAR=DEBUG in Ip.ini; else remote (staging with
    // "HOMOLOGACAO" among the parameters, the Ip.ini profile when the token's is below 100). No log lines.
    void DefinirServicoConexao();
    // "PERFIL" of Ip.ini, section "SERVIDOR"; 104 on any failure.
    int getPerfil();

    // For the ProtegeCofre adapter's own requests: the client goes through the proxy of the installation
    // (Instalacao.ini, section "PROTEGE": PROXY_HOST, PROXY_PORTA, PROXY_USUARIO, PROXY_SENHA) when one is set.
    TRESTClient RESTClient;
    TRESTRequest RESTRequest; // on RESTClient
    std::shared_ptr<THTTPBasicAuthenticator> HTTPBasicAuthenticator;
    // The shared request's reply; nullptr before it ran.
    TRESTResponse* RESTResponse() const { return RESTRequest.Response(); }

    TJsonConnection JsonConnection1;
    TPacoteJson pjDados;
};

// The process's instance, made by the start-up in every mode but the version switch.
extern std::unique_ptr<TudmCofre> udmCofre;
