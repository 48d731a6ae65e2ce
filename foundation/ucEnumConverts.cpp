/*
 * Splits an enumerator list at commas, trimming each name, and quotes SQL text, so d'agua becomes
 * 'd''agua'.
 */
#include "foundation/ucEnumConverts.h"

namespace enumnames {

std::vector<std::string> FromDeclaration(const char* declared) {
    std::vector<std::string> names;
    for (const auto& n : text::Split(declared, ','))
        names.push_back(text::Trim(n));
    return names;
}

std::string Quoted(const std::string& s) {
    return "'" + text::ReplaceAll(s, "'", "''") + "'";
}

} // namespace enumnames
