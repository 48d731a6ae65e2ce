// The dataset's operations over the back-office service: opening, saving and removing rows.
#include "backoffice/JsonClientDataSet.h"
#include "backoffice/JsonConnection.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

using Kind = TRESTRequestParameterKind;

namespace {

// Gives number formatting that doesn't follow the machine's locale: 12.5 has to reach the service
// as "12.5", where a system with a decimal comma would otherwise write "12,5".
TFormatSettings Invariante() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
}

// Renders one parameter as query text. The value's own type counts as well as the declared one,
// and the float test comes first, so a Double held by a date parameter goes out as a number. Dates
// and times have quoted separators in their patterns, which keeps the locale from replacing "-"
// and ":".
std::string TextoParametro(const TParam& p) {
    using enum TFieldType;
    const Variant& v = p.Value;
    if (v.Type() == TVarType::Double || IsFloatFieldType(p.DataType))
        return FloatToStr(v.AsDouble(), Invariante());
    if (p.DataType == ftDate) return FormatDateTime("yyyy\"-\"mm\"-\"dd", v.AsDateTime());
    if (p.DataType == ftTime) return FormatDateTime("hh\":\"nn\":\"ss", v.AsDateTime());
    if (p.DataType == ftDateTime || p.DataType == ftTimeStamp || v.Type() == TVarType::DateTime)
        return TJsonClientDataSet::DataHoraIso8601(v.AsDateTime());
    return VarToStr(v);
}

// A request that never got a response counts as a failure, so callers can test it without checking
// for null first.
bool Sucesso(const TRESTRequest& r) {
    return r.Response() && r.Response()->StatusCode >= 200 && r.Response()->StatusCode <= 299;
}

} // namespace

// Shared ending of ApplyUpdates and ApplyUpdatesAll. The reply is loaded only after a success,
// with false as the second argument where the opening paths pass true. Text that isn't JSON
// reaches CarregarPacote as a null pointer, and the result is handed back unchanged either way.
bool TJsonClientDataSet::CarregarRetorno(bool result) {
    if (result && !retorno_.empty()) {
        auto v = json::TryParse(retorno_);
        CarregarPacote(v ? &*v : nullptr, false);
    }
    return result;
}

// Checks what both Open and OpenAsync need before any request is built. Funcao is required even
// when a key field is set and the address will not contain it. Either field definitions or
// existing fields are enough to pass.
void TJsonClientDataSet::VerificarAbertura() const {
    if (Rotina.empty()) throw Exception("Não existe rotina configurada para o componente " + Name);
    if (Funcao.empty()) throw Exception("Não existe função configurada para o componente " + Name);
    if (FieldDefs.Count() == 0 && FieldCount() == 0)
        throw Exception("Não existem campos definidos para o componente " + Name);
    if (!JsonConnection) throw Exception("Não existe JsonConnection configurada para o componente " + Name);
}

// Finds the numeric key that may go into the address. An integer value is accepted under any
// declared type, but a key that is missing, blank or textual returns false and leaves id
// untouched; the query then goes to "{rotina}" without an id.
bool TJsonClientDataSet::ParametroChave(int64_t& id) const {
    const TParam* p = Params.FindParam(ChavePrimaria);
    if (!p || p->Value.IsBlank()) return false;
    if (!IsIntegerFieldType(p->DataType) && p->DataType != TFieldType::ftLargeint &&
        p->Value.Type() != TVarType::Integer)
        return false;
    id = p->Value.AsInt64();
    return true;
}

// Fills the query from one of two sources, never both: the members of Pacote or the dataset's
// Params. A Pacote that is not an object adds nothing. Blank parameters are not skipped here,
// unlike in the body that Open builds.
void TJsonClientDataSet::ParametrosConsulta(TRESTRequest& req, bool UsaPacote) const {
    if (UsaPacote) {
        json::Value pacote = json::Parse(Pacote);
        if (pacote.IsObject())
            for (const auto& m : pacote.Members())
                req.AddParameter(NomeParaParametro(m.name),
                                 m.value.IsNumber() ? m.value.Literal() : m.value.ValueText());
        return;
    }
    for (const TParam& p : Params)
        req.AddParameter(NomeParaParametro(p.Name), TextoParametro(p));
}

