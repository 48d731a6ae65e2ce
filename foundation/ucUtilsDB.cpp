#include "foundation/ucUtilsDB.h"

#include "foundation/ucEsperaBloqueio.h"
#include "foundation/ucGlobal.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/sigilo.h"
#include "platform/text.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

const char* const kSecaoBanco = "BANCO DE DADOS";
const char* const kErroConexao = "Erro ao conectar no banco de dados";

// A connection that did not open, its cause logged already.
struct EConexaoRecusada : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::mutex& Trava() {
    static std::mutex m;
    return m;
}
std::string& Titulo() {
    static std::string t;
    return t;
}
TFormularioConexao& Formulario() {
    static TFormularioConexao f;
    return f;
}
TAvisoEsperaEstrutura& AvisoEspera() {
    static TAvisoEsperaEstrutura a;
    return a;
}

// The id only names a connection in the log: it comes from the process-wide generator, not unique.
int NovoIdConexao() {
    static std::mt19937 gerador{std::random_device{}()};
    std::lock_guard<std::mutex> l(Trava());
    return std::uniform_int_distribution<int>(0, 999998)(gerador);
}

struct ConfigBanco {
    std::string ip, base, porta, usuario, senha;
};

// The connection file holds the database's password: one found readable by others (written under umask
// 022, copied) is made 0600 and said. One this process may not change is said once per hour and cause, not
// at every connection.
void SoDoDono(const std::string& caminho) {
    unsigned antes = 0;
    std::error_code ec;
    const bool mudou = files::MakePrivate(caminho, antes, ec);
    if (!mudou && !ec) return;
    char modo[8];
    std::snprintf(modo, sizeof modo, "%04o", antes);
    if (mudou) {
        EscreverLog("Arquivo de conexao " + caminho + " podia ser lido por outros usuarios (modo " + modo +
                    "): agora 0600, so o dono o le");
        return;
    }
    static std::mutex trava;
    static std::map<std::string, std::chrono::steady_clock::time_point> ditos;
    const std::string linha =
        "Arquivo de conexao " + caminho +
        " pode ser lido por outros usuarios e nao foi possivel deixa-lo 0600: " + files::Cause(ec);
    {
        std::lock_guard<std::mutex> l(trava);
        const auto agora = std::chrono::steady_clock::now();
        auto it = ditos.find(linha);
        if (it != ditos.end() && agora - it->second < std::chrono::hours(1)) return;
        if (ditos.size() >= 16) ditos.clear();
        ditos[linha] = agora;
    }
    EscreverLogErro(linha);
}

ConfigBanco LerConfigBanco(const std::string& caminho) {
    SoDoDono(caminho);
    TIniFile ini(caminho);
    // Its defaults would reach another server, database or user without a word.
    if (std::string erro = ini.ReadError(); !erro.empty()) throw Exception(erro);
    return {ini.ReadString(kSecaoBanco, "IP", "localhost"), ini.ReadString(kSecaoBanco, "NOME_BASE", "posto"),
            ini.ReadString(kSecaoBanco, "PORTA", "5432"), ini.ReadString(kSecaoBanco, "USUARIO", "postgres"),
            ini.ReadString(kSecaoBanco, "SENHA", "")};
}

// The server's message, with the password hidden should it ever carry it.
std::string SemSenha(std::string mensagem, const std::string& senha) {
    return sigilo::OcultarValores(std::move(mensagem), {senha});
}

