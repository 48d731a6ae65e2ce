/*
 * Keeps the one run manager of a program, which records runs, the device and failures in the
 * database. CriarSistemaGerenciamento opens its connection; ServicoIniciar or AplicacaoIniciar
 * then update the database structure and enter the run in sistema_registro, whose key
 * Aplicacao->CodigoRegistroSistema holds (0 for no run). ServicoProcessar paces a service's
 * passes, and the closing calls write the end time. Failures go to sistema_exception directly, or
 * through spool files that the next start replays. FMutex guards the connection and the manager's
 * state; it is recursive because locked methods call each other.
 */
#include "service/ucSistemaGerenciamento.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucGlobalDb.h"
#include "foundation/ucLogs.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB.h"
#include "foundation/ucUtilsXE.h"
#include "persistence/ucGenericDao.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "service/ucSistemaDispositivoDao.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by MontaLinhaSpool and LerLinhaSpool. Any change to this text makes files already in the
// spool unreadable, and GravarExceptionLOGs removes those without writing a row.
const char* const kInicioSpool =
    "insert into sistema_exception (sie_cd_registro, sie_ts_evento, sie_ds_tipo, sie_ds_classe, sie_ds_unit, "
    "sie_ds_formulario, sie_ds_componente, sie_ds_descricao) values (";

// The direct insert of RegistrarException. Spooled failures use kInsertExceptionUmaVez instead,
// since a replay may meet a row it has already written.
const char* const kInsertException =
    "insert into sistema_exception (sie_cd_registro, sie_ts_evento, sie_ds_tipo, sie_ds_classe, sie_ds_unit, "
    "sie_ds_formulario, sie_ds_componente, sie_ds_descricao) values ($1, $2, $3, $4, $5, $6, $7, $8)";

// The primary key is the program name with the adapter address, which is why the device lookup
// goes by those two. sid_cd_codigo is a serial that the database fills when an insert leaves it
// out.
const char* const kCriaSistemaDispositivo =
    "CREATE TABLE public.sistema_dispositivo (  sid_cd_codigo                 SERIAL,  "
    "sid_cd_sistema_dispositivo    "
    "INTEGER,  sid_ds_sistema                VARCHAR(50),  sid_ds_dispositivo_mac        VARCHAR(250),  "
    "sid_ds_dispositivo_nome       VARCHAR(250),  sid_ds_versao                 VARCHAR(20),  "
    "sid_ts_cadastro        "
    "       TIMESTAMP WITHOUT TIME ZONE DEFAULT now(),  sid_ts_interacao              TIMESTAMP WITHOUT TIME "
    "ZONE "
    "DEFAULT now(),  sid_ds_bd                     VARCHAR(50),  sid_ds_ip_dispositivo         VARCHAR(20),  "
    "sid_ds_ip_bd                  VARCHAR(20),  sid_ds_ip_real                VARCHAR(20),  "
    "sid_bl_integracao      "
    "       boolean,   CONSTRAINT sistema_dispositivo_pkey PRIMARY KEY(sid_ds_sistema, "
    "sid_ds_dispositivo_mac));";

// Cut to the 200 characters of the exception log's name columns (in the spool's file); towards the
// database, to what its encoding counts.
std::string Cortar200(const std::string& s, text::DbEncoding e = text::DbEncoding::Utf8) {
    return text::CutToColumn(s, 200, e);
}

// Doubles each quote inside the value: D'Or becomes 'D''Or'. LerLinhaSpool undoes exactly this, so
// the two must change together.
std::string Citar(const std::string& s) {
    return "'" + text::ReplaceAll(s, "'", "''") + "'";
}

// A message on one line: the line breaks between its lines become one blank.
std::string UmaLinha(const std::string& s) {
    // The pair is replaced first: "a\r\nb" becomes "a b". In the other order the carriage return
    // would stay behind.
    return text::ReplaceAll(text::ReplaceAll(s, "\r\n", " "), "\n", " ");
}

// Holds whole seconds only, so two failures within one second carry the same stamp; the
// milliseconds survive only in the spool file's name.
std::string Carimbo(TDateTime t) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

// Widths of the run row's columns that take outside names: a Linux host name can hold 64 characters and a
// file name 255, and a value longer than its column would refuse the whole row.
constexpr int kColunaNomeIp = 50; // sre_ds_nomeip
constexpr int kColunaApp = 50;    // sre_ds_app

// Widths of the device record's text columns (the table's creating statement): the values are cut to them,
// the key's two included, so that the lookup finds the row the insert wrote.
constexpr int kColunaSistema = 50;          // sid_ds_sistema
constexpr int kColunaMac = 250;             // sid_ds_dispositivo_mac
constexpr int kColunaNomeDispositivo = 250; // sid_ds_dispositivo_nome
constexpr int kColunaVersao = 20;           // sid_ds_versao
constexpr int kColunaBanco = 50;            // sid_ds_bd
constexpr int kColunaIp = 20;               // sid_ds_ip_dispositivo, sid_ds_ip_bd, sid_ds_ip_real

// A value cut to its column, as a quoted text literal.
std::string CitarCortado(const std::string& s, int piColuna, text::DbEncoding e) {
    // Cut first, then quoted. The other way round the cut could drop the closing quote or split a
    // doubled one: at width 5, a'bcdef is cut to a'bcd and quoted as 'a''bcd'.
    return Citar(text::CutToColumn(s, piColuna, e));
}

