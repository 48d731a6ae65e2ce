#pragma once
// UtilsXE: conversions between JSON texts, in-memory datasets, dataset XML and objects.
// Class-level operations only; the class keeps no state. Each block is kept by the module that implements it.
#include "platform/fieldtypes.h"
#include "platform/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace json {
class Value;
}
namespace rtti {
class TObject;
class TRttiClass;
} // namespace rtti
class TClientDataSet;

class UtilsXE {
public:
    UtilsXE() = delete;

    // ---- JSON escapes ----------------------------------------------------------------------------------
    // Backspace, tab, line feed, form feed and carriage return as \b \t \n \f \r, the slash as \/, the
    // backslash doubled; with pbEscaparNaoAscii every other character below U+0020 or above U+007E as \uXXXX
    // (UTF-16 code units, upper-case hex). The double quote is kept: applied to a whole JSON text that does not
    // parse, this makes raw line breaks and tabs inside its strings readable.
    static std::string EscaparTextoJson(const std::string& psTexto, bool pbEscaparNaoAscii);

    // ---- dataset conversions (CdsToJson, JsonToCds, RetornaObjeto, ...) ----------------------------------
    // Row objects have one member per field, named as the field: ftString as its text, ftInteger a number
    // (0 for null), ftFloat/ftBCD/ftFMTBcd a number (0 for null), ftBoolean true/false (false for null),
    // ftDateTime its display text ("" for null), every other type its text.

    // Every row as an array of row objects: with pbRetornoPadrao RetornaObjeto(array text, "OBJ"); else
    // {"<psProperty>":[...]}, or the bare array when psProperty is empty. The cursor ends past the last row.
    // Never raises: a failure is logged ("CdsToJson <field>: <error>") and gives "".
    static std::string CdsToJson(TClientDataSet& Cds, const std::string& psProperty, bool pbRetornoPadrao);
    // The current row as a row object; the cursor does not move.
    static std::string CdsToJsonObject(const TClientDataSet& Cds);
    // Dataset XML through CdsToJson (without the standard wrapping); a packet the dataset refuses raises.
    static std::string CdsXmlToJson(const std::string& psParametro, const std::string& psProperty);
    // {"<psProperty>":[{"<field>":"<text>",...},...]}, every value as a string, indented.
    static std::string CdsXmlToJsonWRITER(TClientDataSet& Cds, const std::string& psProperty);
    // {"RET":0,"<psProperty>":"<pPacote>"}: the packet embedded as a JSON string.
    static std::string RetornaObjeto(const std::string& pPacote, const std::string& psProperty);
    // Rows of a dataset from JSON objects (the part under the member psProperty when the text holds it),
    // read token by token: each object a row, fields created as values arrive when pbPermiteInserirCampo
    // (integer, float, Boolean, text of 255 or more, date-time for texts dd/mm/yy[yy][ hh:nn:ss]); nulls
    // are never stored. The first end of an array ends the reading. The dataset is created when absent;
    // pbLimpar empties it first. A value that cannot be stored is logged and skipped; text that is not JSON
    // raises EJSONParseException.
    static void JsonToCds(std::unique_ptr<TClientDataSet>& Cds, const std::string& psJson,
                          const std::string& psProperty, bool pbPermiteInserirCampo, bool pbLimpar);
    // Each element of a JSON array through JsonToCds; "" empties the dataset; text that is not JSON counts
    // as an empty array, JSON of another kind raises EInvalidCast. Ends on the first row.
    static void JsonArrayToCds(std::unique_ptr<TClientDataSet>& Cds, const std::string& psJson,
                               const std::string& psProperty, bool pbPermiteInserirCampo, bool pbLimpar);
    // The dataset XML of a new dataset filled by JsonToCds (fields allowed, emptied first).
    static std::string JsonToXml(const std::string& psJson, const std::string& psProperty);

    // ---- field readers and reply packets (getValueTag readers, MensagemRetorno, ...) --------------------
    // Text of a JSON value for these readers: a string's content; a number in the process's general number
    // format (its decimal separator, trailing zeros dropped), except that a number written without a
    // decimal point and 12 or more characters long keeps its digits; "true", "false", "null".

