#include "persistence/ucConfiguracaoIlegivel.h"

#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>

namespace {

std::mutex trava;
std::set<std::string> ditas; // the lines told in this pass

std::string Aspas(const std::string& s) {
    return "\"" + text::TrechoLog(s, 400) + "\"";
}

} // namespace

std::string LinhaConfiguracaoIlegivel(const TConfiguracaoIlegivel& c) {
    std::string linha = "Configuracao";
    if (!c.terminal.empty()) linha += " do terminal " + text::TrechoLog(c.terminal, 60);
    if (!c.grupo.empty()) linha += " grupo " + Aspas(c.grupo);
    linha += " chave " + Aspas(c.chave) + ": valor " + Aspas(c.valor) + " nao e " + c.tipo + "; lida como " +
             (c.regra    ? c.lido
              : c.padrao ? "o padrao da chave " + Aspas(c.lido)
                         : c.lido + " (sem padrao legivel)");
    return linha;
}

void AvisarConfiguracaoIlegivel(const TConfiguracaoIlegivel& c) {
    const std::string linha = LinhaConfiguracaoIlegivel(c);
    {
        std::lock_guard<std::mutex> t(trava);
        if (!ditas.insert(linha).second) return;
    }
    EscreverLogErro(linha);
}

void NovoPassoConfiguracao() {
    std::lock_guard<std::mutex> t(trava);
    ditas.clear();
}

namespace {

// The numbers the program takes from the point of sale's settings. Copies of a sangria's report: each is a
// receipt (or a file) per deposit. Columns: the widest receipt paper in the smallest font. Line feeds, the
// printer's buffer and its line spacing (one byte of the printer's command): what paper and a printer's
// memory hold. A serial speed outside the ports' rates means none of them: the usual 9600.
const TFaixaConfiguracao kFaixas[] = {
    {"PDV_QUANTIDADE_VIA_SANGRIA", 0, 10, std::nullopt},
    {"NAO_FISCAL_COLUNAS_FONTE_NORMAL", 0, 96, std::nullopt},
    {"NAO_FISCAL_LINHA_ENTRE_CUPONS", 0, 50, std::nullopt},
    {"NAO_FISCAL_LINHA_BUFFER", 0, 1000, std::nullopt},
    {"NAO_FISCAL_ESPACO_ENTRE_LINHAS", 0, 255, std::nullopt},
    {"NAO_FICAL_VELOCIDADE_PORTA", 300, 921600, 9600},
};

// The flags the program reads, of the safe and of the terminal.
const std::string_view kFlags[] = {"COFRE_SANGRIA_AUTOMATICA", "COFRE_SANGRIA_POR_FUNCIONARIO",
                                   "COFRE_USA_PROXY", "PDV_EMITE_SANGRIA_POR_OPERADOR",
                                   "IMPRIME_CONTAGEM_CEDULAS"};

// Digits with an optional sign (a text already trimmed).
bool FormaInteira(const std::string& t) {
    const size_t p = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    return p < t.size() && t.find_first_not_of("0123456789", p) == std::string::npos;
}

// A whole number of the settings' shape; one past 64 bits is the largest (or smallest) of them.
bool InteiroSaturado(std::string_view psTexto, int64_t& pValor) {
    const std::string t = text::Trim(psTexto);
    if (!FormaInteira(t)) return false;
    if (!TryStrToInt64(t, pValor)) pValor = t[0] == '-' ? INT64_MIN : INT64_MAX;
    return true;
}

} // namespace

const TFaixaConfiguracao* FaixaConfiguracao(std::string_view psChave) {
    const auto f = std::find_if(std::begin(kFaixas), std::end(kFaixas), [&](const TFaixaConfiguracao& x) {
        return text::SameText(x.chave, psChave);
    });
    return f == std::end(kFaixas) ? nullptr : &*f;
}

std::optional<int64_t> ForaDaFaixa(const TFaixaConfiguracao& pFaixa, std::string_view psTexto) {
    int64_t n;
    if (!InteiroSaturado(psTexto, n) || (n >= pFaixa.minimo && n <= pFaixa.maximo)) return std::nullopt;
    if (pFaixa.foraDaFaixa) return *pFaixa.foraDaFaixa;
    return n < pFaixa.minimo ? pFaixa.minimo : pFaixa.maximo;
}