// A static local to the function exists from the first call on, whatever the order in which other
// units are initialized. It is handed out by reference so that the functions below can fill and
// reset it.
std::unique_ptr<TSistemaGerenciamento>& Instancia() {
    static std::unique_ptr<TSistemaGerenciamento> instancia;
    return instancia;
}

} // namespace

int64_t MilissegundosPorSegundo() {
    // The environment variable is read once, at the first call; later changes to it have no
    // effect. An absent, unreadable or non-positive value gives 1000. With the variable at 10, a
    // pause of 30 seconds lasts 300 milliseconds.
    static const int64_t ms = [] {
        const char* v = std::getenv(kVariavelSegundoMs);
        int64_t n = 0;
        return v && TryStrToInt64(v, n) && n > 0 ? n : int64_t{1000};
    }();
    return ms;
}

// ---- spool line
// --------------------------------------------------------------------------------------------

std::string MontaLinhaSpool(const TLinhaSpool& l) {
    // The line has the look of an SQL statement, but the replay parses it and binds the values.
    // Only the run's key stands without quotes, and the line ends in CR LF.
    return std::string(kInicioSpool) + std::to_string(l.Registro) + ", " + Citar(l.Evento) + ", " +
           Citar(l.Tipo) + ", " + Citar(l.Classe) + ", " + Citar(l.Unit) + ", " + Citar(l.Formulario) + ", " +
           Citar(l.Componente) + ", " + Citar(l.Descricao) + ")\r\n";
}

// The exact inverse of MontaLinhaSpool. A false result may leave l partly filled, so its fields
// count only after true.
bool LerLinhaSpool(const std::string& t, TLinhaSpool& l) {
    const std::string inicio = kInicioSpool;
    if (t.compare(0, inicio.size(), inicio) != 0) return false;
    size_t i = inicio.size(), d = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    // At least one digit, at most 18: the largest such number, 999999999999999999, fits in 64
    // bits, so stoll below cannot overflow.
    if (i == d || i - d > 18) return false;
    l.Registro = std::stoll(t.substr(d, i - d));
    std::string* campos[] = {&l.Evento,     &l.Tipo,       &l.Classe,   &l.Unit,
                             &l.Formulario, &l.Componente, &l.Descricao};
    for (std::string* campo : campos) {
        // Each text field must follow its comma, blank and opening quote exactly. i never passes
        // the end of t, so compare does not throw; a line that stops early simply differs.
        if (t.compare(i, 3, ", '") != 0) return false;
        i += 3;
        campo->clear();
        for (;;) {
            if (i >= t.size()) return false;
            // Two quotes in a row are one quote of the value, and a single one ends the field:
            // 'it''s' is read as it's. A line that ends before the closing quote is refused above.
            if (t[i] == '\'') {
                if (i + 1 < t.size() && t[i + 1] == '\'') {
                    *campo += '\'';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            *campo += t[i++];
        }
    }
    // Nothing but the closing parenthesis and an optional line end may follow the last field, so a
    // second statement or line after it refuses the whole text.
    std::string resto = t.substr(i);
    return resto == ")\r\n" || resto == ")" || resto == ")\n";
}

// ---- manager
// -----------------------------------------------------------------------------------------------

void LiberarSistemaGerenciamento() {
    // Destroys the manager together with the connection it owns. References from
    // GetSistemaGerenciamento and pointers from SistemaGerenciamentoExistente are dangling
    // afterwards.
    Instancia().reset();
}

// Calling again with a manager in place answers true and opens nothing. When the connection fails,
// psMotivo holds the cause and no manager is kept, so a later call tries afresh.
bool CriarSistemaGerenciamento(std::string& psMotivo, bool* pbAcessoRecusado) {
    auto& instancia = Instancia();
    psMotivo.clear();
    if (pbAcessoRecusado) *pbAcessoRecusado = false;
    if (instancia) return true;
    EscreverLogSistema("SistemaGerenciamento - Criar");
    std::unique_ptr<db::Connection> conexao;
    try {
        conexao = UtilsDB::getConexao(false, "SistemaGerenciamento");
    } catch (const std::exception& e) {
        // The connection factory logged the cause; standard error says it too (AvisarFalhaConexaoInicial).
        psMotivo = text::TrechoLog(e.what());
        if (pbAcessoRecusado) *pbAcessoRecusado = UtilsDB::AcessoRecusado(e);
        return false;
    }
    // The constructor runs ValidaEstrutura on the new connection, so the device table is checked
    // before the manager is handed out.
    instancia = std::make_unique<TSistemaGerenciamento>(std::move(conexao));
    return true;
}

// Writes three lines, each starting with the program's name: the cause, the path of the connection
// file and the path of the log. The executable's file name stands in when NomeExecutavel() is
// empty.
void AvisarFalhaConexaoInicial(const std::string& psMotivo) {
    const std::string nome = NomeExecutavel().empty() ? paths::ExeFileName() : NomeExecutavel();
    const std::string texto = nome + ": " + psMotivo + "\n" + nome +
                              ": arquivo de conexao: " + UtilsDB::CaminhoIniConexao() + "\n" + nome +
                              ": log: " + CaminhoArquivoLog() + "\n";
    process::WriteStandardErrorNow(texto);
}

// Creates the manager on first use. Without a connection the process ends here, and the return
// relies on that: EncerrarProcesso must not come back, since there would be no manager to refer
// to.
TSistemaGerenciamento& GetSistemaGerenciamento() {
    std::string motivo;
    if (!CriarSistemaGerenciamento(motivo)) {
        AvisarFalhaConexaoInicial(motivo);
        EncerrarProcesso();
    }
    return *Instancia();
}

// Answers null when no manager exists and does not create one, for callers that must not open a
// connection or end the process.
TSistemaGerenciamento* SistemaGerenciamentoExistente() {
    return Instancia().get();
}

// Takes over the connection, which lives as long as the manager.
TSistemaGerenciamento::TSistemaGerenciamento(std::unique_ptr<db::Connection> pConexao)
    : FConexao(std::move(pConexao)) {
    FServicoInicializado = false;
    iProcessamentos = 0;
    ValidaEstrutura();
}

TSistemaGerenciamento::~TSistemaGerenciamento() = default;

std::string TSistemaGerenciamento::PastaSpool() {
    return paths::StationPath("LOG/PDV").string();
}

// Locks FMutex even when the caller already holds it, so that statements from several threads take
// turns on the one connection. A failing statement raises to the caller, and the callers here
// decide whether it matters.
void TSistemaGerenciamento::ExecutaSql(const std::string& psSql, bool pLog, const db::Params& params) {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    UtilsDB::ExecutarSqlDireto(psSql, *FConexao, pLog, params);
}

// An empty FileVersion counts as a description not filled in yet, so InicializarAplicacao runs in
// that case too and not only when Aplicacao is null.
void TSistemaGerenciamento::InicializarSistema() {
    if (!Aplicacao || Aplicacao->AppDef.FileVersion.empty()) InicializarAplicacao();
}

// With pbVerificaInicializado a repeated start answers true at once. Without it the whole start
// runs again and asks for a new row in sistema_registro.
bool TSistemaGerenciamento::ServicoIniciar(bool pbVerificaInicializado) {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    if (pbVerificaInicializado && FServicoInicializado) return true;
    FServicoInicializado = true;
    InicializarSistema();
    EscreverLogSistema("SistemaGerenciamento - ServicoIniciar");
    iProcessamentos = 0;
    // A zero time makes the device record due, so the first ServicoProcessar refreshes it without
    // waiting for the interval.
    HoraProcessamentoDispositivo = TDateTime();
    // The catalogues first: the registry's rows alone would leave a new database without the service's
    // tables.
    UtilsDB::AtualizaCatalogos(*FConexao);
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*FConexao);
    // The run is entered after the structure updates, so that its insert and the replay of the
    // spool meet the updated tables.
    RegistrarSistema(false);
    return true;
}

// Unlike the service's start, this one has no check for an earlier start, does not update the
// catalogues and refreshes the device record at once instead of leaving it to a processing pass.
bool TSistemaGerenciamento::AplicacaoIniciar() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    InicializarSistema();
    EscreverLogSistema("SistemaGerenciamento - IniciarAplicacao");
    HoraProcessamentoDispositivo = TDateTime();
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*FConexao);
    RegistrarSistema(true);
    RegistrarSistemaDispositivo();
    return true;
}

