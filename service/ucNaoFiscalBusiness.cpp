/*
 * Prints a list of text lines on the receipt printer, or writes them to a file when the program
 * runs with SEM_IMPRESSAO. The settings, the printer and the company record are obtained once, at
 * construction, and serve every later print. A print opens the port, checks the printer's status,
 * adds the header and footer asked for, sends one or two copies and closes the port. The result is
 * read from the return value together with vUltimoArquivo and vUltimaFalha: false with a file name
 * means that the text went to a file, not that it was lost.
 */
#include "service/ucNaoFiscalBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/escpos.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "records/ucEmpresaDao.h"
#include "service/ucConfigPistaNaoFiscal.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Closes the port when the print job ends, also on an error.
struct PortaAberta {
    escpos::TPosPrinter& device;
    // An exception leaving a destructor would end the process, so a failing close is swallowed and
    // the result of the print stands.
    ~PortaAberta() {
        try {
            device.Desativar();
        } catch (...) {
        }
    }
};

// "CNPJ:" and the CNPJ on the left, "IE:" and the registration without its mask on the right, on one line
// exactly as wide as the paper when both fit with a blank between them; else the registration goes on the
// next line, right-aligned. Neither is ever cut: a cut number is not the station's.
std::vector<std::string> LinhasCnpjIe(const std::string& psCnpj, const std::string& psIe, int piColunas) {
    const std::string cnpj = "CNPJ:" + text::Trim(psCnpj);
    const std::string ie = "IE:" + RemoverMascara(psIe);
    // With 48 columns, a CNPJ part of 23 characters and an IE part of 15, 10 blanks remain and one
    // line is filled exactly. With 32 columns the result is -6, so two lines are returned and the
    // second starts with 17 blanks.
    const int livres = piColunas - text::Length(cnpj) - text::Length(ie);
    if (livres >= 1) return {cnpj + Replicar(" ", livres) + ie};
    return {cnpj, Replicar(" ", piColunas - text::Length(ie)) + ie};
}

} // namespace

TNaoFiscalBusiness::TNaoFiscalBusiness(db::Connection& pConexao, std::unique_ptr<escpos::TPosPrinter> pDevice)
    : vConexao(&pConexao) {
    vConfiguracaoNaoFiscal = TConfigPistaNaoFiscalDao(pConexao, false).Read();
    // A printer handed in replaces the one from the settings, but the settings are still needed,
    // since ImprimeTexto reads the date and time option from them.
    vDevice = pDevice ? std::move(pDevice) : vConfiguracaoNaoFiscal->getDevice();
    vEmpresa = TEmpresaDao(pConexao, false).Read(0);
}

TNaoFiscalBusiness::~TNaoFiscalBusiness() = default;

std::string TNaoFiscalBusiness::PastaRelatorios() {
    return (paths::ExeDir() / "Relatorios").string();
}

std::string TNaoFiscalBusiness::GravarArquivo(const std::vector<std::string>& pTexto) {
    // Cleared at the start, so after an empty return the cause belongs to this call and not to an
    // earlier one.
    vFalhaArquivo.clear();
    try {
        std::error_code ec;
        if (!files::CreateFolders(PastaRelatorios(), ec)) {
            vFalhaArquivo = files::Cause(ec);
            return "";
        }
        const std::string nome = "RelatorioGerencial_" + FormatDateTime("yyyy_mm_dd-hhnnzzz", Now());
        std::string conteudo;
        for (const auto& linha : pTexto)
            conteudo += linha + "\r\n";
        // Two texts within one millisecond keep a file each.
        const std::string arquivo = files::WriteNew(PastaRelatorios(), nome, ".txt", conteudo, ec).string();
        if (arquivo.empty()) vFalhaArquivo = files::Cause(ec);
        return arquivo;
    } catch (const std::exception& e) {
        vFalhaArquivo = e.what();
        return "";
    }
}

void TNaoFiscalBusiness::Falha(const std::string& psLinha) {
    EscreverLog(psLinha);
    // Only the first failure is kept for the caller, while each one is logged: if both copies
    // fail, vUltimaFalha names the first.
    if (vUltimaFalha.empty()) vUltimaFalha = psLinha;
}