// Builds the GET for Open and OpenAsync. With a key field and a key parameter of 15 the resource
// is "{rotina}/15"; with no usable key value it is "{rotina}", and with no key field
// "{rotina}/{funcao}". The query parameters are added in all three cases, so the key parameter is
// also sent there.
std::unique_ptr<TRESTRequest> TJsonClientDataSet::RequisicaoConsulta(bool UsaPacote) const {
    auto req = std::make_unique<TRESTRequest>();
    req->Method = TRESTRequestMethod::rmGET;
    req->Accept = "application/json";
    if (!ChavePrimaria.empty()) {
        req->AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
        int64_t id = 0;
        if (ParametroChave(id)) {
            req->Resource = "{rotina}/{id}";
            req->AddParameter("id", IntToStr(id), Kind::pkURLSEGMENT);
        } else {
            req->Resource = "{rotina}";
        }
    } else {
        req->Resource = "{rotina}/{funcao}";
        req->AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
        req->AddParameter("funcao", Funcao, Kind::pkURLSEGMENT);
    }
    ParametrosConsulta(*req, UsaPacote);
    return req;
}

// Empties the dataset and its detail before asking, so a failed or empty reply leaves no rows of
// the previous query behind. After that, a RESTful or keyed dataset sends a GET, and any other
// posts a JSON body to Rotina and Funcao.
void TJsonClientDataSet::Open(bool UsaPacote) {
    Close();
    VerificarAbertura();
    CriarSeNecessario();
    EmptyDataSet();
    // The detail is prepared only if it has field definitions of its own to be created from.
    if (TJsonClientDataSet* d = Detalhe(); d && d->FieldDefs.Count() > 0) {
        d->CriarSeNecessario();
        d->EmptyDataSet();
    }
    if (RESTful || !ChavePrimaria.empty()) {
        std::unique_ptr<TRESTRequest> req = RequisicaoConsulta(UsaPacote);
        if (JsonConnection->Requisitar(*req)) {
            retorno_ = req->Response() ? req->Response()->Content : std::string();
            if (!retorno_.empty()) {
                auto v = json::TryParse(retorno_);
                CarregarPacote(v ? &*v : nullptr, true);
            }
        }
        return;
    }
    std::string corpo;
    if (UsaPacote) {
        corpo = Pacote;
    } else {
        using enum TFieldType;
        json::Value o = json::Value::Object();
        // Blank parameters are left out of the body instead of being sent as null. The declared
        // type is tested before the value's type within each kind, and integers come first, so a
        // whole number in an integer field never turns into a float. What fits no test goes out as
        // text.
        for (const TParam& p : Params) {
            if (p.Value.IsBlank()) continue;
            const std::string nome = text::UpperCase(p.Name);
            if (IsIntegerFieldType(p.DataType) || p.DataType == ftLargeint)
                o.Add(nome, json::Value::Number(p.Value.AsInt64()));
            else if (p.DataType == ftBoolean || p.Value.Type() == TVarType::Boolean)
                o.Add(nome, json::Value::Boolean(p.Value.AsBoolean()));
            else if (IsFloatFieldType(p.DataType) || p.Value.Type() == TVarType::Double)
                o.Add(nome, json::Value::Number(p.Value.AsDouble()));
            else if (p.Value.Type() == TVarType::Integer)
                o.Add(nome, json::Value::Number(p.Value.AsInt64()));
            else
                o.Add(nome, json::Value::String(VarToStr(p.Value)));
        }
        corpo = o.ToJson();
    }
    if (JsonConnection->Requisitar(corpo, Rotina, Funcao, retorno_) && !retorno_.empty()) {
        auto v = json::TryParse(retorno_);
        CarregarPacote(v ? &*v : nullptr, true);
    }
}

// Collects the callbacks that undo the disabling. A null form gives an empty list, which
// HabilitarComponentes accepts as nothing to do.
TComponentesDesabilitados TJsonClientDataSet::DesabilitarComponentes(TComponenteForm* Componente) {
    TComponentesDesabilitados c;
    if (Componente) c.Controles = Componente->DesabilitarControles();
    return c;
}

