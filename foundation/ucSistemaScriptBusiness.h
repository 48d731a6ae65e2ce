#pragma once
// Structure updater by script registry: applies a numbered list of SQL scripts to the station database
// and records every attempt in the database itself (sistema_script, one row per number, and
// sistema_script_historico, one row per attempt). A run starts after the highest number recorded by any
// application of the family, so each script is applied once per database.
#include "foundation/ucEntradaEstrutura.h"
#include "platform/db.h"

#include <string>
#include <vector>

class TSistemaScriptBusiness {
public:
    // The only entry point; pvLista null means the built-in registry list. Never throws: a failure of the
    // run's own steps ends it quietly and the caller goes on. False when a script did not get its lock in
    // time: the run stopped before it, and the next start runs it.
    static bool AtualizaEstruturaBanco(db::Connection& pconexao, std::vector<std::string>* pvLista = nullptr);

    // Borrows the connection and the list (a list of its own, empty, when pvLista is null).
    TSistemaScriptBusiness(db::Connection& pConexao, std::vector<std::string>* pvLista);

    void ExecutaScripts();
    // Whether the last ExecutaScripts stopped at a script that did not get its lock in time.
    bool Interrompido() const { return FInterrompido; }

private:
    int64_t ExecutarComando(const std::string& psSql, const db::Params& params = {});
    int ExecutarConsulta(const std::string& psSql, const db::Params& params = {});
    int PreparaEstrutura();
    bool ExecutaScript(int piNumero, const std::string& psScript, bool pbAtualizar);
    void VerificaInconsistencias();
    void CarregaScriptsTeste();

    db::Connection& FConexao;
    // Runs the scripts; every statement of the run waits at most 5 s for a lock on a table in use.
    TExecutorEntradas FExecutor;
    std::vector<std::string> FListaPropria;
    std::vector<std::string>* vLista;
    db::Result qryConsulta;
    bool FInterrompido = false;
};

// Whether information_schema.columns holds the column in any schema, names compared in lower case; false on
// any error.
bool ColunaExiste(db::Connection& pConexao, const std::string& psTabela, const std::string& psColuna);
// Adds scr_bl_origem_pdv to sistema_script when it is missing, marking the rows already there as rows of
// this updater's origin (all but those of the payment application). Errors are ignored but those that leave
// a structure update for the next start (a table in use past the lock bound, the session ended): then it
// logs the line an entry would and raises EBloqueioEstrutura.
void VerificaColunaOrigemPdv(db::Connection& pConexao);
// Appends the 74 entries of the registry list (numbers 0 to 73); the connection is not used.
void ListaScriptsSistema(db::Connection* pConexao, std::vector<std::string>& pvLista);
// The whole text of a file (a name without a folder is taken beside the executable), UTF-8 or read as
// Windows-1252; empty when the file does not exist. Raises EFOpenError when it exists and cannot be read.
std::string LerArquivoTexto(const std::string& psArquivo);
