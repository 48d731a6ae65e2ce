/*
 * Turns back-office JSON into dataset rows and rows back into JSON. The Load methods all end in
 * CarregarPacote, which appends rows, finds each field with CampoPorNome and stores the value by
 * field type with AtribuirValor. In the other direction, the getters walk the rows and build
 * objects or a "CAM"/"DAD" table. All of this moves the dataset's single cursor, so the methods
 * that only read save the position first and go back to it afterwards.
 */
#include "backoffice/JsonClientDataSet.h"

#include "platform/dataset_filter.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/mainthread.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

// ---- parameters -----------------------------------------------------------------------------------------

TParam& TParams::Add(const std::string& name, TFieldType type, const Variant& value) {
    // A replaced parameter keeps its place and the spelling of its first name. The reference
    // returned points into the vector, so a later Add that grows it leaves that reference
    // dangling.
    if (TParam* p = FindParam(name)) {
        p->DataType = type;
        p->Value = value;
        return *p;
    }
    items_.push_back({name, type, value});
    return items_.back();
}

TParam* TParams::FindParam(const std::string& name) {
    for (auto& p : items_)
        if (text::SameText(p.Name, name)) return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const std::string& name) const {
    return const_cast<TParams*>(this)->FindParam(name);
}

// ---- names and values -----------------------------------------------------------------------------------

std::string TJsonClientDataSet::NomeParaCampo(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += text::LowerCase(std::string(1, c));
        }
    }
    return out;
}

TField* TJsonClientDataSet::CampoPorNome(const std::string& name, const TClientDataSet& ds) {
    // The name as given wins, so a column really called "dataInicio" is found before "data_inicio"
    // is tried.
    if (TField* f = ds.FindField(name)) return f;
    if (name.find('_') == std::string::npos) return ds.FindField(NomeParaCampo(name));
    return nullptr;
}

double TJsonClientDataSet::ConverteStrToNumero(const json::Value& Valor) {
    if (Valor.IsNumber()) return Valor.AsDouble();
    double d = 0;
    // In a text, a point is a thousands separator: with a decimal comma in the settings,
    // "1.234,56" becomes "1234,56" and reads as 1234.56. A JSON number never takes this path, so
    // its decimal point is kept.
    if (TryStrToFloat(text::ReplaceAll(Valor.ValueText(), ".", ""), d, FormatSettings())) return d;
    return 0;
}

namespace {

bool EhBlob(TFieldType t) {
    return t == TFieldType::ftBlob || t == TFieldType::ftGraphic || t == TFieldType::ftBytes ||
           t == TFieldType::ftVarBytes;
}

} // namespace

void TJsonClientDataSet::AtribuirValor(TField* field, const json::Value& value) {
    using enum TFieldType;
    // A member that matches no column arrives here as a null field and is ignored, so a packet may
    // carry more members than the dataset has fields.
    if (!field) return;
    const TFieldType t = field->DataType();
    if (value.IsNull()) {
        field->Clear();
    } else if (IsFloatFieldType(t)) {
        // Currency and BCD fields too: a JSON number read as text would meet the decimal comma.
        field->SetAsFloat(ConverteStrToNumero(value));
    } else if (IsIntegerFieldType(t) || t == ftLargeint) {
        if (value.IsNumber()) {
            int64_t v = 0;
            // The exact 64-bit reading comes first because a double cannot hold every integer
            // above 2^53. The fallback through a double drops the fraction.
            field->SetAsLargeInt(value.TryGetInt64(v) ? v : static_cast<int64_t>(value.AsDouble()));
        } else {
            field->SetAsString(value.ValueText());
        }
    } else if (t == ftBoolean) {
        field->SetAsBoolean(value.IsTrue());
    } else if (t == ftDateTime || t == ftTimeStamp) {
        TDateTime dt;
        std::string s = value.ValueText();
        // The hyphen tells an ISO text such as "2024-05-10T08:00:00" from one such as
        // "10/05/2024". Texts without a hyphen, and those the parser refuses, are left to the
        // field's own reading of text.
        if (s.find('-') != std::string::npos && TryParseIsoDateTimeToLocal(s, dt))
            field->SetAsDateTime(dt);
        else
            field->SetAsString(s);
    } else if (t == ftDate) {
        TDateTime dt;
        std::string s = value.ValueText();
        // Just a ten-character date such as "2024-05-10" is parsed here, by the function without
        // the local-time step: shifting midnight between time zones could move it to another day.
        if (s.find('-') != std::string::npos && text::Length(s) == 10 && TryParseIsoDateTime(s, dt))
            field->SetAsDateTime(dt);
        else
            field->SetAsString(s);
    } else if (value.IsArray() && IsTextFieldType(t)) {
        // A list becomes plain text: [1,2] is stored as 1,2. Each bracket goes, also those of
        // nested lists or inside strings, so the array cannot be rebuilt from the field; a blob
        // field keeps the whole JSON.
        field->SetAsString(text::ReplaceAll(text::ReplaceAll(value.ToJson(), "[", ""), "]", ""));
    } else if (value.IsArray() && EhBlob(t)) {
        field->SetAsString(value.ToJson());
    } else if (IsTextFieldType(t) && value.ValueText().empty()) {
        // A text field stores an empty text as null, so the two cannot be told apart after
        // loading.
        field->Clear();
    } else {
        field->SetAsString(value.IsObject() ? value.ToJson() : value.ValueText());
    }
}

