/*
 * Turns a stored sangria into a printed receipt report. The constructor reads the records the
 * report needs; MontarRelatorio builds the lines from them, with ContagemCedulas adding the notes
 * and coins when the terminal's settings ask for it. ImprimirRelatorioSangria builds the lines
 * once, hands the same text to TNaoFiscalBusiness for each copy and tallies the outcomes in
 * vImpressao. When some copy reached neither paper nor file, the text is kept in one report file.
 */
#include "service/ucSangriaBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/escpos.h"
#include "platform/json.h"
#include "platform/text.h"
#include "records/ucConfigPistaPDVDao.h"
#include "records/ucContaDao.h"
#include "records/ucFuncionarioDao.h"
#include "records/ucPdvDao.h"
#include "records/ucSangriaDao.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "service/ucNaoFiscalBusiness.h"

#include <algorithm>

namespace {

// An amount right-aligned so that it ends in column 36, after its 21-character label.
std::string LinhaValor(const std::string& rotulo, double valor) {
    // 1234.5 formats to 8 characters, so 15 - 8 = 7 blanks go before it. max() keeps a text longer
    // than 15 characters from becoming a huge unsigned count.
    std::string v = FormatFloat("###,###,##0.00", valor);
    return rotulo + std::string(static_cast<size_t>(std::max(0, 15 - text::Length(v))), ' ') + v;
}

struct TCedula {
    const char* chave;
    double valor;
    const char* rotulo;
};
// The order here is the order of the printed lines. chave is looked up in the stored JSON, valor
// multiplies the count and rotulo follows the three-digit count.
const TCedula kCedulas[] = {
    {"CENTAVOS5", 0.05, " moeda(s)  de   5 Centavos = "},
    {"CENTAVOS10", 0.10, " moeda(s)  de  10 Centavos = "},
    {"CENTAVOS25", 0.25, " moeda(s)  de  25 Centavos = "},
    {"CENTAVOS50", 0.50, " moeda(s)  de  50 Centavos = "},
    {"REAL1", 1, " moedas(s) de   1 Real     = "},
    {"REAL2", 2, " cédula(s) de   2 Reais    = "},
    {"REAL5", 5, " cédula(s) de   5 Reais    = "},
    {"REAL10", 10, " cédula(s) de  10 Reais    = "},
    {"REAL20", 20, " cédula(s) de  20 Reais    = "},
    {"REAL50", 50, " cédula(s) de  50 Reais    = "},
    {"REAL100", 100, " cédula(s) de 100 Reais    = "},
    {"REAL200", 200, " cédula(s) de 200 Reais    = "},
};

// A member's number; a missing or unreadable one counts 0.
double Numero(const json::Value& objeto, const char* chave) {
    const json::Value* v = objeto.Get(chave);
    if (!v) return 0;
    if (v->IsNumber()) return v->AsDouble();
    // A number held as text is read with a dot as its decimal mark, whatever the station's own
    // format, so "12.5" gives 12.5 where a comma is the local mark too.
    double d = 0;
    TFormatSettings ponto = FormatSettings();
    ponto.DecimalSeparator = '.';
    return v->IsString() && TryStrToFloat(v->AsString(), d, ponto) ? d : 0;
}

} // namespace

TSangriaBusiness::TSangriaBusiness(db::Connection& pConexao, int32_t vIdSangria) : vConexao(&pConexao) {
    // The sangria comes first because its PDV and Operador are the keys of the next two reads; the
    // settings in turn need vPdv.
    vSangria = TSangriaDao(pConexao, false).Read(vIdSangria);
    vPdv = TPdvDao(pConexao, false).ReadReferencia(vSangria->PDV);
    vFuncionario = TFuncionarioDao(pConexao, false).ReadReferencia(vSangria->Operador);
    // vDevice only gives the line width here. Copies go out through vNaoFiscalBusiness, which gets
    // no device and so builds a printer object of its own.
    vDevice = TConfigPistaNaoFiscalDao(pConexao, false).Read()->getDevice();
    vConfigPistaPDV = TConfigPistaPDVDao(pConexao, false).Read(vPdv->pdv_cd_pdv);
    vNaoFiscalBusiness = std::make_unique<TNaoFiscalBusiness>(pConexao, nullptr);
}

// Defined here, where the member types are complete: the header only forward-declares them, and
// unique_ptr cannot delete an incomplete type.
TSangriaBusiness::~TSangriaBusiness() = default;