void TParada::Pedir() {
    {
        // The flag changes under the lock that Aguardar holds while it tests it. Without the lock
        // a stop could fall between that test and the sleep, and the wait would run its full time.
        std::lock_guard<std::mutex> trava(FTrava);
        FPedida = true;
    }
    FSinal.notify_all();
}

bool TParada::Pedida() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FPedida;
}

bool TParada::Aguardar(std::chrono::milliseconds pTempo) {
    std::unique_lock<std::mutex> trava(FTrava);
    // The predicate covers wake-ups without a stop and a stop asked for before the wait began. The
    // result is true when a stop was asked for and false when the time ran out.
    return FSinal.wait_for(trava, pTempo, [this] { return FPedida; });
}

// One pass of the service loop: refresh the device record if due, pause, count the pass. False
// means that a stop was asked for and the caller should leave its loop.
bool TSistemaGerenciamento::ServicoProcessar(int piSeguntosWait, TParada* pParada) {
    RegistrarSistemaDispositivo();
    if (pParada && pParada->Pedida()) return false;
    int processamentos;
    {
        // The counter is copied and the lock released before the pause. Held through it, the lock
        // would keep other threads from recording a failure or a user for the whole wait.
        std::lock_guard<std::recursive_mutex> trava(FMutex);
        processamentos = iProcessamentos;
    }
    // The first pass after ServicoIniciar finds the counter at 0 and goes on without a pause;
    // later passes wait first.
    if (processamentos > 0 && piSeguntosWait > 0) {
        EscreverLogSistema("SistemaGerenciamento - Servico aguardar " + std::to_string(piSeguntosWait) +
                           " segundos");
        const std::chrono::milliseconds pausa(piSeguntosWait * MilissegundosPorSegundo());
        // Without a TParada the sleep cannot be cut short and runs to its end.
        if (!pParada) {
            std::this_thread::sleep_for(pausa);
        } else if (pParada->Aguardar(pausa)) {
            // A stop (systemctl stop, an upgrade's restart) ends the service now, not after one more pass.
            EscreverLogSistema("SistemaGerenciamento - Servico parado durante a pausa");
            return false;
        }
    }
    std::lock_guard<std::recursive_mutex> trava(FMutex);
    // Counted only after the pause, so a pass that a stop interrupted does not raise the counter.
    ++iProcessamentos;
    EscreverLogSistema("SistemaGerenciamento - ServicoProcessar - " + std::to_string(iProcessamentos));
    return true;
}

