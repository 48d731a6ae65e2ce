#include "backoffice/ujsonUtils.h"

#include "backoffice/ConfigRetaguarda.h"
#include "backoffice/JsonConnection.h"
#include "backoffice/JsonPacote.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/json.h"
#include "platform/paths.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "records/ucEmpresa.h"
#include "records/ucEmpresaDao.h"

#include <filesystem>
#include <memory>

namespace {

constexpr const char* kVersaoToken = "25.06.1.1";

// The token data is asked for once and waited for 5 s, wherever it is needed before a send.
constexpr int kTentativasToken = 1;
constexpr int kEsperaTokenSegundos = 5;

std::unique_ptr<TEmpresa>& Empresa() {
    static std::unique_ptr<TEmpresa> e;
    return e;
}

// A member's text as the send loop reads it: a string's content, a list or object as its JSON text, a
// number as written; null counts as no text.
std::string TextoMembro(const json::Value& v) {
    if (v.IsNull()) return "";
    if (v.IsArray() || v.IsObject()) return v.ToJson();
    return v.ValueText();
}

const json::Value& Membro(const json::Value& obj, const char* nome) {
    const json::Value* m = obj.Get(nome);
    if (!m) throw EJSONException(std::string("Value '") + nome + "' not found");
    return *m;
}

int32_t InteiroMembro(const json::Value& obj, const char* nome) {
    const json::Value& m = Membro(obj, nome);
    int32_t v = 0;
    if (m.IsNumber() && m.TryGetInt32(v)) return v;
    if (m.IsString()) return StrToInt(text::Trim(m.AsString()));
    throw EJSONException(std::string("Value '") + nome + "' is not an integer");
}

// The format settings' decimal separator is "," again when the send loop ends, whatever happened.
struct VirgulaAoFim {
    ~VirgulaAoFim() { FormatSettings().DecimalSeparator = ','; }
};

} // namespace

TJsonConnection& ConexaoWeb() {
    static TJsonConnection* c = [] {
        static TJsonConnection conexao;
        conexao.Servidor = ConfigRetaguarda().ServidorProducao;
        conexao.Local = "http://localhost:8080/";
        conexao.Servico = TServidor::servicoLocal;
        return &conexao;
    }();
    return *c;
}

TPacoteJson& PacoteWeb() {
    static TPacoteJson* p = [] {
        static TPacoteJson pacote;
        pacote.JsonConnection = &ConexaoWeb();
        return &pacote;
    }();
    return *p;
}

TEmpresa& EmpresaWeb() {
    std::unique_ptr<TEmpresa>& e = Empresa();
    if (e) return *e;
    e = std::make_unique<TEmpresa>();
    std::unique_ptr<db::Connection> conexao = UtilsDB::getConexao("ujsonUtils");
    struct Remover {
        db::Connection& c;
        ~Remover() { UtilsDB::RemoveConexao(c); }
    } remover{*conexao};
    std::unique_ptr<TEmpresa> lida = TEmpresaDao(*conexao, false).Read(0);
    if (lida) e = std::move(lida);
    return *e;
}

void EscreverLogWeb(const std::string& psMensagem) {
    EscreverLog(psMensagem);
}

int LerPerfilWeb() {
    try {
        namespace fs = std::filesystem;
        fs::path arquivo = paths::StationPath("Conf/Ip.ini");
        return StrToInt(TIniFile(arquivo).ReadString("SERVIDOR", "PERFIL", "104"));
    } catch (...) {
        return 104;
    }
}

void DefinirServicoWeb() {
    TJsonConnection& c = ConexaoWeb();
    const std::string primeiro = paths::ParamStr(1);
    if (primeiro != "DEBUG" && LerIpIni("EXECUTAR", "", true) != "DEBUG") {
        c.Servico = TServidor::servicoRemoto;
        if (primeiro == "HOMOLOGACAO") {
            c.Servidor = ConfigRetaguarda().ServidorHomologacao;
            EscreverLogWeb("conexaoWeb - servicoRemoto - " + c.Servidor);
        } else if (c.Token->servidor_perfil < 100) {
            c.Token->servidor_perfil = LerPerfilWeb();
        }
    } else {
        c.Servico = TServidor::servicoLocal;
        c.Local = LerIpIni("URL_RETARGUARDA", "http://localhost:8080", true);
        EscreverLogWeb("conexaoWeb - servicoLocal - " + c.Local);
    }
}

void EnviarPacoteWeb(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                     std::string& retorno) {
    DefinirServicoWeb();
    TPacoteJson& p = PacoteWeb();
    p.Funcao = funcao;
    p.Rotina = rotina;
    p.Pacote = pacote;
    p.Enviar(true);
    retorno = p.retorno;
}

