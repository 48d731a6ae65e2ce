#include "service/vendors/ucCofreAdapter.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "persistence/ucGenericDao.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/http.h"
#include "platform/http_texto.h"
#include "platform/ini.h"
#include "platform/json.h"
#include "platform/paths.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofreDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucPdvDao.h"
#include "records/ucSaqueCofreDao.h"
#include "service/vendors/ucRecusaBanco.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string_view>

TCofreAdapter::TCofreAdapter(db::Connection& pConexao, int32_t vPdvCdPdv, const char* psModelo)
    : vConexao(pConexao), vModelo(psModelo) {
    vPdv = TPdvDao(vConexao, false).Read(vPdvCdPdv);
    vConfig = TConfigPistaCofreDao(vConexao, false).Read(vPdv->pdv_cd_pdv);
}

TCofreAdapter::~TCofreAdapter() = default;

bool TCofreAdapter::IncluirDeposito(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito) {
    return cofre::IncluirDepositoImportado(vModelo, pDao, pDeposito, vPdv->pdv_cd_pdv);
}

bool TCofreAdapter::IncluirSaque(TsaqueCofreDao& pDao, TsaqueCofre& pSaque) {
    return cofre::IncluirSaqueImportado(vModelo, pDao, pSaque);
}

std::string TCofreAdapter::Instalacao(const std::string& psChave, const std::string& psPadrao) const {
    return cofre::Instalacao(vModelo, psChave, psPadrao);
}

std::string TCofreAdapter::UrlBase() const {
    return cofre::UrlBase(vModelo);
}

cofre::TJanela TCofreAdapter::Janela(const cofre::TRegraJanela& pRegra) {
    return cofre::JanelaPedida(vModelo, vConexao, pRegra);
}

bool TCofreAdapter::ImportarCofre(const std::string& psAlvo, const std::function<void()>& pImportar) {
    return cofre::ImportarCofre(vModelo, psAlvo, pImportar);
}

void TCofreAdapter::ImportarMovimentos(const std::string& psTipo, size_t piTotal,
                                       const std::function<std::string(size_t)>& pId,
                                       const std::function<cofre::TGravacao(size_t)>& pLer,
                                       const std::string& psMembroId) {
    cofre::ImportarMovimentos(vModelo, psTipo, piTotal, pId, pLer, psMembroId);
}

void TCofreAdapter::ImportarMovimentosJson(const std::string& psTipo, const cofre::TRespostaCofre& pResposta,
                                           const std::string& psMembroId,
                                           const std::function<cofre::TGravacao(const json::Value&)>& pLer) {
    cofre::ImportarMovimentosJson(vModelo, psTipo, pResposta, psMembroId, pLer);
}

void TCofreAdapter::ImportarCadaCofre(const std::string& psTipo, const std::string& psMembroId,
                                      size_t piTotal, const std::function<std::string(size_t)>& pId,
                                      const std::function<void(const std::string&)>& pImportar) {
    cofre::ImportarCadaCofre(vModelo, psTipo, psMembroId, piTotal, pId, pImportar);
}