// ---- the packet loader ----------------------------------------------------------------------------------

void TJsonClientDataSet::CriarSeNecessario() {
    // An open table is left alone, so repeated calls keep its rows. The call names the base class
    // because this class's CreateDataSet comes back here and would recurse without end.
    if (!Active()) TClientDataSet::CreateDataSet();
}

void TJsonClientDataSet::CreateDataSet() {
    CriarSeNecessario();
}

void TJsonClientDataSet::LinhaDeObjeto(const json::Value& obj, TClientDataSet& destino) {
    // The cast selects this class's Append, which opens the table and fills the initial values.
    // Members missing from the object therefore keep those values, and an element that is not an
    // object still adds a row holding nothing else.
    auto* jcds = dynamic_cast<TJsonClientDataSet*>(&destino);
    if (jcds)
        jcds->Append();
    else
        destino.Append();
    if (obj.IsObject())
        for (const auto& m : obj.Members())
            AtribuirValor(CampoPorNome(m.name, destino), m.value);
    destino.Post();
}

void TJsonClientDataSet::CarregarPacote(const json::Value* pacote, bool First) {
    // The event and the creation of the table come before the packet is checked, so both happen
    // even when the call then throws for an invalid packet.
    if (OnAntesCarregarDados) OnAntesCarregarDados();
    CriarSeNecessario();
    TControlsOff off(*this);
    // The destructor gives the cursor back also when loading throws. The thread is tested once, so
    // the busy cursor is switched off only where it was switched on.
    struct Cursor {
        bool on = mainthread::IsMainThread();
        Cursor() {
            if (on) ui::SetBusyCursor(true);
        }
        ~Cursor() {
            if (on) ui::SetBusyCursor(false);
        }
    } cursor;
    if (!pacote || !pacote->IsObject()) throw Exception("O pacote JSON é inválido.");

    const json::Value* obj = pacote->Get("OBJ");
    const json::Value* cam = pacote->Get("CAM");
    const json::Value* mes = pacote->Get("MES");
    const json::Value* det = pacote->Get("DET");
    // A "CAM" that is not an array counts as absent, which lets "OBJ" be read instead. An empty
    // "DET" counts as absent too, so the detail rows already loaded stay.
    if (cam && !cam->IsArray()) cam = nullptr;
    if (det && !(det->IsArray() && det->Count() > 0)) det = nullptr;

    // The message object becomes a row of this dataset, ahead of the rows from "CAM"/"DAD" or
    // "OBJ".
    if (mes && mes->IsObject()) LinhaDeObjeto(*mes, *this);
    if (det) {
        if (TJsonClientDataSet* d = Detalhe()) {
            d->CriarSeNecessario();
            // Detail rows are replaced, while the rows of this dataset are added to those it
            // already has.
            d->EmptyDataSet();
            for (const auto& e : det->Items())
                LinhaDeObjeto(e, *d);
        }
    }
    // The table form takes precedence: when "CAM" is an array, "OBJ" is not read, even if "DAD" is
    // missing.
    if (cam) {
        std::vector<std::string> nomes;
        for (const auto& n : cam->Items())
            nomes.push_back(n.ValueText());
        if (const json::Value* dad = pacote->Get("DAD"); dad && dad->IsArray()) {
            for (const auto& linha : dad->Items()) {
                Append();
                // With a single column, the rows may be bare values: "CAM" ["id"] with "DAD" [7,8]
                // gives two rows, just as [[7],[8]] does.
                if (nomes.size() == 1 && !linha.IsArray()) {
                    AtribuirValor(CampoPorNome(nomes[0], *this), linha);
                } else if (linha.IsArray()) {
                    // Values pair with names by position up to the shorter list. Surplus values
                    // are dropped, and columns without a value keep their initial one.
                    for (size_t i = 0; i < linha.Count() && i < nomes.size(); ++i)
                        AtribuirValor(CampoPorNome(nomes[i], *this), linha[i]);
                }
                Post();
            }
        }
    } else if (obj && obj->IsArray()) {
        for (const auto& e : obj->Items())
            LinhaDeObjeto(e, *this);
    } else if (obj && obj->IsObject()) {
        LinhaDeObjeto(*obj, *this);
    }
    // The handler receives First by reference and may change it, which decides whether the cursor
    // then goes to the first row. The parameter hides the method of the same name, hence the
    // "this" below.
    if (OnDadosCarregados) OnDadosCarregados(First);
    if (First) this->First();
}

