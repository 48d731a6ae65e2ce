#pragma once
// Database connections of the program: the connection factory, transaction control, statements run
// directly, and the removal hook. Each owner of database work asks the factory for a connection of its own
// and frees it; no state is kept between calls.
#include "platform/db.h"

#include <functional>
#include <memory>
#include <string>

// The application's title, process-wide ("MoravenPDV" makes the factory read the point-of-sale
// application's connection file). Empty until set.
std::string TituloAplicacao();
void DefinirTituloAplicacao(const std::string& titulo);

// Shows the database connection form modally on the connection file given, with the configurator mode
// off. The form module registers it; the factory's form mode calls it.
using TFormularioConexao = std::function<void(const std::string& caminhoIni)>;
// An empty function removes the registration.
void RegistrarFormularioConexao(TFormularioConexao formulario);

class UtilsDB {
public:
    UtilsDB() = delete;

    // getConexao(false, psOrigem).
    static std::unique_ptr<db::Connection> getConexao(const std::string& psOrigem);
    // Reads the connection file and connects. Not open: without vAbreConfigurador raises Exception
    // "Erro ao conectar no banco de dados: " + the server's message; with it shows the connection form and
    // returns the connection unopened.
    static std::unique_ptr<db::Connection> getConexao(bool vAbreConfigurador, const std::string& psOrigem);
    // Makes and opens a connection; never raises for a failed connection: conectado tells.
    static std::unique_ptr<db::Connection> getConexao(bool& conectado, const std::string& Server,
                                                      const std::string& DataBase, const std::string& Port,
                                                      const std::string& psOrigem);
    // The same, with why it did not open (the server's message, never the password; empty when it opened).
    static std::unique_ptr<db::Connection> getConexao(bool& conectado, std::string& motivo,
                                                      const std::string& Server, const std::string& DataBase,
                                                      const std::string& Port, const std::string& psOrigem);

    static void beginTransacao(db::Connection& pConexao);
    static void commit(db::Connection& pConexao);
    static void RollBack(db::Connection& pConexao);

    // Rows affected; errors reach the caller. The text runs as written: values go in params.
    static int ExecutarSqlDireto(const std::string& psSql, db::Connection& conexao, bool pLog,
                                 const db::Params& params = {});
    // First column of the first row as an integer: 0 for no row, a null, or any error (logged).
    static int ExecutarSqlConteudoCampo(const std::string& psSql, db::Connection& conexao, bool pLog,
                                        const db::Params& params = {});
    // Only logs; the caller still frees the connection. The result means nothing.
    static bool RemoveConexao(db::Connection& pConexao);

    // Brings the database structure up to date from the script catalogues (defined with the updater).
    static void AcertaBanco(db::Connection& pconexao);

    // The connection file that the settings-reading factory uses now.
    static std::string CaminhoIniConexao();
};