void ObterTokenPdv(int tentativas, int tempoLeitura) {
    TJsonToken& token = *ConexaoWeb().Token;
    if (token.unidade_negocio >= 1) return;
    TEmpresa& empresa = EmpresaWeb();
    json::Value pacote = json::Value::Object();
    pacote.Add("VERSAO", json::Value::String(kVersaoToken));
    pacote.Add("UNIDADE_NEGOCIO", json::Value::Number(empresa.unn_cd_unidade_negocio));
    token.unidade_negocio = empresa.unn_cd_unidade_negocio;
    std::string retorno;
    try {
        RequisitarWebLimitado("MORAVEN_PDV", "TOKEN_PDV", pacote.ToJson(), tentativas, tempoLeitura, false,
                              retorno);
    } catch (const std::exception& e) {
        token.unidade_negocio = 0;
        throw Exception(e.what());
    }
    try {
        json::Value r = json::Parse(retorno);
        if (!r.IsObject()) throw EJSONException("O retorno do token não é um objeto JSON");
        token.rede = InteiroMembro(r, "TOK_CD_REDE");
        token.unidade_negocio = InteiroMembro(r, "TOK_CD_UNIDADE_NEGOCIO");
        token.usuario = InteiroMembro(r, "TOK_CD_USUARIO");
        token.perfil = InteiroMembro(r, "TOK_CD_PERFIL");
        token.servidor_perfil = InteiroMembro(r, "TOK_CD_PERFIL_SERVIDOR");
        token.db = InteiroMembro(r, "TOK_CD_BANCO_DADOS");
        token.refresh_token = Membro(r, "TOK_TX_REFRESH_TOKEN").ValueText();
        token.origemAuditoria = "L";
    } catch (...) {
        // An unreadable reply leaves no business unit behind: the next request asks for the token again.
        token.unidade_negocio = 0;
        throw;
    }
}

void RequisitarWebLimitado(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                           int tentativas, int tempoLeitura, bool comToken, std::string& retorno) {
    TJsonConnection& c = ConexaoWeb();
    struct Restaurar {
        TJsonConnection& c;
        int tentativas, tempo;
        ~Restaurar() {
            c.TentativaRequisicao = tentativas;
            c.ReadTimeout = tempo;
        }
    } restaurar{c, c.TentativaRequisicao, c.ReadTimeout};
    c.TentativaRequisicao = tentativas;
    c.ReadTimeout = tempoLeitura;
    RequisitarWeb(rotina, funcao, pacote, comToken, false, retorno);
}

void RequisitarWeb(const std::string& rotina, const std::string& funcao, const std::string& pacote,
                   bool comToken, bool semTratamento, std::string& retorno) {
    VirgulaAoFim virgula;
    EscreverLogWeb("Rotina:" + rotina);
    EscreverLogWeb("Função:" + funcao);
    EscreverLogWeb("Pacote:" + sigilo::OcultarPorPadrao(pacote));
    std::string atual = pacote;
    for (int rodada = 1; rodada <= kMaxRodadasPergunta; ++rodada) {
        if (comToken) ObterTokenPdv(kTentativasToken, kEsperaTokenSegundos);
        FormatSettings().DecimalSeparator = '.';
        EnviarPacoteWeb(rotina, funcao, atual, retorno);
        EscreverLogWeb("Retorno:" + text::TrechoLog(sigilo::OcultarPorPadrao(retorno)));
        if (semTratamento) return;
        auto resposta = json::TryParse(retorno);
        if (!resposta || !resposta->IsObject()) return;
        if (funcao != "TOKEN_PDV")
            if (const json::Value* ret = resposta->Get("RET"); ret && TextoMembro(*ret) != "0")
                throw EAbort("");
        if (const json::Value* lis = resposta->Get("LIS"); lis && !TextoMembro(*lis).empty()) {
            retorno.clear();
            return;
        }
        const json::Value* per = resposta->Get("PER");
        if (!per || TextoMembro(*per).empty()) return;
        if (rodada == kMaxRodadasPergunta) throw Exception(kMensagemRodadas);
        ui::Answer a = ui::ActiveMessageBoxes().Ask(ConfigRetaguarda().NomeFirma, TextoMembro(*per),
                                                    ui::Buttons::YesNo, ui::Icon::Question, 0);
        std::string resposta_ = a == ui::Answer::Yes ? "S" : "N";
        std::string tag = TextoMembro(Membro(*resposta, "TAG"));
        json::Value corpo = json::Parse(atual);
        if (corpo.IsArray()) {
            if (corpo.Count() == 0 || !corpo.Items()[0].IsObject())
                throw EInvalidCast("Invalid class typecast");
            corpo.Items()[0].Add(tag, json::Value::String(resposta_));
        } else if (corpo.IsObject()) {
            corpo.Add(tag, json::Value::String(resposta_));
        } else {
            throw EInvalidCast("Invalid class typecast");
        }
        atual = corpo.ToJson();
    }
}

void EnviarRequisicaoWeb(const TPreparaRequisicaoWeb& Request, const TRespostaRequisicaoWeb& Response) {
    ObterTokenPdv(kTentativasToken, kEsperaTokenSegundos);
    auto req = std::make_unique<TRESTRequest>();
    req->Accept = "application/json";
    if (Request) Request(*req);
    if (req->Resource.empty()) EscreverLogWeb("Recurso da requisição não definido.");
    DefinirServicoWeb();
    ConexaoWeb().Requisitar(*req);
    if (Response && req->Response()) Response(*req->Response());
}

void RegistrarRequisicaoWeb() {
    RegistrarEnviarRequisicaoWeb(EnviarRequisicaoWeb);
}
