/*
 * Turns a configured model name into the printer library's model number and builds the receipt
 * report with its fixed layout; the two functions share no state, and only the second reads the
 * installation's settings file.
 */
#include "foundation/ucGlobalImpressora.h"

#include "platform/escpos.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <utility>

int ModeloImpressora(const std::string& psModelo) {
    static const std::pair<const char*, escpos::TPosPrinterModelo> modelos[] = {
        {"BEMAFI32", escpos::ppEscBematech}, {"DARUMA32", escpos::ppEscDaruma},
        {"DIEBOLD", escpos::ppEscDiebold},   {"EPSON", escpos::ppEscPosEpson},
        {"ELGIN32", escpos::ppEscEpsonP2},   {"ZJIANG", escpos::ppEscZJiang},
        {"CUSTOMPOS", escpos::ppCustomPos},
    };
    for (const auto& [nome, modelo] : modelos)
        if (text::AnsiSameText(psModelo, nome)) return modelo;
    // The table's first row doubles as the answer for unknown names, so reordering the rows
    // changes the default.
    return modelos[0].second;
}

std::unique_ptr<escpos::TDanfeEscPos> CriarImpressoraDanfe(escpos::TPosPrinter& pPosPrinter) {
    auto danfe = std::make_unique<escpos::TDanfeEscPos>();
    danfe->MostraStatus = true;
    danfe->ImprimeEmUmaLinha = true;
    danfe->Site = TIniFile(paths::StationPath("Conf/Instalacao.ini")).ReadString("SERVICOS", "SITE", "");
    danfe->Sistema = "BrisoltPDV";
    // Only the address is kept, so the printer must outlive the report.
    danfe->PosPrinter = &pPosPrinter;
    danfe->DescricaoPagamentos = {escpos::icaTipo, escpos::icaBandeira, escpos::icaAutorizacao};
    danfe->ImprimeNomeFantasia = true;
    danfe->CasasDecimais.qCom = 3;
    return danfe;
}
