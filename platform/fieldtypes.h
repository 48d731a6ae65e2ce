#pragma once
// Field types of query columns and dataset fields, named as the old platform named them, so that the rules
// that go by field type (integers, large integers, BCD, floats, texts, memos, dates, ...) read as written.
// Tests: tests/platform/db_test.cpp and dataset_test.cpp.
#include <string>

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftShortint,
    ftByte,
    ftExtended,
    ftLongWord,
    ftSingle,
    ftGraphic,
    ftVariant,
    ftArray,
    ftDataSet, // a field whose value in each row is a nested dataset
};

// "ftInteger", "ftWideString", ...
std::string FieldTypeName(TFieldType t);
bool IsIntegerFieldType(TFieldType t);  // small, integer, word, auto-increment, short, byte, long word
bool IsFloatFieldType(TFieldType t);    // float, currency, BCD, FMT BCD, extended, single
bool IsTextFieldType(TFieldType t);     // string, fixed, wide, memo kinds, GUID
bool IsDateTimeFieldType(TFieldType t); // date, time, date-time, timestamp
