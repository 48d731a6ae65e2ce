// Recognising dataset XML and turning it into JSON rows.
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsXE.h"
#include "platform/dataset.h"

bool EhXml(const Variant& value) {
    // AsString raises for a null value, as the text of a null cannot be taken.
    return value.AsString().compare(0, 5, "<?xml") == 0;
}

Variant XmlParaJson(const Variant& value, const std::string& psPropriedade) {
    if (!EhXml(value)) return value;
    TClientDataSet ds;
    ds.SetXMLData(value.AsString());
    return Variant(UtilsXE::CdsToJson(ds, psPropriedade, false));
}