// Answers true even when the end time could not be written: GravaEmcerramentoAplicacao logs that
// failure and does not raise.
bool TSistemaGerenciamento::ServicoFinalizar() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    EscreverLogSistema("SistemaGerenciamento - ServicoFinalizar");
    GravaEmcerramentoAplicacao();
    return true;
}

bool TSistemaGerenciamento::AplicacaoFinalizar() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    EscreverLogSistema("SistemaGerenciamento - FinalizarAplicacao");
    GravaEmcerramentoAplicacao();
    return true;
}

// Enters the run, then replays the spool. Nothing raised in here leaves the method: without a row
// the program goes on with CodigoRegistroSistema at 0, which turns off the recording of failures
// and users. Callers hold FMutex.
void TSistemaGerenciamento::RegistrarSistema(bool pbAplicacao) {
    try {
        EscreverLogSistema("SistemaGerenciamento - sistema_registro - gerar lançamento");
        InicializarSistema();
        // Cleared first, so that a failure further down cannot leave the key of an earlier run in
        // use.
        Aplicacao->CodigoRegistroSistema = 0;
        std::string versao;
        if (pbAplicacao) {
            versao = text::ReplaceAll(Aplicacao->AppDef.FileVersion, "1.0.0.0", "25.06.1.1");
        } else {
            versao = kVersaoServico;
            // Later readers (the device record, the structure updater) see the service's version.
            if (Aplicacao->AppDef.FileVersion != versao) Aplicacao->AppDef.FileVersion = versao;
        }
        // A blank InternalName is replaced by the executable's name, so the run can still be told
        // by its program.
        std::string app = text::Trim(Aplicacao->AppDef.InternalName).empty() ? NomeExecutavel()
                                                                             : Aplicacao->AppDef.InternalName;
        // Must come before the insert below: afterwards the newest row without an end time would
        // be this very run.
        DizerFimNaoRegistrado(text::Copy(NomeComputador(), 1, kColunaNomeIp), text::Copy(app, 1, kColunaApp),
                              pbAplicacao);
        // The key is the largest one plus one, which another program may take in between. With 41
        // as the largest, this run tries 42; if that insert fails because 42 is taken, the next
        // attempt reads 42 and tries 43. After five failed attempts, whatever their cause, the key
        // stays 0.
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            int chave =
                UtilsDB::ExecutarSqlConteudoCampo(
                    "select max(sre_cd_registro) sre_cd_registro from sistema_registro", *FConexao, false) +
                1;
            try {
                ExecutaSql(
                    "insert into sistema_registro (sre_cd_registro, sre_ts_inicio, sre_ds_ip, sre_ds_nomeip, "
                    "sre_ds_app, sre_ds_versao, sre_bl_aplicacao) values ($1, $2, $3, $4, $5, $6, $7)",
                    false,
                    {chave, Carimbo(Now()), IpLocal(),
                     text::CutToColumn(NomeComputador(), kColunaNomeIp, FConexao->Encoding()),
                     text::CutToColumn(app, kColunaApp, FConexao->Encoding()), versao, pbAplicacao});
                // Set only once the insert has gone through, so a key above 0 stands for a row
                // that exists.
                Aplicacao->CodigoRegistroSistema = chave;
                break;
            } catch (const std::exception&) {
                // Another program took the key meanwhile: read the largest one again.
            }
        }
        FRegistraException = Aplicacao->CodigoRegistroSistema > 0;
        // Runs even when this run got no row: each spool line carries the key of the run in which
        // it failed.
        GravarExceptionLOGs();
    } catch (...) {
    }
}

void TSistemaGerenciamento::DizerFimNaoRegistrado(const std::string& psNomeIp, const std::string& psApp,
                                                  bool pbAplicacao) {
    // The last run of this program on this computer (in this mode) without its end time ended without its
    // end: killed, the machine down, or the power gone. Other computers' runs go on meanwhile.
    try {
        db::Result r = FConexao->Query(
            "select sre_cd_registro, sre_ts_inicio, sre_ts_fim is null from sistema_registro where "
            "sre_ds_nomeip = $1 and sre_ds_app = $2 and sre_bl_aplicacao = $3 order by sre_cd_registro desc "
            "limit 1",
            {db::Param(psNomeIp, db::ParamType::Text), db::Param(psApp, db::ParamType::Text),
             db::Param(pbAplicacao)});
        // Only the newest matching run counts. If it has its end time, older ones without one are
        // not mentioned.
        if (r.IsEmpty() || !r.Fields(2).AsBoolean()) return;
        EscreverLog(
            "SistemaGerenciamento - a execucao anterior deste programa neste computador "
            "(sistema_registro " +
            r.Fields(0).AsString() + ", iniciada em " +
            (r.Fields(1).IsNull() ? std::string("data ignorada") : DateTimeToStr(r.Fields(1).AsDateTime())) +
            ") terminou sem registrar seu fim: foi interrompida (processo encerrado ou reiniciado apos uma "
            "falha, maquina desligada ou sem energia); o que ficou devido e retomado nesta execucao");
    } catch (const std::exception&) {
        // The run's row is written all the same.
    }
}