void TJsonClientDataSet::HabilitarComponentes(TComponentesDesabilitados& c) {
    // Each callback has its own try, so one that throws can't leave the remaining controls
    // disabled. Clearing the list afterwards makes a second call harmless.
    for (auto& habilitar : c.Controles) {
        try {
            if (habilitar) habilitar();
        } catch (...) {
            // a control that went away meanwhile stays as it is
        }
    }
    c.Controles.clear();
}

// Unlike Open, this keeps the current rows until a successful reply with content has arrived, so
// they remain after a failure. The completion comes through the main thread's queue, where the
// controls are enabled before the reply is loaded.
void TJsonClientDataSet::OpenAsync(std::function<void()> AoCompletar, TComponenteForm* Componente) {
    VerificarAbertura();
    if (!RESTful && ChavePrimaria.empty()) throw Exception("Apenas RESTful suportado.");
    CriarSeNecessario();
    auto desabilitados = std::make_shared<TComponentesDesabilitados>(DesabilitarComponentes(Componente));
    std::shared_ptr<TRESTRequest> req = RequisicaoConsulta(false);
    ++requisicoes_;
    // RequisitarAsync takes the request by reference and works on it from another thread; the
    // shared pointer captured here is what keeps it alive until the completion has run.
    JsonConnection->RequisitarAsync(*req, [this, req, desabilitados, done = std::move(AoCompletar)](bool ok) {
        --requisicoes_;
        HabilitarComponentes(*desabilitados);
        retorno_ = req->Response() ? req->Response()->Content : std::string();
        if (Sucesso(*req) && !retorno_.empty()) {
            EmptyDataSet();
            auto v = json::TryParse(retorno_);
            CarregarPacote(v ? &*v : nullptr, true);
        }
        // AoCompletar is not told about failures: it is called only when the connection reports
        // success.
        if (ok && done) done();
    });
}

// Sends the current row, with its detail rows if there is a detail dataset. With a key field the
// row's own key chooses between update and insert; without one the body is posted to pFuncao. A
// successful reply is then loaded back through CarregarRetorno.
bool TJsonClientDataSet::ApplyUpdates(const std::string& pFuncao) {
    if (Rotina.empty()) throw Exception("Não há rotina configurada");
    if (!JsonConnection) throw Exception("Não há JSONConnection configurado");
    const bool chave = !ChavePrimaria.empty();
    json::Value linha = getDataJSON(chave);
    json::Value corpo;
    if (TJsonClientDataSet* d = Detalhe()) {
        // With a detail dataset the body is an array even when the detail is empty. The master row
        // is first and the detail rows follow, so two details give [master, detail1, detail2].
        corpo = json::Value::Array();
        corpo.Add(std::move(linha));
        if (d->Active() && !d->IsEmpty()) {
            // Walking the detail moves its cursor, so the position is saved and put back for
            // whoever is showing or editing it.
            const uint64_t posicao = d->GetBookmark();
            for (d->TClientDataSet::First(); !d->TClientDataSet::Eof(); d->Next())
                corpo.Add(d->getDataJSON(chave));
            d->GotoBookmark(posicao);
        }
    } else if (EnviarArray) {
        corpo = json::Value::Array();
        corpo.Add(std::move(linha));
    } else {
        corpo = std::move(linha);
    }
    bool result;
    if (chave) {
        TRESTRequest req;
        req.Accept = "application/json";
        req.AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
        req.AddBody(corpo.ToJson(), "application/json");
        TField& campo = FieldByName(ChavePrimaria);
        // A null, empty or "0" key means the row has no identity yet and is posted as new. A key
        // of 15 becomes a PUT to "{rotina}/15".
        if (!campo.IsNull() && campo.AsString() != "0" && !campo.AsString().empty()) {
            req.Method = TRESTRequestMethod::rmPUT;
            req.Resource = "{rotina}/{id}";
            req.AddParameter("id", campo.AsString(), Kind::pkURLSEGMENT);
        } else {
            req.Method = TRESTRequestMethod::rmPOST;
            req.Resource = "{rotina}";
        }
        result = JsonConnection->Requisitar(req);
        retorno_ = req.Response() ? req.Response()->Content : std::string();
    } else {
        result = JsonConnection->Requisitar(corpo.ToJson(), Rotina, pFuncao, retorno_);
    }
    return CarregarRetorno(result);
}

