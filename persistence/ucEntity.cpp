#include "persistence/ucEntity.h"

#include "foundation/ucUtilsXE.h"
#include "persistence/ucEntityDecl.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/rtti_json.h"
#include "platform/text.h"

#include <climits>
#include <optional>

TAVERNEL_CLASS_INFO(TGenericEntity, "ucEntity") {
    return {};
}

namespace {

[[noreturn]] void InvalidCast() {
    throw EInvalidCast("Invalid class typecast");
}

const std::string kErroCarregar = "Erro ao carregar JSON Não foi possivel carregar o objeto ";

// The text of a JSON value as the loader reads it: a string's characters, a whole number's digits, a
// fraction in the process's number format, "true", "false", "null"; empty for objects and arrays.
std::string TextoValor(const json::Value& v) {
    if (v.IsNumber()) return v.IsInteger() ? v.Literal() : FloatToStr(v.AsDouble());
    return v.ValueText();
}

std::string MensagemAtributo(const std::string& classe, const char* separador, const std::string& propriedade,
                             const json::Value& valor) {
    return kErroCarregar + classe + separador + "Erro ao preencher atributo \"" + propriedade +
           "\".\rValor: " + TextoValor(valor);
}

bool TipoData(const std::string& tipo) {
    return tipo == "TDateTime" || tipo == "TTime" || tipo == "TDate";
}

const std::vector<json::Value>& ItensOpcionais(const json::Value* v) {
    static const std::vector<json::Value> nenhum;
    return v && v->IsArray() ? v->Items() : nenhum;
}

// What a setting's property takes, by the loader's own type tests.
enum class TipoConfiguracao { Texto, Inteiro, Inteiro64, Decimal, Logico, DataHora, Data, Hora, Outro };

TipoConfiguracao TipoDaConfiguracao(const rtti::TRttiProperty& prop) {
    const std::string& tipo = prop.TypeName();
    if (tipo == "TDateTime") return TipoConfiguracao::DataHora;
    if (tipo == "TDate") return TipoConfiguracao::Data;
    if (tipo == "TTime") return TipoConfiguracao::Hora;
    if (tipo == "Boolean") return TipoConfiguracao::Logico;
    switch (prop.Kind()) {
    case rtti::TTypeKind::tkInteger: return TipoConfiguracao::Inteiro;
    case rtti::TTypeKind::tkInt64: return TipoConfiguracao::Inteiro64;
    case rtti::TTypeKind::tkFloat: return TipoConfiguracao::Decimal;
    case rtti::TTypeKind::tkUString: return TipoConfiguracao::Texto;
    default: return TipoConfiguracao::Outro;
    }
}

// As the line names it: "valor ... nao e <this>".
std::string NomeTipoConfiguracao(TipoConfiguracao tipo) {
    switch (tipo) {
    case TipoConfiguracao::Inteiro:
    case TipoConfiguracao::Inteiro64: return "um numero inteiro";
    case TipoConfiguracao::Decimal: return "um numero decimal (1.234,56)";
    case TipoConfiguracao::Logico: return "true nem false";
    case TipoConfiguracao::DataHora: return "uma data e hora";
    case TipoConfiguracao::Data: return "uma data";
    case TipoConfiguracao::Hora: return "uma hora";
    default: return "aceito pela chave";
    }
}

std::string ZeroTipoConfiguracao(TipoConfiguracao tipo) {
    switch (tipo) {
    case TipoConfiguracao::Logico: return "false";
    case TipoConfiguracao::DataHora:
    case TipoConfiguracao::Data:
    case TipoConfiguracao::Hora: return "a data zero";
    case TipoConfiguracao::Texto: return "vazio";
    default: return "0";
    }
}

} // namespace

// ---- creation --------------------------------------------------------------------------------------------

std::unique_ptr<TGenericEntity> TGenericEntity::create(const rtti::TRttiClass& classe,
                                                       const std::string& pJson) {
    if (!classe.InheritsFrom(ClassInfo())) InvalidCast();
    std::unique_ptr<rtti::TObject> objeto = classe.Create();
    if (!objeto) throw Exception("A classe " + classe.Name() + " não pode ser criada");
    std::unique_ptr<TGenericEntity> registro(static_cast<TGenericEntity*>(objeto.release()));
    registro->Inicializar(pJson);
    return registro;
}

