/*
 * Loads a vendor's XML answer into a document and offers small helpers that read it through node
 * handles. Those handles point into the TXmlCofre's document, so it must outlive them.
 */
#include "service/vendors/ucXmlCofre.h"

#include "platform/exceptions.h"
#include "platform/xml.h"

#include <sstream>

namespace cofre {

TXmlCofre::TXmlCofre(const std::string& psTexto) {
    pugi::xml_parse_result r = xml::Carregar(doc_, psTexto);
    if (!r) throw EXmlError(std::string(r.description()) + " at offset " + std::to_string(r.offset));
    // With this check, Raiz() has an element to return once construction succeeds.
    if (!doc_.document_element()) throw EXmlError("No root element");
}

std::string TextoFilho(const pugi::xml_node& pNo, const char* psNome) {
    return pNo.child(psNome).text().get();
}

std::vector<pugi::xml_node> Elementos(const pugi::xml_node& pNo) {
    std::vector<pugi::xml_node> v;
    for (const pugi::xml_node& e : pNo.children())
        if (e.type() == pugi::node_element) v.push_back(e);
    return v;
}

std::string TextoXml(const pugi::xml_node& pNo) {
    std::ostringstream out;
    pNo.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace cofre
