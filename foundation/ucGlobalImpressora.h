#pragma once
// Receipt printer set-up that does not depend on the terminal's settings.
#include <memory>
#include <string>

namespace escpos {
class TPosPrinter;
class TDanfeEscPos;
} // namespace escpos

// The printer model number of a model name of the non-fiscal printer settings, compared without regard to
// case and untrimmed: "EPSON" 1, "BEMAFI32" 2, "DARUMA32" 3, "DIEBOLD" 5, "ELGIN32" 6, "CUSTOMPOS" 7,
// "ZJIANG" 9; any other name, the empty one included, 2.
int ModeloImpressora(const std::string& psModelo);

// A new report printer on the given printer with the system's fixed layout options; the caller frees it.
// Its site text is SITE of section "SERVICOS" in $MORAVEN_ROOT/Conf/Instalacao.ini (empty when absent).
std::unique_ptr<escpos::TDanfeEscPos> CriarImpressoraDanfe(escpos::TPosPrinter& pPosPrinter);
