#pragma once
// What the safe vendors' adapters share: the terminal and its safe settings read at creation, the vendor's
// settings of the installation, one logged HTTP exchange that turns a failure into an empty answer, the
// readers of the vendors' date, amount and member texts, and the insert of a movement not yet stored.
#include "platform/datetime.h"
#include "platform/db.h"

#include <cstdint>
#include <functional>
#include <memory>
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

// The base of a polled vendor's adapter: the creator's connection (borrowed), the terminal read by its key
// and its safe settings, both owned.
class TCofreAdapter {
public:
    TCofreAdapter(db::Connection& pConexao, int32_t vPdvCdPdv);
    virtual ~TCofreAdapter();
    TCofreAdapter(const TCofreAdapter&) = delete;
    TCofreAdapter& operator=(const TCofreAdapter&) = delete;

protected:
    db::Connection& vConexao;
    std::unique_ptr<TPdv> vPdv;
    std::unique_ptr<TConfigPistaCofre> vConfig;
};

namespace cofre {

// A key of the vendor's section of $MORAVEN_ROOT/Conf/Instalacao.ini (the section is named by the
// COFRE_MODELO value: "GUNNEBO", "MAXI", ...); the default when the file or the key is missing.
std::string Instalacao(const std::string& psSecao, const std::string& psChave,
                       const std::string& psPadrao = "");
// The vendor's base address (key URL), without a trailing "/".
std::string UrlBase(const std::string& psSecao);

// How a secret is written wherever it would show.
inline constexpr const char* kOculto = "****";

// One exchange with a vendor. Logs "<classe>.<rotina> - StatusCode: <status>" and
// "<classe>.<rotina> - Resposta: <answer>" (the answer through pMascarar when given); a failure to
// exchange is logged as "ERRO->Falha T<classe>.<rotina> " CR <message> and gives an empty answer with
// status 0. Any status is an answer.
struct TRespostaCofre {
    int status = 0;
    std::string texto;
    bool falhou = false;
};
// A request to a vendor: method, address, time-out, gzip asked for or not, and a JSON body when not empty.
// pbCredenciais: the body or the address holds a password or key, so no redirect may take it elsewhere.
http::Request Pedido(bool pbPost, const std::string& psUrl, int piTimeoutMs, bool pbGzip,
                     const std::string& psCorpoJson = "", bool pbCredenciais = false);
TRespostaCofre Requisitar(const std::string& psClasse, const std::string& psRotina,
                          const http::Request& pRequest,
                          const std::function<std::string(const std::string&)>& pMascarar = {});

// The value of a JSON text's member (at any depth) replaced by kOculto wherever the name appears;
// a text that is not JSON comes back with "name":"..." pairs hidden all the same.
std::string OcultarMembroJson(const std::string& psJson, const std::string& psMembro);

// A vendor's "yyyy-mm-ddThh:nn:ss..." read by character position (characters after the 19th ignored) and
// converted day first with the process's format settings; EConvertError when it gives no valid date-time.
TDateTime DataHoraPorPosicao(const std::string& psTexto);
// A day-first date-time text under the process's format settings; EConvertError when it does not convert.
TDateTime DataHoraDiaPrimeiro(const std::string& psTexto);
// An ISO 8601 date-time in the station's local time: with a zone offset, moved to the local zone (the rule
// the back-office datasets follow); without one, taken as it is. EConvertError when it is not one.
TDateTime DataHoraIsoLocal(const std::string& psTexto);
// Where a safe's window starts when nothing is stored under the id the vendor is asked with (the vendor
// stores its movements under ids of its own, or nothing came yet): 00:00 of yesterday, so that what the
// safe took after yesterday's last pass is asked for again; the duplicate rules keep repeats out.
TDateTime InicioSemRegistro();
// The start of a window that begins at the newest row of a whole table, whatever terminal stored it: never
// later than 00:00 of yesterday, since a newer row of another terminal (or one that the point-of-sale wrote)
// says nothing of what this safe took since its own last pass.
TDateTime InicioTabela(TDateTime pUltimoDaTabela);
// An amount in reais: every point read as the decimal comma (so "150.5" and "150,50" agree and a
// thousands separator is refused); EConvertError when it does not convert.
double ValorReais(const std::string& psTexto);
// "yyyy-mm-dd hh:nn:ss".
std::string DataHoraTexto(TDateTime pData);

// Members of a vendor's JSON object. Required text: missing raises EJSONException "Value '<name>' not
// found" (also when the element is no object); the value's own text, psSeNulo for null. Optional text:
// missing or null gives the default. Number: missing or null gives 0; any other kind raises EJSONException.
std::string MembroTexto(const json::Value& pObjeto, const std::string& psNome,
                        const std::string& psSeNulo = "");
std::string MembroTextoOpcional(const json::Value& pObjeto, const std::string& psNome,
                                const std::string& psPadrao);
double MembroNumero(const json::Value& pObjeto, const std::string& psNome);
// The elements of a vendor's answer that must be a JSON array: EJSONParseException when it is not JSON,
// EInvalidCast when it is JSON of another kind.
std::vector<json::Value> ArrayJson(const std::string& psTexto);

// Inserts the movement unless one with the same vendor id (without its leading and trailing blanks) and
// terminal is stored; true when inserted. The test and the insert are one transaction under the terminal's
// lock (ETerminalOcupado when another process of the program holds it past the bound), so that two
// processes never both store one movement. The stored id stays as the vendor sent it.
bool IncluirDepositoNovo(TDepositoCofreDao& pDao, TDepositoCofre& pDeposito);
bool IncluirSaqueNovo(TsaqueCofreDao& pDao, TsaqueCofre& pSaque);

// A polled vendor's movement: its statements (pGravar) run so that a refusal of the movement's own values
// (SQLSTATE class 22 or 23) leaves it out alone: undone, logged "ERRO->EDatabaseError: Cofre <vendor>
// <psTipo>:<id> recusado pelo banco de dados (SQLSTATE nnnnn): <message>" at every pass that meets it,
// spooled once per run, and false returned so that the import goes on with the next movement. A clash on
// the table's own generated key raises EPassoAdiado (the import ends for this pass). Any other failure ends
// the import as before. (The Perto link stores through IncluirDepositoNovo, which raises: a
// record that is not stored gets no 06, so the safe sends it again.)
bool GravarMovimento(const std::string& psCofre, const std::string& psTipo, const std::string& psId,
                     const std::string& psTerminal, db::Connection& pConexao,
                     const std::function<void()>& pGravar);
// IncluirDepositoNovo and IncluirSaqueNovo for a polled vendor: true when inserted, false when the movement
// was stored already or the database refused it.
bool IncluirDepositoImportado(const std::string& psCofre, TDepositoCofreDao& pDao, TDepositoCofre& pDeposito);
bool IncluirSaqueImportado(const std::string& psCofre, TsaqueCofreDao& pDao, TsaqueCofre& pSaque);

} // namespace cofre