// Makes and opens a connection; why it did not open (empty when it did) in motivo, whether the server
// refused the login in acessoRecusado, and the server's code for why it did not open in sqlstate.
std::unique_ptr<db::Connection> NovaConexao(bool& conectado, std::string& motivo, const std::string& Server,
                                            const std::string& DataBase, const std::string& Port,
                                            const std::string& psOrigem, const UtilsDB::TAcesso& acesso = {},
                                            bool* acessoRecusado = nullptr, std::string* sqlstate = nullptr) {
    auto conexao = std::make_unique<db::Connection>();
    conectado = false;
    motivo.clear();
    if (acessoRecusado) *acessoRecusado = false;
    if (sqlstate) sqlstate->clear();
    std::string senha;
    try {
        int id = NovoIdConexao();
        conexao->SetTag(id);
        EscreverLog("conexao_banco - Criando nova conexao - getConexao - (id_conexao: " + IntToStr(id) +
                    ") " + psOrigem);
        ConfigBanco config = LerConfigBanco(UtilsDB::CaminhoIniConexao());
        if (acesso.usuario) config.usuario = *acesso.usuario;
        if (acesso.senha) config.senha = *acesso.senha;
        senha = config.senha;
        db::ConnectionSettings s;
        s.Host = Server;
        s.Database = DataBase;
        s.Port = Port;
        s.User = config.usuario;
        s.Password = config.senha;
        s.ApplicationName = paths::ExeFileName();
        conexao->SetSettings(std::move(s));
        // Outside a scope that relies on its session, a statement goes on on a new session: said once.
        conexao->SetOnReplaced([id](const std::string& motivo) {
            EscreverLog("Conexao com o banco de dados encerrada pelo servidor (id_conexao: " + IntToStr(id) +
                        "): " + text::TrechoLog(motivo) + " - o comando segue em uma nova conexao");
        });
        conexao->Open();
        conectado = conexao->Connected();
        if (!conectado) {
            motivo = kErroConexao;
            EscreverLogErro(kErroConexao);
        }
    } catch (const std::exception& e) {
        conectado = false;
        motivo = SemSenha(e.what(), senha);
        if (acessoRecusado) *acessoRecusado = UtilsDB::AcessoRecusado(e);
        if (sqlstate) *sqlstate = db::SqlState(e);
        EscreverLogErro(std::string(kErroConexao) + ": " + motivo);
    }
    return conexao;
}

void MostrarFormularioConexao(const std::string& caminhoIni) {
    TFormularioConexao formulario;
    {
        std::lock_guard<std::mutex> l(Trava());
        formulario = Formulario();
    }
    if (!formulario) {
        // Nobody can fix the settings here (no form in this mode of the program): the caller gets the
        // connection unopened, as after a form closed without saving.
        EscreverLog("conexao_banco - Formulario de conexao indisponivel - " + caminhoIni);
        return;
    }
    formulario(caminhoIni);
}

} // namespace

std::string TituloAplicacao() {
    std::lock_guard<std::mutex> l(Trava());
    return Titulo();
}

void DefinirTituloAplicacao(const std::string& titulo) {
    std::lock_guard<std::mutex> l(Trava());
    Titulo() = titulo;
}

void RegistrarFormularioConexao(TFormularioConexao formulario) {
    std::lock_guard<std::mutex> l(Trava());
    Formulario() = std::move(formulario);
}

void RegistrarAvisoEsperaEstrutura(TAvisoEsperaEstrutura aviso) {
    std::lock_guard<std::mutex> l(Trava());
    AvisoEspera() = std::move(aviso);
}

namespace {

std::string ArquivoConexaoDoPrograma(const std::filesystem::path& pasta, const std::string& programa) {
    std::filesystem::path proprio = paths::FindNoCase(pasta, "Conf/" + programa + ".ini");
    // Whatever is at the name is the program's own file: one that cannot be read (a folder, a link whose
    // target is gone) is told by its reader, never passed over for the station's file and its database.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(proprio, ec))) return proprio.string();
    return paths::StationPath("Conf/PDVService.ini").string();
}

} // namespace

std::string UtilsDB::CaminhoIniConexao() {
    if (TituloAplicacao() == "MoravenPDV") return paths::StationPath("Conf/PDV.ini").string();
    return ArquivoConexaoDoPrograma(paths::ExeDir(), NomeExecutavel());
}

