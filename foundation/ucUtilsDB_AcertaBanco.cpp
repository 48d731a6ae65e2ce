#include "foundation/ucUtilsDB_AcertaBanco.h"

#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucEntradaEstrutura.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>

namespace {

// The title of the sibling point-of-sale program, which applies its catalogue whatever the registry holds.
constexpr const char* kTituloPdv = "MoravenPDV";

// First column of the first row as an integer; 0 for no row, a null, or any error.
int64_t LerInteiroOuZero(db::Connection& pConexao, const std::string& psSql) {
    try {
        return pConexao.Query(psSql).Fields(0).AsLargeInt();
    } catch (...) {
        return 0;
    }
}

// Rows of the registry written by an updater of the point-of-sale family; a failed count counts none. This
// program's own registry rows carry the same mark but say nothing of the catalogues: they are left out, so
// that a first start in any mode (the service's writes the registry before any catalogue) still makes the
// service's tables.
int64_t LinhasOrigemPdv(db::Connection& pConexao) {
    try {
        return std::llabs(pConexao
                              .Query("SELECT COUNT(*) FROM sistema_script WHERE scr_bl_origem_pdv = true AND "
                                     "COALESCE(scr_ds_app, '') <> $1",
                                     {Aplicacao ? Aplicacao->AppDef.InternalName : std::string()})
                              .Fields(0)
                              .AsLargeInt());
    } catch (...) {
        return 0;
    }
}

std::optional<int64_t> MaiorValor(db::Connection& pConexao, const std::string& psSql) {
    db::Result r = pConexao.Query(psSql);
    if (r.IsEmpty() || r.Fields(0).IsNull()) return std::nullopt;
    return r.Fields(0).AsLargeInt();
}

struct EstadoSequencia {
    int64_t ultimo = 0;
    bool chamado = false;
    int64_t incremento = 1;
    int64_t Proximo() const { return chamado ? ultimo + incremento : ultimo; }
};

// Read without drawing: a draw only to compare would burn a number of the point-of-sale's sequences at every
// start of the configuration program.
EstadoSequencia LerSequencia(db::Connection& pConexao, const std::string& psSequencia) {
    db::Result r = pConexao.Query("SELECT s.last_value, s.is_called, p.seqincrement FROM " + psSequencia +
                                      " s, pg_sequence p WHERE p.seqrelid = $1::regclass",
                                  {psSequencia});
    return {r.Fields(0).AsLargeInt(), r.Fields(1).AsBoolean(), r.Fields(2).AsLargeInt()};
}

// Leaves the sequence as if the value had just been drawn, so the next draw gives the value after it.
void DefinirSequencia(db::Connection& pConexao, const std::string& psSequencia, int64_t valor) {
    pConexao.Query("SELECT setval($1::regclass, $2, true)", {psSequencia, static_cast<long long>(valor)});
}

// A sequence that has fallen behind the largest key of its table is moved up to it; true when moved.
bool SequenciaAcimaDoMaior(db::Connection& pConexao, const std::string& psSequencia,
                           const std::string& psMaior) {
    std::optional<int64_t> maior = MaiorValor(pConexao, psMaior);
    if (!maior || *maior < LerSequencia(pConexao, psSequencia).Proximo()) return false;
    DefinirSequencia(pConexao, psSequencia, *maior);
    return true;
}

// A sequence that stands anywhere but at the largest key of its table is set to it.
void SequenciaNoMaior(db::Connection& pConexao, const std::string& psSequencia, const std::string& psMaior) {
    std::optional<int64_t> maior = MaiorValor(pConexao, psMaior);
    if (!maior) return;
    EstadoSequencia e = LerSequencia(pConexao, psSequencia);
    if (!(e.chamado && e.ultimo == *maior)) DefinirSequencia(pConexao, psSequencia, *maior);
}

std::string NomeBanco(db::Connection& pConexao) {
    if (!pConexao.Settings().Database.empty()) return pConexao.Settings().Database;
    return pConexao.Query("SELECT current_database()").Fields(0).AsString();
}

// ---- how far a catalogue has got ---------------------------------------------------------------------
//
// Two records, kept apart on purpose. The counter in empresa (IDSCRIPTSERVICOS, IDSCRIPTPDV) is shared with
// the other programs of the family, which hold the real statements: it only ever moves over entries that do
// what those programs do at their numbers, so that they still apply every entry this program holds only as
// a stand-in. This program's own progress goes into a table of its own, one row per catalogue, with a
// signature of the catalogue's texts: a later start runs only what comes after it, and a build whose
// catalogue differs starts again from the shared counter.

constexpr const char* kCriaProgresso = R"(CREATE TABLE IF NOT EXISTS tavernel_catalogo (
  tca_ds_catalogo varchar(20) NOT NULL,
  tca_cd_proximo integer NOT NULL,
  tca_ds_assinatura varchar(16) NOT NULL,
  tca_ts_atualizacao timestamp without time zone NOT NULL DEFAULT now(),
  CONSTRAINT tavernel_catalogo_pkey PRIMARY KEY (tca_ds_catalogo)
))";