    // The part of the packet under the top-level member psProperty: an object or array as its JSON text,
    // any other value as its text. Dataset XML is first turned into JSON under psProperty. A text without
    // psProperty in quotes is given whole (empty with pbRetornaSomenteSeExistir); a text that is not JSON is
    // repaired (an array that was written inside quotes). Unless pbArray, the outer brackets of an array
    // (with the quotes around them) are removed; pbRemoveAspas removes every double quote. pbUtilsJson
    // gives UtilsJson::getValueTag instead. JSON that is not an object raises EInvalidCast.
    static std::string getStringJson(const std::string& psParametro, const std::string& psProperty,
                                     bool pbArray = false, bool pbRetornaSomenteSeExistir = false,
                                     bool pbUtilsJson = false, bool pbRemoveAspas = false);
    // The text of the top-level member psCampo (name trimmed, exact or ignoring the case of A to Z; the last
    // match wins) of the packet, unwrapped from psProperty first; objects and arrays give empty. A text that
    // is not JSON is searched as text; JSON that is not an object raises EInvalidCast.
    static std::string getCampoJsonString(const std::string& psJson, const std::string& psCampo,
                                          const std::string& psProperty = "OBJ");
    // getCampoJsonString on element piIndice (from 0; -1 the first) of a JSON array; empty past the end
    // or when the text is not JSON; JSON of another kind raises EInvalidCast.
    static std::string getCampoJsonArrayString(const std::string& psJson, const std::string& psCampo,
                                               int piIndice, const std::string& psProperty = "OBJ");
    // The value after the first member named psCampo at any depth: an integer (0 beyond 32 bits), a floating
    // value, a text or a Boolean; "(empty)" for null, an object or an array; "" when there is no such member.
    // A text that is not JSON raises EJSONParseException.
    static Variant getCampoJson(const std::string& psJson, const std::string& psCampo);
    // The text of the value at the path psCampo ("usuario.token", "lista[2].id"), or at psSubCampo within it:
    // a string's content, a number as written, "true"/"false"; empty for null, objects, arrays and absent
    // paths. Never raises: failures are logged and give empty.
    static std::string TryGetCampoJson(const std::string& psJson, const std::string& psCampo,
                                       const std::string& psSubCampo = "");
    // With pbRetornoPadrao, a packet holding no {"OBJ": or {"CAM": (plain or with escaped quotes) anywhere is
    // wrapped as {"OBJ":<packet>}; otherwise the packet as given.
    static std::string JsonToJsonPadraoOBJ(const std::string& pJson, bool pbRetornoPadrao);
    // Adds the member psParametro (ftInteger and ftFloat: a number of psConteudo's floating value; any other
    // type: psConteudo's text) to objStocks, or to a new object, and gives that object's JSON text. An empty
    // name adds nothing. objStocks stays the caller's.
    static std::string MontaConteudoJson(const Variant& psParametro, const Variant& psConteudo,
                                         json::Value* objStocks, TFieldType pTipo);
    // An object of up to five text members, in order; members with an empty name are left out.
    static std::string
    MontaConteudoJsonParametros(const std::string& psParametro1, const std::string& psConteudo1,
                                const std::string& psParametro2 = "", const std::string& psConteudo2 = "",
                                const std::string& psParametro3 = "", const std::string& psConteudo3 = "",
                                const std::string& psParametro4 = "", const std::string& psConteudo4 = "",
                                const std::string& psParametro5 = "", const std::string& psConteudo5 = "");
    // Error reply {"SERVIDOR_MENSAGEM":<message>[,"SERVIDOR_DADOS":<data>]}; psPadrao when the message is empty.
    static std::string MensagemRetorno(const std::string& psMensagem, const std::string& psPadrao = "",
                                       const std::string& psServidorDados = "");
    // Warning reply {"SERVIDOR_AVISO":<message>[,"SERVIDOR_DADOS":<data>]}; when the message is empty, the
    // data when there is any, else psPadrao.
    static std::string AvisoRetorno(const std::string& psMensagem, const std::string& psPadrao = "",
                                    const std::string& psServidorDados = "");

