#pragma once
// Global helpers of the program: log writers, command-line switches and process control, text and number
// helpers, the application descriptor and message boxes, and the dataset XML recognisers.
// Each block below is kept by the module that implements it.
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// ---- log files -------------------------------------------------------------------------------------------
// One text file per hour: $MORAVEN_ROOT/LOG/<program>/yyyy/mm/dd/<program>_<y><m><d><h>.txt, each line
// "yyyy-mm-dd hh:nn:ss.zzz <message>" appended whole by one write, on disk when the writer returns. The
// file stays open between lines until the hour changes or the file is removed. Writers never throw.

// Appends the message with its accents replaced (RemoverAcentos); a blank message writes nothing.
void EscreverLog(const std::string& psMensagem);
// EscreverLog of "ERRO->" followed directly by the message.
void EscreverLogErro(const std::string& psMensagem);
// The writers' common step at a given moment (they pass Now()): the message is written as given, but that
// no text after a line break of it can read as a line of its own (a break followed by a time stamp is
// written "\\r" or "\\n"), control bytes other than CR, LF and tab are written as escapes ("\\x1b"), and
// a message past kMaxMensagemLog bytes is cut with its whole size said.
inline constexpr size_t kMaxMensagemLog = 64 * 1024;
void GravarLinhaLog(const std::string& psMensagem, TDateTime agora);
// A file of the program that could not be written (the hour log, the exception spool), said on standard
// error, which the service manager's journal keeps: "<program>: <o que> <file>: <cause>", the cause as the
// system gives it (files::Cause). Said once per key (the caller's: the hour file, the spool folder and the
// hour) and cause, so that a full disk or a read-only folder does not write one line per lost line.
void AvisarFalhaGravacao(const std::string& psChave, const std::string& psOQue, const std::string& psArquivo,
                         const std::error_code& ec);
// Path of the current hour's file; creates nothing.
std::string CaminhoArquivoLog();
std::string CaminhoArquivoLog(TDateTime agora);
// The executable's file name up to its first "." (the whole name when it has none), read once: a file
// replaced while the program runs leaves the name as it was.
std::string NomeExecutavel();
// Accented letters of the log's table replaced by their plain letter; every other character kept.
std::string RemoverAcentos(const std::string& psTexto);
// Trimmed, then "0" put in front until the length reaches the size; a longer text is kept whole.
std::string ZerosEsquerda(const std::string& psTexto, int piTamanho);

// ---- command line, debug mode, process control -----------------------------------------------------------

class TClientDataSet;

// With pbSomenteDebugger: whether a debugger is attached; otherwise that, or the switch "DEBUG" given.
bool ModoDebug(bool pbSomenteDebugger = false);
// True when a command-line parameter, parameter 0 included, equals the text exactly.
bool ParametroInformado(const std::string& psParametro);
// Logs "Reinicia Processo!" and ends this process, so that systemd restarts the service; never returns.
// Only the caller ends: a configuration or debug run that fails leaves a running service of the same
// executable alone (and the reverse).
[[noreturn]] void EncerrarProcesso();
// Puts the service's recovery settings into its installed systemd unit file (empty path: nothing to do):
// [Unit] StartLimitIntervalSec=0; [Service] Restart=always, RestartSec=500ms, TimeoutStopSec=900, so that
// every end of the process is answered by a restart after 500 ms, without limit (servicehost::
// RecoverySettings). The unit the program writes holds them already and is left untouched; one that lacks
// any gets them in one write of the whole file, its other lines kept. When that fails an error box says
// so; the installation is left as it is.
void ConfigurarRecuperacaoServico(const std::string& psArquivoUnidade);
// Key of section "SERVIDOR" of $MORAVEN_ROOT/Conf/Ip.ini, read when pbSempre or in debug mode and the file
// exists; else the default. A read error gives "".
std::string LerIpIni(const std::string& psChave, const std::string& psPadrao, bool pbSempre);
// While a debugger is attached: the dataset (binary packet, "<name>.xml") and the SQL text ("<name>", ".sql"
// added when the name has no ".") into the folder _Dados beside the executable. Errors are ignored.
void GravarDadosDebug(const TClientDataSet* pDataSet, const std::string& psNome, const std::string& psSql);

// ---- text and number helpers -----------------------------------------------------------------------------
// Lengths count UTF-16 units; "trimmed" drops characters of code 32 or below at both ends.

// Trimmed text followed by the fill text (size - length) times; a longer text comes back whole.
std::string CompletarDireita(const std::string& psTexto, const std::string& psCompletar, int piTamanho);
// Trimmed text cut to size, with the fill text put in front (size - trimmed length) times.
std::string CompletarEsquerda(const std::string& psTexto, const std::string& psCompletar, int piTamanho);
// Trimmed text cut to size, with blanks appended up to it.
std::string CompletarEspacos(const std::string& psTexto, int piTamanho);
std::string Replicar(const std::string& psTexto, int piQuantidade);
// One blank more than an even split in front, blanks behind up to the width; never cut.
std::string Centralizar(const std::string& psTexto, int piLargura);
// Trimmed text with zeros in front up to size; a longer one keeps its last size characters.
std::string ZerosEsquerdaFixo(const std::string& psTexto, int piTamanho);
// Without blanks and ( ) - . / \ { }, then trimmed.
std::string RemoverMascara(const std::string& psTexto);
std::string SomenteNumeros(const std::string& psTexto);
// Every occurrence replaced, left to right, case-sensitive.
std::string SubstituirTexto(const std::string& psTexto, const std::string& psProcurar,
                            const std::string& psSubstituir);
