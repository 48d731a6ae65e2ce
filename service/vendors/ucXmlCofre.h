#pragma once
// The XML answers of the vendors: one document loaded from the answer's text, and its elements' texts.
#include <pugixml.hpp>

#include <string>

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
// The node's XML text as written, without indentation or declaration.
std::string TextoXml(const pugi::xml_node& pNo);

} // namespace cofre