bool TNaoFiscalBusiness::ImprimeTexto(const std::vector<std::string>& pTexto, bool pRepete, bool pCabecalho,
                                      bool pCabecalhoRodapeTef) {
    vUltimoArquivo.clear();
    vUltimaFalha.clear();
    // A file that cannot be written is printed instead.
    if (ParametroInformado("SEM_IMPRESSAO") && !(vUltimoArquivo = GravarArquivo(pTexto)).empty())
        return false;

    // Header and footer go into a copy, so the caller's text stays as given; a text written to a
    // file has neither.
    std::vector<std::string> lista = pTexto;
    escpos::TPosPrinter& device = *vDevice;
    try {
        // Closing first lets Ativar start from a closed port, even if an earlier use left it open.
        device.Desativar();
        device.Ativar();
    } catch (const std::exception& e) {
        // The guard that closes the port does not exist yet at this point, so a partly opened port
        // has to be closed by hand.
        try {
            device.Desativar();
        } catch (...) {
        }
        Falha(std::string("Erro ao ativar Não fiscal: ") + e.what());
        return false;
    }
    // From here on every way out closes the port, including the early return for a printer that is
    // not ready.
    PortaAberta porta{device};

    escpos::TPosPrinterStatus status = device.LerStatusImpressora(1);
    if (status.test(escpos::stSemPapel) || status.test(escpos::stOffLine) ||
        status.test(escpos::stTampaAberta)) {
        // Any one of the three states stops the print, but the message lists every state that is
        // set, so the other conditions are told too.
        std::string estados;
        for (int i = 0; i < escpos::kQuantidadeStatus; ++i)
            if (status.test(i)) {
                const std::string nome = escpos::NomeStatus(static_cast<escpos::TStatusImpressora>(i));
                EscreverLog("Status: " + nome);
                estados += (estados.empty() ? "" : ", ") + nome;
            }
        // Set directly instead of through Falha, because each state has already been logged on its
        // own line.
        vUltimaFalha = "impressora sem condicao de imprimir (Status: " + estados + ")";
        return false;
    }

    const int colunas = device.Colunas();
    // The header needs both flags, whereas the date and time footer depends on pCabecalhoRodapeTef
    // and the setting alone.
    if (pCabecalho && pCabecalhoRodapeTef) {
        const TEmpresa& e = *vEmpresa;
        std::vector<std::string> cabecalho = {
            Centralizar(e.unn_ds_razao_social, colunas),
            Centralizar(text::AnsiUpperCase(e.unn_ds_logradouro + " Nº " + e.unn_cd_numero), colunas),
            Centralizar(text::AnsiUpperCase("CEP - " + e.unn_ds_cep), colunas),
            Centralizar(e.cid_ds_cidade + " - " + e.unn_ds_uf, colunas),
        };
        for (auto& linha : LinhasCnpjIe(e.unn_ds_cnpj, e.unn_ds_inscricao_estadual, colunas))
            cabecalho.push_back(std::move(linha));
        // Inserted as one block at the front, which keeps the header's order and puts it before
        // the first line of the text.
        lista.insert(lista.begin(), cabecalho.begin(), cabecalho.end());
    }
    if (vConfiguracaoNaoFiscal->IMPRIME_DATA_HORA_REL_GERENCIAL == "SIM" && pCabecalhoRodapeTef) {
        TDateTime agora = Now();
        lista.push_back("");
        lista.push_back(Centralizar("Data:" + DateToStr(agora) + " - Hora:" + TimeToStr(agora), colunas));
    }

    bool resultado = true;
    auto danfe = CriarImpressoraDanfe(device);
    const int vias = pRepete ? 2 : 1;
    for (int via = 1; via <= vias; ++via) {
        try {
            danfe->ImprimirRelatorio(lista, 1, true, true);
        } catch (const std::exception& e) {
            // A failed copy does not stop the next one. The result is false when either copy
            // failed, so false does not prove that nothing was printed.
            Falha("Erro ao imprimir " + IntToStr(via) + "º via Não fiscal: " + e.what());
            resultado = false;
        }
    }
    return resultado;
}