std::string UtilsDB::CaminhoIniConexaoDe(const std::filesystem::path& executavel) {
    // Started through a link, a program runs as the file the link names (paths::ExePath): its folder and
    // its name are that file's.
    std::error_code ec;
    std::filesystem::path programa = std::filesystem::canonical(executavel, ec);
    if (ec) programa = executavel;
    const std::string nome = programa.filename().string();
    return ArquivoConexaoDoPrograma(programa.parent_path(), nome.substr(0, nome.find('.')));
}

std::unique_ptr<db::Connection> UtilsDB::getConexao(const std::string& psOrigem) {
    return getConexao(false, psOrigem);
}

std::unique_ptr<db::Connection> UtilsDB::getConexao(bool& conectado, const std::string& Server,
                                                    const std::string& DataBase, const std::string& Port,
                                                    const std::string& psOrigem) {
    std::string motivo;
    return NovaConexao(conectado, motivo, Server, DataBase, Port, psOrigem);
}

std::unique_ptr<db::Connection> UtilsDB::getConexao(bool& conectado, std::string& motivo,
                                                    const std::string& Server, const std::string& DataBase,
                                                    const std::string& Port, const std::string& psOrigem) {
    return NovaConexao(conectado, motivo, Server, DataBase, Port, psOrigem);
}

std::unique_ptr<db::Connection> UtilsDB::getConexao(bool& conectado, std::string& motivo,
                                                    bool& acessoRecusado, const std::string& Server,
                                                    const std::string& DataBase, const std::string& Port,
                                                    const TAcesso& acesso, const std::string& psOrigem) {
    return NovaConexao(conectado, motivo, Server, DataBase, Port, psOrigem, acesso, &acessoRecusado);
}

std::unique_ptr<db::Connection> UtilsDB::getConexaoServidor(bool& conectado, std::string& motivo,
                                                            bool& acessoRecusado, const std::string& Server,
                                                            const std::string& psBanco,
                                                            const std::string& Port, const TAcesso& acesso,
                                                            const std::string& psOrigem) {
    std::vector<std::string> bancos;
    if (!text::Trim(psBanco).empty()) bancos.push_back(psBanco);
    for (const char* manutencao : {"postgres", "template1"})
        if (psBanco != manutencao) bancos.push_back(manutencao);
    std::unique_ptr<db::Connection> conexao;
    for (const std::string& banco : bancos) {
        std::string sqlstate;
        conexao =
            NovaConexao(conectado, motivo, Server, banco, Port, psOrigem, acesso, &acessoRecusado, &sqlstate);
        // The next database only where the server refused this one: it does not exist (3D000), this user
        // may not open it (42501) or it takes no connections (55000). A refused login, a server that does
        // not answer or any other failure is the answer.
        if (conectado || (sqlstate != db::sqlstate::kInvalidCatalogName &&
                          sqlstate != db::sqlstate::kInsufficientPrivilege &&
                          sqlstate != db::sqlstate::kObjectNotInPrerequisiteState))
            break;
    }
    return conexao;
}

bool UtilsDB::AcessoRecusado(const std::exception& e) {
    return db::Is<db::ELoginRefused>(e) || dynamic_cast<const EAcessoRecusado*>(&e) != nullptr;
}

std::string UtilsDB::OndeEstaoUsuarioESenha(const std::string& psCaminhoIni) {
    return "O servidor recusou o usuário ou a senha. Eles estão no arquivo " + psCaminhoIni + ", seção [" +
           kSecaoBanco + "], chaves USUARIO (o usuário) e SENHA (a senha).";
}