// Writes the end time that DizerFimNaoRegistrado looks for at the next start. Without a registered
// run there is nothing to close. The key is kept afterwards, so a failure during shutdown can
// still be recorded under this run.
void TSistemaGerenciamento::GravaEmcerramentoAplicacao() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    EscreverLogSistema("SistemaGerenciamento - sistema_registro - encerrar lançamento");
    if (!Aplicacao || Aplicacao->CodigoRegistroSistema == 0) return;
    try {
        ExecutaSql("update sistema_registro set sre_ts_fim = $1 where sre_cd_registro = $2", false,
                   {Carimbo(Now()), Aplicacao->CodigoRegistroSistema});
        EscreverLogSistema("SistemaGerenciamento - sistema_registro - encerrar lançamento - ok");
    } catch (const std::exception&) {
        EscreverLogSistema("ERRO->SistemaGerenciamento - sistema_registro - encerrar lançamento - falha");
    }
}

// Notes the user on the current run's row. Without a run it does nothing, and a failed update is
// dropped, so the caller is not told either way.
void TSistemaGerenciamento::RegistrarUsuario(const std::string& psUsuario) {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    if (!Aplicacao || Aplicacao->CodigoRegistroSistema == 0) return;
    try {
        ExecutaSql("update sistema_registro set sre_ds_usuario = $1 where sre_cd_registro = $2", false,
                   {psUsuario, Aplicacao->CodigoRegistroSistema});
    } catch (...) {
    }
}

// The order matters: the log line first, then the spool file, then the end of the process. The
// file needs no database, so a failure caused by a lost connection is kept as well and reaches
// sistema_exception at a later start.
void TSistemaGerenciamento::ServicoGerouException(const std::exception& E) {
    std::string classe = ExceptionClassName(E);
    EscreverLogSistema("ERRO->ServicoGerouException - " + classe + " Erro: " + text::TrechoLog(E.what()));
    RegistrarExceptionLOG("Erro", E.what(), classe, "", "", "");
    EncerrarProcesso();
}

// Writes the failure to a spool file and not to the database; GravarExceptionLOGs brings it in
// later. True means that the file was written, false that there is no run to file it under or that
// writing failed. Nothing is raised to the caller.
bool TSistemaGerenciamento::RegistrarExceptionLOG(const std::string& psTipo, const std::string& psDescricao,
                                                  const std::string& psClasse, const std::string& psUnit,
                                                  const std::string& psFormulario,
                                                  const std::string& psComponente) {
    try {
        if (!FRegistraException || !Aplicacao || Aplicacao->CodigoRegistroSistema == 0) return false;
        // One reading of the clock serves both the file's name and the stored stamp. The name has
        // fixed-width parts down to the millisecond (14:05:09.042 gives 140509042), so sorting by
        // name sorts by time.
        TDateTime agora = Now();
        const std::string nome = "LogRegSis_" + FormatDateTime("yyyymmdd_hhnnsszzz", agora);
        // A spool that cannot be written is said on standard error, once per hour and cause.
        auto falhou = [&](const std::error_code& ec) {
            AvisarFalhaGravacao("spool " + PastaSpool() + " " + FormatDateTime("yyyymmddhh", agora),
                                "exceção não gravada para sistema_exception:",
                                (fs::path(PastaSpool()) / (nome + ".log")).string(), ec);
            return false;
        };
        std::error_code ec;
        if (!files::CreateFolders(PastaSpool(), ec)) {
            falhou(ec);
            return false;
        }
        // The line keeps the key of the run that failed, so a replay in a later run still files it
        // under the right one. The class, unit, form and component are cut to 200 characters; the
        // description keeps its length.
        TLinhaSpool l{Aplicacao->CodigoRegistroSistema,
                      Carimbo(agora),
                      psTipo,
                      Cortar200(psClasse),
                      Cortar200(psUnit),
                      Cortar200(psFormulario),
                      Cortar200(psComponente),
                      UmaLinha(psDescricao)};
        // Two failures within one millisecond keep a file each: the name of one already written is never
        // taken again, nor is a link planted at a name followed.
        if (!files::WriteNew(PastaSpool(), nome, ".log", MontaLinhaSpool(l), ec).empty()) return true;
        falhou(ec);
        return false;
    } catch (...) {
        return false;
    }
}

