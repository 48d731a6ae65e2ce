// UtilsXE: conversions between objects, JSON and datasets, and the JSON texts of objects.
#include "foundation/ucUtilsXE.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDS.h"

#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/json.h"
#include "platform/rtti.h"
#include "platform/rtti_json.h"
#include "platform/text.h"

namespace {

[[noreturn]] void InvalidCast() {
    throw EInvalidCast("Invalid class typecast");
}

// Dates are told by their declared type name, and each caller asks this before it switches on the
// property's kind, so a date is never handled by the branch of its kind.
bool TipoData(const std::string& tipo) {
    return tipo == "TDateTime" || tipo == "TTime" || tipo == "TDate";
}

// The field a property gets in an object's dataset structure.
std::string EntradaCampo(const rtti::TRttiProperty& p, const std::string& nome) {
    // Returns the part of a structure entry that follows the name and its comma. A property Total
    // of kind tkFloat ends up as "TOTAL,ftFloat;", and the closing semicolon separates it from the
    // next entry.
    if (TipoData(p.TypeName())) return "ftDateTime;";
    if (p.TypeName() == "Boolean") return "ftBoolean;";
    switch (p.Kind()) {
    case rtti::TTypeKind::tkInteger:
    case rtti::TTypeKind::tkInt64: return "ftInteger;";
    case rtti::TTypeKind::tkUString:
        // ObjetoToCds passes the name already in capitals, so the marker is found however the
        // property spells it. Such texts get room for 5000 characters instead of 250.
        return nome.find("_JS_") != std::string::npos ? "ftString,5000;" : "ftString,250;";
    case rtti::TTypeKind::tkFloat: return "ftFloat;";
    default: return "ftString,250;";
    }
}

// Tests in the same order as EntradaCampo, type name first and then kind. A new kind needs a
// branch in both, or it is declared and written as text.
void GravarCampo(TField& campo, const rtti::TRttiProperty& p, const Variant& v) {
    if (TipoData(p.TypeName())) return campo.SetAsDateTime(v.AsDateTime());
    if (p.TypeName() == "Boolean") return campo.SetAsBoolean(v.AsBoolean());
    switch (p.Kind()) {
    case rtti::TTypeKind::tkInteger: return campo.SetAsInteger(v.AsInteger());
    case rtti::TTypeKind::tkInt64: return campo.SetAsLargeInt(v.AsInt64());
    case rtti::TTypeKind::tkUString: return campo.SetAsString(v.AsString());
    case rtti::TTypeKind::tkFloat: return campo.SetAsFloat(v.AsDouble());
    // A blank value is stored as an empty text without being converted.
    default: return campo.SetAsString(v.IsBlank() ? std::string() : v.AsString());
    }
}

// A record's own text through its hook, the platform writer's when that fails or for other objects.
std::string TextoObjeto(const rtti::TObject& o, bool comoTexto) {
    if (o.IsEntity()) {
        // A hook that throws is not reported: control drops to the platform writer below, which
        // ignores comoTexto and gives JSON in both cases.
        try {
            return comoTexto ? o.EntityToString() : o.EntityToJson();
        } catch (const std::exception&) {
        }
    }
    return rtti::ObjectToJson(o).ToJson();
}

// The value a dataset field gives a property, by the field's type.
Variant ValorDoCampo(const TField& campo, const rtti::TRttiProperty& prop) {
    // The dataset field's type picks the conversion. The property is consulted for one case, a
    // string field feeding a TDateTime, whose text is parsed here; a text that does not parse
    // raises an error that CdsToObjeto wraps.
    switch (campo.DataType()) {
    case TFieldType::ftString:
        if (prop.TypeName() == "TDateTime") return Variant(StrToDateTime(campo.AsString()));
        return Variant(campo.AsString());
    case TFieldType::ftWideString:
    case TFieldType::ftMemo: return Variant(campo.AsString());
    case TFieldType::ftInteger: return Variant(campo.AsInteger());
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftTime:
    case TFieldType::ftDate: return Variant(campo.AsDateTime());
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: return Variant(campo.AsFloat());
    case TFieldType::ftBoolean: return Variant(campo.AsBoolean());
    default: return Variant(campo.AsString());
    }
}

// Serves the error message in CdsToObjeto. A field that cannot be read as text gives an empty
// value there, so a second failure does not replace the message being built.
std::string TextoCampo(const TField& campo) {
    try {
        return campo.AsString();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

rtti::TObject& UtilsXE::JsonToObjeto(rtti::TObject& pOpjeto, const std::string& psParametro,
                                     const std::string& psProperty) {
    const std::string texto = getStringJson(psParametro, psProperty);
    json::Value objeto;
    // The second attempt rescues texts with raw control characters: a line break inside a quoted
    // value becomes \n, while double quotes are left alone and keep the structure readable. If
    // that fails too, the error goes to the caller.
    try {
        objeto = JsonToJSONObject(texto, psProperty);
    } catch (const std::exception&) {
        objeto = JsonToJSONObject(EscaparTextoJson(texto, false), psProperty);
    }
    // Reached only after a successful parse, so a text that cannot be read leaves the object
    // untouched.
    rtti::JsonToObject(objeto, pOpjeto);
    return pOpjeto;
}

json::Value UtilsXE::JsonToJSONObject(const std::string& psParametro, const std::string& psProperty) {
    json::Value pacote = json::Parse(psParametro);
    if (!pacote.IsObject()) InvalidCast();
    // With "OBJ", {"OBJ":{"A":1}} gives {"A":1}, while {"A":1} has no such member and comes back
    // whole. A member that is present but is not an object raises the cast error and does not fall
    // back to the whole.
    if (const json::Value* membro = pacote.Get(psProperty)) {
        if (!membro->IsObject()) InvalidCast();
        return *membro;
    }
    return pacote;
}

std::vector<std::unique_ptr<rtti::TObject>> UtilsXE::JsonListObjeto(const std::string& jsonString,
                                                                    const rtti::TRttiClass& classe) {
    std::vector<std::unique_ptr<rtti::TObject>> lista;
    // A text that does not parse gives an empty list, but one that parses to something other than
    // an array throws. An error at a later item discards the objects already built, since the list
    // owns them.
    std::optional<json::Value> valor = json::TryParse(jsonString);
    if (!valor) return lista;
    if (!valor->IsArray()) InvalidCast();
    for (const json::Value& item : valor->Items()) {
        if (!item.IsObject()) InvalidCast();
        std::unique_ptr<rtti::TObject> objeto = classe.Create();
        if (!objeto) throw Exception("A classe " + classe.Name() + " não pode ser criada");
        rtti::JsonToObject(item, *objeto);
        lista.push_back(std::move(objeto));
    }
    return lista;
}

std::vector<rtti::TObject*> UtilsXE::JsonListObjetoDefinido(const std::string& jsonString,
                                                            rtti::TObject& objRef) {
    // No objects are created: each item is loaded into objRef and the same address is added again.
    // For [{"A":1},{"A":2}] the list has two equal pointers, and objRef holds what the second item
    // left. The caller keeps ownership and must keep objRef alive while using the list.
    std::vector<rtti::TObject*> lista;
    std::optional<json::Value> valor = json::TryParse(jsonString);
    if (!valor) return lista;
    if (!valor->IsArray()) InvalidCast();
    for (const json::Value& item : valor->Items()) {
        JsonToObjeto(objRef, item.ToJson(), "OBJ");
        lista.push_back(&objRef);
    }
    return lista;
}

std::vector<std::unique_ptr<rtti::TObject>>*
UtilsXE::JsonToListaObjeto(const std::string&, std::vector<std::unique_ptr<rtti::TObject>>*,
                           const rtti::TRttiClass*) {
    return nullptr;
}

void UtilsXE::ObjetoToCds(TClientDataSet& CdsTemp, const rtti::TObject& pOpjeto, bool pbSomenteEstrutura,
                          bool pbEditar) {
    const std::vector<const rtti::TRttiProperty*>& props = pOpjeto.ClassType().Properties();
    // The structure is derived from the properties only for a dataset without fields. One that
    // already has fields keeps them, and editing never changes the structure.
    if (!pbEditar && CdsTemp.FieldCount() == 0) {
        std::string lista;
        for (const rtti::TRttiProperty* p : props) {
            const std::string nome = text::UpperCase(p->Name());
            if (text::Trim(nome).empty() || UtilsDS::Campo_Existe(&CdsTemp, nome)) continue;
            lista += nome + "," + EntradaCampo(*p, nome);
        }
        if (!lista.empty()) {
            // Drops the last semicolon, so that the list reads "ID,ftInteger;NOME,ftString,250"
            // with separators only between entries.
            lista.pop_back();
            UtilsDS::Campo_AdicionaLista(lista, CdsTemp);
        }
    }
    if (pbSomenteEstrutura) return;
    if (pbEditar)
        CdsTemp.Edit();
    else
        CdsTemp.Append();
    // Properties without a matching field are skipped, so a dataset may carry just some of them.
    for (const rtti::TRttiProperty* p : props)
        if (TField* campo = CdsTemp.FindField(text::UpperCase(p->Name())))
            GravarCampo(*campo, *p, p->GetValue(pOpjeto));
    if (CdsTemp.State() == TDataSetState::dsEdit || CdsTemp.State() == TDataSetState::dsInsert)
        CdsTemp.Post();
}

void UtilsXE::CdsToObjeto(const TClientDataSet* CdsTemp, rtti::TObject& pOpjeto) {
    if (!CdsTemp) return;
    const rtti::TRttiClass& classe = pOpjeto.ClassType();
    // Only the dataset's current row is read; the cursor is not moved. Fields that match no
    // property are ignored.
    for (int i = 0; i < CdsTemp->FieldCount(); ++i) {
        const TField& campo = CdsTemp->Fields(i);
        const rtti::TRttiProperty* prop = classe.FindProperty(campo.FieldName());
        if (!prop) continue;
        try {
            prop->SetValue(pOpjeto, ValorDoCampo(campo, *prop));
        } catch (const std::exception&) {
            // Names the class, field and value that failed. Fields before this one have already
            // been assigned, so the object is left partly filled.
            throw Exception("Erro ao carregar XMLData. Não foi possivel carregar o objeto " + classe.Name() +
                            " Erro ao preencher atributo \"" + campo.FieldName() +
                            "\".\rValor: " + TextoCampo(campo));
        }
    }
}

void UtilsXE::CdsXmlToObjeto(rtti::TObject& pOpjeto, const std::string& psParametro) {
    TClientDataSet cds;
    cds.SetXMLData(psParametro);
    CdsToObjeto(&cds, pOpjeto);
}

std::string UtilsXE::ObjetoToJson(const rtti::TObject& pOpjeto, bool pbRetornoPadrao) {
    std::string texto = TextoObjeto(pOpjeto, false);
    // The object's text goes in unquoted, as a nested value: {"ID":1} becomes {"OBJ":{"ID":1}}.
    return pbRetornoPadrao ? "{\"OBJ\":" + texto + "}" : texto;
}

std::string UtilsXE::ListaObjetoToJson(const std::vector<const rtti::TObject*>& pListaOpjeto,
                                       const rtti::TObject*, bool pbRetornoPadrao) {
    // Each element is a JSON string holding the object's text, not a nested object, so {"ID":1}
    // appears as "{\"ID\":1}" and a reader has to parse it once more. The pointers must not be
    // null.
    json::Value lista = json::Value::Array();
    for (const rtti::TObject* o : pListaOpjeto)
        lista.Add(json::Value::String(TextoObjeto(*o, true)));
    std::string texto = lista.ToJson();
    return pbRetornoPadrao ? "{\"OBJ\":" + texto + "}" : texto;
}

bool UtilsXE::RetornoOk(const std::string& psParametro, rtti::TObject* pObjeto) {
    const std::string corpo = getStringJson(psParametro, "OBJ");
    // An empty reply counts as success when no object is expected. When one is, it is cleared and
    // the answer is false.
    if (text::Trim(corpo).empty()) {
        if (!pObjeto) return true;
        pObjeto->EntityClear();
        return false;
    }
    // The field readers' failures count as an absent member.
    auto campo = [&](const char* nome) {
        try {
            return getCampoJsonString(corpo, nome, "OBJ");
        } catch (const std::exception&) {
            return std::string();
        }
    };

    bool resultado = true;
    bool comMensagem = false;
    // Declared outside the branches because the parsed dataset is needed again below, to fill the
    // object after the verdict.
    std::unique_ptr<TClientDataSet> dados;
    if (EhXml(Variant(corpo))) {
        dados = std::make_unique<TClientDataSet>();
        dados->SetXMLData(corpo);
        resultado = UtilsDS::RetornoOk(dados.get());
    } else if (const std::string mensagem = campo("SERVIDOR_MENSAGEM"); !mensagem.empty()) {
        comMensagem = true;
        // "TRUE" is success and "FALSE" a silent failure. Any other text is a failure that is
        // logged and shown, except "CONTINGENCIA", which is only logged.
        resultado = text::SameText(mensagem, "TRUE");
        if (!resultado && !text::SameText(mensagem, "FALSE")) {
            EscreverLog("Mensagem-Retorno: " + text::TrechoLog(mensagem) + " - " + text::TrechoLog(corpo));
            if (mensagem != "CONTINGENCIA") TMensagens::MensagemSistema(mensagem);
        }
    } else if (const std::string aviso = campo("SERVIDOR_AVISO"); !aviso.empty()) {
        // Unlike a message, a warning with free text is shown but still counts as success; only
        // "FALSE" fails.
        if (text::SameText(aviso, "FALSE"))
            resultado = false;
        else if (!text::SameText(aviso, "TRUE"))
            TMensagens::MensagemSistema(aviso);
    }

    if (!pObjeto) return resultado;
    // Data sent along is loaded even when the verdict is false. Without it, a reply with
    // SERVIDOR_MENSAGEM leaves the object as it was, and other JSON is taken as the record itself
    // and wrapped under OBJ before loading.
    if (corpo.find("SERVIDOR_DADOS") != std::string::npos)
        pObjeto->EntityLoadJson(getStringJson(getCampoJsonString(corpo, "SERVIDOR_DADOS", "OBJ"), "OBJ"));
    else if (dados) {
        // Dataset XML: its current row, which the JSON loader could not read, when it carries no message.
        if (resultado) CdsToObjeto(dados.get(), *pObjeto);
    } else if (!comMensagem)
        pObjeto->EntityLoadJson(JsonToJsonPadraoOBJ(corpo, true));
    return resultado;
}
