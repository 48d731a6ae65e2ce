#include "persistence/ucConfiguracaoIlegivel.h"

#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/text.h"

#include <mutex>
#include <set>

namespace {

std::mutex trava;
std::set<std::string> ditas; // the lines told in this pass

std::string Aspas(const std::string& s) { return "\"" + text::TrechoLog(s, 400) + "\""; }

} // namespace

std::string LinhaConfiguracaoIlegivel(const TConfiguracaoIlegivel& c) {
    std::string linha = "Configuracao";
    if (!c.terminal.empty()) linha += " do terminal " + text::TrechoLog(c.terminal, 60);
    if (!c.grupo.empty()) linha += " grupo " + Aspas(c.grupo);
    linha += " chave " + Aspas(c.chave) + ": valor " + Aspas(c.valor) + " nao e " + c.tipo + "; lida como " +
             (c.padrao ? "o padrao da chave " + Aspas(c.lido) : c.lido + " (sem padrao legivel)");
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

bool LerInteiroConfiguracao(std::string_view psTexto, int64_t& pValor) {
    const std::string t = text::Trim(psTexto);
    const size_t p = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (p == t.size() || t.find_first_not_of("0123456789", p) != std::string::npos) return false;
    return TryStrToInt64(t, pValor);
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
    const bool pontoSozinho = virgula == std::string::npos && ponto != std::string::npos && inteira.size() == ponto + 4;
    const bool virgulaSozinha = virgula != std::string::npos && ponto == std::string::npos && fracao.size() == 3 &&
                                inteira.size() <= 3 && inteira[0] != '0';
    if (pontoSozinho || virgulaSozinha) return false;
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = ',';
    return TryStrToFloat(t.substr(0, p) + digitos + (fracao.empty() ? "" : "," + fracao), pValor, fs);
}