void TGenericEntity::Inicializar(const std::string& pJson) {
    if (pJson.empty()) return;
    if (pJson.rfind("<?xml", 0) == 0)
        loadXMLData(Variant(pJson));
    else
        loadJSONString(pJson);
}

// ---- loading JSON ----------------------------------------------------------------------------------------

void TGenericEntity::loadJSONString(const std::string& pjson) {
    std::optional<json::Value> pacote = json::TryParse(pjson);
    if (!pacote) throw Exception("O pacote JSON é inválido.  Classe: " + ClassName());
    if (!pacote->IsObject()) InvalidCast();

    const json::Value* obj = pacote->Get("OBJ");
    const json::Value* cam = pacote->Get("CAM");
    if (cam && !cam->IsArray()) InvalidCast();
    if (const json::Value* mes = pacote->Get("MES"); mes && !mes->IsObject()) InvalidCast();
    if (const json::Value* det = pacote->Get("DET"); det && !det->IsArray()) InvalidCast();

    if (cam) {
        std::vector<std::string> nomes;
        for (const json::Value& n : cam->Items())
            nomes.push_back(TextoValor(n));
        const json::Value* dad = pacote->Get("DAD");
        if (!dad || !dad->IsArray()) InvalidCast();
        const std::vector<json::Value>& valores = dad->Items();
        // What the packet's readers add: each key's group and default, and the terminal.
        const std::vector<json::Value>& grupos = ItensOpcionais(pacote->Get("GRU"));
        const std::vector<json::Value>& padroes = ItensOpcionais(pacote->Get("PAD"));
        const json::Value* terminal = pacote->Get("TER");
        vConfiguracoesIlegiveis.clear();
        for (size_t i = 0; i < valores.size(); ++i) {
            if (i >= nomes.size()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
            const rtti::TRttiProperty* prop = ClassType().FindProperty(nomes[i]);
            if (!prop) continue;
            TConfiguracaoIlegivel contexto;
            contexto.terminal = terminal && !terminal->IsNull() ? TextoValor(*terminal) : std::string();
            contexto.grupo = i < grupos.size() ? TextoValor(grupos[i]) : std::string();
            // The property's name: the same key stored in another case is told alike.
            contexto.chave = prop->Name();
            CarregarConfiguracao(*prop, valores[i], i < padroes.size() ? &padroes[i] : nullptr,
                                 std::move(contexto));
        }
        if (!obj) return;
    }

    json::Value padrao;
    if (!obj && !cam) {
        // A plain object: made a standard packet and read again. When an OBJ or CAM opening below the top
        // level kept it from being wrapped, the object conversion fills the record instead.
        std::optional<json::Value> reparse = json::TryParse(UtilsXE::JsonToJsonPadraoOBJ(pjson, true));
        if (reparse && reparse->IsObject()) padrao = std::move(*reparse);
        obj = padrao.IsObject() ? padrao.Get("OBJ") : nullptr;
        if (!obj) {
            UtilsXE::JsonToObjeto(*this, pjson, "OBJ");
            return;
        }
    }

    if (obj->ToJson().rfind('[', 0) == 0) {
        const std::vector<json::Value>& itens = obj->Items();
        if (itens.size() > 1)
            throw Exception("Esse pacote Json precisa ser desmontado em uma lista de " + ClassName());
        if (itens.empty()) return;
        if (!itens[0].IsObject()) InvalidCast();
        CarregarObjeto(itens[0]);
    } else {
        if (!obj->IsObject()) InvalidCast();
        CarregarObjeto(*obj);
    }
}

namespace {

// A settings value in the shape of its property's type, or nothing. The point of sale writes its settings
// as texts in the Brazilian form; blanks around a value are no part of it:
// - whole numbers (LerInteiroConfiguracao), within the property's size (not "1,5", "abc", "", "null");
// - decimal numbers (LerDecimalConfiguracao): "1.500,25", "1,5", "30"; not "12.5";
// - flags: true or false, as the JSON literal or as its text in any case;
// - dates and times: the process's date and time form, "0" the zero date (not "").
// A JSON number is its value for the numbers. Texts have no shape of their own: what their setter refuses
// is of a wrong shape too (CarregarConfiguracao).
std::optional<Variant> LerConfiguracao(TipoConfiguracao tipo, const json::Value& valor) {
    if (valor.IsNumber()) {
        if (tipo == TipoConfiguracao::Inteiro) {
            int32_t i;
            if (valor.TryGetInt32(i)) return Variant(i);
            return std::nullopt;
        }
        if (tipo == TipoConfiguracao::Inteiro64) {
            int64_t i;
            if (valor.TryGetInt64(i)) return Variant(static_cast<long long>(i));
            return std::nullopt;
        }
        if (tipo == TipoConfiguracao::Decimal) return Variant(valor.AsDouble());
    }
    if (valor.IsBoolean() && tipo == TipoConfiguracao::Logico) return Variant(valor.IsTrue());
    if (!valor.IsString() && !valor.IsNumber()) return std::nullopt;
    const std::string t = text::Trim(TextoValor(valor));
    switch (tipo) {
    case TipoConfiguracao::Inteiro:
    case TipoConfiguracao::Inteiro64: {
        int64_t i;
        if (!LerInteiroConfiguracao(t, i)) return std::nullopt;
        if (tipo == TipoConfiguracao::Inteiro64) return Variant(static_cast<long long>(i));
        if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
        return Variant(static_cast<int32_t>(i));
    }
    case TipoConfiguracao::Decimal: {
        double d = 0;
        if (!LerDecimalConfiguracao(t, d)) return std::nullopt;
        return Variant(d);
    }
    case TipoConfiguracao::Logico: {
        const std::string m = text::LowerCase(t);
        if (m == "true" || m == "false") return Variant(m == "true");
        return std::nullopt;
    }
    case TipoConfiguracao::DataHora:
    case TipoConfiguracao::Data:
    case TipoConfiguracao::Hora: {
        if (t == "0") return Variant(TDateTime());
        if (t.empty()) return std::nullopt;
        TDateTime dt;
        try {
            if (tipo == TipoConfiguracao::DataHora) {
                if (!TryStrToDateTime(t, dt, FormatSettings())) return std::nullopt;
            } else if (tipo == TipoConfiguracao::Data) {
                dt = StrToDate(t);
            } else if (!TryStrToTime(t, dt, FormatSettings())) {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return Variant(dt);
    }
    default: return std::nullopt;
    }
}

} // namespace

// A settings value of a wrong shape reads as the key's default, or as the type's zero when the default has
// no better shape; the load goes on and the setting is told.
void TGenericEntity::CarregarConfiguracao(const rtti::TRttiProperty& prop, const json::Value& valor,
                                          const json::Value* padrao, TConfiguracaoIlegivel contexto) {
    const TipoConfiguracao tipo = TipoDaConfiguracao(prop);
    if (tipo == TipoConfiguracao::Outro) {
        // A property no settings value can fill: the record class is wrong, not the setting.
        try {
            getValueDoJson(prop, valor);
        } catch (const std::exception&) {
            throw Exception(MensagemAtributo(ClassName(), "", prop.Name(), valor));
        }
        return;
    }
    // The value, else the default, as far as its shape and the property's setter take it.
    auto atribuir = [&](const json::Value& v) {
        try {
            if (tipo == TipoConfiguracao::Texto) {
                getValueDoJson(prop, v);
                return true;
            }
            std::optional<Variant> lido = LerConfiguracao(tipo, v);
            if (!lido) return false;
            prop.SetValue(*this, *lido);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    // A whole number past the key's range reads as the range says (its nearest bound or its default).
    const TFaixaConfiguracao* faixa = FaixaConfiguracao(prop.Name());
    auto naFaixa = [&](const json::Value& v) -> std::optional<json::Value> {
        if (!faixa || !(v.IsString() || v.IsNumber())) return std::nullopt;
        const std::optional<int64_t> n = ForaDaFaixa(*faixa, TextoValor(v));
        if (!n) return std::nullopt;
        return json::Value::String(std::to_string(*n));
    };
    auto dizer = [&] {
        AvisarConfiguracaoIlegivel(contexto);
        vConfiguracoesIlegiveis.push_back(std::move(contexto));
    };
    if (std::optional<json::Value> limite = naFaixa(valor); limite && atribuir(*limite)) {
        contexto.valor = TextoValor(valor);
        contexto.tipo = DescricaoFaixa(*faixa);
        contexto.lido = TextoValor(*limite);
        contexto.regra = true;
        dizer();
        return;
    }
    if (atribuir(valor)) {
        // A flag that says SIM in another case means no, and is told.
        if (std::optional<TConfiguracaoIlegivel> flag = FlagEmOutraCaixa(prop.Name(), TextoValor(valor))) {
            flag->terminal = std::move(contexto.terminal);
            flag->grupo = std::move(contexto.grupo);
            contexto = std::move(*flag);
            dizer();
        }
        return;
    }
    contexto.valor = TextoValor(valor);
    contexto.tipo = NomeTipoConfiguracao(tipo);
    // An empty default says nothing for a text: it would keep what the creation set anyway.
    const bool temPadrao = padrao && !(tipo == TipoConfiguracao::Texto && TextoValor(*padrao).empty());
    const std::optional<json::Value> padraoLimitado = temPadrao ? naFaixa(*padrao) : std::nullopt;
    if (temPadrao && atribuir(padraoLimitado ? *padraoLimitado : *padrao)) {
        contexto.padrao = true;
        contexto.lido = TextoValor(padraoLimitado ? *padraoLimitado : *padrao);
        contexto.regra = padraoLimitado.has_value();
    } else {
        contexto.lido = ZeroTipoConfiguracao(tipo);
        // A text keeps what the creation set, as an empty value does.
        if (tipo != TipoConfiguracao::Texto) {
            try {
                prop.SetZero(*this);
            } catch (const std::exception&) {
                throw Exception(MensagemAtributo(ClassName(), "", prop.Name(), valor));
            }
        }
    }
    dizer();
}

void TGenericEntity::CarregarObjeto(const json::Value& objeto) {
    for (const json::Member& m : objeto.Members()) {
        const rtti::TRttiProperty* prop = ClassType().FindProperty(m.name);
        if (!prop) continue;
        try {
            getValueDoJson(*prop, m.value);
        } catch (const std::exception&) {
            throw Exception(MensagemAtributo(ClassName(), " ", prop->Name(), m.value));
        }
    }
}

void TGenericEntity::getValueDoJson(const rtti::TRttiProperty& prop, const json::Value& valor) {
    if (!prop.IsWritable()) throw EPropReadOnly("Property " + prop.Name() + " is read-only");
    const std::string& tipo = prop.TypeName();
    const std::string texto = TextoValor(valor);

    // Dates and times from their text; an empty text or "0" is read by the floating rule below (0).
    if (TipoData(tipo) && !texto.empty() && texto != "0") {
        TDateTime dt;
        if (tipo == "TDateTime") {
            dt = StrToDateTime(texto);
        } else if (tipo == "TDate") {
            dt = StrToDate(texto);
        } else if (!TryStrToTime(texto, dt, FormatSettings())) {
            throw EConvertError("'" + texto + "' is not a valid time");
        }
        prop.SetValue(*this, Variant(dt));
        return;
    }
    if (tipo == "Boolean") {
        prop.SetValue(*this, Variant(valor.IsTrue()));
        return;
    }
    if (tipo == "Real" && valor.IsNumber()) {
        prop.SetValue(*this, Variant(valor.AsDouble()));
        return;
    }
    if (tipo == "Integer" && valor.IsNumber()) {
        int32_t i;
        if (!valor.TryGetInt32(i))
            throw EConvertError("'" + valor.Literal() + "' is not a valid integer value");
        prop.SetValue(*this, Variant(i));
        return;
    }
    switch (prop.Kind()) {
    case rtti::TTypeKind::tkInteger: prop.SetValue(*this, Variant(StrToInt(texto))); return;
    case rtti::TTypeKind::tkUString:
        if (!texto.empty()) prop.SetValue(*this, Variant(texto));
        return;
    case rtti::TTypeKind::tkFloat: {
        double d = 0;
        if (!TryStrToFloat(text::ReplaceAll(texto, ".", ""), d, FormatSettings())) d = 0;
        prop.SetValue(*this, Variant(d));
        return;
    }
    case rtti::TTypeKind::tkInt64:
        prop.SetValue(*this, Variant(static_cast<long long>(StrToInt64(texto))));
        return;
    case rtti::TTypeKind::tkClass: return;
    default: throw Exception("Tipo não suportado");
    }
}

void TGenericEntity::loadXMLData(const Variant& psParametro) {
    const std::string texto = psParametro.AsString();
    if (texto.rfind("<?xml", 0) != 0) return;
    TClientDataSet cds;
    cds.SetXMLData(texto);
    UtilsXE::CdsToObjeto(&cds, *this);
}

// ---- writing JSON ----------------------------------------------------------------------------------------
// Members named after the properties in capitals: TDateTime "DD/MM/YYYY hh:mm:ss" and TTime "hh:mm:ss"
// always, TDate "DD/MM/YYYY" unless it is the zero date, Booleans as literals, whole numbers only when
// above 0, texts only when not empty, floating values always, other enumerations by their ordinal; object
// references are left out and any other kind fails with "Type not Supported".

void TGenericEntity::setValueNoJson(const rtti::TRttiProperty& prop, json::Value& objeto) const {
    const std::string nome = text::UpperCase(prop.Name());
    const std::string& tipo = prop.TypeName();
    const Variant v = prop.GetValue(*this);
    if (tipo == "TDateTime") {
        objeto.Add(nome, json::Value::String(FormatDateTime("dd/mm/yyyy hh:nn:ss", v.AsDateTime())));
    } else if (tipo == "TTime") {
        objeto.Add(nome, json::Value::String(FormatDateTime("hh:nn:ss", v.AsDateTime())));
    } else if (tipo == "TDate") {
        std::string data = FormatDateTime("dd/mm/yyyy", v.AsDateTime());
        if (data != "30/12/1899") objeto.Add(nome, json::Value::String(data));
    } else if (tipo == "Boolean") {
        objeto.Add(nome, json::Value::Boolean(v.AsBoolean()));
    } else {
        switch (prop.Kind()) {
        case rtti::TTypeKind::tkInteger:
        case rtti::TTypeKind::tkInt64:
            if (v.AsInt64() > 0) objeto.Add(nome, json::Value::Number(v.AsInt64()));
            break;
        case rtti::TTypeKind::tkUString:
            if (!v.AsString().empty()) objeto.Add(nome, json::Value::String(v.AsString()));
            break;
        case rtti::TTypeKind::tkFloat: objeto.Add(nome, json::Value::Number(v.AsDouble())); break;
        case rtti::TTypeKind::tkEnumeration: objeto.Add(nome, json::Value::Number(v.AsInt64())); break;
        case rtti::TTypeKind::tkClass: break;
        default: throw Exception("Type not Supported");
        }
    }
}

json::Value TGenericEntity::AsJsonObject() const {
    json::Value objeto = json::Value::Object();
    for (const rtti::TRttiProperty* prop : ClassType().Properties())
        setValueNoJson(*prop, objeto);
    return objeto;
}

std::string TGenericEntity::ToString() const {
    return AsJsonObject().ToJson(json::Escapes::Ascii);
}
std::string TGenericEntity::ToJson() const {
    return ToString();
}

std::string TGenericEntity::StringJson(bool pbRetornoPadrao) const {
    std::string texto;
    try {
        texto = ToJson();
    } catch (const std::exception&) {
        texto = rtti::ObjectToJson(*this).ToJson();
    }
    return pbRetornoPadrao ? "{\"OBJ\":" + texto + "}" : texto;
}

Variant TGenericEntity::EstruturaCdsXml(TClientDataSet& pCds) const {
    UtilsXE::ObjetoToCds(pCds, *this, true, false);
    return Variant(pCds.XMLData());
}

// ---- clearing and the reference ------------------------------------------------------------------------

void TGenericEntity::Clear() {
    for (const rtti::TRttiProperty* prop : ClassType().Properties())
        prop->SetZero(*this);
}

std::string TGenericEntity::GetValueReferenceFieldTable() const {
    const rtti::TRttiProperty* alvo = nullptr;
    for (const rtti::TRttiProperty* prop : ClassType().Properties())
        if (prop->Attribute<ReferenceField>()) {
            alvo = prop;
            break;
        }
    if (!alvo)
        for (const rtti::TRttiProperty* prop : ClassType().Properties())
            if (prop->Attribute<KeyField>()) {
                alvo = prop;
                break;
            }
    if (!alvo) return {};
    if (alvo->Kind() != rtti::TTypeKind::tkUString) InvalidCast();
    return alvo->GetValue(*this).AsString();
}