namespace cofre {

namespace {

TIniFile ArquivoInstalacao() {
    return TIniFile(paths::StationPath("Conf/Instalacao.ini"));
}

} // namespace

std::string Instalacao(const std::string& psSecao, const std::string& psChave, const std::string& psPadrao) {
    try {
        return ArquivoInstalacao().ReadString(psSecao, psChave, psPadrao);
    } catch (const std::exception&) {
        return psPadrao; // an unreadable file reads as a missing one
    }
}

bool InstalacaoLida(const std::string& psSecao, const std::string& psChave, std::string& psValor,
                    bool& psExiste, std::string& psErro) {
    // A line of the file never holds a line end: as the default, it tells a missing key.
    const bool lido = ArquivoInstalacao().ReadStringChecked(psSecao, psChave, "\n", psValor, psErro);
    psExiste = psValor != "\n";
    if (!psExiste) psValor.clear();
    return lido;
}

std::string UrlBase(const std::string& psSecao) {
    std::string url = text::Trim(Instalacao(psSecao, "URL"));
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

http::Request Pedido(bool pbPost, const std::string& psUrl, bool pbGzip, const std::string& psCorpoJson,
                     bool pbCredenciais) {
    http::Request r;
    r.credenciais = pbCredenciais;
    r.method = pbPost ? http::Method::Post : http::Method::Get;
    r.url = psUrl;
    r.timeoutMs = kTempoLimitePedidoMs;
    r.acceptGzip = pbGzip;
    if (!psCorpoJson.empty()) {
        r.body = psCorpoJson;
        r.contentType = "application/json";
    }
    return r;
}

namespace {

constexpr const char* kCabecalhosAbertos[] = {"Accept", "Accept-Encoding", "Accept-Language", "Content-Type",
                                              "User-Agent"};

// The request's secrets as a failure's message or the answer may quote them: its passwords, its token and
// the values of its headers (a vendor's key may go in a header of any name), but for the few that say only
// what is sent or accepted ("Accept: application/json"). The token is looked for as its header's value,
// "Bearer " and the token, so that a short token does not blot out the same letters everywhere.
std::vector<std::string> SegredosDoPedido(const http::Request& r) {
    std::vector<std::string> segredos{r.basicPassword, r.proxy.password};
    if (r.bearerToken) segredos.push_back("Bearer " + *r.bearerToken);
    for (const http::Header& h : r.headers)
        if (std::none_of(std::begin(kCabecalhosAbertos), std::end(kCabecalhosAbertos),
                         [&](const char* n) { return text::SameText(h.name, n); }))
            segredos.push_back(h.value);
    // A header value is also refused up to its line break, which the message may quote alone.
    for (size_t n = 0, total = segredos.size(); n < total; ++n)
        segredos.push_back(segredos[n].substr(0, segredos[n].find_first_of("\r\n")));
    return segredos;
}

} // namespace

namespace {

// The address without its query (which may carry a password) nor user information.
std::string EnderecoDoPedido(const std::string& psUrl) {
    std::string u = psUrl.substr(0, psUrl.find_first_of("?#"));
    const size_t esquema = u.find("://");
    const size_t inicio = esquema == std::string::npos ? 0 : esquema + 3;
    const size_t arroba = u.find('@', inicio);
    if (arroba != std::string::npos && arroba < u.find('/', inicio)) u.erase(inicio, arroba + 1 - inicio);
    return u;
}

// The first bytes of an answer, for a failure line.
constexpr size_t kInicioResposta = 512;

// The answer's text as a line quotes it, its secrets hidden (no copy of an answer that has none to hide).
std::string Visivel(const TRespostaCofre& r, size_t maxBytes = text::kMaxTrechoLog) {
    if (sigilo::Vazia(r.sigilo) && r.segredos.empty()) return text::TrechoLog(r.texto, maxBytes);
    return text::TrechoLog(sigilo::OcultarValores(sigilo::Ocultar(r.texto, r.sigilo), r.segredos), maxBytes);
}

struct TAlvos {
    std::vector<std::string> pilha;
    std::vector<int> excecoes; // the exceptions in flight when each was set
    std::string daFalha;       // the innermost one that a failure left
};
TAlvos& Alvos() {
    thread_local TAlvos alvos;
    return alvos;
}

} // namespace

EFalhaCofre::EFalhaCofre(std::string message) : Exception(std::move(message)) {}

bool FalhaDoBanco(const std::exception& e) {
    return dynamic_cast<const EDatabaseError*>(&e) != nullptr;
}

TAlvoCofre::TAlvoCofre(std::string psAlvo) {
    TAlvos& a = Alvos();
    a.pilha.push_back(std::move(psAlvo));
    a.excecoes.push_back(std::uncaught_exceptions());
}

TAlvoCofre::TAlvoCofre(const std::string& psTipo, const std::string& psValor)
    : TAlvoCofre(Nome(psTipo, psValor)) {}

std::string TAlvoCofre::Nome(const std::string& psTipo, const std::string& psValor) {
    return psTipo + " " + (text::IsBlank(psValor) ? std::string("(nao configurado)") : psValor);
}

TAlvoCofre::~TAlvoCofre() {
    TAlvos& a = Alvos();
    // Left by a failure: the innermost safe or account is the one it concerns.
    if (std::uncaught_exceptions() > a.excecoes.back() && a.daFalha.empty()) a.daFalha = a.pilha.back();
    a.pilha.pop_back();
    a.excecoes.pop_back();
}

bool ImportarCofre(const std::string& psCofre, const std::string& psAlvo,
                   const std::function<void()>& pImportar) {
    TAlvoCofre alvo(psAlvo);
    Alvos().daFalha.clear();
    try {
        pImportar();
        return true;
    } catch (const std::exception& e) {
        if (FalhaDoBanco(e)) throw;
        std::string onde = Alvos().daFalha.empty() ? psAlvo : Alvos().daFalha, causa;
        Alvos().daFalha.clear();
        if (auto* f = dynamic_cast<const EFalhaCofre*>(&e)) {
            causa = f->Message(); // its quoted texts are cut already
        } else {
            causa = std::string(ExceptionClassName(e)) + ": " + text::TrechoLog(e.what());
        }
        EscreverLogErro("Cofre " + psCofre + " " + text::TrechoLog(onde) +
                        ": importacao interrompida neste passo - " + causa);
        return false;
    }
}

TRespostaCofre Requisitar(const std::string& psClasse, const std::string& psRotina,
                          const http::Request& pRequest, const sigilo::TRegra& pSigilo) {
    TRespostaCofre r;
    const std::string nome = psClasse + "." + psRotina;
    r.pedido = nome + " " + text::TrechoLog(EnderecoDoPedido(pRequest.url));
    try {
        http::Response resposta = http::Send(pRequest);
        r.status = resposta.status;
        r.texto = http::TextoDaResposta(resposta);
    } catch (const std::exception& e) {
        throw EFalhaCofre("Falha T" + nome + " (" + text::TrechoLog(EnderecoDoPedido(pRequest.url)) + ") \r" +
                          text::TrechoLog(sigilo::OcultarValores(e.what(), SegredosDoPedido(pRequest))));
    }
    r.sigilo = pSigilo;
    r.segredos = SegredosDoPedido(pRequest);
    RegistrarTroca(nome, r);
    return r;
}

void RegistrarTroca(const std::string& psNome, const TRespostaCofre& pResposta) {
    EscreverLog(psNome + " - StatusCode: " + IntToStr(pResposta.status));
    EscreverLog(psNome + " - Resposta: " + Visivel(pResposta));
}

const std::string& Corpo(const TRespostaCofre& pResposta) {
    if (pResposta.status < 200 || pResposta.status > 299)
        throw EFalhaCofre(pResposta.pedido + " - StatusCode: " + IntToStr(pResposta.status) +
                          " - Resposta: " + Visivel(pResposta, kInicioResposta));
    return pResposta.texto;
}

void RespostaIlegivel(const TRespostaCofre& pResposta, const std::exception& e) {
    // The reader's message may quote what it read last: a secret of the answer among it.
    throw EFalhaCofre(
        pResposta.pedido + " - resposta ilegivel: " + ExceptionClassName(e) + ": " +
        text::TrechoLog(sigilo::OcultarValores(
            sigilo::OcultarValores(e.what(), sigilo::Segredos(pResposta.texto, pResposta.sigilo)),
            pResposta.segredos)) +
        " - Resposta: " + Visivel(pResposta, kInicioResposta));
}

namespace {

bool SoDigitos(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Blanks only, or nothing: a part the layout has a place for and the vendor left empty.
bool Vazio(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

int Numero(std::string_view s) {
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

} // namespace

TDateTime DataHoraDasPartes(const TPartesDataHora& p, bool pbDuasCasas) {
    const bool semData = Vazio(p.ano) && Vazio(p.mes) && Vazio(p.dia);
    const bool semHora = Vazio(p.hora) && Vazio(p.minuto) && Vazio(p.segundo.value_or(""));
    if (semData) throw EConvertError(semHora ? "sem data nem hora" : "hora sem a data");
    if (p.ano.size() != 4 || !SoDigitos(p.ano))
        throw EConvertError(Vazio(p.ano) ? std::string("data sem o ano")
                                         : "ano '" + p.ano + "' nao e de quatro digitos");
    auto campo = [&](const char* nome, const std::string& t) {
        const bool forma = pbDuasCasas ? t.size() == 2 : !t.empty() && t.size() <= 2;
        if (!forma || !SoDigitos(t))
            throw EConvertError(Vazio(t) ? std::string("sem ") + nome
                                         : std::string(nome) + " '" + t + "' nao e de " +
                                               (pbDuasCasas ? "dois digitos" : "um ou dois digitos"));
        return Numero(t);
    };
    const int mes = campo("o mes", p.mes), dia = campo("o dia", p.dia);
    if (semHora) throw EConvertError("data sem a hora");
    const int hora = campo("a hora", p.hora), minuto = campo("o minuto", p.minuto);
    const int segundo = p.segundo ? campo("os segundos", *p.segundo) : 0;
    if (!SoDigitos(p.fracao)) throw EConvertError("fracao de segundo '" + p.fracao + "' nao e de digitos");
    const int ms = p.fracao.empty() ? 0 : Numero((p.fracao + "00").substr(0, 3));
    TDateTime d;
    if (!TryEncodeDateTime(Numero(p.ano), mes, dia, hora, minuto, segundo, ms, d))
        throw EConvertError("data ou hora que nao existe");
    return d;
}

TDateTime DataHoraPorPosicao(const std::string& psTexto) {
    auto c = [&](int i, int n) { return text::Copy(psTexto, i, n); };
    return DataHoraDasPartes({c(1, 4), c(6, 2), c(9, 2), c(12, 2), c(15, 2), c(18, 2), ""}, true);
}

namespace {

// The parts of "hh<sep>nn[<sep>ss[.f...]]" (a comma for the point as well); false when it has no such shape.
bool PartesDaHora(std::string_view t, char psSeparador, TPartesDataHora& p) {
    const std::vector<std::string> h = text::Split(std::string(t), psSeparador);
    if (h.size() < 2 || h.size() > 3) return false;
    p.hora = h[0];
    p.minuto = h[1];
    if (h.size() == 3) {
        const size_t ponto = h[2].find_first_of(".,");
        p.segundo = h[2].substr(0, ponto);
        if (ponto != std::string::npos) {
            p.fracao = h[2].substr(ponto + 1);
            if (p.fracao.empty()) return false;
        }
    }
    return true;
}

} // namespace

namespace {

TDateTime DiaPrimeiro(const std::string& psTexto, bool pbDuasCasas) {
    const TFormatSettings& fs = FormatSettings();
    const std::string t = text::Trim(psTexto);
    const size_t branco = t.find(' ');
    std::string data = t.substr(0, branco), hora;
    if (branco != std::string::npos) hora = text::Trim(t.substr(branco));
    // One part alone is a date or a time by its separator.
    if (branco == std::string::npos && data.find(fs.TimeSeparator) != std::string::npos &&
        data.find(fs.DateSeparator) == std::string::npos)
        std::swap(data, hora);
    TPartesDataHora p;
    if (!data.empty()) {
        const std::vector<std::string> d = text::Split(data, fs.DateSeparator);
        if (d.size() < 2 || d.size() > 3)
            throw EConvertError("'" + psTexto + "' is not a valid date and time");
        p.dia = d[0];
        p.mes = d[1];
        if (d.size() == 3) p.ano = d[2];
    }
    if (!hora.empty() && !PartesDaHora(hora, fs.TimeSeparator, p))
        throw EConvertError("'" + psTexto + "' is not a valid date and time");
    return DataHoraDasPartes(p, pbDuasCasas);
}

} // namespace

TDateTime DataHoraDiaPrimeiro(const std::string& psTexto) {
    return DiaPrimeiro(psTexto, false);
}

TDateTime DataHoraDiaPrimeiroPosicional(const std::string& psTexto) {
    return DiaPrimeiro(psTexto, true);
}

TDateTime DataHoraIsoLocal(const std::string& psTexto) {
    const std::string t = text::Trim(psTexto);
    auto invalido = [&] { return EConvertError("'" + psTexto + "' is not a valid ISO 8601 date and time"); };
    // The date is what comes before the "T" (or a blank); a text of a time alone has no date.
    size_t fimData = t.find_first_of("T ");
    std::string data = t.substr(0, fimData),
                resto = fimData == std::string::npos ? "" : t.substr(fimData + 1);
    if (fimData == std::string::npos && data.find(':') != std::string::npos) std::swap(data, resto);
    TPartesDataHora p;
    if (!data.empty()) {
        const std::vector<std::string> d = text::Split(data, '-');
        if (d.size() != 3) throw invalido();
        p.ano = d[0];
        p.mes = d[1];
        p.dia = d[2];
    }
    // The time, then its zone: "Z", or a sign and hours with or without minutes.
    const size_t zona = resto.find_first_of("Z+-");
    if (!resto.empty() && !PartesDaHora(resto.substr(0, zona), ':', p)) throw invalido();
    const TDateTime escrito = DataHoraDasPartes(p, true);
    if (zona == std::string::npos) return escrito;
    TDateTime d;
    if (!TryParseIsoDateTimeToLocal(t, d)) throw invalido();
    return d;
}

TDateTime InicioSemRegistro() {
    return IncDay(Date(), -1);
}

namespace {

// Where a window starts, from the newest stored movement (its deposits and, with pbSaques, its withdrawals;
// pbSoSaques: its withdrawals alone) that is not dated later than the pass; pInicio turns that movement's
// time into the start. With none, as when nothing is stored. A newer movement dated later than the pass is
// named at every pass until someone mends it.
TDateTime Janela(const std::string& psCofre, db::Connection& pConexao, const std::string& psTerminal,
                 bool pbDepositos, bool pbSaques, const std::function<TDateTime(TDateTime)>& pInicio) {
    // A time column holds no zone: the service stores the vendors' times on the station's clock, while what
    // the point-of-sale writes with now() is the database server's wall clock, hours ahead where the server
    // runs in another zone. The rows are read in the station's zone by taking off how far the database's
    // clock is ahead of the station's: a window may start early (the duplicate rules keep repeats out),
    // never after a movement not yet asked for. The clocks are read one after the other and their gap taken
    // in whole seconds, so that the time between the two readings is no gap.
    const TDateTime agoraBanco = pConexao.Query("select localtimestamp").Fields(0).AsDateTime();
    const TDateTime agora = Now();
    const int64_t adianteMs =
        1000 * std::max<int64_t>(0, std::llround((agoraBanco.Value - agora.Value) * 86400.0));
    // The newest row, of both tables the later (the withdrawal when it is strictly later).
    auto ultimo = [&](std::optional<TDateTime> pAte, std::string& psTipo) {
        std::optional<TRegistroCofreRecente> r;
        if (pbDepositos) {
            r = TDepositoCofreDao(pConexao, false).getUltimoDepositoPorTerminal(psTerminal, pAte);
            psTipo = "Deposito";
        }
        if (pbSaques) {
            std::optional<TRegistroCofreRecente> saque =
                TsaqueCofreDao(pConexao, false).getUltimosaquePorTerminal(psTerminal, pAte);
            if (saque && (!r || saque->hora > r->hora)) {
                r = std::move(saque);
                psTipo = "Saque";
            }
        }
        return r;
    };
    std::string tipo;
    const std::optional<TRegistroCofreRecente> recente = ultimo(std::nullopt, tipo);
    auto inicioDe = [&](const std::optional<TRegistroCofreRecente>& r) {
        return r ? pInicio(IncMilliSecond(r->hora, -adianteMs)) : InicioSemRegistro();
    };
    if (!recente || IncMilliSecond(recente->hora, -adianteMs) <= agora) return inicioDe(recente);
    // Dated later than the pass: no start, since it would leave every later movement of the safe unasked.
    // The newest movement before it starts the window, as it would without it.
    std::string tipoReal;
    const TDateTime desde = inicioDe(ultimo(IncMilliSecond(agora, adianteMs), tipoReal));
    EscreverLogErro("Cofre " + psCofre + " " + tipo + ":" + text::TrechoLog(recente->referencia) +
                    " do cofre " + text::TrechoLog(recente->terminal) + " datado no futuro (" +
                    DataHoraTexto(recente->hora) + "): nao inicia a janela, pedido desde " +
                    DataHoraTexto(desde));
    return desde;
}

} // namespace

TDateTime InicioJanela(const std::string& psCofre, db::Connection& pConexao, const std::string& psTerminal,
                       bool pbSaques) {
    return Janela(psCofre, pConexao, psTerminal, true, pbSaques, [](TDateTime t) { return t; });
}

TDateTime InicioTabela(const std::string& psCofre, db::Connection& pConexao, bool pbSaques) {
    return Janela(psCofre, pConexao, "", !pbSaques, pbSaques,
                  [](TDateTime t) { return std::min(t, InicioSemRegistro()); });
}

namespace {

// The innermost safe or account of the pass, as the window's lines name it after the vendor.
std::string AlvoDaLinha() {
    return Alvos().pilha.empty() ? std::string() : " " + text::TrechoLog(Alvos().pilha.back());
}

} // namespace

TJanela JanelaPedida(const std::string& psCofre, db::Connection& pConexao, const TRegraJanela& pRegra) {
    using R = TRegraJanela;
    const TDateTime hoje = Date();
    TDateTime inicio;
    switch (pRegra.inicio) {
    case R::Inicio::Cofre: inicio = InicioJanela(psCofre, pConexao, pRegra.terminal, pRegra.saques); break;
    case R::Inicio::Tabela: inicio = InicioTabela(psCofre, pConexao, pRegra.saques); break;
    case R::Inicio::DiasAtras: inicio = IncDay(hoje, -pRegra.dias); break;
    }
    const std::string alvo = AlvoDaLinha();
    if (pRegra.ateOntem) inicio = std::min(inicio, IncDay(hoje, -1));
    if (pRegra.diasNoMaximo > 0 && inicio < IncDay(hoje, 1 - pRegra.diasNoMaximo)) {
        EscreverLog("Cofre " + psCofre + alvo + ": ultimo movimento em " + DateToStr(inicio) +
                    ", pedidos os ultimos " + IntToStr(pRegra.diasNoMaximo) + " dias");
        inicio = IncDay(hoje, 1 - pRegra.diasNoMaximo);
    }
    inicio = IncDay(inicio, -pRegra.diasAntes);
    TJanela j{inicio, std::nullopt};
    switch (pRegra.fim) {
    case R::Fim::Aberto: break;
    case R::Fim::Hoje: j.fim = hoje; break;
    case R::Fim::Amanha: j.fim = IncDay(hoje, 1); break;
    case R::Fim::DepoisDeAmanha: j.fim = IncDay(hoje, 2); break;
    case R::Fim::UmDia: j.fim = IncDay(Now(), 1); break;
    case R::Fim::DuasHoras: j.fim = IncSecond(Now(), 120 * 60); break;
    }
    auto naHora = [](TDateTime t, int segundo) { return segundo < 0 ? t : IncSecond(DateOf(t), segundo); };
    j.inicio = naHora(pRegra.soDatas ? DateOf(j.inicio) : j.inicio, pRegra.segundoInicio);
    if (j.fim) j.fim = naHora(pRegra.soDatas ? DateOf(*j.fim) : *j.fim, pRegra.segundoFim);
    auto texto = [&](TDateTime t) {
        return pRegra.soDatas ? FormatDateTime("yyyy-mm-dd", t) : DataHoraTexto(t);
    };
    DizerJanelaPedida(psCofre, pRegra.movimentos, texto(j.inicio), j.fim ? texto(*j.fim) : std::string());
    return j;
}

void DizerJanelaPedida(const std::string& psCofre, const char* psMovimentos, const std::string& psDe,
                       const std::string& psAte) {
    const std::string alvo = AlvoDaLinha();
    EscreverLog("Cofre " + psCofre + alvo + ": " + psMovimentos + " pedidos " +
                (psAte.empty() ? "desde " + psDe : "de " + psDe + " a " + psAte));
}

namespace {

bool Digitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The Brazilian grouping of a whole part: "1.250.000" (first group of 1 to 3 digits, then groups of 3).
bool MilharesBrasileiros(std::string_view s) {
    size_t ponto = s.find('.');
    if (ponto == std::string_view::npos) return Digitos(s);
    if (ponto == 0 || ponto > 3 || !Digitos(s.substr(0, ponto))) return false;
    for (s.remove_prefix(ponto + 1);; s.remove_prefix(4)) {
        if (s.size() < 3 || !Digitos(s.substr(0, 3))) return false;
        if (s.size() == 3) return true;
        if (s[3] != '.') return false;
    }
}

} // namespace

namespace {

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// "R$" and the blanks after it (a space, or the no-break space of formatted currency).
bool TiraReais(std::string_view& t) {
    if (t.substr(0, 2) != "R$") return false;
    t.remove_prefix(2);
    for (;;) {
        if (!t.empty() && t[0] == ' ')
            t.remove_prefix(1);
        else if (t.substr(0, 2) == "\xc2\xa0")
            t.remove_prefix(2);
        else
            return true;
    }
}

} // namespace

double ValorDecimal(const std::string& psTexto) {
    auto invalido = [&]() -> double {
        throw EConvertError("'" + psTexto + "' is not a valid floating point value");
    };
    const std::string aparado = text::Trim(psTexto);
    std::string_view t = aparado;
    bool negativo = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negativo = t[0] == '-';
        t.remove_prefix(1);
    }
    std::string digitos; // the digits of the number, without its point
    long inteiros = -1;  // how many of them stand before the point
    size_t i = 0;
    for (; i < t.size() && (Digito(t[i]) || t[i] == '.'); ++i) {
        if (Digito(t[i]))
            digitos += t[i];
        else if (inteiros >= 0)
            return invalido();
        else
            inteiros = static_cast<long>(digitos.size());
    }
    if (digitos.empty()) return invalido();
    if (inteiros < 0) inteiros = static_cast<long>(digitos.size());
    long expoente = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        bool menos = false;
        if (++i < t.size() && (t[i] == '+' || t[i] == '-')) menos = t[i++] == '-';
        if (i == t.size()) return invalido();
        for (; i < t.size(); ++i) {
            if (!Digito(t[i])) return invalido();
            if (expoente < 100000) expoente = expoente * 10 + (t[i] - '0');
        }
        if (menos) expoente = -expoente;
    }
    if (i != t.size()) return invalido();
    const size_t primeiro = digitos.find_first_not_of('0');
    if (primeiro == std::string::npos) return 0.0;
    digitos.erase(0, primeiro);
    // The number in cents: how many digits its whole part has, then rounded half away from zero at the
    // digit after it, on the digits as written (never on a binary approximation of them).
    const long centavos = inteiros - static_cast<long>(primeiro) + expoente + 2;
    if (centavos > 400) return invalido(); // past what a double holds
    std::string inteiro = "0";
    bool sobe = false;
    if (centavos > 0) {
        inteiro = digitos.substr(0, std::min<size_t>(digitos.size(), static_cast<size_t>(centavos)));
        inteiro.append(static_cast<size_t>(centavos) - inteiro.size(), '0');
        sobe =
            static_cast<size_t>(centavos) < digitos.size() && digitos[static_cast<size_t>(centavos)] >= '5';
    } else {
        sobe = centavos == 0 && digitos[0] >= '5';
    }
    if (sobe) {
        size_t k = inteiro.size();
        while (k > 0 && inteiro[k - 1] == '9')
            inteiro[--k] = '0';
        if (k == 0)
            inteiro.insert(inteiro.begin(), '1');
        else
            ++inteiro[k - 1];
    }
    if (inteiro.find_first_not_of('0') == std::string::npos) return 0.0; // no cent: zero, never "-0"
    // A double holds every number of 15 digits exactly enough to give back the same cents; past them
    // ("1000000000000000.01", "9007199254740993") it would store a neighbouring amount.
    if (inteiro.size() > 15)
        throw EConvertError("'" + psTexto +
                            "' passa de 9.999.999.999.999,99, o maior valor guardado exato ao centavo");
    if (inteiro.size() < 3) inteiro.insert(0, 3 - inteiro.size(), '0');
    inteiro.insert(inteiro.size() - 2, ".");
    double v;
    if (!ParseFloatText((negativo ? "-" : "") + inteiro, v) || !std::isfinite(v)) return invalido();
    return v;
}

double ValorReais(const std::string& psTexto) {
    auto ilegivel = [&](const char* porque) -> double {
        throw EConvertError("'" + psTexto + "' nao e um valor em reais: " + porque);
    };
    const char* const kCasas = "mais de duas casas decimais";
    const std::string aparado = text::Trim(psTexto);
    std::string_view t = aparado;
    std::string sinal;
    if (!t.empty() && t[0] == '-') {
        sinal = "-";
        t.remove_prefix(1);
    }
    // "R$" says the Brazilian form: its points group thousands, its comma is the decimal one.
    const bool brasileiro = TiraReais(t);
    if (brasileiro && sinal.empty() && !t.empty() && t[0] == '-') {
        sinal = "-";
        t.remove_prefix(1);
    }
    std::string_view inteiro = t, fracao;
    bool separador = false;
    if (const size_t virgula = t.find(','); virgula != std::string_view::npos) {
        // A decimal comma is the Brazilian form: the whole part plain or grouped by points.
        inteiro = t.substr(0, virgula);
        fracao = t.substr(virgula + 1);
        separador = true;
        if (!MilharesBrasileiros(inteiro) || !Digitos(fracao)) return ilegivel("nao e um numero");
        if (fracao.size() == 3 && !brasileiro && Digitos(inteiro) && inteiro[0] != '0')
            return ilegivel("a virgula antes de tres digitos pode ser de milhar ou decimal");
    } else if (const size_t ponto = t.find('.'); ponto != std::string_view::npos) {
        const std::string_view depois = t.substr(ponto + 1);
        if (brasileiro && MilharesBrasileiros(t) && t[0] != '0') {
            // "R$ 1.250", "R$ 12.500": thousands ("R$ 0.250" groups nothing: a point before three decimals).
        } else if (depois.find('.') != std::string_view::npos || !Digitos(t.substr(0, ponto)) ||
                   !Digitos(depois)) {
            return ilegivel("nao e um numero");
        } else if (depois.size() == 3 && !brasileiro && t[0] != '0') {
            return ilegivel("o ponto antes de tres digitos pode ser de milhar ou decimal");
        } else {
            // A lone point before one or two digits ("150.5") is the decimal one.
            inteiro = t.substr(0, ponto);
            fracao = depois;
            separador = true;
        }
    } else if (!Digitos(t)) {
        return ilegivel("nao e um numero");
    }
    if (separador && fracao.size() > 2) return ilegivel(kCasas);
    const std::string numero = text::ReplaceAll(std::string(inteiro), ".", "") + "." + std::string(fracao);
    return ValorDecimal(sinal + numero);
}

std::string DataHoraTexto(TDateTime pData) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", pData);
}

ECampoIlegivel::ECampoIlegivel(std::string psMembro, std::string psTexto, const std::string& psCausa,
                               std::string psClasse)
    : Exception(psCausa), membro_(std::move(psMembro)), texto_(std::move(psTexto)),
      classe_(std::move(psClasse)) {}

namespace {

const char* const kElemento = "(elemento)";

// The member of that name; nullptr when missing. An element that is no object cannot be read at all.
const json::Value* Membro(const json::Value& o, const std::string& nome) {
    if (!o.IsObject())
        throw ECampoIlegivel(kElemento, o.ToJson(), "o elemento nao e um objeto", "EJSONException");
    return o.Get(nome);
}

// An amount member, or one whose name differs only in case (when there is one such member).
const json::Value* MembroValorPorNome(const json::Value& o, const std::string& nome) {
    if (const json::Value* v = Membro(o, nome)) return v;
    const json::Value* achado = nullptr;
    for (const json::Member& m : o.Members()) {
        if (!text::SameText(m.name, nome)) continue;
        if (achado) return nullptr; // two candidates: neither is plainly the amount
        achado = &m.value;
    }
    return achado;
}

double ValorJson(const std::string& nome, const json::Value& v) {
    if (v.IsString()) return LerCampo(nome, v.ValueText(), ValorReais);
    if (!v.IsNumber())
        throw ECampoIlegivel(nome, v.ToJson(), "Value '" + nome + "' is not a number", "EJSONException");
    // A number is what it says, rounded at the cent as the column stores it.
    return LerCampo(nome, v.Literal(), ValorDecimal);
}

} // namespace

std::string MembroTexto(const json::Value& pObjeto, const std::string& psNome, const std::string& psSeNulo) {
    const json::Value* v = Membro(pObjeto, psNome);
    if (!v) throw ECampoIlegivel(psNome, "", "Value '" + psNome + "' not found", "EJSONException");
    return v->IsNull() ? psSeNulo : v->ValueText();
}

std::string MembroTextoOpcional(const json::Value& pObjeto, const std::string& psNome,
                                const std::string& psPadrao) {
    const json::Value* v = Membro(pObjeto, psNome);
    return !v || v->IsNull() ? psPadrao : v->ValueText();
}

std::optional<double> MembroValorOpcional(const json::Value& pObjeto, const std::string& psNome) {
    const json::Value* v = MembroValorPorNome(pObjeto, psNome);
    if (!v || v->IsNull()) return std::nullopt;
    return ValorJson(psNome, *v);
}

double MembroValor(const json::Value& pObjeto, const std::string& psNome) {
    const json::Value* v = MembroValorPorNome(pObjeto, psNome);
    if (!v) throw ECampoIlegivel(psNome, "", "Value '" + psNome + "' not found", "EJSONException");
    if (v->IsNull()) throw ECampoIlegivel(psNome, "null", "Value '" + psNome + "' is null", "EJSONException");
    return ValorJson(psNome, *v);
}

std::vector<json::Value> ArrayJson(const std::string& psTexto) {
    json::Value v = json::Parse(psTexto);
    if (!v.IsArray())
        throw EInvalidCast(std::string("Invalid class typecast: ") + v.KindName() + " is no array");
    return std::move(v.Items());
}

bool RespostaVazia(const TRespostaCofre& pResposta) {
    return text::Trim(Corpo(pResposta)).empty();
}

std::vector<json::Value> ArrayJson(const TRespostaCofre& pResposta) {
    if (RespostaVazia(pResposta)) return {};
    return LerResposta(pResposta, [](const std::string& t) { return ArrayJson(t); });
}

void ImportarMovimentos(const std::string& psCofre, const std::string& psTipo, size_t piTotal,
                        const std::function<std::string(size_t)>& pId,
                        const std::function<TGravacao(size_t)>& pLer, const std::string& psMembroId) {
    for (size_t i = 0; i < piTotal; ++i) {
        TGravacao gravar;
        try {
            gravar = pLer(i);
            // Blanks name no movement: stored, a second blank id would pass for a resend of the first.
            if (gravar) {
                const std::string id = pId(i);
                if (text::IsBlank(id)) throw ECampoIlegivel(psMembroId, id, "o movimento nao tem id (vazio)");
            }
        } catch (const std::exception& e) {
            if (FalhaDoBanco(e)) throw;
            Alvos().daFalha.clear(); // handled here: no failure of the import
            std::string id;
            try {
                id = pId(i);
            } catch (const std::exception& x) {
                if (FalhaDoBanco(x)) throw;
            }
            if (text::IsBlank(id)) id = "#" + IntToStr(i + 1);
            std::string onde;
            if (auto* c = dynamic_cast<const ECampoIlegivel*>(&e))
                onde = " - " + text::TrechoLog(c->Membro()) + ": '" + text::TrechoLog(c->Texto()) + "'";
            RegistrarRecusa("Leitura\x1f" + psCofre + "\x1f" + psTipo + "\x1f" + id, e,
                            "Cofre " + psCofre + " " + psTipo + ":" + text::TrechoLog(id) + " ilegivel" +
                                onde + ": " + text::TrechoLog(e.what()));
            continue;
        }
        if (gravar) gravar();
    }
}

void ImportarMovimentosJson(const std::string& psCofre, const std::string& psTipo,
                            const TRespostaCofre& pResposta, const std::string& psMembroId,
                            const std::function<TGravacao(const json::Value&)>& pLer) {
    const std::vector<json::Value> lista = ArrayJson(pResposta);
    ImportarMovimentos(
        psCofre, psTipo, lista.size(), [&](size_t i) { return MembroTexto(lista[i], psMembroId); },
        [&](size_t i) { return pLer(lista[i]); }, psMembroId);
}

void ImportarCadaCofre(const std::string& psCofre, const std::string& psTipo, const std::string& psMembroId,
                       size_t piTotal, const std::function<std::string(size_t)>& pId,
                       const std::function<void(const std::string&)>& pImportar) {
    // A safe that the list names twice is asked once: a second step would only repeat its requests, its
    // time-outs and its lines.
    std::set<std::string> pedidos;
    ImportarMovimentos(
        psCofre, psTipo, piTotal,
        [&](size_t i) {
            std::string id = pId(i);
            return text::IsBlank(id) ? std::string() : id;
        },
        [&](size_t i) -> TGravacao {
            std::string id = pId(i);
            if (text::IsBlank(id))
                throw ECampoIlegivel(psMembroId, id, "o " + psTipo + " nao tem id", "EConvertError");
            // Ids compare without their blanks, as the duplicate test compares them.
            if (!pedidos.insert(text::TrimBlanks(id)).second) {
                EscreverLog("Cofre " + psCofre + " " + psTipo + " " + text::TrechoLog(id) +
                            " repetido na lista (#" + IntToStr(i + 1) + "): pedido uma vez");
                return {};
            }
            return [&, id] { ImportarCofre(psCofre, TAlvoCofre::Nome(psTipo, id), [&] { pImportar(id); }); };
        });
}

namespace {

// The duplicate test and the insert of one movement, as one unit of work under the writers' lock: another
// process of the program (of this installation or another) storing the same movement waits for it, then
// finds it stored. pGravado runs inside it, after the insert.
template <class Dao, class Registro>
bool IncluirNovo(Dao& pDao, Registro& pRegistro,
                 bool (Dao::*pExistente)(const std::string&, const std::string&), const std::string& psId,
                 const std::string& psTerminal, const std::function<void()>& pGravado = {}) {
    // A transaction of its own, or a save point within the caller's: the caller's commit then stores it.
    TUnidadeTrabalho transacao(pDao.conexao);
    UtilsDB::BloquearGravacao(pDao.conexao);
    if ((pDao.*pExistente)(psId, psTerminal)) return false;
    pDao.incluir(pRegistro, false);
    if (pGravado) pGravado();
    transacao.Confirmar();
    return true;
}

} // namespace

bool IncluirDepositoNovo(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito, int32_t piPdvInstalacao) {
    // The deposit and the installation that will settle it are stored together. A record this login may not
    // write costs the deposit nothing: it is stored without it, and any installation of the database may
    // settle it.
    return IncluirNovo(pDao, pDeposito, &TDepositoCofreDao::DepositoExistente, pDeposito.dec_ds_ref_deposito,
                       pDeposito.dec_ds_terminal, [&] {
                           if (piPdvInstalacao <= 0) return;
                           const std::string causa =
                               pDao.RegistrarInstalacao(pDeposito.dec_cd_deposito_cofre, piPdvInstalacao);
                           if (!causa.empty())
                               EscreverLogErro("Deposito:" + text::TrechoLog(pDeposito.dec_ds_ref_deposito) +
                                               " gravado sem o registro da instalacao que o gravou "
                                               "(tavernel_instalacao_deposito: " +
                                               text::TrechoLog(causa) +
                                               "): qualquer instalacao desta base pode emitir a sua sangria");
                       });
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
                        "Cofre " + psCofre + " " + psTipo + ":" + text::TrechoLog(psId) + " " +
                            db::RefusalText(e));
    });
}

bool IncluirDepositoImportado(const std::string& psCofre, TDepositoCofreDao& pDao, TDepositoCofre& pDeposito,
                              int32_t piPdvInstalacao) {
    bool incluido = false;
    GravarMovimento(psCofre, "Deposito", pDeposito.dec_ds_ref_deposito, pDeposito.dec_ds_terminal,
                    pDao.conexao, [&] { incluido = IncluirDepositoNovo(pDao, pDeposito, piPdvInstalacao); });
    return incluido;
}

bool IncluirSaqueImportado(const std::string& psCofre, TsaqueCofreDao& pDao, TsaqueCofre& pSaque) {
    bool incluido = false;
    GravarMovimento(psCofre, "Saque", pSaque.saq_ds_ref_saque, pSaque.saq_ds_terminal, pDao.conexao,
                    [&] { incluido = IncluirSaqueNovo(pDao, pSaque); });
    return incluido;
}

} // namespace cofre
