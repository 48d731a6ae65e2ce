#include "service/vendors/ucCofreAdapter.h"

#include "foundation/ucGlobal.h"
#include "persistence/ucGenericDao.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/http.h"
#include "platform/http_texto.h"
#include "platform/ini.h"
#include "platform/json.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofreDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucPdvDao.h"
#include "records/ucSaqueCofreDao.h"
#include "service/vendors/ucRecusaBanco.h"

#include <algorithm>

TCofreAdapter::TCofreAdapter(db::Connection& pConexao, int32_t vPdvCdPdv) : vConexao(pConexao) {
    vPdv = TPdvDao(vConexao, false).Read(vPdvCdPdv);
    vConfig = TConfigPistaCofreDao(vConexao, false).Read(vPdv->pdv_cd_pdv);
}

TCofreAdapter::~TCofreAdapter() = default;

namespace cofre {

std::string Instalacao(const std::string& psSecao, const std::string& psChave, const std::string& psPadrao) {
    try {
        return TIniFile(paths::StationPath("Conf/Instalacao.ini")).ReadString(psSecao, psChave, psPadrao);
    } catch (const std::exception&) {
        return psPadrao; // an unreadable file reads as a missing one
    }
}

std::string UrlBase(const std::string& psSecao) {
    std::string url = text::Trim(Instalacao(psSecao, "URL"));
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

http::Request Pedido(bool pbPost, const std::string& psUrl, int piTimeoutMs, bool pbGzip,
                     const std::string& psCorpoJson, bool pbCredenciais) {
    http::Request r;
    r.credenciais = pbCredenciais;
    r.method = pbPost ? http::Method::Post : http::Method::Get;
    r.url = psUrl;
    r.timeoutMs = piTimeoutMs;
    r.acceptGzip = pbGzip;
    if (!psCorpoJson.empty()) {
        r.body = psCorpoJson;
        r.contentType = "application/json";
    }
    return r;
}

namespace {

// A failure's message may quote a header it refused (a value holding a line break): the request's header
// values, passwords and token never reach the log.
std::string OcultarSegredos(std::string psMensagem, const http::Request& r) {
    std::vector<std::string> segredos{r.basicPassword, r.bearerToken, r.proxy.password};
    for (const http::Header& h : r.headers)
        segredos.push_back(h.value);
    for (const std::string& v : segredos) {
        for (const std::string& parte : {v, v.substr(0, v.find_first_of("\r\n"))})
            if (!parte.empty()) psMensagem = text::ReplaceAll(psMensagem, parte, kOculto);
    }
    return psMensagem;
}

} // namespace

TRespostaCofre Requisitar(const std::string& psClasse, const std::string& psRotina,
                          const http::Request& pRequest,
                          const std::function<std::string(const std::string&)>& pMascarar) {
    TRespostaCofre r;
    const std::string nome = psClasse + "." + psRotina;
    try {
        http::Response resposta = http::Send(pRequest);
        r.status = resposta.status;
        r.texto = http::TextoDaResposta(resposta);
        EscreverLog(nome + " - StatusCode: " + IntToStr(r.status));
        EscreverLog(nome + " - Resposta: " + text::TrechoLog(pMascarar ? pMascarar(r.texto) : r.texto));
    } catch (const std::exception& e) {
        EscreverLogErro("Falha T" + nome + " \r" + text::TrechoLog(OcultarSegredos(e.what(), pRequest)));
        r = TRespostaCofre{};
        r.falhou = true;
    }
    return r;
}

namespace {

void Ocultar(json::Value& v, const std::string& membro) {
    if (v.IsObject()) {
        for (json::Member& m : v.Members()) {
            if (m.name == membro && !m.value.IsNull())
                m.value = json::Value::String(kOculto);
            else
                Ocultar(m.value, membro);
        }
    } else if (v.IsArray()) {
        for (json::Value& e : v.Items())
            Ocultar(e, membro);
    }
}

} // namespace

std::string OcultarMembroJson(const std::string& psJson, const std::string& psMembro) {
    if (auto v = json::TryParse(psJson)) {
        Ocultar(*v, psMembro);
        return v->ToJson();
    }
    // Not JSON: hide every quoted value that follows the quoted name.
    const std::string chave = "\"" + psMembro + "\"";
    std::string saida;
    size_t i = 0;
    while (true) {
        size_t p = psJson.find(chave, i);
        if (p == std::string::npos) break;
        size_t q = p + chave.size();
        while (q < psJson.size() && (psJson[q] == ' ' || psJson[q] == ':'))
            ++q;
        saida.append(psJson, i, q - i);
        if (q < psJson.size() && psJson[q] == '"') {
            size_t fim = q + 1;
            while (fim < psJson.size() && psJson[fim] != '"')
                fim += psJson[fim] == '\\' ? 2 : 1;
            saida += std::string("\"") + kOculto + "\"";
            i = std::min(fim + 1, psJson.size());
        } else {
            i = q;
        }
    }
    saida.append(psJson, i, std::string::npos);
    return saida;
}

TDateTime DataHoraDiaPrimeiro(const std::string& psTexto) {
    TDateTime d;
    if (!TryStrToDateTime(psTexto, d, FormatSettings()))
        throw EConvertError("'" + psTexto + "' is not a valid date and time");
    return d;
}

TDateTime DataHoraPorPosicao(const std::string& psTexto) {
    auto c = [&](int i, int n) { return text::Copy(psTexto, i, n); };
    return DataHoraDiaPrimeiro(c(9, 2) + "/" + c(6, 2) + "/" + c(1, 4) + " " + c(12, 2) + ":" + c(15, 2) +
                               ":" + c(18, 2));
}

TDateTime DataHoraIsoLocal(const std::string& psTexto) {
    TDateTime d;
    if (!TryParseIsoDateTimeToLocal(text::Trim(psTexto), d))
        throw EConvertError("'" + psTexto + "' is not a valid ISO 8601 date and time");
    return d;
}

TDateTime InicioSemRegistro() {
    return IncDay(Date(), -1);
}

TDateTime InicioTabela(TDateTime pUltimoDaTabela) {
    return std::min(pUltimoDaTabela, InicioSemRegistro());
}

double ValorReais(const std::string& psTexto) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = ',';
    const std::string t = text::ReplaceAll(psTexto, ".", ",");
    double v;
    if (!TryStrToFloat(t, v, fs)) throw EConvertError("'" + t + "' is not a valid floating point value");
    return v;
}

std::string DataHoraTexto(TDateTime pData) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", pData);
}

