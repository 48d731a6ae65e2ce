#pragma once
// The receipt printer: an ESC/POS printer object and the report printer that prints free texts on it.
//
// Ports ("Porta"): "COMn" is the serial device /dev/ttyS(n-1), "LPTn" the parallel device /dev/lp(n-1);
// a path under /dev/ is a device file (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* set up as serial lines
// with the baud rate); "TCP:host[:port]" is a raw network printer (port 9100 when none is given);
// "RAW:queue" is a system print queue that takes raw data (sent through "lp -o raw"); "FILE:path", or any
// other text holding a "/", is a file the bytes are appended to. Any other text is no port (dtNenhum).
// Receipt text is UTF-8 here and goes to the printer in code page 850.
#include "platform/exceptions.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace escpos {

// Printer and port failures (opening, writing, a queue that refuses the job).
TAVERNEL_EXCEPTION(EPosPrinterException, Exception)

// Printer protocols by the numbers the printer settings use.
enum TPosPrinterModelo {
    ppEscPosEpson = 1,
    ppEscBematech = 2,
    ppEscDaruma = 3,
    ppEscDiebold = 5,
    ppEscEpsonP2 = 6,
    ppCustomPos = 7,
    ppEscZJiang = 9,
};

enum TDeviceType { dtNenhum, dtSerial, dtParalela, dtDispositivo, dtTCP, dtRaw, dtArquivo };

// Status flags, in this order.
enum TStatusImpressora {
    stErro,
    stApenasEscrita, // the port only takes data: no status can be asked
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura, // the printer did not answer the status request
    stSlip,
    stMICR,
    stAguardandoSlip,
    stTOF,
    stBOF,
};
constexpr int kQuantidadeStatus = stBOF + 1;
// What is waiting on a port before a status question (old answers) is read and dropped, up to these bounds;
// a port still sending past them belongs to no printer that can be asked, and the status is a read error.
constexpr size_t kMaxBytesDescarte = 4096;
constexpr int kMaxTempoDescarteMs = 500;
using TPosPrinterStatus = std::bitset<kQuantidadeStatus>;
// "stSemPapel", ...
std::string NomeStatus(TStatusImpressora flag);

// What a port text names: its kind and the device path, host and port or queue behind it.
struct TEnderecoPorta {
    TDeviceType Tipo = dtNenhum;
    std::string Caminho; // device or file path, host, or queue name
    int PortaTcp = 0;
};
TEnderecoPorta InterpretarPorta(const std::string& psPorta);

// Text from outside (ids, names, notes) as it may go into a printed text: control bytes other than line
// breaks become blanks and a tag the printer would obey ("<corte>") loses its "<", so the text can neither
// cut the paper nor open the drawer. The printer blanks control bytes in any text it prints as well.
std::string TextoExterno(std::string_view psTexto);

class Conexao;

class TPosPrinter {
public:
    struct TDevice {
        int Baud = 9600;
        int TimeOut = 60000;    // ms for opening the port and for each write
        int TempoStatus = 2000; // ms to wait for each status answer
    };
    struct TConfigLogo {
        bool IgnorarLogo = false;
        // Key codes of the logo stored in the printer's memory.
        int KeyCode1 = 32;
        int KeyCode2 = 32;
    };

    TPosPrinterModelo Modelo = ppEscBematech;
    std::string Porta;
    bool IgnorarTags = false; // true: tags in texts are printed as they are
    TDevice Device;
    bool CortaPapel = true;
    int LinhasEntreCupons = 0;     // blank lines fed before the paper is cut
    int LinhasBuffer = 0;          // lines sent at a time; 0: each print call is sent whole
    uint8_t EspacoEntreLinhas = 0; // line spacing in dots; 0: the printer's own
    int ColunasFonteNormal = 48;
    // On: the port is open only while something is sent or asked; Ativar checks that it can be opened.
    // Off: Ativar opens it and it stays open until Desativar.
    bool ControlePorta = false;
    // The printer's traffic is logged into this file when it is not empty.
    std::string ArqLOG;
    // When set, each line of the traffic ("PosPrinter: ...", without its time) goes to it instead of
    // ArqLOG, for a caller whose own log already holds its file open.
    std::function<void(const std::string&)> GravarLog;
    TConfigLogo ConfigLogo;

    TPosPrinter();
    ~TPosPrinter();
    TPosPrinter(const TPosPrinter&) = delete;
    TPosPrinter& operator=(const TPosPrinter&) = delete;

    TDeviceType DeviceType() const { return InterpretarPorta(Porta).Tipo; }
    // Characters per line of the normal font.
    int Colunas() const { return ColunasFonteNormal; }

    // Raise EPosPrinterException when the port cannot be opened (no port, device missing, refused).
    void Ativar();
    void Desativar();
    bool Ativo() const { return ativo_; }

    // Resets the printer and selects code page 850 and the line spacing.
    void Inicializar();
    // Lines of text ("\n" or "\r\n" between them), each ended by a line feed. Unless IgnorarTags, the tags
    // <n> bold, <s> underline, <e> double width, <a> double height, <c> condensed, <ce> centred, <ad>
    // right-aligned (each closed by </x>) and <corte> (cut here) are commands, in any letter case; any
    // other text between < and > is printed as it stands.
    void Imprimir(const std::string& psTexto);
    // The logo stored in the printer, unless ConfigLogo.IgnorarLogo.
    void ImprimirLogo();
    // Feeds LinhasEntreCupons lines and, when CortaPapel, cuts.
    void CortarPapel();
    // Bytes as they are.
    void EnviarComando(const std::string& bytes);
    // Asks the printer for its status (up to piTentativas times while it does not answer). A port that
    // cannot answer gives stApenasEscrita; no answer gives stErroLeitura.
    TPosPrinterStatus LerStatusImpressora(int piTentativas = 1);

    // The bytes of the operations above, for callers that send a whole job at once (EnviarComando).
    std::string MontarInicializacao() const;
    std::string MontarTexto(const std::string& psTexto) const;
    std::string MontarLogo() const;
    std::string MontarCorte() const;

private:
    void Abrir();
    void FecharSeControle();
    void Enviar(const std::string& bytes);
    void Log(const std::string& psMensagem) const;

    std::unique_ptr<Conexao> conexao_;
    bool ativo_ = false;
};

// Ways to describe a payment in the fiscal layouts.
enum TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };

// The report printer: prints free texts (management reports) on a POS printer. The layout options are
// those of the fiscal receipt layouts; the free-text report uses only the printer.
class TDanfeEscPos {
public:
    struct TCasasDecimais {
        int qCom = 2;   // quantities
        int vUnCom = 2; // unit prices
    };

    bool MostraStatus = false;
    bool ImprimeEmUmaLinha = false;
    std::string Site;
    std::string Sistema;
    TPosPrinter* PosPrinter = nullptr; // not owned
    std::vector<TDescricaoPagamento> DescricaoPagamentos{icaTipo};
    bool ImprimeNomeFantasia = false;
    TCasasDecimais CasasDecimais;

    // Prints the lines piVias times: each copy the logo (when pbLogo, unless the printer ignores it),
    // the lines left-aligned, then the paper feed and cut (when pbCorte). Raises EPosPrinterException
    // without a printer, and the printer's errors.
    void ImprimirRelatorio(const std::vector<std::string>& pLinhas, int piVias = 1, bool pbLogo = true,
                           bool pbCorte = true);
};

} // namespace escpos