void TJsonClientDataSet::LoadFromJson(const std::string& JSON, bool LimparJCDS) {
    if (JSON.empty()) throw Exception("Pacote JSON vazio");
    // Rows are emptied before the text is parsed. With LimparJCDS, a text that does not parse
    // leaves the dataset empty and then raises the invalid packet exception.
    if (LimparJCDS) EmptyDataSet();
    auto v = json::TryParse(JSON);
    CarregarPacote(v ? &*v : nullptr, false);
}

void TJsonClientDataSet::LoadFromDataJson(const std::string& JSON, bool LimparJCDS) {
    if (JSON.empty()) throw Exception("Pacote JSON vazio.");
    // The text is pasted in unparsed, so it must be a complete JSON value: [{"id":1},{"id":2}]
    // adds two rows, {"id":1} adds one.
    LoadFromJson("{\"RET\":\"0\",\"OBJ\":" + JSON + "}", LimparJCDS);
}

void TJsonClientDataSet::LoadFromJSONByTag(const std::string& JSONPacote, const std::string& Tag,
                                           bool LimparJCDS) {
    if (JSONPacote.empty()) throw Exception("O pacote JSON vazio.");
    if (Tag.empty()) throw Exception("Tag a ser lida no pacote JSON não foi informada.");
    // Parsing comes before emptying here, so a malformed text or a missing Tag leaves the present
    // rows untouched.
    json::Value pacote = json::Parse(JSONPacote);
    if (!pacote.IsObject()) throw EInvalidCast("Invalid class typecast");
    const json::Value* membro = pacote.Get(Tag);
    if (!membro) return;
    if (LimparJCDS) EmptyDataSet();
    json::Value copia = *membro;
    // The member is read as a packet of its own, with "OBJ" or "CAM" inside it; a bare array under
    // Tag raises the invalid packet exception.
    CarregarPacote(&copia, false);
}

void TJsonClientDataSet::PLoadFromJSONByTag(std::string& JSONPacote, const std::string& Tag,
                                            bool LimparJCDS) {
    LoadFromJSONByTag(JSONPacote, Tag, LimparJCDS);
}

// ---- rows -----------------------------------------------------------------------------------------------

void TJsonClientDataSet::InicializarLinha(bool insercao) {
    using enum TFieldType;
    if (!InicializarCampos) return;
    for (TField* f : FieldList()) {
        const TFieldType t = f->DataType();
        // An appended row starts its floating-point and currency fields at 0, an inserted one at
        // null. Integers and texts start at null in both cases, and dates at the present moment.
        if (t == ftBoolean)
            f->SetAsBoolean(false);
        else if (t == ftDate || t == ftDateTime || t == ftTimeStamp)
            f->SetAsDateTime(Now());
        else if (!insercao && (t == ftFloat || t == ftCurrency || t == ftExtended || t == ftSingle))
            f->SetAsFloat(0);
        else
            f->Clear();
    }
}

void TJsonClientDataSet::Append() {
    CriarSeNecessario();
    TClientDataSet::Append();
    InicializarLinha(false);
}

