#pragma once
// UtilsJson: the small reply packets of the system's JSON vocabulary (RET, OBJ, MEN), texts turned into
// JSON objects and arrays, and query rows and datasets turned into JSON. Class-level functions only; the
// class keeps no state. JSON values are returned by value and belong to the caller.
#include "platform/json.h"

#include <optional>
#include <string>

namespace db {
class Result;
}
namespace rtti {
class TObject;
}
class TClientDataSet;
class TJsonDataSet;

class UtilsJson {
public:
    UtilsJson() = delete;

    // {"RET":0}
    static std::string retOk();
    // {"RET":1,"MEN":"<message>"}
    static std::string retMen(const std::string& pMenssagem);
    // {"RET":0,"OBJ":<object>}; no object gives {"RET":0}.
    static std::string retObj(std::optional<json::Value> pPacote);
    // {"RET": 0, "OBJ": <text>}, assembled as text: the text is not checked and must itself be JSON.
    static std::string retObj(const std::string& pPacote);
    // {"OBJ":<the text parsed as an object>}; "{}" when the text is not JSON.
    static std::string montaOBJ(const std::string& pPacote);
    // The text value of RET is "0" (the number 0 or the string "0").
    static bool isRetObjOK(const std::string& pPacote);
    // The text of MEN; empty when there is none.
    static std::string getMen(const std::string& pPacote);

    // The text value (a string's content, a number's literal, true or false) of the first top-level member
    // named exactly pTag. Empty when the tag's text does not occur in the packet (nothing is parsed then),
    // when there is no such member or when the packet is not JSON; JSON that is not an object raises.
    static std::string getValueTag(const std::string& pJson, const std::string& pTag);
    static std::string getValueTag(const json::Value& pJson, const std::string& pTag);

    // The object under the member Tag of the packet; nothing when there is no such member. Raises for an
    // empty packet or tag (messages of their own), a packet that is not a JSON object, and a member that
    // holds no object.
    static std::optional<json::Value> getJsonObjetctByTag(const std::string& Tag, const std::string& Pacote);

    // The text parsed as an object / an array; nothing when it is not JSON; EInvalidCast when it is JSON of
    // another kind.
    static std::optional<json::Value> newJsonObject(const std::string& json);
    static std::optional<json::Value> newJsonArray(const std::string& json);
    static json::Value jsonBoolean(bool pBoolean);
    // The object by the platform's object writer: one member per property, named after it with its first
    // letter in lower case.
    static json::Value ObjectToJSON(const rtti::TObject& AData);

    // The current row of a query as a row object (upper-cased field names); the query does not move.
    static json::Value qryToJson(const db::Result& qry);
    // Every row of the query; the query is left after its last row.
    static json::Value qryToJsonArray(db::Result& qry);

    // Every record of the back-office dataset (TJsonClientDataSet, or any TJsonDataSet) as an object
    // (upper-cased field names) appended to jarray, or to a new array when none is given; the dataset goes
    // back to its record. Nothing on any error (the dataset's guard against endless walks included).
    static std::optional<json::Value> JCDSparaJArray(TJsonDataSet& JCDS,
                                                     std::optional<json::Value> jarray = std::nullopt);

    // The values of the field campo of every record (of those that pass the filter expression filtro, when
    // one is given): integers and floating values as numbers, the rest as texts. The walk runs over a copy,
    // so the dataset keeps its position. A missing field raises EDatabaseError.
    static json::Value GetJSONArray(const TClientDataSet& JCDS, const std::string& campo,
                                    const std::string& filtro = "");
};
