#pragma once
// The report of a stored sangria, printed in the copies that its terminal's settings ask for (none for 0),
// each copy a print job of its own on the station terminal's receipt printer.
#include "platform/db.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace escpos {
class TPosPrinter;
}
class TSangria;
class TPdv;
class TFuncionario;
class TConfigPistaPDV;
class TNaoFiscalBusiness;

// What became of a report's copies.
struct TImpressaoSangria {
    int vias = 0;      // asked for by the terminal's settings
    int impressas = 0; // printed
    int arquivos = 0;  // written as report files under "SEM_IMPRESSAO"
    std::string pasta; // the folder of those files
    // Why a copy was neither printed nor written (the first cause), and the report file that then keeps the
    // report's text (empty when it could not be written either).
    std::string falha;
    std::string arquivoFalha;
    std::string causaArquivo; // why arquivoFalha could not be written
    bool Completa() const { return impressas + arquivos >= vias; }
};

class TSangriaBusiness {
public:
    // Reads the sangria by key with its terminal, operator, the terminal's settings and the printer
    // settings of the station's terminal; a failing read raises.
    TSangriaBusiness(db::Connection& pConexao, int32_t vIdSangria);
    ~TSangriaBusiness();

    // Builds the report and prints it; true when every copy printed (false also with no copy asked for).
    // A copy that could not be printed leaves the report's text in a report file (Impressao()).
    bool ImprimirRelatorioSangria();
    // What the last ImprimirRelatorioSangria did.
    const TImpressaoSangria& Impressao() const { return vImpressao; }
    const TSangria& Sangria() const { return *vSangria; }
    // The report's lines, as printed.
    std::vector<std::string> MontarRelatorio();
    // Appends the count of notes and coins, when the sangria has one; true when it added lines.
    bool ContagemCedulas(std::vector<std::string>& vTexto);

private:
    db::Connection* vConexao;
    std::unique_ptr<TSangria> vSangria;
    std::unique_ptr<TPdv> vPdv;
    std::unique_ptr<TFuncionario> vFuncionario;
    std::unique_ptr<TConfigPistaPDV> vConfigPistaPDV;
    std::unique_ptr<escpos::TPosPrinter> vDevice;
    std::unique_ptr<TNaoFiscalBusiness> vNaoFiscalBusiness;
    TImpressaoSangria vImpressao;
};
