#pragma once
// One numbered entry of a structure update, run the one way for every updater (the service catalogue, the
// point-of-sale catalogue, the script registry): under the lock bound of TEsperaBloqueio, by itself under the
// connection's automatic commit (an entry of several statements is one implicit transaction), with one set
// of lines for each way it can end:
// - it ran;
// - the server refused it for any other reason than the two below: its line is written and the update goes
//   on; the caller records the failure as its updater does (a registry row, a catalogue's progress past it);
// - it met a table in use past the lock bound, or the session ended under it (the structure lock went with
//   the session): its line says it is left for the next start, it is never recorded as done or failed, and
//   the update stops there with EBloqueioEstrutura.
#include "foundation/ucEsperaBloqueio.h"
#include "platform/db.h"

#include <string>

// The lines of the updater an entry belongs to.
enum class TLinhasEntrada {
    // The catalogues: "Script não executado" and the entry's text, through EscreverLog.
    Catalogo,
    // The script registry: "Script NÃO executado" with the entry's number and text, and "Script executado: "
    // with its number once it ran; through EscreverLogSistema, accents kept.
    Registro,
};

// What sets an updater's entries apart.
struct TPoliticaEntrada {
    TLinhasEntrada Linhas = TLinhasEntrada::Catalogo;
    // The text is logged before it runs.
    bool AnunciaTexto = false;
    // A refused entry is opened once more as a query, whatever that does; its line gives the first failure.
    bool TentaComoConsulta = false;
};

inline constexpr TPoliticaEntrada kEntradaCatalogoServicos{TLinhasEntrada::Catalogo, false, false};
inline constexpr TPoliticaEntrada kEntradaCatalogoPdv{TLinhasEntrada::Catalogo, true, true};
inline constexpr TPoliticaEntrada kEntradaRegistro{TLinhasEntrada::Registro, false, false};

struct TResultadoEntrada {
    bool Executada = false;
    std::string Falha; // the server's message, when it refused the entry
};

// Runs the entries of one structure update on its connection; while it lives the connection's statements
// wait at most kEsperaBloqueioSegundos for a lock, and its session is not replaced.
class TExecutorEntradas {
public:
    TExecutorEntradas(db::Connection& pConexao, TPoliticaEntrada pPolitica);

    // Runs entry piNumero. Raises EBloqueioEstrutura, its line written, when the entry is left for the next
    // start.
    TResultadoEntrada Executar(int piNumero, const std::string& psTexto);
    // The session the update began on still stands: what it got done can still be recorded.
    bool SessaoIntacta() const { return FEspera.SessaoIntacta(); }
    const TPoliticaEntrada& Politica() const { return FPolitica; }

private:
    db::Connection& FConexao;
    TPoliticaEntrada FPolitica;
    TEsperaBloqueio FEspera;
};

// For a statement of a structure update that is not one of its numbered entries (psTexto, as its lines name
// it): when its failure leaves it for the next start, writes that line and raises EBloqueioEstrutura;
// returns for any other failure.
void AdiarSeParada(const std::exception& e, db::Connection& pConexao, TLinhasEntrada pLinhas,
                   const std::string& psTexto);
