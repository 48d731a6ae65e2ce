/*
 * Reads single values out of JSON or dataset XML texts, including some that are not valid JSON,
 * and builds the small reply packets that carry a message and optional data. getStringJson narrows
 * a text to one member, getCampoJsonString reads a field from that result, and the array reader
 * picks an element and passes it on to the field reader. getCampoJson walks the tokens without
 * building a tree, while TryGetCampoJson parses strictly and turns failures into a log entry and
 * an empty text. Absent values mostly come back as empty text, so callers cannot tell them from
 * members that are present but empty.
 */
#include "foundation/ucUtilsXE.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsJson.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

// ---- JSON escapes ------------------------------------------------------------------------------------------

std::string UtilsXE::EscaparTextoJson(const std::string& psTexto, bool pbEscaparNaoAscii) {
    // Double quotes have no case below and pass unchanged, which lets a whole JSON document go
    // through with its delimiters intact, as JsonToObjeto needs for its second attempt.
    static const char hex[] = "0123456789ABCDEF";
    auto unicode = [&](std::string& out, unsigned u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(u >> shift) & 0xF];
    };
    std::string out;
    out.reserve(psTexto.size() + psTexto.size() / 8);
    size_t i = 0;
    while (i < psTexto.size()) {
        unsigned char c = static_cast<unsigned char>(psTexto[i]);
        if (c >= 0x80) {
            // Collects the lead byte and its continuation bytes (10xxxxxx), so that a character is
            // converted or copied whole. The bytes C3 A9 give the single unit 00E9; a character
            // outside the basic plane gives two units and so two escapes.
            size_t j = i + 1;
            while (j < psTexto.size() && (static_cast<unsigned char>(psTexto[j]) & 0xC0) == 0x80)
                ++j;
            if (pbEscaparNaoAscii)
                for (char16_t u : text::ToUtf16(std::string_view(psTexto).substr(i, j - i)))
                    unicode(out, u);
            else
                out.append(psTexto, i, j - i);
            i = j;
            continue;
        }
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            // Control characters without a short form, and 0x7F, are escaped only in this mode;
            // otherwise they are copied raw.
            if (pbEscaparNaoAscii && (c < 0x20 || c > 0x7E))
                unicode(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

// ---- field readers and reply packets -----------------------------------------------------------------------

namespace {

// What getCampoJson answers when the field exists but its value is of a token type it does not
// convert. An absent field gives an empty text instead.
const std::string kEmptyToken = "(empty)";

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

bool Contains(const std::string& s, const std::string& sub) {
    return s.find(sub) != std::string::npos;
}

// The readers' number text: the process's general format, but long whole literals keep their digits
// (a general format of 15 digits would turn them into an exponent form).
std::string NumberText(const json::Value& v) {
    const std::string& literal = v.Literal();
    // The length counts the characters of the literal, sign included, so -12345678901 just
    // qualifies with twelve. Shorter or fractional numbers pass through a double.
    if (literal.find('.') == std::string::npos && literal.size() >= 12) return literal;
    return FloatToStr(v.AsDouble());
}

std::string ReaderText(const json::Value& v) {
    switch (v.kind()) {
    // Strings come back without quotes or escapes, while arrays and objects stay JSON text that
    // can be parsed again.
    case json::Kind::String: return v.AsString();
    case json::Kind::Number: return NumberText(v);
    case json::Kind::Array:
    case json::Kind::Object: return v.ToJson();
    default: return v.ValueText(); // true, false, null
    }
}

[[noreturn]] void NotAnObject() {
    throw EInvalidCast("Invalid class typecast");
}

// A text that a program wrote with an array inside quotes ("OBJ":"[{...}]") is not JSON: cut it down to
// the member and drop those quotes.
std::string RepairQuotedArray(std::string s, const std::string& psProperty) {
    static const std::string opening = "\":\"[{";
    static const std::string closing = "}]\"}";
    const std::string name = Quoted(psProperty);
    size_t at = s.find(name);
    // True when at least two characters precede the name. In {"OBJ":... only the brace does, so
    // nothing is cut and the replacements at the end do all the work.
    if (at != std::string::npos && text::Length(std::string_view(s).substr(0, at)) + 1 > 2) {
        s.erase(0, at);
        size_t start;
        size_t open = s.find(opening);
        // For {"X":1,"OBJ":"[{"A":1}]"} the text now starts at "OBJ". The opening is found at 4,
        // start is 7, the bracket, and the value runs to the first }], giving {"OBJ":[{"A":1}]}.
        if (open != std::string::npos)
            start = open + 3; // the opening bracket
        else
            start = std::min(s.size(), name.size() + 1); // after the closing quote and the colon
        // When no }] follows, the value is the whole rest of the text.
        size_t end = s.find("}]", start);
        std::string value = end != std::string::npos ? s.substr(start, end + 2 - start) : s.substr(start);
        s = "{" + name + ":" + value + "}";
    }
    s = SubstituirTexto(s, opening, "\":[{");
    return SubstituirTexto(s, closing, "}]}");
}

std::string StripArrayBrackets(const std::string& s) {
    // The minimum sizes keep the opening and closing marks from overlapping. [{"A":1}] becomes
    // {"A":1}, which reads as an object; several elements become a comma-separated run that is no
    // longer JSON by itself.
    if (s.size() >= 4 && s.compare(0, 2, "\"[") == 0 && s.compare(s.size() - 2, 2, "]\"") == 0)
        return s.substr(2, s.size() - 4);
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.substr(1, s.size() - 2);
    return s;
}

// Text fallback of getCampoJsonString: the characters after "<campo>":" up to the first quote that a
// closing brace follows.
std::string CampoFromText(const std::string& psJson, const std::string& psCampo) {
    std::u16string s = text::ToUtf16(psJson), campo = text::ToUtf16(psCampo);
    size_t at = s.find(campo);
    if (at == std::u16string::npos || campo.empty()) return {};
    // Skips the name's closing quote, the colon and the opening quote. In {"MSG":"say "hi" now"}
    // MSG is at 2, so the value starts at 8 and ends at the quote before the brace; the inner
    // quotes, which made the text invalid, are kept.
    size_t start = at + campo.size() + 3;
    if (start > s.size()) return {};
    size_t end = s.find(u"\"}", start);
    if (end == std::u16string::npos) return {};
    return text::FromUtf16(std::u16string_view(s).substr(start, end - start));
}

} // namespace

std::string UtilsXE::getStringJson(const std::string& psParametro, const std::string& psProperty,
                                   bool pbArray, bool pbRetornaSomenteSeExistir, bool pbUtilsJson,
                                   bool pbRemoveAspas) {
    if (text::Trim(psParametro).empty()) return {};
    // This route returns at once, so the other flags have no effect on it.
    if (pbUtilsJson) return UtilsJson::getValueTag(psParametro, psProperty);

    // Dataset XML becomes its rows under psProperty; any other text stays as it is.
    std::string s = XmlParaJson(Variant(psParametro), psProperty).AsString();
    std::string result;
    // Without the quoted name the text itself is taken as the answer, so callers may pass a packet
    // or its bare content. pbRetornaSomenteSeExistir turns that case into an empty result.
    if (!Contains(s, Quoted(psProperty))) {
        if (!pbRetornaSomenteSeExistir) result = s;
    } else if (std::optional<json::Value> v = json::TryParse(s)) {
        if (!v->IsObject()) NotAnObject();
        const json::Value* member = v->Get(psProperty);
        // The name may occur only deeper down or as a value, as in {"A":{"OBJ":1}}. There is no
        // top-level member then, and the whole object is returned.
        result = member ? ReaderText(*member) : v->ToJson();
    } else {
        result = RepairQuotedArray(s, psProperty);
    }
    if (!pbArray) result = StripArrayBrackets(result);
    if (pbRemoveAspas) result = SubstituirTexto(result, "\"", "");
    return result;
}

std::string UtilsXE::getCampoJsonString(const std::string& psJson, const std::string& psCampo,
                                        const std::string& psProperty) {
    std::string s = psJson;
    // Unwraps the packet first, so the field is looked up among the members of psProperty and not
    // beside it.
    if (Contains(s, Quoted(psProperty))) s = getStringJson(s, psProperty);
    if (text::Trim(s).empty()) return {};
    if (EhXml(Variant(s))) s = CdsXmlToJson(s, "OBJ");
    // A plain text test ahead of the parse. A text that never mentions the field gives an empty
    // result, even where the parsed value is not an object and would throw below.
    if (!text::ContainsText(s, psCampo)) return {};

    std::optional<json::Value> v = json::TryParse(s);
    if (!v) return CampoFromText(s, psCampo);
    if (!v->IsObject()) NotAnObject();
    std::string result;
    for (const json::Member& m : v->Members()) {
        std::string name = text::Trim(m.name);
        if (name != psCampo && !text::SameText(name, psCampo)) continue;
        // The loop does not stop at a match, so the last one wins: {"A":1,"a":2} gives "2".
        // Objects and arrays read as empty, which is why nested data has to travel as a string, as
        // Reply sends SERVIDOR_DADOS.
        result = m.value.IsObject() || m.value.IsArray() ? std::string() : ReaderText(m.value);
    }
    return result;
}

std::string UtilsXE::getCampoJsonArrayString(const std::string& psJson, const std::string& psCampo,
                                             int piIndice, const std::string& psProperty) {
    if (psJson.empty()) return {};
    std::optional<json::Value> array = UtilsJson::newJsonArray(psJson);
    if (!array) return {};
    // -1 stands for the first element. With three elements, 0 to 2 are valid and any other index
    // gives an empty text.
    if (piIndice == -1) piIndice = 0;
    if (piIndice < 0 || static_cast<size_t>(piIndice) >= array->Count()) return {};
    return getCampoJsonString((*array)[piIndice].ToJson(), psCampo, psProperty);
}

Variant UtilsXE::getCampoJson(const std::string& psJson, const std::string& psCampo) {
    json::TokenReader reader(psJson);
    while (reader.Read()) {
        // Takes the first property with exactly this name, at any depth. Checking the token type
        // keeps a string value with the same text from matching.
        if (reader.Type() != json::TokenType::PropertyName || reader.Text() != psCampo) continue;
        if (!reader.Read()) break;
        const std::string& t = reader.Text();
        switch (reader.Type()) {
        case json::TokenType::Integer: return Variant(StrToIntDef(t, 0));
        case json::TokenType::Float: {
            // The old reader handed the value over as a text in the process's number format.
            double d = 0;
            // Failure at either step gives 0. On success d holds the value read back from the
            // formatted text, with no more precision than that format keeps.
            if (!ParseFloatText(t, d) || !TryStrToFloat(FloatToStr(d), d, FormatSettings())) d = 0;
            return Variant(d);
        }
        case json::TokenType::String: return Variant(t);
        case json::TokenType::Boolean: return Variant(t == "true");
        case json::TokenType::Date: {
            TDateTime dt;
            // A date that does not read under the process's settings becomes the default TDateTime
            // and not an error.
            return Variant(TryStrToDateTime(t, dt, FormatSettings()) ? dt : TDateTime());
        }
        default: return Variant(kEmptyToken);
        }
    }
    return Variant(std::string());
}

std::string UtilsXE::TryGetCampoJson(const std::string& psJson, const std::string& psCampo,
                                     const std::string& psSubCampo) {
    try {
        json::Value root = json::Parse(psJson);
        if (!root.IsObject()) NotAnObject();
        const json::Value* v = root.FindValue(psCampo);
        if (!psSubCampo.empty()) {
            // A missing parent is an error when a sub-field was asked for, and is logged below. A
            // missing field or sub-field just gives an empty text without a log entry.
            if (!v) throw EJSONException("Campo " + psCampo + " não encontrado");
            v = v->FindValue(psSubCampo);
        }
        if (!v || v->IsNull() || v->IsObject() || v->IsArray()) return {};
        return v->ValueText();
    } catch (const std::exception& e) {
        EscreverLogErro("Falha TryGetCampoJson json: " + text::TrechoLog(psJson) + " Campo: " + psCampo +
                        " SubCampo: " + psSubCampo + " - falha: " + text::TrechoLog(e.what()));
        return {};
    }
}

std::string UtilsXE::JsonToJsonPadraoOBJ(const std::string& pJson, bool pbRetornoPadrao) {
    if (!pbRetornoPadrao) return pJson;
    // Looks for an OBJ or CAM wrapper anywhere in the text, plain or with backslash-escaped
    // quotes, so calling this on its own result does not wrap twice. Text without one is inserted
    // as it stands and must already be a JSON value.
    for (const char* opening : {"{\"OBJ\":", "{\\\"OBJ\\\":", "{\"CAM\":", "{\\\"CAM\\\":"})
        if (Contains(pJson, opening)) return pJson;
    return "{\"OBJ\":" + pJson + "}";
}

std::string UtilsXE::MontaConteudoJson(const Variant& psParametro, const Variant& psConteudo,
                                       json::Value* objStocks, TFieldType pTipo) {
    json::Value own = json::Value::Object();
    // With objStocks the members gather in the caller's object over several calls, and each call
    // returns the text of all of them so far. Without it the text holds this one member.
    json::Value& obj = objStocks ? *objStocks : own;
    std::string name = psParametro.AsString();
    if (!name.empty()) {
        // Only these two types are written as JSON numbers; other types become quoted text. An
        // empty name adds nothing, but the object's text is still returned.
        if (pTipo == TFieldType::ftInteger || pTipo == TFieldType::ftFloat)
            obj.Add(std::move(name), json::Value::Number(psConteudo.AsDouble()));
        else
            obj.Add(std::move(name), json::Value::String(psConteudo.AsString()));
    }
    return obj.ToJson();
}

std::string
UtilsXE::MontaConteudoJsonParametros(const std::string& psParametro1, const std::string& psConteudo1,
                                     const std::string& psParametro2, const std::string& psConteudo2,
                                     const std::string& psParametro3, const std::string& psConteudo3,
                                     const std::string& psParametro4, const std::string& psConteudo4,
                                     const std::string& psParametro5, const std::string& psConteudo5) {
    // The pairs hold references to the parameters, not copies, so the array must not outlive this
    // call.
    const std::pair<const std::string&, const std::string&> members[] = {{psParametro1, psConteudo1},
                                                                         {psParametro2, psConteudo2},
                                                                         {psParametro3, psConteudo3},
                                                                         {psParametro4, psConteudo4},
                                                                         {psParametro5, psConteudo5}};
    json::Value obj = json::Value::Object();
    // An empty name skips its pair, while an empty content under a given name is still written as
    // "".
    for (const auto& [name, value] : members)
        if (!name.empty()) obj.Add(name, json::Value::String(value));
    return obj.ToJson();
}

namespace {

std::string Reply(const char* member, const std::string& psMensagem, const std::string& psServidorDados) {
    // The data is embedded as a string, with its own quotes escaped. Without data the
    // SERVIDOR_DADOS member is left out altogether, because RetornoOk decides by the presence of
    // that name whether there is something to load.
    if (!psServidorDados.empty())
        return UtilsXE::MontaConteudoJsonParametros(member, psMensagem, "SERVIDOR_DADOS", psServidorDados);
    json::Value obj = json::Value::Object();
    obj.Add(member, json::Value::String(psMensagem));
    return obj.ToJson();
}

} // namespace

std::string UtilsXE::MensagemRetorno(const std::string& psMensagem, const std::string& psPadrao,
                                     const std::string& psServidorDados) {
    // Without a message the answer is psPadrao alone, and psServidorDados is not used. RetornoOk
    // treats free text sent this way as a failure.
    if (psMensagem.empty()) return psPadrao;
    return Reply("SERVIDOR_MENSAGEM", psMensagem, psServidorDados);
}

std::string UtilsXE::AvisoRetorno(const std::string& psMensagem, const std::string& psPadrao,
                                  const std::string& psServidorDados) {
    // Without a warning the data is returned bare, with no packet around it, and psPadrao serves
    // only when there is no data either.
    if (psMensagem.empty()) return psServidorDados.empty() ? psPadrao : psServidorDados;
    return Reply("SERVIDOR_AVISO", psMensagem, psServidorDados);
}
