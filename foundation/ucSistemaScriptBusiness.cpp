#include "foundation/ucSistemaScriptBusiness.h"

#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucEntradaEstrutura.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucGlobalDb.h"
#include "foundation/ucIndicesServico.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The file that replaces the list in debug mode; only ever looked for beside the executable.
constexpr const char* kArquivoTeste = "TESTE_SCRIPT.txt";
// The version of the sibling point-of-sale program from which on its consistency re-run is no longer needed.
constexpr const char* kVersaoConsistente = "25.06.1.1";

constexpr const char* kCriaSistemaScript = R"(CREATE TABLE sistema_script (
  scr_cd_registro serial NOT NULL,
  scr_cd_id integer NOT NULL,
  scr_ts_cadastro timestamp without time zone DEFAULT now(),
  scr_ts_execucao timestamp,
  scr_ts_falha timestamp,
  scr_ds_app varchar(50),
  scr_ds_versao varchar(50),
  scr_ds_script text,
  scr_ds_falha text,
  scr_ds_md5 varchar(50),
  scr_cd_execucoes integer,
  scr_ts_atualizacao timestamp without time zone,
  CONSTRAINT sistema_script_pkey PRIMARY KEY (scr_cd_registro)
))";

constexpr const char* kCriaSistemaScriptHistorico = R"(CREATE TABLE sistema_script_historico (
  sch_cd_registro serial NOT NULL,
  sch_cd_id integer NOT NULL,
  sch_ts_cadastro timestamp without time zone DEFAULT now(),
  sch_ds_app varchar(50),
  sch_ds_versao varchar(50),
  sch_ds_script text,
  sch_ds_falha text,
  CONSTRAINT sistema_script_historico_pkey PRIMARY KEY (sch_cd_registro)
))";

// Width of the name and version columns of both tables.
constexpr int kColunaApp = 50;

std::string NomeAplicacao() {
    return Aplicacao ? Aplicacao->AppDef.InternalName : std::string();
}

std::string VersaoAplicacao() {
    return Aplicacao ? Aplicacao->AppDef.FileVersion : std::string();
}

// The lines of a text as the old string lists read them: LF or CR LF ends a line, and a line break at the
// very end does not start another line.
std::vector<std::string> Linhas(const std::string& psTexto) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio < psTexto.size()) {
        size_t fim = psTexto.find('\n', inicio);
        if (fim == std::string::npos) fim = psTexto.size();
        std::string linha = psTexto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas.push_back(std::move(linha));
        inicio = fim + 1;
    }
    return linhas;
}

} // namespace

// ---- module routines --------------------------------------------------------------------------------------

bool ColunaExiste(db::Connection& pConexao, const std::string& psTabela, const std::string& psColuna) {
    try {
        db::Result r = pConexao.Query("SELECT 1 FROM information_schema.columns "
                                      "WHERE lower(table_name) = $1 AND lower(column_name) = $2 LIMIT 1",
                                      {text::LowerCase(psTabela), text::LowerCase(psColuna)});
        return !r.IsEmpty();
    } catch (...) {
        return false;
    }
}

void VerificaColunaOrigemPdv(db::Connection& pConexao) {
    // One text, so that the column and the marking of the rows already there commit together.
    static const char* const kAcrescenta = "ALTER TABLE sistema_script ADD scr_bl_origem_pdv boolean;\n"
                                           "UPDATE sistema_script SET scr_bl_origem_pdv = true "
                                           "WHERE COALESCE(scr_ds_app, '') NOT ILIKE '%BrisoltPay%'";
    try {
        if (ColunaExiste(pConexao, "sistema_script", "scr_bl_origem_pdv")) return;
        pConexao.Execute(kAcrescenta);
    } catch (const std::exception& e) {
        // Without the column no entry can be recorded: the update stops here as it would at an entry, and
        // the next start adds it and runs the entries.
        AdiarSeParada(e, pConexao, TLinhasEntrada::Registro, kAcrescenta);
    } catch (...) {
    }
}

void ListaScriptsSistema(db::Connection* /*pConexao*/, std::vector<std::string>& pvLista) {
    AdicionarTextosCatalogo(TBlocoCatalogo::Registro, pvLista);
}

std::string LerArquivoTexto(const std::string& psArquivo) {
    fs::path caminho(psArquivo);
    if (!caminho.has_parent_path()) caminho = paths::BesideExe(psArquivo);
    std::error_code ec;
    if (!fs::exists(caminho, ec)) return "";
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream conteudo;
    if (in) conteudo << in.rdbuf();
    if (!in || in.bad()) throw EFOpenError("Cannot open file \"" + caminho.string() + "\"");
    return text::DecodeFileText(conteudo.str());
}