std::unique_ptr<db::Connection> UtilsDB::getConexao(bool vAbreConfigurador, const std::string& psOrigem) {
    const std::string caminho = CaminhoIniConexao();
    std::unique_ptr<db::Connection> conexao;
    bool recusado = false;
    try {
        ConfigBanco config = LerConfigBanco(caminho);
        bool conectado = false;
        std::string motivo;
        conexao =
            NovaConexao(conectado, motivo, config.ip, config.base, config.porta, psOrigem, {}, &recusado);
        if (!conectado) {
            // The cause is in the log already, once (NovaConexao). The server's own words tell the person
            // what to correct (password, port, host).
            if (!vAbreConfigurador) throw EConexaoRecusada(motivo.empty() ? kErroConexao : motivo);
            MostrarFormularioConexao(caminho);
        }
    } catch (const EConexaoRecusada& e) {
        if (recusado) throw EAcessoRecusado(std::string(kErroConexao) + ": " + e.what());
        throw Exception(std::string(kErroConexao) + ": " + e.what());
    } catch (const std::exception& e) {
        if (!vAbreConfigurador) {
            EscreverLogErro(std::string(kErroConexao) + ": " + e.what());
            if (AcessoRecusado(e)) throw EAcessoRecusado(std::string(kErroConexao) + ": " + e.what());
            throw Exception(std::string(kErroConexao) + ": " + e.what());
        }
        EscreverLogErro(std::string(kErroConexao) + ":" + e.what());
        MostrarFormularioConexao(caminho);
    }
    if (!conexao) conexao = std::make_unique<db::Connection>();
    return conexao;
}

void UtilsDB::RenovarSessao(db::Connection& pConexao) {
    if (pConexao.Check()) return;
    try {
        pConexao.Open();
    } catch (const std::exception& e) {
        // Said once, by the caller that gives up on its work for it (the worker's line before its restart).
        throw Exception(std::string(kErroConexao) + ": " + SemSenha(e.what(), pConexao.Settings().Password));
    }
}

void UtilsDB::beginTransacao(db::Connection& pConexao) {
    pConexao.StartTransaction();
}
void UtilsDB::commit(db::Connection& pConexao) {
    pConexao.Commit();
}
void UtilsDB::RollBack(db::Connection& pConexao) {
    pConexao.Rollback();
}

int UtilsDB::ExecutarSqlDireto(const std::string& psSql, db::Connection& conexao, bool pLog,
                               const db::Params& params) {
    if (pLog) EscreverLog(psSql);
    return static_cast<int>(conexao.Execute(psSql, params));
}

int UtilsDB::ExecutarSqlConteudoCampo(const std::string& psSql, db::Connection& conexao, bool pLog,
                                      const db::Params& params) {
    if (pLog) EscreverLog(psSql);
    try {
        db::Result r = conexao.Query(psSql, params);
        if (r.FieldCount() == 0) return 0;
        return r.Fields(0).AsInteger();
    } catch (const std::exception& e) {
        EscreverLogErro("SqlErro1 " + psSql + " - " + text::TrechoLog(e.what()));
        return 0;
    }
}

namespace {

// The program's own key spaces of PostgreSQL's two-key advisory locks ("TAVG", "TAVS"): the point-of-sale
// programs take none of these.
constexpr int32_t kChavesGravacao = 0x54415647;
constexpr int32_t kChavesEstrutura = 0x54415653;

} // namespace

void UtilsDB::BloquearGravacao(db::Connection& pConexao) {
    if (!pConexao.InTransaction())
        throw Exception("UtilsDB.BloquearGravacao: o bloqueio dos gravadores pede uma transacao aberta");
    try {
        // The wait alone is bounded: the transaction's own settings come back after the lock (a time-out
        // aborts the transaction, whose rollback puts them back as well).
        db::LockWait espera(pConexao, kEsperaGravacaoSegundos, db::SettingScope::Transaction);
        pConexao.Query("SELECT pg_advisory_xact_lock($1, $2)", {static_cast<int>(kChavesGravacao), 0});
    } catch (const db::ELockTimeout&) {
        throw ETravaGravacaoOcupada(
            "Outro processo do programa grava um movimento ou uma sangria neste banco de "
            "dados (bloqueio nao obtido em " +
            IntToStr(kEsperaGravacaoSegundos) + " s)");
    } catch (const db::EServerError& e) {
        // Cancelled by an administrator (or by a limit past the program's own): the step waits its turn at
        // the next pass as it would behind the lock.
        if (!db::Is<db::ECancelled>(e)) throw;
        throw EPassoAdiado("A espera pelo bloqueio dos gravadores foi interrompida pelo servidor (" +
                           text::TrechoLog(e.what()) + ")");
    }
}

