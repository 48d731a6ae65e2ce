#pragma once
// Database connections of the program: the connection factory, transaction control, statements run
// directly, and the removal hook. Each owner of database work asks the factory for a connection of its own
// and frees it; no state is kept between calls.
#include "foundation/ucEsperaBloqueio.h"
#include "platform/db.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

// A step of a pass (the import, the sangrias) that this pass leaves to the next one, the station's database
// being sound: another process of the program holds the writers' lock, or a table's key sequence is behind it.
// A database error, so that whatever ends a pass on one lets it through; the worker ends only the step.
class EPassoAdiado : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    const char* ClassName() const noexcept override { return "EPassoAdiado"; }
};
// Another process of the program (the service, a DEBUG pass, the configuration program, a copy, another
// installation on the same database) holds the writers' lock longer than kEsperaGravacaoSegundos.
class ETravaGravacaoOcupada : public EPassoAdiado {
public:
    using EPassoAdiado::EPassoAdiado;
    const char* ClassName() const noexcept override { return "ETravaGravacaoOcupada"; }
};

// How long a writer waits for the writers' lock: the bound of the program's other lock waits.
inline constexpr int kEsperaGravacaoSegundos = kEsperaBloqueioSegundos;
// How long a start waits for another process's structure update before it leaves its own to the next start:
// the service kEsperaEstruturaSegundos, DEBUG and the configuration program kEsperaEstruturaCurtaSegundos.
// A process waits so once: after one wait ran out, its later tries ask once and go on.
inline constexpr int kEsperaEstruturaSegundos = 60;
inline constexpr int kEsperaEstruturaCurtaSegundos = 10;

// A window that shows the wait for another process's structure update: called on the waiting thread with
// the text to show when the wait begins and every 200 ms of it (so that the window can redraw), and with an
// empty text when it ends. Registering one makes the process wait the short bound. An empty function removes
// it.
using TAvisoEsperaEstrutura = std::function<void(const std::string& texto)>;
void RegistrarAvisoEsperaEstrutura(TAvisoEsperaEstrutura aviso);

class UtilsDB {
public:
    UtilsDB() = delete;

    // getConexao(false, psOrigem).
    static std::unique_ptr<db::Connection> getConexao(const std::string& psOrigem);
    // Reads the connection file and connects. Not open: without vAbreConfigurador raises Exception
    // "Erro ao conectar no banco de dados: " + the server's message; with it shows the connection form and
    // returns the connection unopened.
    static std::unique_ptr<db::Connection> getConexao(bool vAbreConfigurador, const std::string& psOrigem);
    // What getConexao(false, ...) raises when the server refused the login.
    class EAcessoRecusado : public Exception {
    public:
        using Exception::Exception;
        const char* ClassName() const noexcept override { return "EAcessoRecusado"; }
    };
    // Makes and opens a connection; never raises for a failed connection: conectado tells.
    static std::unique_ptr<db::Connection> getConexao(bool& conectado, const std::string& Server,
                                                      const std::string& DataBase, const std::string& Port,
                                                      const std::string& psOrigem);
    // The same, with why it did not open (the server's message, never the password; empty when it opened).
    static std::unique_ptr<db::Connection> getConexao(bool& conectado, std::string& motivo,
                                                      const std::string& Server, const std::string& DataBase,
                                                      const std::string& Port, const std::string& psOrigem);
    // The user and password of a connection: those of the connection file where they are not given.
    struct TAcesso {
        std::optional<std::string> usuario, senha;
    };
    // The same, with the user and password given, and whether the server refused the login
    // (AcessoRecusado).
    static std::unique_ptr<db::Connection> getConexao(bool& conectado, std::string& motivo,
                                                      bool& acessoRecusado, const std::string& Server,
                                                      const std::string& DataBase, const std::string& Port,
                                                      const TAcesso& acesso, const std::string& psOrigem);
    // The same, to reach the server for work on its list of databases, whatever databases the user may
    // open: through psBanco when given, else, or when the server refuses that database (missing, not to be
    // opened by this user, taking no connections), through the maintenance databases "postgres", then
    // "template1". What failed is the last database tried; a refused login or a server that does not
    // answer ends the tries.
    static std::unique_ptr<db::Connection> getConexaoServidor(bool& conectado, std::string& motivo,
                                                              bool& acessoRecusado, const std::string& Server,
                                                              const std::string& psBanco,
                                                              const std::string& Port, const TAcesso& acesso,
                                                              const std::string& psOrigem);
    // The server refused the login (SQLSTATE class 28: a wrong password, a user it does not know or its
    // access rules): what is to correct is the user or the password of the connection file.
    static bool AcessoRecusado(const std::exception& e);
    // Where the connection file keeps them, in the words the program shows.
    static std::string OndeEstaoUsuarioESenha(const std::string& psCaminhoIni);