namespace {

// The failure's row once: a row that a replay committed before it lost its answer, or before the process
// ended short of removing the file, is not written a second time (an empty text is stored as null). The
// values are bound, never run.
const char* const kInsertExceptionUmaVez =
    "insert into sistema_exception (sie_cd_registro, sie_ts_evento, sie_ds_tipo, sie_ds_classe, sie_ds_unit, "
    "sie_ds_formulario, sie_ds_componente, sie_ds_descricao) select $1::integer, $2::timestamp, $3::varchar, "
    "$4::varchar, $5::varchar, $6::varchar, $7::varchar, $8::text where not exists (select 1 from "
    "sistema_exception where sie_cd_registro = $1::integer and sie_ts_evento = $2::timestamp and "
    "coalesce(sie_ds_tipo, '') = coalesce($3::varchar, '') and coalesce(sie_ds_classe, '') = "
    "coalesce($4::varchar, '') and coalesce(sie_ds_unit, '') = coalesce($5::varchar, '') and "
    "coalesce(sie_ds_formulario, '') = coalesce($6::varchar, '') and coalesce(sie_ds_componente, '') = "
    "coalesce($7::varchar, '') and coalesce(sie_ds_descricao, '') = coalesce($8::text, ''))";

// Past this a file is no spool line the program wrote.
constexpr off_t kMaxArquivoSpool = 16 * 1024 * 1024;

// One spool file opened and locked for its replay: the descriptor holds an exclusive lock, so a second
// process replaying at the same moment passes the file over, and a file already removed by the process
// that held it is seen as such.
class TArquivoSpool {
public:
    explicit TArquivoSpool(const fs::path& pArquivo) {
        // O_NOFOLLOW makes the open fail on a link, O_NONBLOCK keeps it from hanging on a pipe,
        // and O_CLOEXEC keeps child processes from inheriting the descriptor and with it the lock.
        fd_ = ::open(pArquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return;
        struct stat st;
        // LOCK_NB gives up at once when another process holds the file. A link count of 0 means
        // that the file was removed between the open and the lock: its former holder had already
        // dealt with it, so it is let go.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_nlink == 0) {
            Fechar();
            return;
        }
        tamanho_ = st.st_size;
    }
    ~TArquivoSpool() { Fechar(); }
    // A copy would close the same descriptor a second time and drop the lock early.
    TArquivoSpool(const TArquivoSpool&) = delete;
    TArquivoSpool& operator=(const TArquivoSpool&) = delete;
    // Open, locked, and still at its name.
    bool Tomado() const { return fd_ >= 0; }
    // Reads the whole file through the locked descriptor. The size is checked before and again
    // while reading, because the file may have grown since it was opened; a read interrupted by a
    // signal is repeated.
    bool Conteudo(std::string& psTexto) const {
        if (tamanho_ > kMaxArquivoSpool) return false;
        psTexto.clear();
        char bloco[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, bloco, sizeof bloco);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            psTexto.append(bloco, static_cast<size_t>(n));
            if (psTexto.size() > static_cast<size_t>(kMaxArquivoSpool)) return false;
        }
    }

private:
    void Fechar() {
        // Closing the descriptor also releases the lock. Setting it to -1 makes Tomado() false and
        // a second call, such as the destructor's, do nothing.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    off_t tamanho_ = 0;
};

} // namespace

// Moves spooled failures into sistema_exception, oldest first. Each file is locked, parsed,
// inserted and only then removed. If the process ends between the insert and the removal, the next
// replay finds the equal row, adds none and removes the file.
void TSistemaGerenciamento::GravarExceptionLOGs() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    try {
        // In the order of their names, which is the order of the failures (the name holds their time).
        std::vector<fs::path> arquivos;
        std::error_code ec;
        // With an error code instead of an exception, a spool folder that does not exist yet gives
        // an empty list.
        for (const auto& entrada : fs::directory_iterator(PastaSpool(), ec)) {
            const std::string nome = entrada.path().filename().string();
            if (!text::StartsText("LogRegSis_", nome) || !text::EndsText(".log", nome)) continue;
            // Only files the program wrote: a link at a spool name is neither read nor removed.
            std::error_code e2;
            if (entrada.is_symlink(e2) || !entrada.is_regular_file(e2)) continue;
            arquivos.push_back(entrada.path());
        }
        std::sort(arquivos.begin(), arquivos.end());
        for (size_t n = 0; n < arquivos.size(); ++n) {
            const fs::path& arquivo = arquivos[n];
            const std::string nome = arquivo.filename().string();
            // Lives for one turn of the loop, so the lock lasts beyond the removal at its end and
            // no other process can take the file in between.
            TArquivoSpool spool(arquivo);
            if (!spool.Tomado()) continue; // gone, or another process replays it now
            std::string conteudo;
            TLinhaSpool l;
            // Only a file of exactly the spool line's form is taken: its values are bound, never run. Any
            // other text is none of the program's copies.
            if (!spool.Conteudo(conteudo) || !LerLinhaSpool(conteudo, l)) {
                std::error_code e2;
                fs::remove(arquivo, e2);
                continue;
            }
            auto gravar = [&] {
                // Cut again to what this database counts: a name of 200 characters may hold more bytes.
                const text::DbEncoding e = FConexao->Encoding();
                FConexao->Execute(kInsertExceptionUmaVez,
                                  {l.Registro, l.Evento, l.Tipo, Cortar200(l.Classe, e), Cortar200(l.Unit, e),
                                   Cortar200(l.Formulario, e), Cortar200(l.Componente, e), l.Descricao});
            };
            try {
                IncluirComChaveReparada(*FConexao, "sistema_exception", "sie_cd_exception", "", gravar);
            } catch (const std::exception& e) {
                // The file is the failure's only copy: it is removed once its row is there, never before.
                if (db::RefusedForItsValues(e, *FConexao)) {
                    EscreverLogSistema("ERRO->SistemaGerenciamento - sistema_exception - " + nome + " " +
                                       db::RefusalText(e, ", fica no spool " + PastaSpool()));
                    continue;
                }
                // The database is gone (a restart, a dropped network) or cannot take any row: this file and
                // the rest wait for the next start.
                EscreverLogSistema("ERRO->SistemaGerenciamento - sistema_exception - gravacao do spool "
                                   "interrompida em " +
                                   nome + ": " + text::TrechoLog(e.what()) + " - " +
                                   std::to_string(arquivos.size() - n) + " arquivo(s) ficam no spool " +
                                   PastaSpool() + " para o proximo inicio");
                // The count in the log line includes the current file: with 5 files and a stop at
                // n = 2, it says 5 - 2 = 3 remain.
                break;
            }
            std::error_code e2;
            // Reached only after the insert returned without an error.
            fs::remove(arquivo, e2);
        }
    } catch (...) {
    }
    // Outside the try, so it runs however the replay ended; recording is on exactly when this run
    // has its row.
    FRegistraException = Aplicacao && Aplicacao->CodigoRegistroSistema > 0;
}