// Entries between the delimiters, blanks kept; "..." entries unquoted ("" inside for one quote).
std::vector<std::string> SepararTexto(char pDelimitador, const std::string& psTexto);
// 999.999.999-99 up to 11 characters, else 99.999.999/9999-99; the digits are not checked.
std::string FormatarCpfCnpj(const std::string& psTexto);
// Truncates toward zero to piDecimais (0 to 9; others raise EConvertError). The scaled value is cut only when
// its text under the process's format settings shows a comma, so 0.29 stays 0.29.
double TruncarDecimais(int piDecimais, bool pbMultiplicar, double pdValor);
Variant Iif(bool pbCondicao, const Variant& pVerdadeiro, const Variant& pFalso);

// ---- application descriptor, message boxes, status texts -------------------------------------------------

// The executable's version data (built-in constants of the build).
struct TEXEVersionData {
    std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
        OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild;
};

enum TipoControleMensagem { tpWindows, tpSistema, tpTouch, tpTimeTouch };

class TAplicacao {
public:
    int32_t CodigoRegistroSistema = 0; // key of this run's registry row, once the run manager stored it
    TEXEVersionData AppDef;
    TipoControleMensagem ControleMensagem = tpWindows;
};

// The process's descriptor: absent until InicializarAplicacao.
extern std::unique_ptr<TAplicacao> Aplicacao;

// Creates the descriptor when missing and fills its version data; FileVersion is always "25.06.1.1".
void InicializarAplicacao();
// Version data of a file into Aplicacao->AppDef (empty: the running executable). Only the running
// executable carries version data; any other file leaves the descriptor as it was.
void LerVersaoArquivo(const std::string& psArquivo);

// Modal boxes above every other window, titled with the product name (platform/ui chooses how they show).
class TMensagens {
public:
    TMensagens() = delete;
    // Shown only when the trimmed text is not empty; the text itself is shown untrimmed.
    static void MensagemAviso(const std::string& psMensagem);
    static void MensagemErro(const std::string& psMensagem);
    static void MensagemSistema(const std::string& psMensagem);
    static bool MensagemConfirmacao(const std::string& psMensagem, bool pbSimComoPadrao);
    // The edited text after OK; psConteudo after Cancel.
    static std::string MensagemDigitar(const std::string& psTitulo, const std::string& psSubTitulo,
                                       const std::string& psConteudo);
};

// Colours as the old forms stored them ($00BBGGRR); clHighlight stands for the system's highlight colour.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clHighlight = 0xFF00000D;

// One-letter status codes: "A" open, "C" cancelled, "B" settled, "X" blocked (compared exactly).
class TSituacao {
public:
    TSituacao() = delete;
    static TColor CorSituacao(const std::string& psSituacao);
    static bool isEditavel(const std::string& psSituacao);
    static std::string NomeSituacao(const std::string& psSituacao);
    // Select-list text naming the status of column psCampoOrigem as psCampoReferencia, and the sale kind
    // as TipoVenda; both arguments are column names, never values.
    static std::string MontaSqlSituacao(const std::string& psCampoOrigem,
                                        const std::string& psCampoReferencia);
};

// A rejection by the tax authority's service, with its XML.
class TRejeicaoSefazException : public Exception {
public:
    TRejeicaoSefazException(std::string ErrorMessage, std::string Xml, std::string AcaoRecomendada,
                            std::string Produto)
        : Exception(std::move(ErrorMessage)), Xml(std::move(Xml)),
          AcaoRecomendada(std::move(AcaoRecomendada)), Produto(std::move(Produto)) {}
    const char* ClassName() const noexcept override { return "TRejeicaoSefazException"; }
    std::string Xml, AcaoRecomendada, Produto;
};

// ---- dataset XML (EhXml, XmlParaJson) ---------------------------------------------------------------------

// The value's text begins with "<?xml" exactly. A null value raises EVariantError.
bool EhXml(const Variant& value);
// Dataset XML turned into JSON rows under the property (UtilsXE::CdsToJson, without the standard
// wrapping), as a text; any other value comes back unchanged.
Variant XmlParaJson(const Variant& value, const std::string& psPropriedade);

// ---- database helpers (TabelaExiste, ParametroConexao, CifrarHex) live in foundation/ucGlobalDb.h ---------
#include "foundation/ucGlobalImpressora.h" // receipt printer set-up: ModeloImpressora, CriarImpressoraDanfe
#include "foundation/ucGlobalRede.h" // machine identity, network lookups, JSON sender: IpLocal, EnviarPacoteJson