void TJsonClientDataSet::Append(const std::string& JSON) {
    json::Value lista = json::Parse(JSON);
    if (!lista.IsArray()) throw EInvalidCast("Invalid class typecast");
    for (const auto& e : lista.Items()) {
        Append();
        if (!e.IsObject()) continue;
        for (const auto& m : e.Members()) {
            // Unlike Edit, this takes no "data_inicio" for "dataInicio" and does not go through
            // AtribuirValor: each value is handed over as text for the field to interpret.
            TField* f = FindField(m.name);
            if (!f) continue;
            std::string valor = m.value.ValueText();
            if (IsTextFieldType(f->DataType()) && valor.empty())
                f->Clear();
            else
                f->SetAsString(valor);
        }
    }
}

void TJsonClientDataSet::Insert() {
    using enum TFieldType;
    CriarSeNecessario();
    TClientDataSet::Insert();
    // A new master row must not show the previous row's details, so they are emptied here; Append
    // leaves them in place.
    if (TJsonClientDataSet* d = Detalhe(); d && d->Active()) d->EmptyDataSet();
    InicializarLinha(true);
}

void TJsonClientDataSet::Edit(const std::string& JSON) {
    // Parsed before the row enters edit state, so a malformed text throws without leaving an edit
    // pending.
    json::Value obj = json::Parse(JSON);
    TClientDataSet::Edit();
    if (obj.IsObject())
        for (const auto& m : obj.Members())
            AtribuirValor(CampoPorNome(m.name, *this), m.value);
    Post();
}

void TJsonClientDataSet::Edit(const std::string& Chave, const std::string& ChaveValor,
                              const json::Value* JSONObject, bool) {
    // This test precedes the argument checks, so on a closed or empty dataset even a missing key
    // returns quietly.
    if (!Active() || IsEmpty()) return;
    if (Chave.empty()) throw Exception("A Chave de pesquisa não foi informada.");
    if (ChaveValor.empty()) throw Exception("O valor da chave de pesquisa não foi informaodo.");
    if (!JSONObject || !JSONObject->IsObject() || JSONObject->Count() == 0)
        throw Exception("JSONObject com os campos e informações a serem editadas não foi informado.");
    bool achou;
    {
        TControlsOff off(*this);
        // The key matches by prefix and the first hit wins: looking for "1" stops at a row holding
        // "10" if it comes earlier. The inner block ends the control lock before the edit starts.
        achou = Locate(Chave, Variant(ChaveValor), true);
    }
    if (!achou) return;
    TClientDataSet::Edit();
    for (const auto& m : JSONObject->Members())
        if (TField* f = FindField(m.name)) f->SetValue(Variant(m.value.ValueText()));
    Post();
}

void TJsonClientDataSet::Delete() {
    // Doing nothing without rows lets TransferRow call this even when CopyRow found nothing to
    // copy.
    if (Active() && !IsEmpty()) TClientDataSet::Delete();
}

bool TJsonClientDataSet::Locate(const std::string& Campo, const Variant& Valor, bool ChaveParcial) {
    if (!Active() || IsEmpty()) return false;
    // The reference follows the cursor, so one lookup serves the whole walk and AsString gives the
    // value of the row being visited.
    TField& f = FieldByName(Campo);
    const uint64_t antes = GetBookmark();
    const std::string procurado = VarToStr(Valor);
    for (TClientDataSet::First(); !TClientDataSet::Eof(); Next()) {
        std::string atual = f.AsString();
        // The comparison is between texts and is case-sensitive. A full match never accepts a null
        // field, even for an empty text, while a partial search for an empty text accepts the
        // first row.
        if (ChaveParcial ? atual.rfind(procurado, 0) == 0 : (!f.IsNull() && atual == procurado)) return true;
    }
    // A failed search returns to the row it started from, so callers can carry on as if it had not
    // moved.
    GotoBookmark(antes);
    return false;
}

void TJsonClientDataSet::EmptyDataSet() {
    if (!Active()) return;
    TControlsOff off(*this);
    TClientDataSet::EmptyDataSet();
}

void TJsonClientDataSet::CopyRow(TJsonClientDataSet& Destino, bool Verificar) {
    if (Verificar && (!Active() || IsEmpty())) return;
    Destino.Append();
    // Fields pair by name. Those missing in Destino are skipped, and those only Destino has keep
    // the initial values given by Append.
    for (TField* f : FieldList())
        if (TField* d = Destino.FindField(f->FieldName())) d->SetValue(f->Value());
    Destino.Post();
}

