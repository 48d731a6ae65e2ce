#pragma once
// The platform's writer of an object as JSON and its reader of JSON into an object, over the type
// information: one member per property, named after the property with its first letter in lower case.
// The records write and read their packets with rules of their own (persistence/ucEntity); these serve
// the conversions for objects in general.
// Tests: through its callers, tests/foundation/ucUtilsJson_test.cpp and ucUtilsXE_test.cpp.
#include "platform/json.h"
#include "platform/rtti.h"

namespace rtti {

// Whole numbers and floating values as numbers, texts as strings, Booleans as literals, dates and times
// as ISO 8601 texts ("2025-06-13T14:05:09.000"), enumerations by their ordinal, object references as null.
json::Value ObjectToJson(const TObject& o);
// Fills o from the members of an object: a member fills the property whose JSON name (as above, without
// regard to case) is its name; members without a property are passed over, as are properties without
// setter, object references and nested objects or arrays. A value that does not suit the property
// (a text into a number, a date text that does not read) raises EConvertError.
void JsonToObject(const json::Value& objeto, TObject& o);
// The JSON member name of a property.
std::string JsonName(const std::string& propertyName);

} // namespace rtti
