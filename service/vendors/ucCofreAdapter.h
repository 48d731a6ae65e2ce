#pragma once
// What the safe vendors' adapters share: the terminal and its safe settings read at creation, the vendor's
// settings of the installation, one logged HTTP exchange, the rule on a vendor's failure (it ends that
// vendor's import for the pass, never the pass), the window a pass asks for, the readers of the vendors'
// date, amount and member texts, and the read-then-store step that leaves out alone a movement that cannot
// be read.
// Tests: tests/service/vendors_leitura_test.cpp, vendors_recusa_test.cpp, vendors_passos_test.cpp,
// vendors_texto_test.cpp and credential_redirects_test.cpp, and each vendor's vendors_<name>_test.cpp.
#include "platform/datetime.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/sigilo.h"
#include "records/ucConfigPistaCofre.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace http {
struct Request;
}
namespace json {
class Value;
}
class TPdv;
class TConfigPistaCofre;
class TDepositoCofre;
class TsaqueCofre;
class TDepositoCofreDao;
class TsaqueCofreDao;

namespace cofre {

// A key of the vendor's section of $MORAVEN_ROOT/Conf/Instalacao.ini (the section is the vendor's name, its
// COFRE_MODELO value of cofre::modelo); the default when the file or the key is missing.
std::string Instalacao(const std::string& psSecao, const std::string& psChave,
                       const std::string& psPadrao = "");
// The same key, in one look at the file: whether it is there in psExiste; false, with why in psErro, when
// the file is there but cannot be read (a folder at its name, no permission). psValor is empty when the key
// is not there or the file cannot be read.
bool InstalacaoLida(const std::string& psSecao, const std::string& psChave, std::string& psValor,
                    bool& psExiste, std::string& psErro);
// The vendor's base address (key URL), without a trailing "/".
std::string UrlBase(const std::string& psSecao);

// A vendor's failure: a request that failed, a status other than a success, an answer that cannot be read
// as a whole. Its message names the request and the cause (the status, the reader's message, the first
// bytes of the answer).
class EFalhaCofre : public Exception {
public:
    explicit EFalhaCofre(std::string message);
    const char* ClassName() const noexcept override { return "EFalhaCofre"; }
};

// True when the failure is the station's database's own (a lost connection, a serialization failure or
// deadlock, a lock or statement time-out, any other EDatabaseError): it ends the pass, not the import.
bool FalhaDoBanco(const std::exception& e);

// The safe or account that the import works on while the object lives ("cofre T1", "conta posto"); a
// failure that leaves its scope names the innermost one.
class TAlvoCofre {
public:
    explicit TAlvoCofre(std::string psAlvo);
    // "<psTipo> <psValor>"; a value left empty in the terminal's settings is said as such.
    TAlvoCofre(const std::string& psTipo, const std::string& psValor);
    static std::string Nome(const std::string& psTipo, const std::string& psValor);
    ~TAlvoCofre();
    TAlvoCofre(const TAlvoCofre&) = delete;
    TAlvoCofre& operator=(const TAlvoCofre&) = delete;
};

// Runs one vendor's import (or one safe's part of it) for psAlvo. A failure that is not the database's
// ends it with one line "ERRO->Cofre <psCofre> <alvo>: importacao interrompida neste passo - <cause>" and
// false; the database's is raised as it came.
bool ImportarCofre(const std::string& psCofre, const std::string& psAlvo,
                   const std::function<void()>& pImportar);

// One exchange with a vendor. Logs "<classe>.<rotina> - StatusCode: <status>" and
// "<classe>.<rotina> - Resposta: <answer>" (the members pSigilo marks and the request's secrets hidden). A failure to exchange
// raises EFalhaCofre "Falha T<classe>.<rotina> (<address without its query>) " CR <message>. Any status is
// an answer; Corpo tells a success from the rest.
struct TRespostaCofre {
    int status = 0;
    std::string texto;
    std::string pedido; // "<classe>.<rotina> <address without its query>", for the failure lines
    // The members that the lines quoting the text hide, when it may carry a secret (a token answered).
    sigilo::TRegra sigilo;
    // The request's own secrets (its password, token, key headers), hidden wherever the answer echoes them.
    std::vector<std::string> segredos;
};
// The answer's text when its status is a success (200 to 299); EFalhaCofre "<pedido> - StatusCode: <n> -
// Resposta: <its first bytes>" otherwise.
const std::string& Corpo(const TRespostaCofre& pResposta);
// pLer applied to the text of a successful answer (psTexto: that text as the reader takes it, when it
// differs); what it raises, the database's failures aside, becomes EFalhaCofre "<pedido> - resposta
// ilegivel: <message> - Resposta: <its first bytes>".
template <class F> auto LerResposta(const TRespostaCofre& pResposta, F pLer) -> decltype(pLer(std::string()));
[[noreturn]] void RespostaIlegivel(const TRespostaCofre& pResposta, const std::exception& e);
// How long a vendor's request may take: every vendor's, unless its adapter sets its own on the request.
inline constexpr int kTempoLimitePedidoMs = 10000;
// A request to a vendor: method, address, gzip asked for or not, and a JSON body when not empty; its
// time-out is kTempoLimitePedidoMs. pbCredenciais: the request carries a password or key (in its body, its
// address or any header), so no redirect may take it elsewhere. Every vendor request does unless its adapter
// says it carries none. A bearer token goes in the request's bearerToken.
http::Request Pedido(bool pbPost, const std::string& psUrl, bool pbGzip, const std::string& psCorpoJson = "",
                     bool pbCredenciais = true);
TRespostaCofre Requisitar(const std::string& psClasse, const std::string& psRotina,
                          const http::Request& pRequest, const sigilo::TRegra& pSigilo = {});
// The two lines of one exchange, also for an adapter whose request goes another way (the back-office relay,
// a shared client): "<psNome> - StatusCode: <status>" and "<psNome> - Resposta: <answer>", the answer
// with its secrets hidden.
void RegistrarTroca(const std::string& psNome, const TRespostaCofre& pResposta);

// The one reader of a vendor's date and time, whatever its layout, for every adapter and the Perto link: the
// parts as the layout places them, read whole or not at all. A year of four digits; a month, day, hour and
// minute (and the seconds when given) of one or two digits, or of exactly two with pbDuasCasas (a field of
// fixed width); seconds not given are 00, a fraction not given none. A blank or three-digit year, a date
// without its time or a time without its date is no moment of a movement: EConvertError saying which part is
// missing or not of its form, as for a day or a time that does not exist.
struct TPartesDataHora {
    std::string ano, mes, dia, hora, minuto;
    std::optional<std::string> segundo; // none in the layout, or none written
    std::string fracao;                 // the digits after the seconds' point, if any
};
TDateTime DataHoraDasPartes(const TPartesDataHora& pPartes, bool pbDuasCasas);
// A vendor's "yyyy-mm-ddThh:nn:ss..." read by character position (characters after the 19th ignored; the
// separators between the fields are not read), each field of its full width (DataHoraDasPartes).
TDateTime DataHoraPorPosicao(const std::string& psTexto);
// A day-first "dd/mm/yyyy hh:nn[:ss[.zzz]]" (blanks around it ignored), each part as DataHoraDasPartes reads
// it; the second, for a text built from fields of fixed width, each part of exactly two digits.
TDateTime DataHoraDiaPrimeiro(const std::string& psTexto);
TDateTime DataHoraDiaPrimeiroPosicional(const std::string& psTexto);
// An ISO 8601 date-time "yyyy-mm-ddThh:nn[:ss[.f...]][zone]" (or a blank for the "T") in the station's local
// time: with a zone offset, moved to the local zone (the rule the back-office datasets follow); without one,
// taken as it is. Its parts as DataHoraDasPartes reads them; EConvertError when it is not one.
TDateTime DataHoraIsoLocal(const std::string& psTexto);
// Where a safe's window starts when nothing is stored under the id the vendor is asked with (the vendor
// stores its movements under ids of its own, or nothing came yet): 00:00 of yesterday, so that what the
// safe took after yesterday's last pass is asked for again; the duplicate rules keep repeats out.
TDateTime InicioSemRegistro();
// Where the window of the safe stored under psTerminal starts: at its newest stored movement (its deposits,
// with pbSaques its withdrawals as well) that is not dated later than the pass, or InicioSemRegistro() when
// none is stored. A newer movement dated later than the pass is no start, since it would leave every later
// movement of the safe unasked: the window starts as it would without it, and an "ERRO->" line names that
// movement (vendor, kind, id, safe, time) at every pass until someone mends it. The stored time is read on
// the station's clock: where the database's clock runs ahead of it (a server in another zone, whose now()
// the point-of-sale's rows carry), by that much earlier, so that such a row is neither named nor a start past
// a movement not yet asked for.
TDateTime InicioJanela(const std::string& psCofre, db::Connection& pConexao, const std::string& psTerminal,
                       bool pbSaques = false);
// The start of a window that begins at the newest row of a whole table (the deposits, or with pbSaques the
// withdrawals), whatever terminal stored it, by the rules of InicioJanela; never later than 00:00 of
// yesterday, since a newer row of another terminal (or one that the point-of-sale wrote) says nothing of
// what this safe took since its own last pass.
TDateTime InicioTabela(const std::string& psCofre, db::Connection& pConexao, bool pbSaques = false);

// The window of movements that a pass asks a polled vendor for, by the rule that its adapter names.
struct TRegraJanela {
    enum class Inicio {
        Cofre,  // the newest movement stored under terminal (InicioJanela; with saques its withdrawals too)
        Tabela, // the newest row of the whole table (InicioTabela; with saques the withdrawals' table)
        DiasAtras, // 00:00 of the day dias days before today, whatever is stored
    };
    enum class Fim {
        Aberto,         // the request names no end: from the start on
        Hoje,           // 00:00 of today (with soDatas: today is the last day asked)
        Amanha,         // 00:00 of tomorrow
        DepoisDeAmanha, // 00:00 of the day after tomorrow
        UmDia,          // this time tomorrow
        DuasHoras,      // two hours from now
    };
    const char* movimentos = "depositos"; // what is asked, as the line says it
    Inicio inicio = Inicio::Cofre;
    std::string terminal{}; // Cofre: the id the safe's movements are stored under
    bool saques = false;    // see Inicio
    int dias = 0;           // DiasAtras
    // The start never later than 00:00 of yesterday, and never more than diasNoMaximo days back (0: no
    // bound; a start further back is said in a line of its own); moved diasAntes days earlier.
    bool ateOntem = false;
    int diasNoMaximo = 0;
    int diasAntes = 0;
    Fim fim = Fim::DepoisDeAmanha;
    // Only the dates go to the vendor: start and end at 00:00 and written without their times.
    bool soDatas = false;
    // The time of day that the request puts on the start's and the end's date, in seconds (-1: their own).
    int segundoInicio = -1;
    int segundoFim = -1;
};
struct TJanela {
    TDateTime inicio;
    std::optional<TDateTime> fim; // none: the vendor is asked from inicio on
};
// The window of pRegra, as the request asks for it, and one line of what the pass asked for: "Cofre
// <vendor> <innermost safe or account>: <movimentos> pedidos de <start> a <end>" ("desde <start>" for an
// open end), the times "yyyy-mm-dd hh:nn:ss" (with soDatas "yyyy-mm-dd").
TJanela JanelaPedida(const std::string& psCofre, db::Connection& pConexao, const TRegraJanela& pRegra);
// That line, for a window given as its texts (psAte empty for an open end): a request whose window is set
// by hand, as a debug test day is, says what it asked for in the same words.
void DizerJanelaPedida(const std::string& psCofre, const char* psMovimentos, const std::string& psDe,
                       const std::string& psAte);

// An amount in reais as a vendor writes it in text, the amount it plainly says or EConvertError (never
// read as another amount): "150.5" or "150,50" (a lone point or comma before one or two digits is the
// decimal separator); the Brazilian form, with a decimal comma after a whole part grouped by points
// ("1.250,75") or after "R$", where a point before three digits groups thousands ("R$ 1.250" is 1250.00,
// "R$ 1.250,75"). Refused: more than two digits after the decimal separator ("10,005", "0,001", "R$ 1,250"),
// a lone point or comma before three digits outside the Brazilian form ("1.250", "1,250": thousands or
// decimals?), a point after a leading zero ("R$ 0.250"), what ValorDecimal refuses, and anything else
// ("1.250.000", "1,250.75", "", "NaN", an exponent).
double ValorReais(const std::string& psTexto);
// A number as a typed field writes it (a JSON number, an xs:decimal): point decimal, no grouping, an
// exponent allowed; rounded half away from zero at the cent on its digits as written, as the amount
// columns store it ("10.005" is 10.01). EConvertError when it is no such number or past 15 digits in cents
// (9,999,999,999,999.99), beyond which a double would hold a neighbouring amount.
double ValorDecimal(const std::string& psTexto);
// "yyyy-mm-dd hh:nn:ss".
std::string DataHoraTexto(TDateTime pData);

// A member (or element) of a movement that cannot be read: its name, its text as the answer wrote it, and
// why; the class name is that of the cause.
class ECampoIlegivel : public Exception {
public:
    ECampoIlegivel(std::string psMembro, std::string psTexto, const std::string& psCausa,
                   std::string psClasse = "EConvertError");
    const char* ClassName() const noexcept override { return classe_.c_str(); }
    const std::string& Membro() const noexcept { return membro_; }
    const std::string& Texto() const noexcept { return texto_; }

private:
    std::string membro_, texto_, classe_;
};
// pConverter(psTexto); what it raises becomes ECampoIlegivel of that member and text.
template <class F>
auto LerCampo(const std::string& psMembro, const std::string& psTexto, F pConverter)
    -> decltype(pConverter(psTexto));

// Members of a vendor's JSON object; each raises ECampoIlegivel naming the member (an element that is no
// object names itself). Required text: missing raises; the value's own text, psSeNulo for null. Optional
// text: missing or null gives the default. An amount (MembroValor): a JSON number of any size that a double
// holds (ValorDecimal, rounded at the cent), or amount text (ValorReais); missing or null raises, after
// looking for a member whose name differs only in case. MembroValorOpcional: the same, missing or null giving
// nothing.
std::string MembroTexto(const json::Value& pObjeto, const std::string& psNome,
                        const std::string& psSeNulo = "");
std::string MembroTextoOpcional(const json::Value& pObjeto, const std::string& psNome,
                                const std::string& psPadrao);
double MembroValor(const json::Value& pObjeto, const std::string& psNome);
std::optional<double> MembroValorOpcional(const json::Value& pObjeto, const std::string& psNome);
// A successful answer that says nothing (empty, or blanks only): a vendor with no movements may answer so,
// and that is no failure. Any other answer is read, and one that is not the movements is the vendor's
// failure. A status other than a success is the vendor's failure (Corpo).
bool RespostaVazia(const TRespostaCofre& pResposta);
// The elements of a vendor's answer that must be a JSON array: EJSONParseException when it is not JSON,
// EInvalidCast when it is JSON of another kind. With a TRespostaCofre, the same as a vendor's failure, and
// none for an answer that says nothing (RespostaVazia).
std::vector<json::Value> ArrayJson(const std::string& psTexto);
std::vector<json::Value> ArrayJson(const TRespostaCofre& pResposta);

// The read-then-store step of every polled vendor. pLer(i) reads the i-th movement of an answer of piTotal
// and returns its store step (IncluirDepositoImportado / IncluirSaqueImportado), or nothing for a movement
// that is passed over; the store step runs after the read. A movement that cannot be read (pLer raises,
// the database's failures aside) is left out alone: logged at every pass that meets it
// ("ERRO-><class>: Cofre <vendor> <psTipo>:<id> ilegivel - <member>: '<text>': <message>"; the id from
// pId(i), its position "#n" when that cannot be read either or is blank), spooled once per run, and the
// next movement is read. A movement to be stored whose id is empty once trimmed is one that cannot be read
// (its member psMembroId).
using TGravacao = std::function<void()>;
void ImportarMovimentos(const std::string& psCofre, const std::string& psTipo, size_t piTotal,
                        const std::function<std::string(size_t)>& pId,
                        const std::function<TGravacao(size_t)>& pLer, const std::string& psMembroId = "id");
// The same over a successful answer that is a JSON array (ArrayJson): each element read by pLer, its id
// from its member psMembroId.
void ImportarMovimentosJson(const std::string& psCofre, const std::string& psTipo,
                            const TRespostaCofre& pResposta, const std::string& psMembroId,
                            const std::function<TGravacao(const json::Value&)>& pLer);

// Each safe (or terminal) of a vendor's list of piTotal as an import step of its own (ImportarCofre, the
// target "<psTipo> <id>"): a safe whose vendor fails ends its own step, and the next one is asked. pId(i)
// reads the i-th element's id (its member psMembroId); an element whose id cannot be read or is blank once
// trimmed is left out alone with the "ilegivel" line of ImportarMovimentos, and the others go on; an id that
// an earlier element named is passed over with a plain line. pImportar(id) imports one safe.
void ImportarCadaCofre(const std::string& psCofre, const std::string& psTipo, const std::string& psMembroId,
                       size_t piTotal, const std::function<std::string(size_t)>& pId,
                       const std::function<void(const std::string&)>& pImportar);

// Inserts the movement unless one with the same vendor id (without its leading and trailing blanks) and
// terminal is stored; true when inserted. The test and the insert are one transaction under the writers'
// lock of the database (UtilsDB::BloquearGravacao: ETravaGravacaoOcupada when another process of the program
// holds it past the bound), so that two processes, of one installation or two, never both store one
// movement. The stored id stays as the vendor sent it. A deposit is stored with the installation that stores
// it, piPdvInstalacao (its terminal's pdv_cd_pdv), which alone settles it (0: none recorded, any settles it).
bool IncluirDepositoNovo(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito, int32_t piPdvInstalacao);
bool IncluirSaqueNovo(TsaqueCofreDao& pDao, TsaqueCofre& pSaque);

// A polled vendor's movement: its statements (pGravar) run so that a refusal of the movement's own values
// (SQLSTATE class 22, 23 or 54) leaves it out alone: undone, logged "ERRO->EDatabaseError: Cofre <vendor>
// <psTipo>:<id> recusado pelo banco de dados (SQLSTATE nnnnn): <message>" at every pass that meets it,
// spooled once per run, and false returned so that the import goes on with the next movement. A clash on
// the table's own generated key puts the sequence past the table's largest key and stores the movement
// under the next one; only a second clash raises EPassoAdiado (the import ends for this pass). Any other
// failure ends the import as before. (The Perto link stores through GravarRecusavel too: a record refused
// for its values is spooled and acknowledged, one that failed otherwise gets no 06 and the safe sends it
// again.)
bool GravarMovimento(const std::string& psCofre, const std::string& psTipo, const std::string& psId,
                     const std::string& psTerminal, db::Connection& pConexao,
                     const std::function<void()>& pGravar);
// IncluirDepositoNovo and IncluirSaqueNovo for a polled vendor: true when inserted, false when the movement
// was stored already or the database refused it.
bool IncluirDepositoImportado(const std::string& psCofre, TDepositoCofreDao& pDao, TDepositoCofre& pDeposito,
                              int32_t piPdvInstalacao);
bool IncluirSaqueImportado(const std::string& psCofre, TsaqueCofreDao& pDao, TsaqueCofre& pSaque);

// ---- templates ----------------------------------------------------------------------------------------

template <class F>
auto LerCampo(const std::string& psMembro, const std::string& psTexto, F pConverter)
    -> decltype(pConverter(psTexto)) {
    try {
        return pConverter(psTexto);
    } catch (const ECampoIlegivel&) {
        throw;
    } catch (const std::exception& e) {
        if (FalhaDoBanco(e)) throw;
        throw ECampoIlegivel(psMembro, psTexto, e.what(), ExceptionClassName(e));
    }
}

template <class F>
auto LerResposta(const TRespostaCofre& pResposta, F pLer) -> decltype(pLer(std::string())) {
    const std::string& texto = Corpo(pResposta);
    try {
        return pLer(texto);
    } catch (const std::exception& e) {
        if (FalhaDoBanco(e)) throw;
        RespostaIlegivel(pResposta, e);
    }
}

} // namespace cofre