// ---- TSistemaScriptBusiness -------------------------------------------------------------------------------

bool TSistemaScriptBusiness::AtualizaEstruturaBanco(db::Connection& pconexao,
                                                    std::vector<std::string>* pvLista) {
    EscreverLogSistema("--> AtualizaEstruturaBanco");
    std::vector<std::string> listaRegistro;
    bool interrompido = false;
    std::unique_ptr<UtilsDB::TBloqueioEstrutura> bloqueio;
    try {
        bloqueio = std::make_unique<UtilsDB::TBloqueioEstrutura>(pconexao);
        if (!bloqueio->Obtido()) return true;
        if (!pvLista) {
            ListaScriptsSistema(&pconexao, listaRegistro);
            pvLista = &listaRegistro;
        }
        TSistemaScriptBusiness instancia(pconexao, pvLista);
        instancia.ExecutaScripts();
        interrompido = instancia.Interrompido();
    } catch (...) {
        // The caller goes on whatever happened here; the failing step has logged what it could.
    }
    // A session that ended during the update left it unfinished: the next start resumes it. The lock went
    // with the session; the sequences' repair below needs none and runs on a new one.
    if (!pconexao.Connected()) {
        interrompido = true;
        bloqueio.reset();
    }
    // Behind a table in use the indexes wait for the next start as well.
    if (!interrompido) CriaIndicesServico(pconexao);
    AcertaSequenciasCofre(pconexao);
    return !interrompido;
}

TSistemaScriptBusiness::TSistemaScriptBusiness(db::Connection& pConexao, std::vector<std::string>* pvLista)
    : FConexao(pConexao), FExecutor(pConexao, kEntradaRegistro), vLista(pvLista ? pvLista : &FListaPropria) {}

int64_t TSistemaScriptBusiness::ExecutarComando(const std::string& psSql, const db::Params& params) {
    return FConexao.Execute(psSql, params);
}

int TSistemaScriptBusiness::ExecutarConsulta(const std::string& psSql, const db::Params& params) {
    qryConsulta = db::Result();
    qryConsulta = FConexao.Query(psSql, params);
    return qryConsulta.RecordCount();
}

void TSistemaScriptBusiness::ExecutaScripts() {
    CarregaScriptsTeste();
    FInterrompido = false;
    try {
        const int primeiro = PreparaEstrutura();
        for (int i = primeiro; i < static_cast<int>(vLista->size()); ++i)
            ExecutaScript(i, vLista->at(i), false);
        VerificaInconsistencias();
    } catch (const EBloqueioEstrutura&) {
        FInterrompido = true;
    } catch (...) {
        // A failed read of the consistency re-run (or a number outside the list) ends the run quietly.
    }
}

void TSistemaScriptBusiness::CarregaScriptsTeste() {
    // Only a run in debug mode (the "DEBUG" switch or an attached debugger) takes the file, and only from
    // beside the executable: the service never runs SQL from a file.
    if (!ModoDebug()) return;
    const std::string conteudo = LerArquivoTexto(kArquivoTeste);
    if (conteudo.empty()) return;
    vLista->clear();
    for (const std::string& linha : Linhas(conteudo)) {
        if (linha.compare(0, 2, "--") == 0) continue;
        if (linha == "FIM") break;
        vLista->push_back(linha);
    }
}

int TSistemaScriptBusiness::PreparaEstrutura() {
    // A login that may not create them is told once per run, and the run ends here as it would.
    auto criar = [this](const char* psTabela, const char* psTexto) {
        if (TabelaExiste(FConexao, psTabela)) return;
        if (UtilsDB::CriacaoRecusada(FConexao, std::string("criar a tabela ") + psTabela))
            throw EDatabaseError(std::string("sem direito de criar ") + psTabela);
        try {
            ExecutarComando(psTexto);
        } catch (const std::exception& e) {
            UtilsDB::RecusaDeCriacao(FConexao, std::string("criar a tabela ") + psTabela, e);
            throw;
        }
    };
    criar("sistema_script", kCriaSistemaScript);
    criar("sistema_script_historico", kCriaSistemaScriptHistorico);
    VerificaColunaOrigemPdv(FConexao);
    ExecutarConsulta("SELECT MAX(scr_cd_id) FROM sistema_script");
    const int maior = qryConsulta.Fields(0).AsInteger();
    return maior > 0 ? maior + 1 : maior;
}

