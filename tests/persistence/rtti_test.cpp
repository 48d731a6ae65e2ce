// Type information: property order and kinds, typed setters, the registry.
#include "tests/persistence/fixture_classes.h"

#include "persistence/ucAtribEntity.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// Keeps the order of Properties(), so callers can check positions as well as names.
std::vector<std::string> Nomes(const rtti::TRttiClass& c) {
    std::vector<std::string> r;
    for (const rtti::TRttiProperty* p : c.Properties())
        r.push_back(p->Name());
    return r;
}

} // namespace

// The derived class declares one property, so its list is one longer than its parent's and every
// inherited entry moves up by one place.
TEST(Rtti, PropertiesInDeclarationOrderThenInherited) {
    const auto& filho = TRegistroFilho::ClassInfo();
    std::vector<std::string> nomes = Nomes(filho);
    ASSERT_EQ(nomes.size(), Nomes(TRegistroTeste::ClassInfo()).size() + 1);
    EXPECT_EQ(nomes[0], "fil_ds_extra");
    EXPECT_EQ(nomes[1], "reg_cd_registro");
    EXPECT_EQ(nomes.back(), "Positivo");
    // An inherited property still names the class that declared it as its parent, not the class
    // whose list it was read from. Index 1 is the first inherited entry.
    EXPECT_EQ(&filho.Properties()[1]->Parent(), &TRegistroTeste::ClassInfo());
    EXPECT_TRUE(filho.InheritsFrom(TGenericEntity::ClassInfo()));
    EXPECT_FALSE(TGenericEntity::ClassInfo().InheritsFrom(filho));
}

// Type name and kind are checked apart because several names share a kind: Real, Double and the
// three date and time types are all tkFloat, and Boolean is tkEnumeration just like TSituacao.
TEST(Rtti, TypeNamesAndKinds) {
    struct Caso {
        const char* propriedade;
        const char* tipo;
        rtti::TTypeKind kind;
    };
    const Caso casos[] = {
        {"reg_cd_registro", "Integer", rtti::TTypeKind::tkInteger},
        {"reg_cd_grande", "Int64", rtti::TTypeKind::tkInt64},
        {"reg_vl_valor", "Real", rtti::TTypeKind::tkFloat},
        {"reg_vl_duplo", "Double", rtti::TTypeKind::tkFloat},
        {"reg_ts_momento", "TDateTime", rtti::TTypeKind::tkFloat},
        {"reg_dt_dia", "TDate", rtti::TTypeKind::tkFloat},
        {"reg_hr_hora", "TTime", rtti::TTypeKind::tkFloat},
        {"reg_bl_ativo", "Boolean", rtti::TTypeKind::tkEnumeration},
        {"reg_ds_nome", "string", rtti::TTypeKind::tkUString},
        {"reg_en_situacao", "TSituacao", rtti::TTypeKind::tkEnumeration},
        {"Positivo", "Boolean", rtti::TTypeKind::tkEnumeration},
    };
    for (const Caso& c : casos) {
        // The assertion below ends the test on a missing property, before the null pointer would
        // be used.
        const rtti::TRttiProperty* p = TRegistroTeste::ClassInfo().FindProperty(c.propriedade);
        ASSERT_NE(p, nullptr) << c.propriedade;
        EXPECT_EQ(p->TypeName(), c.tipo) << c.propriedade;
        EXPECT_EQ(p->Kind(), c.kind) << c.propriedade;
    }
    EXPECT_EQ(TVarianteTeste::ClassInfo().FindProperty("var_vr_valor")->Kind(), rtti::TTypeKind::tkVariant);
}

TEST(Rtti, LookupIgnoresCaseOfLetters) {
    EXPECT_EQ(TRegistroTeste::ClassInfo().FindProperty("REG_DS_NOME")->Name(), "reg_ds_nome");
    // One letter too many finds nothing, so the lookup compares whole names and reports a miss as
    // null.
    EXPECT_EQ(TRegistroTeste::ClassInfo().FindProperty("reg_ds_nomex"), nullptr);
}

TEST(Rtti, AttributesInDeclarationOrderLowerCased) {
    const auto& c = TCaixa::ClassInfo();
    ASSERT_EQ(c.Attributes().size(), 4u);
    EXPECT_EQ(c.Attribute<TableName>()->Name(), "fechacaixa");
    std::vector<std::string> chaves;
    // Attribute<T>() gives a single attribute, so a composite key has to be gathered by walking
    // the whole list and keeping each KeyField in turn.
    for (const auto& a : c.Attributes())
        if (auto* k = dynamic_cast<const KeyField*>(a.get())) chaves.push_back(k->Name());
    EXPECT_EQ(chaves, (std::vector<std::string>{"dtmov", "codpdv", "turno"}));
    // A quoted sequence name is lower-cased with the rest; accented capitals are kept.
    EXPECT_EQ(TRegistroTeste::ClassInfo().Attribute<GeneratedQry>()->Name(),
              "select nextval('pst_registro_reg_cd_registro_seq')");
    EXPECT_EQ(FieldName("DESCRIÇÃO").Name(), "descriÇÃo");
    EXPECT_EQ(Truncar(2).Casas(), 2);

    // A repeated FieldName does not replace the first one; both stay in the list in their written
    // order.
    const auto* copia = TRegistroTeste::ClassInfo().FindProperty("reg_ds_copia");
    ASSERT_EQ(copia->Attributes().size(), 2u);
    EXPECT_EQ(dynamic_cast<const FieldName&>(*copia->Attributes()[1]).Name(), "reg_ds_copia2");
    // ForeingKey remains in the list at index 1, after FieldName, so its position is there for a
    // reader of the attributes to act on.
    const auto* tarde = TRegistroTeste::ClassInfo().FindProperty("reg_cd_tarde");
    EXPECT_NE(dynamic_cast<const ForeingKey*>(tarde->Attributes()[1].get()), nullptr);
}