std::vector<std::string> TSangriaBusiness::MontarRelatorio() {
    const TSangria& s = *vSangria;
    const int c = vDevice->Colunas();
    // Stored texts come from the vendors and the point-of-sale programs: printed as text, never as commands.
    auto x = [](const std::string& v) { return escpos::TextoExterno(v); };
    std::vector<std::string> t = {
        "     ***   SANGRIA  DE  CAIXA   ***",
        "Número: " + x(s.NumeroCupom),
        "Data:" + DateToStr(s.DataEmissao) + " Hora:" + TimeToStr(s.Hora),
        "Movimento:" + DateToStr(s.DataMovimento) + " - " + x(s.Turno) + " Pdv: " + x(vPdv->pdv_ds_pdv),
        "Operador:" + x(vFuncionario->fun_ds_referencia) + " - " + x(vFuncionario->fun_ds_funcionario),
    };
    // A Conta of 0 or below means no account: nothing is read and the line is left out.
    if (s.Conta > 0) {
        auto conta = TContaDao(*vConexao, false).Read(s.Conta);
        t.push_back("Conta:" + x(conta->con_ds_referencia) + " - " + x(conta->con_ds_conta));
    }
    t.push_back(Replicar("-", c));
    const std::pair<const char*, double> valores[] = {
        {" Dinheiro:           ", s.Dinheiro},    {" Cheque Pre:         ", s.ChequePre},
        {" Cheque a vista:     ", s.ChequeVista}, {" Cartao de credito:  ", s.Cartao},
        {" Notas:              ", s.Notas},       {" Carta frete:        ", s.CartaFrete},
        {" Emprestimo:         ", s.Emprestimo},  {" Despesa:            ", s.Despesa},
        {" Vale:               ", s.Vale},        {" Transferencia:      ", s.ValorTransferencia},
        {" Total:              ", s.Total}};
    // Amounts of zero are printed too, so this block has the same lines in every report.
    for (const auto& [rotulo, valor] : valores)
        t.push_back(LinhaValor(rotulo, valor));
    t.push_back(Replicar("-", c));
    t.push_back(Replicar(" ", 2 * c));
    t.push_back("Observação:" + x(s.Observacao));
    t.push_back(Replicar(" ", 3 * c));
    if (vConfigPistaPDV->ImprimeContagemCedulas) ContagemCedulas(t);
    return t;
}

bool TSangriaBusiness::ImprimirRelatorioSangria() {
    const int vias = vConfigPistaPDV->QuantidadeViasSangria;
    // Reset before the early return, so that Impressao() does not show an earlier run. With 0
    // copies the result is false, yet Completa() holds (0 >= 0) and no report file is written.
    vImpressao = {};
    vImpressao.vias = std::max(0, vias);
    if (vias <= 0) return false;
    const std::vector<std::string> linhas = MontarRelatorio();
    bool resultado = true;
    for (int i = 0; i < vias; ++i) {
        const bool impresso = vNaoFiscalBusiness->ImprimeTexto(linhas, false, true, true);
        // One copy that fails leaves the result false, and the remaining copies are still tried.
        resultado = impresso && resultado;
        if (impresso) {
            ++vImpressao.impressas;
        } else if (!vNaoFiscalBusiness->UltimoArquivo().empty()) {
            // Reached only when ImprimeTexto answered false but left a file path: the copy counts
            // towards Completa(), though the method's result is false.
            ++vImpressao.arquivos;
            vImpressao.pasta = TNaoFiscalBusiness::PastaRelatorios();
        } else if (vImpressao.falha.empty()) {
            vImpressao.falha = vNaoFiscalBusiness->UltimaFalha().empty() ? std::string("causa nao informada")
                                                                         : vNaoFiscalBusiness->UltimaFalha();
        }
    }
    // The program prints a sangria once: what did not reach the paper is kept where support can print it.
    if (!vImpressao.Completa()) {
        // One file holds the text however many copies are missing: with 3 asked for and 1 printed,
        // 1 < 3 gives a single file.
        vImpressao.arquivoFalha = vNaoFiscalBusiness->GravarArquivo(linhas);
        vImpressao.causaArquivo = vNaoFiscalBusiness->FalhaArquivo();
    }
    return resultado;
}

bool TSangriaBusiness::ContagemCedulas(std::vector<std::string>& vTexto) {
    const std::string& texto = vSangria->san_js_cedulas;
    if (texto.empty()) return false;
    // A count that is not a JSON object adds nothing.
    auto objeto = json::TryParse(texto);
    if (!objeto || !objeto->IsObject()) return false;
    const int c = vDevice->Colunas();
    vTexto.push_back(Replicar(" ", 2 * c));
    vTexto.push_back(Replicar("-", c));
    vTexto.push_back(Centralizar("*** CONTAGEM DE CÉDULAS/MOEDAS ***", c));
    vTexto.push_back(Replicar("-", c));
    for (const auto& cedula : kCedulas) {
        // The key followed by its closing quote, so that CENTAVOS5 is not found inside CENTAVOS50.
        if (texto.find(std::string(cedula.chave) + "\"") == std::string::npos) continue;
        // A fractional count is truncated. CENTAVOS25 with 3 prints "003", the label and 3 * 0.25
        // = 0.75; a key present with 0 still prints its line, an absent key prints none.
        const int64_t n = static_cast<int64_t>(Numero(*objeto, cedula.chave));
        vTexto.push_back(FormatFloat("000", static_cast<double>(n)) + cedula.rotulo +
                         FormatFloat("R$ ###,###,0.00", static_cast<double>(n) * cedula.valor));
    }
    // The total is the stored TOTAL member, not a sum of the lines above.
    if (texto.find("TOTAL") != std::string::npos) {
        vTexto.push_back(Replicar("-", c));
        vTexto.push_back("Valor Total: " + FormatFloat("R$ ###,###,0.00", Numero(*objeto, "TOTAL")));
    }
    vTexto.push_back(Replicar("-", c));
    return true;
}