// Sends the text of getJSON(false) in one request. With a key field it is always a POST to
// "{rotina}", whatever keys the rows hold, and members with empty strings survive; the other
// branch goes through Requisitar, which drops them.
bool TJsonClientDataSet::ApplyUpdatesAll(const std::string& pFuncao) {
    if (Rotina.empty()) throw Exception("Não há rotina configurada");
    if (!JsonConnection) throw Exception("Não há JSONConnection configurado");
    const std::string corpo = getJSON(false);
    bool result;
    if (!ChavePrimaria.empty()) {
        TRESTRequest req;
        req.Accept = "application/json";
        req.Method = TRESTRequestMethod::rmPOST;
        req.Resource = "{rotina}";
        req.AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
        req.AddBody(corpo, "");
        result = JsonConnection->Request(req); // sent as it is, not cleaned
        retorno_ = req.Response() ? req.Response()->Content : std::string();
    } else {
        result = JsonConnection->Requisitar(corpo, Rotina, pFuncao, retorno_);
    }
    return CarregarRetorno(result);
}

// Deletes the current row at the service, by key or through the "EXCLUIR" function with the row as
// body. The local row is not removed here; it goes away when Refresh runs the query again, which
// happens only after a success.
void TJsonClientDataSet::Remove(bool Refresh) {
    if (!JsonConnection) throw Exception("Não há JSONConnection configurado");
    bool result;
    if (!ChavePrimaria.empty()) {
        TRESTRequest req;
        req.Accept = "application/json";
        req.Method = TRESTRequestMethod::rmDELETE;
        req.Resource = "{rotina}/{id}";
        req.AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
        req.AddParameter("id", FieldByName(ChavePrimaria).AsString(), Kind::pkURLSEGMENT);
        result = JsonConnection->Requisitar(req);
        retorno_ = req.Response() ? req.Response()->Content : std::string();
    } else {
        result = JsonConnection->Requisitar(getDataJSON(false).ToJson(), Rotina, "EXCLUIR", retorno_);
    }
    if (Refresh && result) Open(false);
}

void TJsonClientDataSet::RemoveAsync(bool Refresh, std::function<void()> AposExcluir,
                                     std::function<void()> AposConsultar, TComponenteForm* Componente) {
    if (!RESTful && ChavePrimaria.empty()) throw Exception("Apenas RESTful suportado.");
    // Without a key field there is no "{id}" to remove.
    if (ChavePrimaria.empty())
        throw Exception("Não existe chave primária configurada para o componente " + Name);
    if (!JsonConnection) throw Exception("Não existe JsonConnection configurada para o componente " + Name);
    auto desabilitados = std::make_shared<TComponentesDesabilitados>(DesabilitarComponentes(Componente));
    auto req = std::make_shared<TRESTRequest>();
    req->Accept = "application/json";
    req->Method = TRESTRequestMethod::rmDELETE;
    req->Resource = "{rotina}/{id}";
    req->AddParameter("rotina", Rotina, Kind::pkURLSEGMENT);
    // The key is read now, before the request leaves, so moving the cursor while waiting can't
    // change which row is removed.
    req->AddParameter("id", FieldByName(ChavePrimaria).AsString(), Kind::pkURLSEGMENT);
    JsonConnection->RequisitarAsync(*req,
                                    [this, req, desabilitados, Refresh, AposExcluir = std::move(AposExcluir),
                                     AposConsultar = std::move(AposConsultar), Componente](bool ok) {
                                        // Controls are enabled before the refresh because
                                        // OpenAsync disables them again and collects its own list.
                                        // AposExcluir runs whatever the outcome, while the refresh
                                        // needs both ok and a 2xx status.
                                        HabilitarComponentes(*desabilitados);
                                        if (AposExcluir) AposExcluir();
                                        if (ok && Sucesso(*req) && Refresh)
                                            OpenAsync(AposConsultar, Componente);
                                    });
}