std::string DescricaoFaixa(const TFaixaConfiguracao& pFaixa) {
    return "um numero de " + std::to_string(pFaixa.minimo) + " a " + std::to_string(pFaixa.maximo);
}

bool ChaveSim(std::string_view psValor) {
    return text::Trim(psValor) == "SIM";
}

bool FlagConfiguracao(std::string_view psChave) {
    return std::any_of(std::begin(kFlags), std::end(kFlags),
                       [&](std::string_view f) { return text::SameText(f, psChave); });
}

std::optional<TConfiguracaoIlegivel> FlagEmOutraCaixa(std::string_view psChave, std::string_view psValor) {
    // Around the letters, blanks of any kind; past the space, none is the terminal's blank, and the line
    // names them, since a reader sees a no-break or zero-width one as a space or nothing.
    const std::string letras = text::TrimBlanks(psValor);
    if (!FlagConfiguracao(psChave) || ChaveSim(psValor) || text::UpperCase(letras) != "SIM")
        return std::nullopt;
    std::string outros;
    const std::string_view cercas[] = {psValor.substr(0, psValor.find(letras)),
                                       psValor.substr(psValor.find(letras) + letras.size())};
    for (std::string_view cerca : cercas)
        for (size_t i = 0; i < cerca.size();) {
            const char32_t cp = text::NextCodePoint(cerca, i);
            if (cp <= U' ') continue;
            char u[16];
            std::snprintf(u, sizeof u, " U+%04X", static_cast<unsigned>(cp));
            outros += u;
        }
    TConfiguracaoIlegivel c;
    c.chave = std::string(psChave);
    c.valor = std::string(psValor);
    c.tipo = std::string(letras == "SIM" ? "SIM" : "SIM em maiusculas") +
             (outros.empty() ? "" : " sem outros brancos (tem" + outros + ")");
    c.lido = "NAO";
    c.regra = true;
    return c;
}

bool LerInteiroConfiguracao(std::string_view psTexto, int64_t& pValor) {
    const std::string t = text::Trim(psTexto);
    return FormaInteira(t) && TryStrToInt64(t, pValor);
}

bool LerDecimalConfiguracao(std::string_view psTexto, double& pValor) {
    const std::string t = text::Trim(psTexto);
    const size_t p = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    const size_t virgula = t.find(',');
    const std::string inteira = t.substr(p, virgula == std::string::npos ? std::string::npos : virgula - p);
    const std::string fracao = virgula == std::string::npos ? std::string() : t.substr(virgula + 1);
    if (inteira.empty() || (virgula != std::string::npos && fracao.empty())) return false;
    if (fracao.find_first_not_of("0123456789") != std::string::npos) return false;
    // The whole part: plain digits, or 1 to 3 digits followed by groups of a point and 3 digits.
    std::string digitos;
    const size_t ponto = inteira.find('.');
    if (ponto == std::string::npos) {
        digitos = inteira;
    } else {
        if (ponto == 0 || ponto > 3) return false;
        for (size_t g = ponto; g < inteira.size(); g += 4)
            if (inteira[g] != '.' || inteira.size() - g < 4) return false;
        digitos = text::ReplaceAll(inteira, ".", "");
        if (digitos.size() != ponto + (inteira.size() - ponto) / 4 * 3) return false;
    }
    if (digitos.find_first_not_of("0123456789") != std::string::npos) return false;
    // A lone separator before exactly three digits says a thousands point in one form and a decimal point in
    // the other: "1.500" is 1500 or 1,5, "1,500" is 1,5 or 1500. Not guessed.
    const bool pontoSozinho =
        virgula == std::string::npos && ponto != std::string::npos && inteira.size() == ponto + 4;
    const bool virgulaSozinha = virgula != std::string::npos && ponto == std::string::npos &&
                                fracao.size() == 3 && inteira.size() <= 3 && inteira[0] != '0';
    if (pontoSozinho || virgulaSozinha) return false;
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = ',';
    return TryStrToFloat(t.substr(0, p) + digitos + (fracao.empty() ? "" : "," + fracao), pValor, fs);
}
