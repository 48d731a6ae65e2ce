#pragma once
// TGenericEntity, the base class of every record. A record declares typed members, its mapping attributes
// and a table that turns the members into properties; it writes no loading or saving code of its own.
//
// Declaring a record. The header holds the class with its members, initialised to their zero values:
//
//   class TDepositoCofre : public TGenericEntity {
//       TAVERNEL_CLASS(TDepositoCofre, TGenericEntity)
//       int32_t dec_cd_deposito_cofre = 0;   // Integer      (int64_t: Int64)
//       double dec_vl_deposito = 0;          // Real         (rtti::TypeName("Double") in the table: Double)
//       TDateTime dec_ts_deposito;           // TDateTime    (TDate, TTime for dates and times of day)
//       std::string dec_ds_ref_deposito;     // string       (bool: Boolean)
//       int32_t dec_cd_sangria = 0;
//   };
//
// Its source file (the module, "ucDepositoCofre") holds the table, in declaration order, and the module's
// registration function, which the program's registration list calls once at start:
//
//   #include "persistence/ucEntityDecl.h"
//   TAVERNEL_CLASS_INFO(TDepositoCofre, "ucDepositoCofre") {
//       return {{TableName("deposito_cofre"), KeyField("dec_cd_deposito_cofre"),
//                GeneratedQry("select nextval('deposito_cofre_dec_cd_deposito_cofre_seq' )")},
//               {
//                   PROP(dec_cd_deposito_cofre, FieldName("dec_cd_deposito_cofre")),
//                   PROP(dec_vl_deposito, FieldName("dec_vl_deposito")),
//                   PROP(dec_ts_deposito, FieldName("dec_ts_deposito")),
//                   PROP(dec_ds_ref_deposito, FieldName("dec_ds_ref_deposito")),
//                   PROP(dec_cd_sangria, ForeingKey(), FieldName("dec_cd_sangria")),
//               }};
//   }
//   void RegistrarDepositoCofre() { rtti::RegisterClass(TDepositoCofre::ClassInfo()); }
//
// A member whose setter derives other values: PROP_SET(member, SetMember, ...) with
// void SetMember(const std::string&) (or the member's own type). A computed, read-only property:
// PROP_GET(Name, GetName). A member left out of the table is no property at all; one in the table without
// FieldName is a property that statements leave alone. Class-SQL finds a class only under "uc" + its name
// without the T, so the module name must follow that pattern where class-SQL names the class.
#include "persistence/ucConfiguracaoIlegivel.h"
#include "platform/rtti.h"
#include "platform/variant.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace json {
class Value;
}
class TClientDataSet;

class TGenericEntity : public rtti::TObject {
    TAVERNEL_CLASS(TGenericEntity, rtti::TObject)

    TGenericEntity() = default;

    // The creation from a packet: a new record of the class, in its empty state, loaded from pJson (dataset
    // XML when it begins with "<?xml", else a JSON packet; an empty text loads nothing) through the
    // virtual Inicializar. A failing load gives no record: the error reaches the caller.
    static std::unique_ptr<TGenericEntity> create(const rtti::TRttiClass& classe, const std::string& pJson);
    template <class T> static std::unique_ptr<T> create(const std::string& pJson) {
        return std::unique_ptr<T>(static_cast<T*>(create(T::ClassInfo(), pJson).release()));
    }
    // The same for a record class read at every use from a packet that mostly reads the same from one use
    // to the next (a terminal's settings): the record made from the class's last packet is kept, and a
    // packet of the same text gives a copy of it instead of being loaded again (its settings of a wrong
    // shape told as a load tells them). A packet that fails to load keeps nothing.
    template <class T> static std::unique_ptr<T> createKeptCopy(const std::string& pJson) {
        static std::mutex trava;
        static std::string ultimo;
        static std::unique_ptr<const T> feito;
        {
            std::lock_guard<std::mutex> t(trava);
            if (feito && ultimo == pJson) {
                for (const TConfiguracaoIlegivel& c : feito->ConfiguracoesIlegiveis())
                    AvisarConfiguracaoIlegivel(c);
                return std::make_unique<T>(*feito);
            }
        }
        std::unique_ptr<T> novo = create<T>(pJson);
        std::lock_guard<std::mutex> t(trava);
        ultimo = pJson;
        feito = std::make_unique<const T>(*novo);
        return novo;
    }
    // The creation's own steps on the new record. A record class whose creation sets defaults before the
    // packet is loaded overrides it, sets them, and calls this one.
    virtual void Inicializar(const std::string& pJson);

    // Loads the properties from a JSON packet: a settings packet ("CAM" names, "DAD" values), a data packet
    // ("OBJ" holding one object, or an array of at most one), or a plain object. Properties the packet
    // does not name keep their values; a failure leaves those set before it changed.
    // A settings packet may also carry each key's group ("GRU") and default ("PAD"), and the terminal
    // ("TER"). Its values are the point of sale's texts: a value of a shape its property's type does not
    // take (see LerConfiguracao in ucEntity.cpp) reads as the key's default, or as the type's zero when the
    // default has no better shape, and is told by AvisarConfiguracaoIlegivel; such a value never fails the
    // load.
    virtual void loadJSONString(const std::string& pjson);
    // The settings of a wrong shape that the last settings packet loaded held.
    const std::vector<TConfiguracaoIlegivel>& ConfiguracoesIlegiveis() const {
        return vConfiguracoesIlegiveis;
    }
    // Copies the current row of dataset XML into the properties; any other text loads nothing.
    void loadXMLData(const Variant& psParametro);

    // One member per property, named after it in capitals (see the rules in ucEntity.cpp).
    json::Value AsJsonObject() const;
    // That object as compact JSON text with only ASCII characters.
    std::string ToString() const;
    std::string ToJson() const;
    // ToJson (the platform's object writer should it fail), wrapped as {"OBJ":...} with pbRetornoPadrao.
    std::string StringJson(bool pbRetornoPadrao) const;
    // The XML data packet of a dataset that gets this class's structure and no row, built in pCds.
    Variant EstruturaCdsXml(TClientDataSet& pCds) const;

    // Every property set to its type's zero value through its setter.
    void Clear();
    // The text of the first property carrying ReferenceField, else of the first carrying KeyField; empty
    // when none does.
    std::string GetValueReferenceFieldTable() const;

    bool IsEntity() const override { return true; }
    std::string EntityToJson() const override { return ToJson(); }
    std::string EntityToString() const override { return ToString(); }
    void EntityClear() override { Clear(); }
    void EntityLoadJson(const std::string& pjson) override { loadJSONString(pjson); }

private:
    void getValueDoJson(const rtti::TRttiProperty& prop, const json::Value& valor);
    void setValueNoJson(const rtti::TRttiProperty& prop, json::Value& objeto) const;
    void CarregarObjeto(const json::Value& objeto);
    void CarregarConfiguracao(const rtti::TRttiProperty& prop, const json::Value& valor,
                              const json::Value* padrao, TConfiguracaoIlegivel contexto);

    std::vector<TConfiguracaoIlegivel> vConfiguracoesIlegiveis;
};
