#include "foundation/ucUtilsDB_AcertaBanco.h"

#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB.h"

#include <cstdlib>
#include <ctime>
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

// Rows of the registry written by an updater of the point-of-sale family; a failed count counts none.
int64_t LinhasOrigemPdv(db::Connection& pConexao) {
    return std::llabs(
        LerInteiroOuZero(pConexao, "SELECT COUNT(*) FROM sistema_script WHERE scr_bl_origem_pdv = true"));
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

// A sequence that has fallen behind the largest key of its table is moved up to it.
void SequenciaAcimaDoMaior(db::Connection& pConexao, const std::string& psSequencia,
                           const std::string& psMaior) {
    std::optional<int64_t> maior = MaiorValor(pConexao, psMaior);
    if (!maior) return;
    if (*maior >= LerSequencia(pConexao, psSequencia).Proximo())
        DefinirSequencia(pConexao, psSequencia, *maior);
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

} // namespace

void UtilsDB::AcertaBanco(db::Connection& pconexao) {
    try {
        AtualizaScriptsServicos(pconexao);
        AtualizaScriptsPdv(pconexao);
    } catch (const std::exception& e) {
        EscreverLogErro(std::string("UtilsDB.AcertaBanco - ERRO - ") + e.what());
    } catch (...) {
        EscreverLogErro("UtilsDB.AcertaBanco - ERRO - ");
    }
}

void AtualizaScriptsServicos(db::Connection& pConexao) {
    int64_t contador = LerInteiroOuZero(pConexao, "SELECT IDSCRIPTSERVICOS FROM empresa");
    std::vector<std::string> lista;
    AdicionarTextosCatalogo(TBlocoCatalogo::Servicos, lista);
    const int64_t total = static_cast<int64_t>(lista.size());
    if (contador > total) contador = 0;

    VerificaColunaOrigemPdv(pConexao);
    if (LinhasOrigemPdv(pConexao) == 0) {
        for (int64_t i = std::max<int64_t>(contador, 0); i < total; ++i) {
            try {
                pConexao.Execute(lista[i]);
            } catch (const std::exception& e) {
                EscreverLog("Script não executado: " + lista[i] + " ### VALIDAÇÃO: " + e.what());
            }
        }
        if (total != contador)
            pConexao.Execute("UPDATE empresa SET IDSCRIPTSERVICOS = " + std::to_string(total));
        // The database-level setting that new connections take, not this connection's.
        pConexao.Execute("ALTER DATABASE " + pConexao.QuoteIdentifier(NomeBanco(pConexao)) +
                         " SET timezone TO '" + FusoHorarioGmt() + "'");
    }

    try {
        SequenciaAcimaDoMaior(pConexao, "descontinuidade_encerrante_id_descontinuidade_seq",
                              "SELECT MAX(id_descontinuidade) FROM descontinuidade_encerrante");
    } catch (...) {
    }
}

void AtualizaScriptsPdv(db::Connection& pConexao) {
    std::vector<std::string> lista;
    AdicionarTextosCatalogo(TBlocoCatalogo::PdvBloco1, lista);
    AdicionarTextosCatalogo(TBlocoCatalogo::PdvBloco2, lista);
    const int64_t contador = std::llabs(LerInteiroOuZero(pConexao, "SELECT IDSCRIPTPDV FROM empresa"));
    VerificaColunaOrigemPdv(pConexao);
    const int64_t linhasPdv = LinhasOrigemPdv(pConexao);
    ListaScriptsSistema(&pConexao, lista);
    const int64_t total = static_cast<int64_t>(lista.size());

    if (linhasPdv == 0 || TituloAplicacao() == kTituloPdv) {
        for (int64_t i = contador; i < total; ++i) {
            try {
                UtilsDB::ExecutarSqlDireto(lista[i], pConexao, true);
            } catch (const std::exception& e) {
                const std::string falha = e.what();
                // Tried once more as a query; whatever that does, the first failure is what is logged.
                try {
                    pConexao.Query(lista[i]);
                } catch (...) {
                }
                EscreverLog("Script não executado: " + lista[i] + " ### VALIDAÇÃO: " + falha);
            }
        }
        if (total != contador)
            UtilsDB::ExecutarSqlDireto("UPDATE empresa SET IDSCRIPTPDV = " + std::to_string(total), pConexao,
                                       true);
    }

    std::vector<std::string> registro;
    ListaScriptsSistema(&pConexao, registro);
    TSistemaScriptBusiness::AtualizaEstruturaBanco(pConexao, &registro);
    AcertaDados(pConexao);
}

void AcertaDados(db::Connection& pConexao) {
    SequenciaAcimaDoMaior(pConexao, "public.pedido_codi_seq", "SELECT MAX(CODI) FROM PEDIDO");
    SequenciaNoMaior(pConexao, "venda_motorista_vmo_cd_venda_motorista_seq",
                     "SELECT MAX(vmo_cd_venda_motorista) FROM venda_motorista");
    SequenciaNoMaior(pConexao, "sat_equipamento_sae_cd_sat_equipamento_seq",
                     "SELECT MAX(sae_cd_sat_equipamento) FROM sat_equipamento");

    const int64_t dias =
        pConexao.Query("SELECT unn_cd_pre_venda_dias_aberta FROM empresa").Fields(0).AsLargeInt();
    if (dias <= 0) return;
    const std::string vencidas =
        "FROM movimento.prevenda WHERE CAST(pve_dt_venda AS date) <= CURRENT_DATE - $1::integer "
        "AND pve_fl_situacao <> 'C'";
    const db::Params p{static_cast<long long>(dias)};
    if (pConexao.Query("SELECT 1 " + vencidas + " LIMIT 1", p).IsEmpty()) return;
    UtilsDB::ExecutarSqlDireto("UPDATE movimento.prevenda_item SET pvi_fl_situacao = 'C' "
                               "WHERE pvi_cd_venda IN (SELECT pve_cd_venda " +
                                   vencidas + ")",
                               pConexao, true, p);
    UtilsDB::ExecutarSqlDireto("UPDATE movimento.prevenda SET pve_fl_situacao = 'C' WHERE pve_cd_venda IN "
                               "(SELECT pve_cd_venda " +
                                   vencidas + ")",
                               pConexao, true, p);
}

std::string FusoHorarioGmt() {
    std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    // Minutes to add to local time to get UTC (positive west), in whole hours toward zero.
    const long bias = -local.tm_gmtoff / 60;
    return "GMT " + std::to_string(bias / 60);
}