    // Before work that follows a pause: reads whether the server or the network ended the connection's
    // session while it sat idle, and opens a new one in its place, which the connection's own line of a
    // replaced session says (the factory's, as for any statement that finds its session ended). Raises
    // Exception "Erro ao conectar no banco de dados: " + the server's message when no session opens, and
    // writes no line of its own: the caller that gives up says it.
    static void RenovarSessao(db::Connection& pConexao);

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

    // Inside the open transaction: waits, at most kEsperaGravacaoSegundos, for the writers' lock of the
    // database (a transaction-scoped PostgreSQL advisory lock on one key for the whole database), which the
    // commit or rollback releases. Every process of the program, whatever terminal its installation serves,
    // takes it before it stores a movement or issues a sangria: what these read (a movement stored under
    // the vendor's terminal, the pending deposits, the last printed number) is the whole database's, so the
    // duplicate test and the insert, or the pending test and the sangria, of one process never interleave
    // with another's. Raises ETravaGravacaoOcupada when the wait runs out.
    static void BloquearGravacao(db::Connection& pConexao);
    // Holds the database-wide lock of the structure update while it lives (a session-level advisory lock):
    // two starts at the same moment update the structure one after the other. A wait is logged when it
    // begins, naming the process that holds the lock, and lasts as long as the other update runs, up to
    // the bound above; past that Obtido() is false and the caller leaves its update to the next start (the
    // other process is making it). While it is held, the connection's session is not replaced: a statement
    // after the server ended it raises db::ESessionLost, so nothing of the update runs without the lock.
    class TBloqueioEstrutura {
    public:
        explicit TBloqueioEstrutura(db::Connection& pConexao);
        ~TBloqueioEstrutura();
        TBloqueioEstrutura(const TBloqueioEstrutura&) = delete;
        TBloqueioEstrutura& operator=(const TBloqueioEstrutura&) = delete;
        bool Obtido() const { return FObtido; }
        // How long this process waits for another's structure update (see kEsperaEstruturaSegundos).
        static int EsperaSegundos();

    private:
        db::Connection& FConexao;
        std::unique_ptr<db::SessionBound> FSessao;
        bool FObtido = false;
    };

    // Brings the database structure up to date from the script catalogues (defined with the updater).
    static void AcertaBanco(db::Connection& pconexao);
    // What this login may not do to the program's own structure on the connection's database (psObjeto:
    // "criar a tabela x", "criar o indice y", ...): a refusal for its rights (42501) is learnt once per run.
    // CriacaoRecusada answers, before the statement, whether it was refused already in this run (and the
    // server's words then);
    // RecusaDeCriacao, after a failure, records a refusal for rights and says it in one "ERRO->" line naming
    // the login, what it lacks and the server's words (pbEscrever false: the caller writes a line of its own),
    // true the first time only. Nothing is tried again within the run.
    static bool CriacaoRecusada(db::Connection& pConexao, const std::string& psObjeto,
                                std::string* psCausa = nullptr);
    static bool RecusaDeCriacao(db::Connection& pConexao, const std::string& psObjeto,
                                const std::exception& e, bool pbEscrever = true);
    // The catalogues alone, under the same lock and with the same lines: what the service's start runs
    // before the script registry, so that whatever mode starts first on a new database makes the service's
    // tables. Never raises.
    static void AtualizaCatalogos(db::Connection& pconexao);

    // The connection file that the settings-reading factory uses now: $MORAVEN_ROOT/Conf/PDV.ini under the
    // point-of-sale's title, else that of the running executable (CaminhoIniConexaoDe).
    static std::string CaminhoIniConexao();
    // The connection file of the program at executavel (the file it names when it is a link, as the program
    // started there sees itself): Conf/<its name up to the first point>.ini beside it when anything is at
    // that name, else $MORAVEN_ROOT/Conf/PDVService.ini. The one rule for the program's own factory, its
    // settings file and the configuration program, which edits the installed service's.
    static std::string CaminhoIniConexaoDe(const std::filesystem::path& executavel);
};