struct Catalogo {
    const char* nome; // the key of this program's progress
    std::vector<TEntradaCatalogo> entradas;
    const char* contador;     // its counter in empresa
    const char* contadorLido; // the counter as the catalogue reads it

    int64_t Total() const { return static_cast<int64_t>(entradas.size()); }
    // FNV-1a over every text and its end: stable from build to build, changed by any change of a text.
    std::string Assinatura() const {
        uint64_t h = 14695981039346656037ull;
        for (const auto& e : entradas) {
            for (unsigned char c : e.Texto)
                h = (h ^ c) * 1099511628211ull;
            h = (h ^ 0xffu) * 1099511628211ull;
        }
        static const char* kHex = "0123456789abcdef";
        std::string r(16, '0');
        for (int i = 15; i >= 0; --i, h >>= 4)
            r[i] = kHex[h & 0xf];
        return r;
    }
};

// Where this program left the catalogue: the number of the next entry, 0 when it never ran on this
// database (or the table cannot be read) or ran another form of the catalogue.
int64_t ProgressoProprio(db::Connection& pConexao, const Catalogo& c) {
    try {
        db::Result r = pConexao.Query("SELECT tca_cd_proximo, tca_ds_assinatura FROM tavernel_catalogo "
                                      "WHERE tca_ds_catalogo = $1",
                                      {std::string(c.nome)});
        if (r.IsEmpty() || r.Fields(1).AsString() != c.Assinatura()) return 0;
        return r.Fields(0).AsLargeInt();
    } catch (...) {
        return 0;
    }
}

// Records where this run left the catalogue: the next entry to run. A failure is logged and the run goes on
// (the next start then runs the catalogue again from the shared counter).
void GravarProgresso(db::Connection& pConexao, const Catalogo& c, int64_t anterior, int64_t proximo) {
    if (proximo == anterior || UtilsDB::CriacaoRecusada(pConexao, "criar a tabela tavernel_catalogo")) return;
    try {
        if (pConexao.Query("SELECT to_regclass('tavernel_catalogo') IS NULL").Fields(0).AsBoolean()) try {
                pConexao.Execute(kCriaProgresso);
            } catch (const std::exception& e) {
                if (UtilsDB::RecusaDeCriacao(pConexao, "criar a tabela tavernel_catalogo", e)) return;
                throw;
            }
        pConexao.Execute("INSERT INTO tavernel_catalogo (tca_ds_catalogo, tca_cd_proximo, tca_ds_assinatura) "
                         "VALUES ($1, $2, $3) ON CONFLICT (tca_ds_catalogo) DO UPDATE SET "
                         "tca_cd_proximo = EXCLUDED.tca_cd_proximo, "
                         "tca_ds_assinatura = EXCLUDED.tca_ds_assinatura, tca_ts_atualizacao = now()",
                         {std::string(c.nome), static_cast<long long>(proximo), c.Assinatura()});
    } catch (const std::exception& e) {
        EscreverLogErro(std::string("UtilsDB.AcertaBanco - progresso do catalogo ") + c.nome +
                        " nao registrado - " + e.what());
    }
}

// The shared counter's next value. It belongs to the family's programs, which may be newer than this build:
// beyond this catalogue it stays as it stands. Otherwise it moves from where it stood over the entries that
// do what those programs do, up to the first one held only by its number or the first one this run did not
// pass (parada).
int64_t ContadorCompartilhado(int64_t atual, const Catalogo& c, int64_t parada) {
    if (atual > c.Total()) return atual;
    int64_t novo = std::max<int64_t>(atual, 0);
    while (novo < parada && c.entradas[novo].Conhecida)
        ++novo;
    return std::max(novo, atual);
}

// The counter is only ever moved forward: a program of the family that moved it further meanwhile keeps
// its value. The numbers are this program's own.
std::string AvancarContador(const char* coluna, const char* lido, int64_t novo) {
    const std::string n = std::to_string(novo);
    return std::string("UPDATE empresa SET ") + coluna + " = " + n + " WHERE " + coluna + " IS NULL OR " +
           lido + " < " + n;
}