namespace {

// A wait for another process's structure update ran out in this process: later tries do not wait again.
std::atomic<bool> g_esperaEstruturaEsgotada{false};

void Avisar(const std::string& psTexto) {
    TAvisoEsperaEstrutura aviso;
    {
        std::lock_guard<std::mutex> l(Trava());
        aviso = AvisoEspera();
    }
    if (aviso) aviso(psTexto);
}

// The process that holds the structure lock, as the server knows it.
std::string DonoBloqueioEstrutura(db::Connection& pConexao) {
    try {
        db::Result r = pConexao.Query(
            "SELECT a.pid, coalesce(a.application_name, ''), coalesce(host(a.client_addr), 'local'), "
            "coalesce(to_char(a.backend_start, 'DD/MM/YYYY HH24:MI:SS'), '') FROM pg_locks l "
            "JOIN pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted AND "
            "l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
            "l.classid::bigint = $1 AND l.objid::bigint = 0 AND l.objsubid = 2 LIMIT 1",
            {static_cast<int>(kChavesEstrutura)});
        if (r.IsEmpty()) return "processo nao identificado";
        return "pid " + r.Fields(0).AsString() + ", " + text::TrechoLog(r.Fields(1).AsString()) + " em " +
               r.Fields(2).AsString() + ", conectado desde " + r.Fields(3).AsString();
    } catch (const std::exception& e) {
        return "processo nao identificado: " + text::TrechoLog(e.what());
    }
}

} // namespace

int UtilsDB::TBloqueioEstrutura::EsperaSegundos() {
    bool janela;
    {
        std::lock_guard<std::mutex> l(Trava());
        janela = static_cast<bool>(AvisoEspera());
    }
    // The configuration program waits the short bound from its start on, before its window exists.
    const bool curta = ModoDebug() || janela || paths::ParamStr(1) == "CONFIG";
    return curta ? kEsperaEstruturaCurtaSegundos : kEsperaEstruturaSegundos;
}

UtilsDB::TBloqueioEstrutura::TBloqueioEstrutura(db::Connection& pConexao) : FConexao(pConexao) {
    uint64_t sessao = 0; // the session that took the lock
    auto tentar = [this, &sessao] {
        const bool obtido =
            FConexao.Query("SELECT pg_try_advisory_lock($1, 0)", {static_cast<int>(kChavesEstrutura)})
                .Fields(0)
                .AsBoolean();
        sessao = FConexao.Session();
        return obtido;
    };
    FObtido = tentar();
    if (!FObtido) {
        const std::string fica = "Outro processo do programa atualiza a estrutura do banco de dados; a "
                                 "atualizacao deste fica para o proximo inicio";
        if (g_esperaEstruturaEsgotada) {
            EscreverLog(fica + " (ja aguardou neste inicio)");
            return;
        }
        // Asked again and again rather than waited for: a wait is a statement in progress, and an index that
        // the other update builds concurrently waits for every statement in progress, this one included.
        const int limite = EsperaSegundos();
        const auto inicio = std::chrono::steady_clock::now();
        const auto fim = inicio + std::chrono::seconds(limite);
        const std::string aviso = "Aguardando outro processo do programa atualizar a estrutura do banco de "
                                  "dados (ate " +
                                  IntToStr(limite) + " s)";
        EscreverLog("Outro processo do programa atualiza a estrutura do banco de dados (" +
                    DonoBloqueioEstrutura(FConexao) + "): este aguarda ate " + IntToStr(limite) +
                    " s por ela");
        Avisar(aviso);
        try {
            while (!FObtido && std::chrono::steady_clock::now() < fim) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                Avisar(aviso);
                FObtido = tentar();
            }
        } catch (...) {
            Avisar("");
            throw;
        }
        Avisar("");
        const auto segundos =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio)
                .count();
        if (!FObtido) {
            g_esperaEstruturaEsgotada = true;
            EscreverLog(fica + " (aguardou " + IntToStr(static_cast<int>(segundos)) + " s)");
            return;
        }
        EscreverLog("Estrutura do banco de dados liberada pelo outro processo apos " +
                    IntToStr(static_cast<int>(segundos)) + " s");
    }
    // From here on the update relies on this session: it holds the lock.
    try {
        FSessao = std::make_unique<db::SessionBound>(FConexao);
    } catch (...) {
        FObtido = false;
        throw;
    }
    if (!FSessao->Intact() || FConexao.Session() != sessao) {
        FSessao.reset();
        FObtido = false;
        throw db::ESessionLost("The database session ended as it took the structure lock (" +
                               FConexao.LossReason() + ")");
    }
}

