#pragma once
// The XML answers of the vendors: one document loaded from the answer's text, and its elements' texts.
// Tests: through its callers, tests/service/vendors_smartsafe_test.cpp and vendors_maxicofre_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace cofre {

class TXmlCofre {
public:
    // EXmlError "<reason> at offset <n>" when the text is not well-formed XML with a root element.
    explicit TXmlCofre(const std::string& psTexto);
    pugi::xml_node Raiz() const { return doc_.document_element(); }

private:
    pugi::xml_document doc_;
};

// The text of the first child element of that name; "" when there is none.
std::string TextoFilho(const pugi::xml_node& pNo, const char* psNome);
// That text through pConverter; what it raises names the element and its text (cofre::ECampoIlegivel).
template <class F> auto FilhoLido(const pugi::xml_node& pNo, const char* psNome, F pConverter) {
    return LerCampo(psNome, TextoFilho(pNo, psNome), pConverter);
}
// The child elements of a node, in document order.
std::vector<pugi::xml_node> Elementos(const pugi::xml_node& pNo);
// The node's XML text as written, without indentation or declaration.
std::string TextoXml(const pugi::xml_node& pNo);

} // namespace cofre