// Runs the catalogue from where it stands (the shared counter or this program's progress, whichever is
// further) to its end. What it passed is recorded (this program's progress, the shared counter moved over
// it), also when an entry left for the next start stopped it, unless the session ended: nothing of the
// catalogue is recorded on another session, and the next start runs it from where its progress stands.
// Raises EBloqueioEstrutura when it stopped, also at the counter's update. Under the catalogue's policy, the
// counter's update is logged and stopped as its entries are.
bool ExecutarCatalogo(db::Connection& pConexao, TExecutorEntradas& executor, const Catalogo& c,
                      int64_t contador) {
    const int64_t proprio = ProgressoProprio(pConexao, c);
    // A counter beyond the catalogue: a newer program of the family has applied all of it and more.
    int64_t parada = std::max<int64_t>({contador, proprio, 0});
    std::exception_ptr parou;
    try {
        for (; parada < c.Total(); ++parada)
            executor.Executar(static_cast<int>(parada), c.entradas[parada].Texto);
    } catch (const EBloqueioEstrutura&) {
        if (!executor.SessaoIntacta()) throw;
        parou = std::current_exception();
    }
    const int64_t proximo = std::min(parada, c.Total());
    GravarProgresso(pConexao, c, proprio, proximo);
    const int64_t novo = ContadorCompartilhado(contador, c, proximo);
    if (novo != contador) {
        const std::string avancar = AvancarContador(c.contador, c.contadorLido, novo);
        try {
            UtilsDB::ExecutarSqlDireto(avancar, pConexao, executor.Politica().AnunciaTexto);
        } catch (const std::exception& e) {
            // A till holding empresa, or the session gone, stops the update here as at an entry; what was
            // passed is recorded in this program's progress, and the next start moves the counter over it.
            AdiarSeParada(e, pConexao, executor.Politica().Linhas, avancar);
            throw;
        }
    }
    if (parou) std::rethrow_exception(parou);
    return proximo != proprio;
}

// The point-of-sale catalogue alone.
void AtualizaCatalogoPdv(db::Connection& pConexao) {
    TExecutorEntradas executor(pConexao, kEntradaCatalogoPdv);
    const Catalogo pdv{"PDV", EntradasCatalogoPdv(), "IDSCRIPTPDV", "abs(IDSCRIPTPDV)"};
    const int64_t contador = std::llabs(LerInteiroOuZero(pConexao, "SELECT IDSCRIPTPDV FROM empresa"));
    VerificaColunaOrigemPdv(pConexao);
    if (LinhasOrigemPdv(pConexao) == 0 || TituloAplicacao() == kTituloPdv)
        ExecutarCatalogo(pConexao, executor, pdv, contador);
}

// Runs the steps under the structure lock. What they raise is said once; the start goes on.
void SobBloqueioEstrutura(db::Connection& pConexao, const std::function<void()>& pPassos) {
    try {
        // Two processes updating at once clash on the catalogue rows they both change ("tuple concurrently
        // updated"): the second waits for the first, then finds the work done.
        UtilsDB::TBloqueioEstrutura bloqueio(pConexao);
        if (!bloqueio.Obtido()) return;
        pPassos();
    } catch (const EBloqueioEstrutura&) {
        // Logged at the entry; the start goes on, and the next one resumes there.
    } catch (const std::exception& x) {
        EscreverLogErro(std::string("UtilsDB.AcertaBanco - ERRO - ") + x.what());
    } catch (...) {
        EscreverLogErro("UtilsDB.AcertaBanco - ERRO - ");
    }
}

} // namespace

void UtilsDB::AcertaBanco(db::Connection& pconexao) {
    SobBloqueioEstrutura(pconexao, [&] {
        AtualizaScriptsServicos(pconexao);
        AtualizaScriptsPdv(pconexao);
    });
}

void UtilsDB::AtualizaCatalogos(db::Connection& pconexao) {
    SobBloqueioEstrutura(pconexao, [&] {
        AtualizaScriptsServicos(pconexao);
        AtualizaCatalogoPdv(pconexao);
    });
}

void AtualizaScriptsServicos(db::Connection& pConexao) {
    TExecutorEntradas executor(pConexao, kEntradaCatalogoServicos);
    const int64_t lido = LerInteiroOuZero(pConexao, "SELECT IDSCRIPTSERVICOS FROM empresa");
    const Catalogo servicos{"SERVICOS", EntradasCatalogo(TBlocoCatalogo::Servicos), "IDSCRIPTSERVICOS",
                            "IDSCRIPTSERVICOS"};

    VerificaColunaOrigemPdv(pConexao);
    // The database-level setting that new connections take, not this connection's: set with the run that
    // brings the catalogue forward, not again at every start.
    const std::string fuso = "definir o fuso horario do banco de dados (ALTER DATABASE)";
    if (LinhasOrigemPdv(pConexao) == 0 && ExecutarCatalogo(pConexao, executor, servicos, lido) &&
        !UtilsDB::CriacaoRecusada(pConexao, fuso)) {
        try {
            pConexao.Execute("ALTER DATABASE " + pConexao.QuoteIdentifier(NomeBanco(pConexao)) +
                             " SET timezone TO '" + FusoHorarioGmt() + "'");
        } catch (const std::exception& e) {
            // A login that does not own the database: said once, and the point-of-sale catalogue goes on.
            if (!UtilsDB::RecusaDeCriacao(pConexao, fuso, e) &&
                db::SqlState(e) != db::sqlstate::kInsufficientPrivilege)
                throw;
        }
    }

    try {
        SequenciaAcimaDoMaior(pConexao, "descontinuidade_encerrante_id_descontinuidade_seq",
                              "SELECT MAX(id_descontinuidade) FROM descontinuidade_encerrante");
    } catch (...) {
    }
}