// Writes the failure to the database at once, where RegistrarExceptionLOG leaves a file. It does
// nothing without a registered run, and an error of the insert does not reach the caller.
void TSistemaGerenciamento::RegistrarException(const std::string& psTipo, const std::string& psDescricao,
                                               const std::string& psClasse, const std::string& psUnit,
                                               const std::string& psFormulario,
                                               const std::string& psComponente) {
    std::lock_guard<std::recursive_mutex> trava(FMutex);
    if (!FRegistraException || !Aplicacao || Aplicacao->CodigoRegistroSistema == 0) return;
    FRegistraException = false; // a failure inside cannot record itself
    try {
        const text::DbEncoding codificacao = FConexao->Encoding();
        ExecutaSql(kInsertException, false,
                   {Aplicacao->CodigoRegistroSistema, Carimbo(Now()), psTipo,
                    Cortar200(psClasse, codificacao), Cortar200(psUnit, codificacao),
                    Cortar200(psFormulario, codificacao), Cortar200(psComponente, codificacao),
                    UmaLinha(psDescricao)});
    } catch (...) {
    }
    // Recording is switched on again even after a failed insert, so one failure does not silence
    // the later ones.
    FRegistraException = Aplicacao->CodigoRegistroSistema > 0;
}

// Creates the device table when it is missing. A standard exception is logged or taken as a
// refusal and does not leave the method, so the constructor that calls it still completes.
void TSistemaGerenciamento::ValidaEstrutura() {
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    try {
        if (TabelaExiste(*FConexao, "sistema_dispositivo") ||
            UtilsDB::CriacaoRecusada(*FConexao, "criar a tabela sistema_dispositivo"))
            return;
        // Two first starts at the same moment must not both create it.
        UtilsDB::TBloqueioEstrutura bloqueio(*FConexao);
        // Looked up again under the lock: another process may have created the table after the
        // first check, and the statement would then fail.
        if (!TabelaExiste(*FConexao, "sistema_dispositivo")) ExecutaSql(kCriaSistemaDispositivo, false);
    } catch (const std::exception& e) {
        if (UtilsDB::RecusaDeCriacao(*FConexao, "criar a tabela sistema_dispositivo", e)) return;
        EscreverLogSistema(std::string("ERRO->SistemaGerenciamento - ValidaEstrutura - falha ") + e.what());
    }
}

// ---- device record
// -----------------------------------------------------------------------------------------

void TSistemaGerenciamento::RegistrarSistemaDispositivo() {
    // Writes the device's row when it is due and then sends it. The two halves have a try block
    // each, so a failed write does not keep the row already stored from being sent.
    std::lock_guard<std::recursive_mutex> trava(FMutex);

    TDateTime agora = Now();
    // Due when the time was reset by a start or when the interval has passed. The interval is
    // scaled by MilissegundosPorSegundo(), so shortening the second shortens it as well.
    const bool devido = HoraProcessamentoDispositivo.Value <= 0 ||
                        agora >= IncMilliSecond(HoraProcessamentoDispositivo,
                                                kSegundosIntervaloDispositivo * MilissegundosPorSegundo());
    if (!devido) return;
    // Taken before the attempt: a failed one waits its interval as well.
    HoraProcessamentoDispositivo = agora;
    EscreverLogSistema("SistemaGerenciamento - RegistrarSistemaDispositivo - gerar lançamento");
    InicializarSistema();
    const text::DbEncoding codificacao = FConexao->Encoding();
    const std::string sistema = CitarCortado(Aplicacao->AppDef.InternalName, kColunaSistema, codificacao);
    std::string sql, consulta;
    // Declared outside the try, like the two texts above, because the sending half below needs the
    // code and the lookup after a failure too.
    int codigo = 0;
    try {
        const std::string mac = CitarCortado(EnderecoMac(0), kColunaMac, codificacao);
        consulta = "select sid_cd_codigo from sistema_dispositivo where sid_ds_sistema = " + sistema +
                   "  and sid_ds_dispositivo_mac = " + mac;
        // sql holds the statement being tried, first the lookup and later the update or insert, so
        // that the handler below can log the one that was under way.
        sql = consulta;
        EscreverLogSistema("SistemaGerenciamento - RegistrarSistemaDispositivo - consultaDispositivo - " +
                           consulta);
        codigo = UtilsDB::ExecutarSqlConteudoCampo(consulta, *FConexao, false);
        const std::string ipReal = CitarCortado(IpPublico(), kColunaIp, codificacao),
                          nome = CitarCortado(NomeComputador(), kColunaNomeDispositivo, codificacao),
                          versao = CitarCortado(Aplicacao->AppDef.FileVersion, kColunaVersao, codificacao),
                          banco = CitarCortado(ParametroConexao(*FConexao, "DataBase"), kColunaBanco,
                                               codificacao),
                          ipLocal = CitarCortado(IpLocal(), kColunaIp, codificacao),
                          servidor =
                              CitarCortado(ParametroConexao(*FConexao, "Server"), kColunaIp, codificacao);
        if (codigo != 0) {
            // An existing row gets fresh values and its integration flag back to false;
            // EnviarSistemaDispositivo sets the flag again after sending.
            sql = "update sistema_dispositivo set sid_bl_integracao = false , sid_ts_interacao = now() , "
                  "sid_ds_ip_real = " +
                  ipReal + ", sid_ds_dispositivo_nome = " + nome + ", sid_ds_versao = " + versao +
                  ", sid_ds_bd = " + banco + ", sid_ds_ip_dispositivo = " + ipLocal +
                  ", sid_ds_ip_bd = " + servidor + " where sid_cd_codigo = " + std::to_string(codigo);
        } else {
            EscreverLogSistema(
                "SistemaGerenciamento - RegistrarSistemaDispositivo - Incluir novo Dispositivo");
            // The code and the registration time are left out, so the defaults of the table fill
            // them in.
            sql = "insert into sistema_dispositivo (sid_ds_sistema, sid_ds_dispositivo_mac, "
                  "sid_ds_dispositivo_nome, "
                  "sid_ds_versao, sid_ts_interacao, sid_ds_bd, sid_ds_ip_dispositivo, sid_ds_ip_bd, "
                  "sid_ds_ip_real) values (" +
                  sistema + ", " + mac + ", " + nome + ", " + versao + ", " + "now(), " + banco + ", " +
                  ipLocal + ", " + servidor + ", " + ipReal + ")";
        }
        EscreverLogSistema("SistemaGerenciamento - RegistrarSistemaDispositivo - executa - " + sql);
        ExecutaSql(sql, false);
    } catch (const std::exception& e) {
        // One error line per failure; the statement follows as its detail.
        EscreverLogSistema(
            std::string("ERRO->SistemaGerenciamento - RegistrarSistemaDispositivo - falha ao gravar - ") +
            e.what());
        EscreverLogSistema("SistemaGerenciamento - RegistrarSistemaDispositivo - falha sql - " + sql);
    }
    try {
        TSistemaDispositivoDao dao(*FConexao, false);
        // After an insert codigo is still 0, because the database assigned the key; the same
        // lookup now finds it.
        if (codigo == 0 && !consulta.empty())
            codigo = UtilsDB::ExecutarSqlConteudoCampo(consulta, *FConexao, false);
        auto dispositivo = dao.Read(codigo);
        EnviarSistemaDispositivo(*dispositivo);
    } catch (const std::exception& e) {
        EscreverLogSistema(
            std::string("ERRO->SistemaGerenciamento - RegistrarSistemaDispositivo - falha - ") + e.what());
    }
}

