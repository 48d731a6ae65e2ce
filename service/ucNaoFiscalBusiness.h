#pragma once
// Texts that are not fiscal documents (the sangria report) printed on the station terminal's receipt
// printer as management reports, with the company's header and a date line when asked; with the switch
// "SEM_IMPRESSAO" each text goes to a file in Relatorios beside the executable instead.
// Tests: tests/service/ucSangriaBusiness_test.cpp and printer_talker_test.cpp.
#include "platform/db.h"

#include <memory>
#include <string>
#include <vector>

namespace escpos {
class TPosPrinter;
}
class TConfigPistaNaoFiscal;
class TEmpresa;

class TNaoFiscalBusiness {
public:
    // Reads the station terminal's printer settings and the company; without pDevice the printer object is
    // built from the settings. The printer object is owned either way.
    TNaoFiscalBusiness(db::Connection& pConexao, std::unique_ptr<escpos::TPosPrinter> pDevice = nullptr);
    ~TNaoFiscalBusiness();

    // True when everything asked for was printed. Printer trouble is logged and answered with false;
    // pTexto itself is never changed.
    bool ImprimeTexto(const std::vector<std::string>& pTexto, bool pRepete, bool pCabecalho,
                      bool pCabecalhoRodapeTef);

    escpos::TPosPrinter& Device() { return *vDevice; }

    // What the last ImprimeTexto did with its text: the report file it wrote in place of printing (empty
    // when none), and why it did not print (the log line that told it; empty when nothing failed).
    const std::string& UltimoArquivo() const { return vUltimoArquivo; }
    const std::string& UltimaFalha() const { return vUltimaFalha; }

    // Writes the text into a new report file of PastaRelatorios(), as under "SEM_IMPRESSAO"; its path, or
    // empty when it could not be written.
    std::string GravarArquivo(const std::vector<std::string>& pTexto);
    // Why the last GravarArquivo wrote no file (empty when it wrote one).
    const std::string& FalhaArquivo() const { return vFalhaArquivo; }

    // The folder of the report files.
    static std::string PastaRelatorios();

private:
    // Logs why the text was not (wholly) printed and keeps it for UltimaFalha().
    void Falha(const std::string& psLinha);

    db::Connection* vConexao;
    std::unique_ptr<escpos::TPosPrinter> vDevice;
    std::unique_ptr<TConfigPistaNaoFiscal> vConfiguracaoNaoFiscal;
    std::unique_ptr<TEmpresa> vEmpresa;
    std::string vUltimoArquivo;
    std::string vUltimaFalha;
    std::string vFalhaArquivo;
};