void AtualizaScriptsPdv(db::Connection& pConexao) {
    AtualizaCatalogoPdv(pConexao);

    std::vector<std::string> registro;
    ListaScriptsSistema(&pConexao, registro);
    if (!TSistemaScriptBusiness::AtualizaEstruturaBanco(pConexao, &registro))
        throw EBloqueioEstrutura("registro de scripts interrompido por bloqueio");
    AcertaDados(pConexao);
}

void AcertaDados(db::Connection& pConexao) {
    // Sale codes are text and the point-of-sale programs also write codes that are not numbers ("S4"):
    // only the numeric ones can be behind the sequence.
    SequenciaAcimaDoMaior(pConexao, "public.pedido_codi_seq",
                          "SELECT MAX(CASE WHEN btrim(CODI::text) ~ '^[0-9]{1,18}$' "
                          "THEN btrim(CODI::text)::bigint END) FROM PEDIDO");
    SequenciaNoMaior(pConexao, "venda_motorista_vmo_cd_venda_motorista_seq",
                     "SELECT MAX(vmo_cd_venda_motorista) FROM venda_motorista");
    SequenciaNoMaior(pConexao, "sat_equipamento_sae_cd_sat_equipamento_seq",
                     "SELECT MAX(sae_cd_sat_equipamento) FROM sat_equipamento");

    const int64_t dias =
        pConexao.Query("SELECT unn_cd_pre_venda_dias_aberta FROM empresa").Fields(0).AsLargeInt();
    if (dias <= 0) return;
    // The days are bound; the log line shows their number where the statement has the parameter.
    auto vencidas = [](const std::string& psDias) {
        return "FROM movimento.prevenda WHERE CAST(pve_dt_venda AS date) <= CURRENT_DATE - " + psDias +
               " AND pve_fl_situacao <> 'C'";
    };
    const db::Params p{static_cast<long long>(dias)};
    if (pConexao.Query("SELECT 1 " + vencidas("$1::integer") + " LIMIT 1", p).IsEmpty()) return;
    auto cancelar = [&](const std::string& psInicio) {
        EscreverLog(psInicio + vencidas(std::to_string(dias)) + ")");
        UtilsDB::ExecutarSqlDireto(psInicio + vencidas("$1::integer") + ")", pConexao, false, p);
    };
    cancelar("UPDATE movimento.prevenda_item SET pvi_fl_situacao = 'C' WHERE pvi_cd_venda IN "
             "(SELECT pve_cd_venda ");
    cancelar(
        "UPDATE movimento.prevenda SET pve_fl_situacao = 'C' WHERE pve_cd_venda IN (SELECT pve_cd_venda ");
}

void AcertaSequenciasCofre(db::Connection& pConexao) {
    static const char* const kSequencias[][3] = {
        {"deposito_cofre_dec_cd_deposito_cofre_seq", "dec_cd_deposito_cofre", "deposito_cofre"},
        {"saque_cofre_saq_cd_saque_cofre_seq", "saq_cd_saque_cofre", "saque_cofre"},
        {"sangria_caixa_controle_seq", "controle", "sangria_caixa"},
    };
    for (const auto& s : kSequencias) {
        try {
            // A database without the table (the point of sale's own not made yet) has nothing to repair.
            if (!pConexao
                     .Query("SELECT to_regclass($1) IS NOT NULL AND to_regclass($2) IS NOT NULL",
                            {std::string(s[0]), std::string(s[2])})
                     .Fields(0)
                     .AsBoolean())
                continue;
            SequenciaAposMaiorChave(pConexao, s[0], s[2], s[1]);
        } catch (const std::exception& e) {
            EscreverLogErro(std::string("Sequencia ") + s[0] + " nao verificada: " + e.what());
        }
    }
}

bool SequenciaAposMaiorChave(db::Connection& pConexao, const std::string& psSequencia,
                             const std::string& psTabela, const std::string& psColuna) {
    return SequenciaAcimaDoMaior(pConexao, psSequencia, "SELECT MAX(" + psColuna + ") FROM " + psTabela);
}

std::string FusoHorarioGmt() {
    std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    // Minutes to add to local time to get UTC (positive west), in whole hours toward zero.
    const long bias = -local.tm_gmtoff / 60;
    return "GMT " + std::to_string(bias / 60);
}