UtilsDB::TBloqueioEstrutura::~TBloqueioEstrutura() {
    if (!FObtido) return;
    try {
        // On a session that ended, the lock went with it: nothing to release, and no new session for it.
        if (FSessao && FSessao->Intact())
            FConexao.Query("SELECT pg_advisory_unlock($1, 0)", {static_cast<int>(kChavesEstrutura)});
    } catch (...) {
    }
}

namespace {

std::mutex& TravaRecusas() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::string>& Recusas() {
    static std::map<std::string, std::string> recusas;
    return recusas;
}
// The rights are the role's that the session acts as, on the server and database of the connection.
std::string PapelAtual(db::Connection& pConexao) {
    try {
        return pConexao.Query("SELECT current_user").Fields(0).AsString();
    } catch (...) {
        return pConexao.Settings().User;
    }
}
std::string ChaveRecusa(db::Connection& pConexao, const std::string& psObjeto) {
    const db::ConnectionSettings& s = pConexao.Settings();
    return s.Host + '\n' + s.Port + '\n' + s.Database + '\n' + PapelAtual(pConexao) + '\n' + psObjeto;
}

} // namespace

bool UtilsDB::CriacaoRecusada(db::Connection& pConexao, const std::string& psObjeto, std::string* psCausa) {
    std::lock_guard<std::mutex> l(TravaRecusas());
    auto it = Recusas().find(ChaveRecusa(pConexao, psObjeto));
    if (it == Recusas().end()) return false;
    if (psCausa) *psCausa = it->second;
    return true;
}

bool UtilsDB::RecusaDeCriacao(db::Connection& pConexao, const std::string& psObjeto, const std::exception& e,
                              bool pbEscrever) {
    if (db::SqlState(e) != db::sqlstate::kInsufficientPrivilege) return false;
    const std::string chave = ChaveRecusa(pConexao, psObjeto);
    {
        std::lock_guard<std::mutex> l(TravaRecusas());
        if (!Recusas().emplace(chave, e.what()).second) return false;
    }
    if (pbEscrever)
        EscreverLogErro("O usuario " + text::TrechoLog(PapelAtual(pConexao)) +
                        " do banco de dados nao tem direito de " + psObjeto + " (" +
                        text::TrechoLog(e.what()) +
                        "); nao se tenta de novo ate o proximo inicio: o dono do esquema executa uma vez as "
                        "instrucoes da secao \"Direitos do banco de dados\" do README");
    return true;
}

bool UtilsDB::RemoveConexao(db::Connection& pConexao) {
    EscreverLog("conexao_banco - Remove conexao - (id_conexao: " + std::to_string(pConexao.Tag()) + ") ");
    return true;
}
