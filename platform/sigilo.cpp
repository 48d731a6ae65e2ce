#include "platform/sigilo.h"

#include "platform/json.h"
#include "platform/text.h"

#include <algorithm>

namespace sigilo {

namespace {

bool Branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the quote at p closes or opens a text, not one escaped inside it: an even run of backslashes
// before it.
bool AspasLivres(std::string_view s, size_t p) {
    size_t barras = 0;
    while (barras < p && s[p - 1 - barras] == '\\')
        ++barras;
    return barras % 2 == 0;
}

// Just past the closing quote of the text that opens at p, or the end of s for a text cut short.
size_t FimDoTexto(std::string_view s, size_t p) {
    for (size_t i = p + 1; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return s.size();
}

// Just past the value that starts at p: a text, an object or an array to its matching bracket, or a bare
// word (number, literal) up to the next separator; the end of s for a value cut short.
size_t FimDoValor(std::string_view s, size_t p) {
    if (s[p] == '"') return FimDoTexto(s, p);
    if (s[p] == '{' || s[p] == '[') {
        size_t profundidade = 0;
        for (size_t i = p; i < s.size();) {
            const char c = s[i];
            if (c == '"') {
                i = FimDoTexto(s, i);
                continue;
            }
            if (c == '{' || c == '[') {
                ++profundidade;
            } else if ((c == '}' || c == ']') && --profundidade == 0) {
                return i + 1;
            }
            ++i;
        }
        return s.size();
    }
    size_t i = p;
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !Branco(s[i]))
        ++i;
    return i;
}

bool PeloPadrao(const std::string& psNome) {
    const std::string n = text::UpperCase(psNome);
    for (const char* w : {"SENHA", "PASSWORD", "TOKEN", "SECRET", "CHAVE"})
        if (n.find(w) != std::string::npos) return true;
    return false;
}

// The name between the quotes at abre and fecha, its escapes read as JSON reads them (so that "\u0074oken"
// is the member token).
std::string Nome(std::string_view s, size_t abre, size_t fecha) {
    const std::string_view bruto = s.substr(abre + 1, fecha - abre - 1);
    if (bruto.find('\\') == std::string_view::npos) return std::string(bruto);
    if (auto v = json::TryParse("\"" + std::string(bruto) + "\""); v && v->IsString()) return v->AsString();
    return std::string(bruto);
}

bool Marcado(const std::string& psNome, const TRegra& r) {
    return std::find(r.nomes.begin(), r.nomes.end(), psNome) != r.nomes.end() ||
           (r.padrao && PeloPadrao(psNome));
}

// Calls pCada(inicio, fim) for each value that the rule hides, in order: every colon that follows a quoted
// name, whatever came before it, so that a stray quote earlier in a text that is not JSON changes nothing
// of what follows.
template <class F> void CadaSegredo(std::string_view s, const TRegra& pRegra, F pCada) {
    size_t depois = 0; // past the last value hidden
    for (size_t dois = s.find(':'); dois != std::string_view::npos; dois = s.find(':', dois + 1)) {
        size_t fecha = dois;
        while (fecha > depois && Branco(s[fecha - 1]))
            --fecha;
        if (fecha == depois || s[fecha - 1] != '"' || !AspasLivres(s, fecha - 1)) continue;
        --fecha;
        size_t abre = fecha;
        do {
            abre = abre == depois ? std::string_view::npos : s.rfind('"', abre - 1);
        } while (abre != std::string_view::npos && abre >= depois && !AspasLivres(s, abre));
        if (abre == std::string_view::npos || abre < depois || !Marcado(Nome(s, abre, fecha), pRegra))
            continue;
        size_t valor = dois + 1;
        while (valor < s.size() && Branco(s[valor]))
            ++valor;
        if (valor == s.size()) return;
        const size_t fim = FimDoValor(s, valor);
        if (fim == valor || s.substr(valor, fim - valor) == "null") continue;
        pCada(valor, fim);
        if (fim >= s.size()) return;
        depois = fim;
        dois = fim - 1;
    }
}

} // namespace

bool Vazia(const TRegra& pRegra) {
    return pRegra.nomes.empty() && !pRegra.padrao;
}

std::string Ocultar(std::string_view s, const TRegra& pRegra) {
    if (Vazia(pRegra)) return std::string(s);
    std::string saida;
    size_t copiado = 0;
    CadaSegredo(s, pRegra, [&](size_t inicio, size_t fim) {
        saida.append(s, copiado, inicio - copiado);
        saida += std::string("\"") + kOculto + "\"";
        copiado = fim;
    });
    saida.append(s, copiado, std::string_view::npos);
    return saida;
}

std::vector<std::string> Segredos(std::string_view s, const TRegra& pRegra) {
    std::vector<std::string> valores;
    if (Vazia(pRegra)) return valores;
    CadaSegredo(s, pRegra, [&](size_t inicio, size_t fim) {
        std::string_view v = s.substr(inicio, fim - inicio);
        if (v.front() == '"') {
            // A text without its quotes; one cut short has no closing quote.
            const bool fechado = fim - inicio > 1 && s[fim - 1] == '"' && AspasLivres(s, fim - 1);
            v = v.substr(1, v.size() - (fechado ? 2 : 1));
        }
        if (!v.empty()) valores.emplace_back(v);
    });
    return valores;
}

std::string OcultarMembro(std::string_view psTexto, const std::string& psNome) {
    return Ocultar(psTexto, TRegra{{psNome}, false});
}

std::string OcultarPorPadrao(std::string_view psTexto) {
    return Ocultar(psTexto, TRegra{{}, true});
}

std::string OcultarValores(std::string psTexto, const std::vector<std::string>& psValores) {
    for (const std::string& v : psValores)
        if (!v.empty()) psTexto = text::ReplaceAll(psTexto, v, kOculto);
    return psTexto;
}

} // namespace sigilo
