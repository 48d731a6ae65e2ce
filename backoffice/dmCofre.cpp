#include "backoffice/dmCofre.h"

#include "backoffice/ConfigRetaguarda.h"
#include "backoffice/ujsonUtils.h"
#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"

std::unique_ptr<TudmCofre> udmCofre;

namespace {

// How long a relayed request waits for the back office, in seconds; longer in DEBUG, where someone watches.
constexpr int kEsperaSegundos = 5;
constexpr int kEsperaDepuracaoSegundos = 60;

std::string Instalacao(const std::string& chave, const std::string& padrao) {
    try {
        return TIniFile(paths::StationPath("Conf/Instalacao.ini"))
            .ReadString(cofre::modelo::kProtege, chave, padrao);
    } catch (...) {
        return padrao;
    }
}

} // namespace

TudmCofre::TudmCofre() : HTTPBasicAuthenticator(std::make_shared<THTTPBasicAuthenticator>()) {
    RESTClient.Accept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
    RESTClient.AcceptCharset = "UTF-8, *;q=0.8";
    RESTClient.HandleRedirects = true;
    RESTClient.RaiseExceptionOn500 = false;
    RESTClient.Authenticator = HTTPBasicAuthenticator;
    RESTRequest.Client = &RESTClient;
    RESTRequest.Accept.clear(); // the client's
    RESTRequest.AcceptCharset.clear();
    JsonConnection1.Name = "JsonConnection1";
    JsonConnection1.Servidor = ConfigRetaguarda().ServidorProducao;
    JsonConnection1.Local = "http://localhost:8080/";
    JsonConnection1.Servico = TServidor::servicoLocal;
    pjDados.Name = "pjDados";
    pjDados.JsonConnection = &JsonConnection1;
    DataModuleCreate();
}

void TudmCofre::DataModuleCreate() {
    JsonConnection1.ReadTimeout = ParametroInformado("DEBUG") ? kEsperaDepuracaoSegundos : kEsperaSegundos;
    JsonConnection1.TentativaRequisicao = 0;
    // The vendor's address and proxy are settings of the installation; every request sets its own address.
    std::string url = text::Trim(Instalacao("URL", ""));
    RESTClient.BaseURL = url.empty() ? "" : url + "/cofre/deposito";
    RESTClient.Proxy.host = text::Trim(Instalacao("PROXY_HOST", ""));
    RESTClient.Proxy.port = StrToIntDef(Instalacao("PROXY_PORTA", "3128"), 3128);
    RESTClient.Proxy.user = Instalacao("PROXY_USUARIO", "proxy-user");
    RESTClient.Proxy.password = Instalacao("PROXY_SENHA", "");
}

int TudmCofre::getPerfil() {
    return LerPerfilWeb();
}

void TudmCofre::DefinirServicoConexao() {
    if (!ParametroInformado("DEBUG") && LerIpIni("EXECUTAR", "", true) != "DEBUG") {
        JsonConnection1.Servico = TServidor::servicoRemoto;
        if (ParametroInformado("HOMOLOGACAO"))
            JsonConnection1.Servidor = ConfigRetaguarda().ServidorHomologacao;
        else if (JsonConnection1.Token->servidor_perfil < 100)
            JsonConnection1.Token->servidor_perfil = getPerfil();
    } else {
        JsonConnection1.Servico = TServidor::servicoLocal;
        JsonConnection1.Local = LerIpIni("URL_RETARGUARDA", "http://localhost:8080", true);
    }
}

void TudmCofre::EnviarPacote(const TPreparaRequisicaoWeb& Request, const TRespostaRequisicaoWeb& Response) {
    auto req = std::make_unique<TRESTRequest>();
    req->Accept = "application/json";
    if (Request) Request(*req);
    if (req->Resource.empty()) EscreverLog("Recurso da requisição não definido.");
    DefinirServicoConexao();
    JsonConnection1.Requisitar(*req);
    if (Response && req->Response()) Response(*req->Response());
}