TEST(Rtti, ValuesThroughGettersAndSetters) {
    TRegistroTeste r;
    const auto& c = r.ClassType();
    c.FindProperty("reg_cd_grande")->SetValue(r, Variant(7));
    c.FindProperty("reg_vl_valor")->SetValue(r, Variant(3)); // a whole number into a floating property
    c.FindProperty("reg_dt_dia")->SetValue(r, Variant(EncodeDate(2025, 6, 13)));
    // Enumerations are set by ordinal: Aberto is 0, Fechado 1 and Cancelado 2.
    c.FindProperty("reg_en_situacao")->SetValue(r, Variant(2));
    c.FindProperty("reg_nr_derivado")->SetValue(r, Variant(5));
    EXPECT_EQ(r.reg_cd_grande, 7);
    EXPECT_EQ(r.reg_vl_valor, 3.0);
    EXPECT_EQ(r.reg_dt_dia, EncodeDate(2025, 6, 13));
    EXPECT_EQ(r.reg_en_situacao, TSituacao::Cancelado);
    EXPECT_EQ(r.reg_ds_derivado, "N5"); // the setter derived it
    // Positivo is computed from reg_vl_valor, so it is true only because 3 was stored there above.
    EXPECT_EQ(c.FindProperty("Positivo")->GetValue(r).AsBoolean(), true);
    EXPECT_EQ(c.FindProperty("reg_en_situacao")->GetValue(r).AsInt64(), 2);
}

// SetValue converts nothing between texts, numbers and Booleans. A refused value ends in
// EInvalidCast with one fixed message, whatever the property.
TEST(Rtti, SettersRefuseValuesOfAnotherKind) {
    TRegistroTeste r;
    const auto& c = r.ClassType();
    struct Caso {
        const char* propriedade;
        Variant valor;
    };
    // Two of the refusals are about the value and not its type: 12.5 has a fraction, and
    // 5000000000 is beyond the 32-bit limit of 2147483647. Null is refused by a text property
    // instead of becoming an empty text.
    const Caso casos[] = {
        {"reg_ds_nome", Variant(12)},       {"reg_cd_registro", Variant("12")},
        {"reg_cd_registro", Variant(12.5)}, {"reg_bl_ativo", Variant(1)},
        {"reg_vl_valor", Variant("1,5")},   {"reg_cd_registro", Variant(5000000000LL)},
        {"reg_ts_momento", Variant(true)},  {"reg_ds_nome", Variant::Null()},
    };
    for (const Caso& k : casos) {
        try {
            c.FindProperty(k.propriedade)->SetValue(r, k.valor);
            // Reached only when SetValue returned normally; the loop then goes on, so one run
            // reports all the wrong cases.
            ADD_FAILURE() << k.propriedade << " took " << k.valor.TypeName();
        } catch (const EInvalidCast& e) {
            EXPECT_STREQ(e.what(), "Invalid class typecast");
        }
    }
    // A missing setter has its own exception, although the value is of the right kind.
    EXPECT_THROW(c.FindProperty("Positivo")->SetValue(r, Variant(true)), EPropReadOnly);
}

TEST(Rtti, RegistryCreatesEmptyObjectsByQualifiedName) {
    RegistrarClasses();
    RegistrarClasses(); // repeated registration is harmless
    // The unit name is required and its case counts, unlike the case of property names in
    // FindProperty.
    EXPECT_EQ(rtti::FindClass("ucCaixa.TCaixa"), &TCaixa::ClassInfo());
    EXPECT_EQ(rtti::FindClass("TCaixa"), nullptr);
    EXPECT_EQ(rtti::FindClass("uccaixa.TCaixa"), nullptr);
    auto o = rtti::CreateObject("ucRegistroTeste.TRegistroTeste");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ClassName(), "TRegistroTeste");
    // A fresh object must read as empty through every getter. Texts are compared as texts;
    // numbers, dates, Booleans and enumerations all read as 0.0 through AsDouble, including
    // Positivo, since 0 is not above 0.
    for (const rtti::TRttiProperty* p : o->ClassType().Properties()) {
        Variant v = p->GetValue(*o);
        if (p->Kind() == rtti::TTypeKind::tkUString) {
            EXPECT_EQ(v.AsString(), "") << p->Name();
        } else {
            EXPECT_EQ(v.AsDouble(), 0.0) << p->Name();
        }
    }
}
