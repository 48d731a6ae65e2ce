#pragma once
// Class-SQL: query text that names a table by its record class (TCaixa) and a column by the class and one
// of its properties (TCaixa.cai_ds_pdv). UtilsSQL replaces every such reference by the table and column
// names of the mapping attributes before the text runs. The text is cut into words at blanks; a word whose
// trimmed form begins with a capital T is looked up as the class registered under "uc" + the class name
// without its T + "." + the class name (TCaixa in ucCaixa); anything else passes unchanged. Values never
// stand in class-SQL text: they are bound as parameters of the translated statement.
#include "platform/rtti.h"
#include "platform/variant.h"

#include <memory>
#include <string>

class UtilsSQL {
public:
    UtilsSQL() = delete;

    // The tracking form: every class reference translated; references between the SET and the WHERE of
    // an UPDATE are written bare (the column alone), all others qualified (table.column).
    static std::string ConverteClasseToSQL(const std::string& pSqlClasse);
    // The restricted form: with psNomeObjeto given, only references that contain it are translated and a
    // text that does not contain it comes back unchanged; references are bare when the text holds no
    // "FROM", qualified otherwise.
    static std::string ConverteClasseToSQL(const std::string& pSqlClasse, const std::string& psNomeObjeto);
    // One word, its ending blank included; vUpdate asks for the bare form.
    static std::string BuscaCampoBD(const std::string& pCampoClasse, bool vUpdate);

    // A new object of the class named by its qualified name ("ucCaixa.TCaixa"), in its empty state;
    // nullptr for any other value, a name that names no class, or a failure on the way.
    static std::unique_ptr<rtti::TObject> Instanciar(const Variant& pNomeObjeto);
    // The same for a class given directly: looked up under its qualified name, so it must be registered.
    static std::unique_ptr<rtti::TObject> Instanciar(const rtti::TRttiClass& pClasse);
};