void TJsonClientDataSet::CopyRows(TJsonClientDataSet& Destino, bool Verificar, bool Limpar) {
    if (Verificar && (!Active() || IsEmpty())) return;
    // Destino must be another dataset: with Limpar, copying onto itself would erase the rows
    // before the walk.
    if (Limpar) Destino.EmptyDataSet();
    const int recno = RecNo();
    for (TClientDataSet::First(); !TClientDataSet::Eof(); Next())
        CopyRow(Destino, false);
    if (RecordCount() > 1) SetRecNo(recno);
}

void TJsonClientDataSet::TransferRow(TJsonClientDataSet& Destino) {
    // The copy is posted before the original is deleted, so an exception while copying leaves the
    // source row in place.
    CopyRow(Destino, true);
    Delete();
}

void TJsonClientDataSet::TransferRows(TJsonClientDataSet& Destino) {
    CopyRows(Destino, true, false);
    // The dataset has no filtered view of its own: every row was copied, every row goes.
    EmptyDataSet();
}

std::unique_ptr<TJsonClientDataSet> TJsonClientDataSet::Clone(bool Dados) const {
    auto c = std::make_unique<TJsonClientDataSet>();
    for (const auto& d : FieldDefs)
        c->FieldDefs.Add(d);
    // The connection and the detail source are shared pointers to objects owned elsewhere, which
    // must outlive the clone too. The two loading events are not carried over.
    c->JsonConnection = JsonConnection;
    c->Funcao = Funcao;
    c->Rotina = Rotina;
    c->EnviarArray = EnviarArray;
    c->DetailSource = DetailSource;
    c->Pacote = Pacote;
    c->RESTful = RESTful;
    c->InicializarCampos = InicializarCampos;
    if (Dados && Active())
        c->SetData(Data());
    else
        c->CriarSeNecessario();
    // The key is kept only if the clone has that field, since a key name switches saving and
    // opening to the RESTful routes.
    if (!ChavePrimaria.empty() && c->FindField(ChavePrimaria)) c->ChavePrimaria = ChavePrimaria;
    return c;
}

uint64_t TJsonClientDataSet::Loop() {
    DisableControls();
    // Zero stands for "no position", which SetLoop then skips. Each Loop needs its SetLoop, or the
    // controls stay disabled.
    uint64_t posicao = Active() ? GetBookmark() : 0;
    First();
    return posicao;
}

void TJsonClientDataSet::SetLoop(uint64_t posicao) {
    if (posicao != 0 && Active() && BookmarkValid(posicao)) GotoBookmark(posicao);
    EnableControls();
}

// ---- JSON out -------------------------------------------------------------------------------------------

void TJsonClientDataSet::getJSON(json::Value& JSONArray, bool Converter) {
    if (Active() && !IsEmpty()) {
        const uint64_t posicao = GetBookmark();
        for (TClientDataSet::First(); !TClientDataSet::Eof(); Next())
            JSONArray.Add(getDataJSON(Converter));
        GotoBookmark(posicao);
    }
    // The detail array is added even when this dataset has no rows, so with a detail source the
    // last element is not a row: two rows give [{...},{...},[...]]. A detail with its own detail
    // nests the same way.
    if (TJsonClientDataSet* d = Detalhe()) {
        json::Value detalhe = json::Value::Array();
        d->getJSON(detalhe, false);
        JSONArray.Add(std::move(detalhe));
    }
}

std::string TJsonClientDataSet::getJSON(bool Converter) {
    json::Value a = json::Value::Array();
    getJSON(a, Converter);
    return a.ToJson();
}

namespace {

// A field's value for a table row: integers as numbers (0 as null when zeroAsNull), Booleans, floating and
// 64-bit values as numbers, anything else as text.
json::Value ValorTabela(const TField& f, bool zeroAsNull) {
    using enum TFieldType;
    const TFieldType t = f.DataType();
    if (IsIntegerFieldType(t)) {
        int64_t v = f.AsLargeInt();
        // Null for zero suits getCAMDAD; GetRetorno asks for the plain 0.
        return v == 0 && zeroAsNull ? json::Value::Null() : json::Value::Number(v);
    }
    if (t == ftLargeint) return json::Value::Number(f.AsLargeInt());
    if (t == ftBoolean) return json::Value::Boolean(f.AsBoolean());
    if (t == ftFloat || t == ftExtended || t == ftSingle || t == ftCurrency || t == ftBCD || t == ftFMTBcd)
        return json::Value::Number(f.AsFloat());
    return json::Value::String(f.AsString());
}

} // namespace

