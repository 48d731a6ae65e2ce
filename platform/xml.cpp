/*
 * Parses XML text and then measures how deep its elements nest, refusing a document beyond the
 * limit. The depth walk keeps its place in the tree instead of recursing, so deep input cannot
 * exhaust the stack.
 */
#include "platform/xml.h"

#include <string>

namespace xml {

size_t Profundidade(const pugi::xml_node& no) {
    size_t maior = 0;
    size_t nivel = 0;
    pugi::xml_node atual = no.first_child();
    if (atual) nivel = 1;
    while (atual) {
        // Text and comment nodes raise nivel too, but only elements count: <a><b>x</b></a> gives
        // 2, not 3.
        if (atual.type() == pugi::node_element && nivel > maior) maior = nivel;
        if (pugi::xml_node filho = atual.first_child()) {
            atual = filho;
            ++nivel;
            continue;
        }
        // Up until a node with a next sibling, never above the starting node.
        while (atual && !atual.next_sibling()) {
            atual = atual.parent();
            --nivel;
            // Back at the starting node the walk is over; going on would count the siblings of
            // that node.
            if (atual == no) return maior;
        }
        if (atual) atual = atual.next_sibling();
    }
    return maior;
}

pugi::xml_parse_result Carregar(pugi::xml_document& doc, std::string_view texto, unsigned opcoes,
                                pugi::xml_encoding codificacao) {
    pugi::xml_parse_result r = doc.load_buffer(texto.data(), texto.size(), opcoes, codificacao);
    if (r && Profundidade(doc) > kMaxProfundidade) {
        doc.reset();
        throw EXmlError("Invalid XML: nesting deeper than " + std::to_string(kMaxProfundidade) + " levels");
    }
    return r;
}

} // namespace xml