void TSistemaGerenciamento::EnviarSistemaDispositivo(const TSistemaDispositivo& pDispositivo) {
    const std::string codigo = std::to_string(pDispositivo.sid_cd_codigo);
    // Read again as a raw row rather than taken from pDispositivo, because a null back-office id
    // must be told from a stored 0 and the record's integer member cannot show the difference.
    db::Result qry = FConexao->Query(" select * from sistema_dispositivo where sid_cd_codigo = " + codigo);
    if (qry.IsEmpty()) return;
    json::Value dados = json::Value::Object();
    const bool temId = !qry.FieldByName("sid_cd_sistema_dispositivo").IsNull();
    // The id goes out only when the row has one. Without it the answer is expected to bring one,
    // which is stored below.
    if (temId)
        dados.Add("sidCdSistemaDispositivo",
                  json::Value::String(qry.FieldByName("sid_cd_sistema_dispositivo").AsString()));
    static const std::pair<const char*, const char*> kMembros[] = {
        {"sidDsSistema", "sid_ds_sistema"},
        {"sidDsDispositivoMac", "sid_ds_dispositivo_mac"},
        {"sidDsDispositivoNome", "sid_ds_dispositivo_nome"},
        {"sidDsVersao", "sid_ds_versao"},
        {"sidDsBd", "sid_ds_bd"},
        {"sidDsIpDispositivo", "sid_ds_ip_dispositivo"},
        {"sidDsIpBd", "sid_ds_ip_bd"},
        {"sidDsIpReal", "sid_ds_ip_real"}};
    for (const auto& [membro, coluna] : kMembros)
        dados.Add(membro, json::Value::String(qry.FieldByName(coluna).AsString()));
    json::Value pacote = json::Value::Object();
    pacote.Add("dispositivoSistema", std::move(dados));
    EscreverLogSistema("SistemaGerenciamento - JsonSistemaDispostivo: " + pacote.ToJson());
    const std::string resposta = EnviarPacoteJson("MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO", pacote);
    // With an id already known, the answer's text is not looked at: EnviarPacoteJson returning
    // without raising is enough to set the flag. A stored 0 goes on to read an id from the answer,
    // as a null does.
    if (temId && qry.FieldByName("sid_cd_sistema_dispositivo").AsInteger() != 0) {
        ExecutaSql("update sistema_dispositivo set sid_bl_integracao = true  where sid_cd_codigo = " + codigo,
                   false);
        return;
    }
    // A missing or unreadable id becomes 0 and the row is left as it is, with its flag still
    // unset, until a later pass sends it again. An answer of 57 is stored and goes out with the
    // next package.
    int id = StrToIntDef(
        text::Trim(UtilsXE::getCampoJsonString(resposta, "SID_CD_SISTEMA_DISPOSITIVO", "OBJ")), 0);
    if (id > 0)
        ExecutaSql("update sistema_dispositivo set sid_cd_sistema_dispositivo = " + std::to_string(id) +
                       " , sid_bl_integracao = true " + " where sid_cd_codigo = " + codigo,
                   false);
}
