/*
 * Parses the SQL text built into the executable into numbered entries. EntradasCatalogo walks a
 * block line by line: a header opens an entry, the lines below it become its text, and its number
 * must match its position or the call throws. EntradasCatalogoPdv chains three blocks into one
 * numbering, while AdicionarTextosCatalogo keeps just the texts. Nothing is cached, so each call
 * parses its blocks again.
 */
#include "foundation/ucCatalogoScripts.h"

#include "platform/exceptions.h"

#include <string_view>

// Defined by the sources that the build generates from foundation/scripts/*.sql.
extern const std::string_view TavernelScripts_servicos;
extern const std::string_view TavernelScripts_pdv_bloco1;
extern const std::string_view TavernelScripts_pdv_bloco2;
extern const std::string_view TavernelScripts_registro;

namespace {

// What the parser needs of a block: its raw text, the number its first entry must carry, and the
// name used in error messages.
struct Bloco {
    std::string_view dados;
    int primeiro;
    const char* nome;
};

Bloco DadosBloco(TBlocoCatalogo bloco) {
    switch (bloco) {
    case TBlocoCatalogo::Servicos: return {TavernelScripts_servicos, 0, "servicos"};
    case TBlocoCatalogo::PdvBloco1: return {TavernelScripts_pdv_bloco1, 0, "pdv_bloco1"};
    // Block 2 continues the numbering of block 1, so the two must change together if block 1 ever
    // grows.
    case TBlocoCatalogo::PdvBloco2: return {TavernelScripts_pdv_bloco2, 472, "pdv_bloco2"};
    case TBlocoCatalogo::Registro: return {TavernelScripts_registro, 0, "registro"};
    }
    throw Exception("catalogo desconhecido");
}

// The fourth character, a space or "=", tells the two prefixes apart, so a line can match only one
// of them.
constexpr std::string_view kCabecalho = "--@ ";
constexpr std::string_view kCabecalhoConhecida = "--@= ";

bool ComecaCom(std::string_view linha, std::string_view prefixo) {
    return linha.substr(0, prefixo.size()) == prefixo;
}

// "--@ <number> <kind> [<object>]", or "--@= ..." for an entry whose statement is known.
TEntradaCatalogo LerCabecalho(std::string_view linha, const char* nome) {
    TEntradaCatalogo e;
    e.Conhecida = ComecaCom(linha, kCabecalhoConhecida);
    std::string_view resto = linha.substr(e.Conhecida ? kCabecalhoConhecida.size() : kCabecalho.size());
    size_t fim = resto.find(' ');
    std::string numero(resto.substr(0, fim));
    // A kind is mandatory: "--@ 12" has no space after the number and is refused, as is "--@ x
    // add-column".
    if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos || fim == resto.npos)
        throw Exception(std::string("catalogo ") + nome + ": cabecalho invalido: " + std::string(linha));
    e.Numero = std::stoi(numero);
    resto.remove_prefix(fim + 1);
    fim = resto.find(' ');
    e.Tipo = std::string(resto.substr(0, fim));
    // The object takes the whole remainder, spaces included: "--@ 5 add-column a b" gives the kind
    // "add-column" and the object "a b".
    if (fim != resto.npos) e.Objeto = std::string(resto.substr(fim + 1));
    return e;
}

} // namespace

std::vector<TEntradaCatalogo> EntradasCatalogo(TBlocoCatalogo bloco) {
    const Bloco b = DadosBloco(bloco);
    std::vector<TEntradaCatalogo> entradas;
    std::vector<std::string_view> linhas;
    // Joins the collected lines into the last entry's text, with no newline after the final one,
    // and empties the list for the next entry. The first header finds no entry to close.
    auto fecharEntrada = [&]() {
        if (entradas.empty()) return;
        std::string& texto = entradas.back().Texto;
        for (size_t i = 0; i < linhas.size(); ++i) {
            if (i) texto += '\n';
            texto += linhas[i];
        }
        linhas.clear();
    };
    std::string_view dados = b.dados;
    while (!dados.empty()) {
        size_t fim = dados.find('\n');
        std::string_view linha = dados.substr(0, fim);
        dados.remove_prefix(fim == dados.npos ? dados.size() : fim + 1);
        if (ComecaCom(linha, kCabecalho) || ComecaCom(linha, kCabecalhoConhecida)) {
            fecharEntrada();
            entradas.push_back(LerCabecalho(linha, b.nome));
            // The new entry is already in the list, hence the - 1: the second entry of block 2
            // must be 472 + 2 - 1 = 473. A gap, a repeat or a swap throws.
            if (entradas.back().Numero != b.primeiro + static_cast<int>(entradas.size()) - 1)
                throw Exception(std::string("catalogo ") + b.nome +
                                ": numero fora de ordem: " + std::string(linha));
        } else if (!entradas.empty()) {
            // Lines above the first header belong to no entry and are dropped.
            linhas.push_back(linha);
        }
    }
    // No header follows the last entry, so it is closed here.
    fecharEntrada();
    return entradas;
}

std::vector<TEntradaCatalogo> EntradasCatalogoPdv() {
    std::vector<TEntradaCatalogo> pdv = EntradasCatalogo(TBlocoCatalogo::PdvBloco1);
    for (auto& e : EntradasCatalogo(TBlocoCatalogo::PdvBloco2))
        pdv.push_back(std::move(e));
    // Taken before the loop, because the list grows inside it. With blocks 1 and 2 ending at 1754
    // this is 1755, so registry entry 0 becomes 1755 and entry 73 becomes 1828.
    const int inicioRegistro = static_cast<int>(pdv.size());
    for (auto& e : EntradasCatalogo(TBlocoCatalogo::Registro)) {
        e.Numero += inicioRegistro;
        pdv.push_back(std::move(e));
    }
    return pdv;
}

void AdicionarTextosCatalogo(TBlocoCatalogo bloco, std::vector<std::string>& lista) {
    for (auto& e : EntradasCatalogo(bloco))
        lista.push_back(std::move(e.Texto));
}
