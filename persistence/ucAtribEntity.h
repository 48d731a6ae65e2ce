#pragma once
// The mapping attributes that tie a record class to its table and columns. Class attributes: TableName,
// KeyField (may repeat: a composite key, the first one is the key), GeneratedQry (the query that yields the
// next key), ReferenceField. Property attributes: FieldName (may repeat: the value goes to each column),
// and, taking effect only when they stand before the FieldName they qualify, ForeingKey (a zero is written
// as null), ReadOnly (left out of updates) and Truncar (decimals an insert cuts a floating value to).
// Sigiloso marks a column whose value is a secret: statement log lines show it as "****".
// Texts are stored lower-cased (A to Z only) when the attribute is made, so names always reach the
// database in lower case and compare exactly.
// Tests: tests/persistence/rtti_test.cpp and ucGenericDao_test.cpp.
#include "platform/rtti.h"

#include <string>

// The six attributes that hold a name share this shape; each is a class of its own, since consumers tell
// them apart by class.
class TAtributoNome : public rtti::TCustomAttribute {
public:
    explicit TAtributoNome(const std::string& aName);
    const std::string& Name() const { return FName; }
    void SetName(std::string v) { FName = std::move(v); }

private:
    std::string FName;
};

class TableName : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};
class KeyField : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};
class GeneratedQry : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};
class ReferenceField : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};
class FieldName : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};
class IdqField : public TAtributoNome {
    using TAtributoNome::TAtributoNome;
};

class ForeingKey : public rtti::TCustomAttribute {};
class ReadOnly : public rtti::TCustomAttribute {};
class Sigiloso : public rtti::TCustomAttribute {};

class Truncar : public rtti::TCustomAttribute {
public:
    explicit Truncar(int aCasas) : FCasas(aCasas) {}
    int Casas() const { return FCasas; }
    void SetCasas(int v) { FCasas = v; }

private:
    int FCasas;
};