bool TSistemaScriptBusiness::ExecutaScript(int piNumero, const std::string& psScript, bool pbAtualizar) {
    // A script left for the next start raises here, unrecorded: a recorded failure is never tried again.
    const TResultadoEntrada resultado = FExecutor.Executar(piNumero, psScript);
    const bool executado = resultado.Executada;
    const std::string& falha = resultado.Falha;

    // Cut to their columns as the database counts: a program's name is its file's, which may be long.
    const std::string app = text::CutToColumn(NomeAplicacao(), kColunaApp, FConexao.Encoding());
    const std::string versao = text::CutToColumn(VersaoAplicacao(), kColunaApp, FConexao.Encoding());
    try {
        if (pbAtualizar) {
            const std::string desfecho =
                executado ? "scr_ts_execucao = now()" : "scr_ts_falha = now(), scr_ds_falha = $5";
            db::Params p{piNumero, psScript, app, versao};
            if (!executado) p.emplace_back(falha);
            ExecutarComando("UPDATE sistema_script SET scr_ds_script = $2, scr_ds_md5 = NULL, "
                            "scr_bl_origem_pdv = true, scr_ds_app = $3, scr_ds_versao = $4, "
                            "scr_ts_atualizacao = now(), scr_cd_execucoes = scr_cd_execucoes + 1, " +
                                desfecho + " WHERE scr_cd_id = $1",
                            p);
        } else if (executado) {
            ExecutarComando(
                "INSERT INTO sistema_script (scr_cd_id, scr_ds_script, scr_ds_app, scr_ds_versao, "
                "scr_bl_origem_pdv, scr_ds_md5, scr_cd_execucoes, scr_ts_execucao) "
                "VALUES ($1, $2, $3, $4, true, NULL, 1, now())",
                {piNumero, psScript, app, versao});
        } else {
            ExecutarComando(
                "INSERT INTO sistema_script (scr_cd_id, scr_ds_script, scr_ds_app, scr_ds_versao, "
                "scr_bl_origem_pdv, scr_ds_md5, scr_cd_execucoes, scr_ts_falha, scr_ds_falha) "
                "VALUES ($1, $2, $3, $4, true, NULL, 1, now(), $5)",
                {piNumero, psScript, app, versao, falha});
        }
        try {
            ExecutarComando("INSERT INTO sistema_script_historico (sch_cd_id, sch_ds_script, sch_ds_falha, "
                            "sch_ds_app, sch_ds_versao) VALUES ($1, $2, $3, $4, $5)",
                            {piNumero, psScript, db::Param(falha, db::ParamType::Text), app, versao});
        } catch (...) {
        }
    } catch (const std::exception& e) {
        EscreverLogSistema("Script falha ao registra sistema_script: " + std::to_string(piNumero) + " - " +
                           psScript + " ### VALIDAÇÃO: " + e.what());
        // Its record went with the session: the next start runs it again rather than this one going on
        // without the lock.
        if (MotivoAdiamento(e, FConexao) == TAdiamento::SessaoEncerrada) throw EBloqueioEstrutura(e.what());
    }
    return executado;
}

void TSistemaScriptBusiness::VerificaInconsistencias() {
    if (TituloAplicacao() != "MoravenPDV") return;
    ExecutarConsulta("SELECT VERSAO_MORAVENPDV FROM EMPRESA");
    const std::string versao = qryConsulta.Fields(0).AsString();
    // Compared as texts, character by character, as the sibling program does.
    if (versao.empty() || !(versao < kVersaoConsistente)) return;

    EscreverLogSistema("Script - VerificaInconsistencias - INICIO");
    ExecutarConsulta("SELECT scr_cd_id, scr_ds_script FROM sistema_script WHERE scr_bl_origem_pdv = true "
                     "ORDER BY scr_cd_id");
    // The first row of each number, in the order of the read.
    std::map<int, std::string> registrados;
    for (qryConsulta.First(); !qryConsulta.Eof(); qryConsulta.Next())
        registrados.emplace(qryConsulta.Fields(0).AsInteger(), qryConsulta.Fields(1).AsString());

    for (int i = 0; i < static_cast<int>(vLista->size()); ++i) {
        const std::string& entrada = (*vLista)[i];
        auto it = registrados.find(i);
        if (it == registrados.end()) {
            EscreverLogSistema("Script inconsistente (não encontrado): " + std::to_string(i) + " - " +
                               entrada);
            ExecutaScript(i, entrada, false);
        } else if (it->second != entrada) {
            EscreverLogSistema("Script inconsistente: " + std::to_string(i) + " - " + entrada);
            ExecutaScript(i, entrada, true);
        }
    }
    EscreverLogSistema("Script - VerificaInconsistencias - FIM");
}
