#pragma once
// TConvertEnum<T>: an enumeration's names as lists, SQL fragments and menu text, and value <-> name.
// An enumeration declared with TAVERNEL_ENUM carries its names, written once with its values.
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <string>
#include <vector>

namespace enumnames {
// "A, B, C" (the declaration's own text) -> {"A", "B", "C"}.
std::vector<std::string> FromDeclaration(const char* declared);
// In single quotes, quotes inside doubled.
std::string Quoted(const std::string& s);
} // namespace enumnames

// Declares enum class Name { values... } (ordinals from 0, no explicit numbers) and its names.
#define TAVERNEL_ENUM(Name, ...)                                                                             \
    enum class Name { __VA_ARGS__ };                                                                         \
    inline const std::vector<std::string>& EnumNames(Name) {                                                 \
        static const std::vector<std::string> names = enumnames::FromDeclaration(#__VA_ARGS__);              \
        return names;                                                                                        \
    }

template <typename T> class TConvertEnum {
public:
    TConvertEnum() = delete;

    // Appends the names in ordinal order.
    static void PopulateList(std::vector<std::string>& AList) {
        for (const auto& n : Names())
            AList.push_back(n);
    }

    // " when '<code>' then '<name>'" per value, CR LF between; the caller writes CASE, ELSE and END.
    static std::string CaseWhen(const std::vector<std::string>& StrFlags = {}) {
        std::string r;
        for (int i = 0; i < Count(); ++i)
            Join(r,
                 " when " + enumnames::Quoted(Code(StrFlags, i)) + " then " + enumnames::Quoted(Names()[i]),
                 "\r\n");
        return r;
    }

    // One SELECT per value (code, ordinal, name) joined by " UNION ALL ", to be used as a derived table.
    static std::string SqlTabela(const std::string& NomeCampoFlagTexto,
                                 const std::string& NomeCampoFlagCodigo,
                                 const std::string& NomeCampoDescricao,
                                 const std::vector<std::string>& StrFlags = {}) {
        std::string r;
        for (int i = 0; i < Count(); ++i)
            Join(r,
                 " SELECT " + enumnames::Quoted(Code(StrFlags, i)) + " as " + NomeCampoFlagTexto + " , " +
                     IntToStr(i) + " as " + NomeCampoFlagCodigo + " , " + enumnames::Quoted(Names()[i]) +
                     " as " + NomeCampoDescricao,
                 " UNION ALL ");
        return r;
    }

    // The value of that name (A-Z without case); EConvertError for a name of no value.
    static T StrConvert(const std::string& AStr) {
        for (int i = 0; i < Count(); ++i)
            if (text::SameText(Names()[i], AStr)) return static_cast<T>(i);
        throw EConvertError("O Parâmetro \"" + AStr + "\" passado não \r\n corresponde a um Tipo Enumerado");
    }

    static std::string ConvertStr(T eEnum) {
        int i = static_cast<int>(eEnum);
        if (i < 0 || i >= Count())
            throw EConvertError(
                "O Parâmetro passado não corresponde a \r\num inteiro Ou a um Tipo Enumerado");
        return Names()[i];
    }

    // "<ordinal><column separator><name>" per value not excluded, the line separator between.
    static std::string ConvertMenuStr(const std::vector<T>& NaoExibirOpcao,
                                      const std::string& SeparadorColuna, const std::string& SeparadorLinha) {
        std::string r;
        for (int i = 0; i < Count(); ++i) {
            bool excluido = false;
            for (T x : NaoExibirOpcao)
                excluido = excluido || static_cast<int>(x) == i;
            if (!excluido) Join(r, IntToStr(i) + SeparadorColuna + Names()[i], SeparadorLinha);
        }
        return r;
    }

private:
    static const std::vector<std::string>& Names() { return EnumNames(T{}); }
    static int Count() { return static_cast<int>(Names().size()); }
    static std::string Code(const std::vector<std::string>& flags, int i) {
        return i < static_cast<int>(flags.size()) ? flags[static_cast<size_t>(i)] : IntToStr(i);
    }
    // The separator stands between pieces: only once the text so far is not blank.
    static void Join(std::string& r, const std::string& piece, const std::string& sep) {
        if (!text::Trim(r).empty()) r += sep;
        r += piece;
    }
};