// The base of a polled vendor's adapter: the creator's connection (borrowed), the terminal read by its key
// and its safe settings, both owned, and the vendor's name (its COFRE_MODELO value of cofre::modelo), which
// the adapter class states once as kModelo and the vendors' table (service/ucCofreBusiness.cpp) reads from
// it. The shared steps below are those of namespace cofre with that name.
class TCofreAdapter {
public:
    TCofreAdapter(db::Connection& pConexao, int32_t vPdvCdPdv, const char* psModelo);
    virtual ~TCofreAdapter();
    TCofreAdapter(const TCofreAdapter&) = delete;
    TCofreAdapter& operator=(const TCofreAdapter&) = delete;

    const std::string& Modelo() const { return vModelo; }

protected:
    // A deposit of the vendor's answer stored (cofre::IncluirDepositoImportado) as this terminal's
    // installation's, which alone settles it; a withdrawal (cofre::IncluirSaqueImportado).
    bool IncluirDeposito(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito);
    bool IncluirSaque(TsaqueCofreDao& pDao, TsaqueCofre& pSaque);

    std::string Instalacao(const std::string& psChave, const std::string& psPadrao = "") const;
    std::string UrlBase() const;
    cofre::TJanela Janela(const cofre::TRegraJanela& pRegra);
    bool ImportarCofre(const std::string& psAlvo, const std::function<void()>& pImportar);
    void ImportarMovimentos(const std::string& psTipo, size_t piTotal,
                            const std::function<std::string(size_t)>& pId,
                            const std::function<cofre::TGravacao(size_t)>& pLer,
                            const std::string& psMembroId = "id");
    void ImportarMovimentosJson(const std::string& psTipo, const cofre::TRespostaCofre& pResposta,
                                const std::string& psMembroId,
                                const std::function<cofre::TGravacao(const json::Value&)>& pLer);
    void ImportarCadaCofre(const std::string& psTipo, const std::string& psMembroId, size_t piTotal,
                           const std::function<std::string(size_t)>& pId,
                           const std::function<void(const std::string&)>& pImportar);

    db::Connection& vConexao;
    std::unique_ptr<TPdv> vPdv;
    std::unique_ptr<TConfigPistaCofre> vConfig;

private:
    const std::string vModelo;
};