    // ---- object conversions (JsonToObjeto, ObjetoToCds, ObjetoToJson, RetornoOk, ...) -------------------
    // Objects are those with type information (platform/rtti). Records answer through the record hooks of
    // rtti::TObject: their own JSON writer, clearing and packet loader.

    // Fills pOpjeto from the part of the packet under psProperty (getStringJson), through the platform's
    // JSON-to-object reader; a text that does not parse is tried once more with its control characters
    // escaped. Returns pOpjeto.
    static rtti::TObject& JsonToObjeto(rtti::TObject& pOpjeto, const std::string& psParametro,
                                       const std::string& psProperty);
    // The packet parsed (it must be an object); the value of its top-level member psProperty, which must be
    // an object, when it has one.
    static json::Value JsonToJSONObject(const std::string& psParametro, const std::string& psProperty);
    // One new object of the class per element (an object) of a JSON array; a text that is not JSON gives
    // an empty list, JSON that is not an array raises EInvalidCast.
    static std::vector<std::unique_ptr<rtti::TObject>> JsonListObjeto(const std::string& jsonString,
                                                                      const rtti::TRttiClass& classe);
    // objRef filled from each element of a JSON array in turn (JsonToObjeto with "OBJ"), one entry for it
    // per element: every entry is objRef itself.
    static std::vector<rtti::TObject*> JsonListObjetoDefinido(const std::string& jsonString,
                                                              rtti::TObject& objRef);
    // Does nothing and gives no list.
    static std::vector<std::unique_ptr<rtti::TObject>>*
    JsonToListaObjeto(const std::string& jsonString, std::vector<std::unique_ptr<rtti::TObject>>* Item,
                      const rtti::TRttiClass* classe);
    // Gives CdsTemp the object's structure (one field per property, named in capitals) unless it has fields
    // already or pbEditar is set, and, unless pbSomenteEstrutura, a row with its values (appended, or the
    // current row edited with pbEditar).
    static void ObjetoToCds(TClientDataSet& CdsTemp, const rtti::TObject& pOpjeto, bool pbSomenteEstrutura,
                            bool pbEditar);
    // The current row into the properties of the same names; nothing without a dataset. A value that cannot
    // be stored raises "Erro ao carregar XMLData. Não foi possivel carregar o objeto ...".
    static void CdsToObjeto(const TClientDataSet* CdsTemp, rtti::TObject& pOpjeto);
    // Dataset XML loaded into a dataset of its own, whose current row goes into the object.
    static void CdsXmlToObjeto(rtti::TObject& pOpjeto, const std::string& psParametro);

    // A record's own JSON text (the platform writer's should it fail, and for other objects); wrapped as
    // {"OBJ":...} with pbRetornoPadrao.
    static std::string ObjetoToJson(const rtti::TObject& pOpjeto, bool pbRetornoPadrao);
    // A JSON array of strings, each holding one object's JSON text; wrapped under OBJ with pbRetornoPadrao.
    // pOpjeto brings nothing in.
    static std::string ListaObjetoToJson(const std::vector<const rtti::TObject*>& pListaOpjeto,
                                         const rtti::TObject* pOpjeto, bool pbRetornoPadrao);
    template <class T>
    static std::string ListaObjetoToJson(const std::vector<std::unique_ptr<T>>& pListaOpjeto,
                                         const rtti::TObject* pOpjeto, bool pbRetornoPadrao) {
        std::vector<const rtti::TObject*> lista;
        for (const auto& o : pListaOpjeto)
            lista.push_back(o.get());
        return ListaObjetoToJson(lista, pOpjeto, pbRetornoPadrao);
    }
    // Interprets a reply packet (messages under SERVIDOR_MENSAGEM and SERVIDOR_AVISO, data under OBJ or
    // SERVIDOR_DADOS) and loads its data into the record pObjeto when one is given. Shows message boxes.
    static bool RetornoOk(const std::string& psParametro, rtti::TObject* pObjeto);
};