void TJsonClientDataSet::getCAMDAD(json::Value& JSONObject, const std::vector<std::string>& Campos,
                                   bool getData, const std::string& Filtro) {
    std::vector<TField*> campos;
    json::Value cam = json::Value::Array();
    if (Campos.empty()) {
        for (TField* f : FieldList())
            campos.push_back(f);
    } else {
        for (const auto& n : Campos)
            campos.push_back(&FieldByName(n));
    }
    // Chosen columns appear under the caller's spelling, not the field's.
    for (size_t i = 0; i < campos.size(); ++i)
        cam.Add(json::Value::String(Campos.empty() ? campos[i]->FieldName() : Campos[i]));
    json::Value dad = json::Value::Array();
    if (Active() && !IsEmpty()) {
        TControlsOff off(*this);
        const uint64_t posicao = GetBookmark();
        std::unique_ptr<TDataSetFilter> filtro;
        if (!Filtro.empty()) filtro = std::make_unique<TDataSetFilter>(Filtro, *this);
        for (TClientDataSet::First(); !TClientDataSet::Eof(); Next()) {
            // The filter is bound to this dataset and judges the row under the cursor, so it is
            // asked again after each move. An integer id of 0 with nome "A" gives the row
            // [null,"A"].
            if (filtro && !filtro->Matches()) continue;
            json::Value linha = json::Value::Array();
            for (TField* f : campos)
                linha.Add(ValorTabela(*f, true));
            dad.Add(std::move(linha));
            if (getData) break; // the copy's current row: its first
        }
        GotoBookmark(posicao);
    }
    JSONObject.Add("CAM", std::move(cam));
    JSONObject.Add("DAD", std::move(dad));
}

std::string TJsonClientDataSet::getCAMDAD(const std::vector<std::string>& Campos, bool getData,
                                          const std::string& Filtro) {
    json::Value o = json::Value::Object();
    getCAMDAD(o, Campos, getData, Filtro);
    return o.ToJson();
}

json::Value TJsonClientDataSet::GetRetorno() {
    json::Value o = json::Value::Object();
    o.Add("RET", json::Value::Number(0));
    json::Value cam = json::Value::Array();
    // CarregarPacote can read this result back, because field names are matched without regard to
    // case.
    for (TField* f : FieldList())
        cam.Add(json::Value::String(text::UpperCase(f->FieldName())));
    json::Value dad = json::Value::Array();
    if (Active() && !IsEmpty()) {
        TControlsOff off(*this);
        const uint64_t posicao = GetBookmark();
        for (TClientDataSet::First(); !TClientDataSet::Eof(); Next()) {
            json::Value linha = json::Value::Array();
            for (TField* f : FieldList())
                linha.Add(ValorTabela(*f, false));
            dad.Add(std::move(linha));
        }
        GotoBookmark(posicao);
    }
    o.Add("CAM", std::move(cam));
    o.Add("DAD", std::move(dad));
    return o;
}

json::Value TJsonClientDataSet::GetJsonValue(const std::string& Key, const std::string& Retorno) {
    json::Value o = json::Parse(Retorno);
    const json::Value* v = o.Get(Key);
    if (!v) throw EJSONException("Value '" + Key + "' not found");
    // Returned as a copy, because the parsed object that holds the member ends with this call.
    return *v;
}

std::string TJsonClientDataSet::EncodeStreamToBase64(const std::string& Filename) {
    std::ifstream in(Filename, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + Filename + "\"");
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    // The whole file is held in memory, then again as Base64.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text::ToBase64(bytes);
}

void TJsonClientDataSet::Decode64StringToStream(const std::string& Input, const std::string& Caminho) {
    std::string bytes;
    // Decoded before the file is touched, so an invalid text leaves an existing file as it was.
    if (!text::FromBase64(Input, bytes)) throw EConvertError("Texto Base64 inválido");
    std::error_code ec;
    if (!files::WriteWhole(Caminho, bytes, ec))
        throw EFOpenError("Cannot create file \"" + Caminho + "\": " + files::Cause(ec));
}
