/*
 * Turns a field type into its enumerator's name and sorts the types into four classes, integer,
 * floating, textual and date-time, by plain switches with no shared state. No type belongs to two
 * classes, and some belong to none: ftLargeint, ftBoolean and ftBlob, for instance, get false from
 * all four tests. A caller that chooses by class needs a branch for those.
 */
#include "platform/fieldtypes.h"

std::string FieldTypeName(TFieldType t) {
    // With no default label, a compiler that checks switches over enums can point out an
    // enumerator added without its name here.
    switch (t) {
    case TFieldType::ftUnknown: return "ftUnknown";
    case TFieldType::ftString: return "ftString";
    case TFieldType::ftSmallint: return "ftSmallint";
    case TFieldType::ftInteger: return "ftInteger";
    case TFieldType::ftWord: return "ftWord";
    case TFieldType::ftBoolean: return "ftBoolean";
    case TFieldType::ftFloat: return "ftFloat";
    case TFieldType::ftCurrency: return "ftCurrency";
    case TFieldType::ftBCD: return "ftBCD";
    case TFieldType::ftDate: return "ftDate";
    case TFieldType::ftTime: return "ftTime";
    case TFieldType::ftDateTime: return "ftDateTime";
    case TFieldType::ftBytes: return "ftBytes";
    case TFieldType::ftVarBytes: return "ftVarBytes";
    case TFieldType::ftAutoInc: return "ftAutoInc";
    case TFieldType::ftBlob: return "ftBlob";
    case TFieldType::ftMemo: return "ftMemo";
    case TFieldType::ftFixedChar: return "ftFixedChar";
    case TFieldType::ftWideString: return "ftWideString";
    case TFieldType::ftLargeint: return "ftLargeint";
    case TFieldType::ftGuid: return "ftGuid";
    case TFieldType::ftTimeStamp: return "ftTimeStamp";
    case TFieldType::ftFMTBcd: return "ftFMTBcd";
    case TFieldType::ftFixedWideChar: return "ftFixedWideChar";
    case TFieldType::ftWideMemo: return "ftWideMemo";
    case TFieldType::ftShortint: return "ftShortint";
    case TFieldType::ftByte: return "ftByte";
    case TFieldType::ftExtended: return "ftExtended";
    case TFieldType::ftLongWord: return "ftLongWord";
    case TFieldType::ftSingle: return "ftSingle";
    case TFieldType::ftGraphic: return "ftGraphic";
    case TFieldType::ftVariant: return "ftVariant";
    case TFieldType::ftArray: return "ftArray";
    case TFieldType::ftDataSet: return "ftDataSet";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // result cannot be told from that of ftUnknown itself.
    return "ftUnknown";
}

// ftLargeint answers false, so code that wants all whole numbers has to test for it separately.
bool IsIntegerFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftLongWord: return true;
    default: return false;
    }
}

bool IsFloatFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    // Both BCD kinds count as floats, so a caller that must keep exact decimals has to pick them
    // out first.
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle: return true;
    default: return false;
    }
}

bool IsTextFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftGuid: return true;
    default: return false;
    }
}

bool IsDateTimeFieldType(TFieldType t) {
    switch (t) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return true;
    default: return false;
    }
}