namespace {

const json::Value& Membro(const json::Value& o, const std::string& nome) {
    const json::Value* v = o.IsObject() ? o.Get(nome) : nullptr;
    if (!v) throw EJSONException("Value '" + nome + "' not found");
    return *v;
}

} // namespace

std::string MembroTexto(const json::Value& pObjeto, const std::string& psNome, const std::string& psSeNulo) {
    const json::Value& v = Membro(pObjeto, psNome);
    return v.IsNull() ? psSeNulo : v.ValueText();
}

std::string MembroTextoOpcional(const json::Value& pObjeto, const std::string& psNome,
                                const std::string& psPadrao) {
    const json::Value* v = pObjeto.IsObject() ? pObjeto.Get(psNome) : nullptr;
    return !v || v->IsNull() ? psPadrao : v->ValueText();
}

double MembroNumero(const json::Value& pObjeto, const std::string& psNome) {
    const json::Value* v = pObjeto.IsObject() ? pObjeto.Get(psNome) : nullptr;
    if (!v || v->IsNull()) return 0;
    if (!v->IsNumber()) throw EJSONException("Value '" + psNome + "' is not a number");
    return v->AsDouble();
}

std::vector<json::Value> ArrayJson(const std::string& psTexto) {
    json::Value v = json::Parse(psTexto);
    if (!v.IsArray())
        throw EInvalidCast(std::string("Invalid class typecast: ") + v.KindName() + " is no array");
    return std::move(v.Items());
}

namespace {

// The duplicate test and the insert of one movement, as one unit of work under the terminal's lock: another
// process of the program storing the same movement waits for it, then finds it stored.
template <class Dao, class Registro>
bool IncluirNovo(Dao& pDao, Registro& pRegistro,
                 bool (Dao::*pExistente)(const std::string&, const std::string&), const std::string& psId,
                 const std::string& psTerminal) {
    TTransacao transacao(pDao.conexao);
    BloquearTerminalServido(pDao.conexao);
    if ((pDao.*pExistente)(psId, psTerminal)) return false;
    pDao.incluir(pRegistro, false);
    transacao.Confirmar();
    return true;
}

} // namespace

bool IncluirDepositoNovo(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito) {
    return IncluirNovo(pDao, pDeposito, &TDepositoCofreDao::DepositoExistente, pDeposito.dec_ds_ref_deposito,
                       pDeposito.dec_ds_terminal);
}

bool IncluirSaqueNovo(TsaqueCofreDao& pDao, TsaqueCofre& pSaque) {
    return IncluirNovo(pDao, pSaque, &TsaqueCofreDao::saqueExistente, pSaque.saq_ds_ref_saque,
                       pSaque.saq_ds_terminal);
}

bool GravarMovimento(const std::string& psCofre, const std::string& psTipo, const std::string& psId,
                     const std::string& psTerminal, db::Connection& pConexao,
                     const std::function<void()>& pGravar) {
    return GravarRecusavel(pConexao, pGravar, [&](const std::exception& e) {
        // One key per movement of a safe: the vendor's id is unique only per terminal.
        RegistrarRecusa("Movimento\x1f" + psCofre + "\x1f" + psTipo + "\x1f" + psTerminal + "\x1f" + psId, e,
                        "Cofre " + psCofre + " " + psTipo + ":" + text::TrechoLog(psId) +
                            " recusado pelo banco de dados (SQLSTATE " + db::SqlState(e) +
                            "): " + text::TrechoLog(e.what()));
    });
}

bool IncluirDepositoImportado(const std::string& psCofre, TDepositoCofreDao& pDao,
                              TDepositoCofre& pDeposito) {
    bool incluido = false;
    GravarMovimento(psCofre, "Deposito", pDeposito.dec_ds_ref_deposito, pDeposito.dec_ds_terminal,
                    pDao.conexao, [&] { incluido = IncluirDepositoNovo(pDao, pDeposito); });
    return incluido;
}

bool IncluirSaqueImportado(const std::string& psCofre, TsaqueCofreDao& pDao, TsaqueCofre& pSaque) {
    bool incluido = false;
    GravarMovimento(psCofre, "Saque", pSaque.saq_ds_ref_saque, pSaque.saq_ds_terminal, pDao.conexao,
                    [&] { incluido = IncluirSaqueNovo(pDao, pSaque); });
    return incluido;
}

} // namespace cofre
