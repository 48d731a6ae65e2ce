#pragma once
// The back-office link's in-memory dataset: rows loaded from, and written back to, the back-office service.
// It reads the service's packets (an "OBJ" list of objects, a "CAM"/"DAD" table, a "MES" message object and
// a "DET" detail list), turns its rows into JSON objects, arrays and "CAM"/"DAD" tables, and opens, saves and
// removes rows in two styles: packets (POST "{rotina}/{funcao}") and RESTful routes ("{rotina}",
// "{rotina}/{id}"). The walk over the rows and the row as JSON, which the foundation's helpers use, come
// from the platform's TJsonDataSet.
#include "platform/dataset.h"
#include "platform/dataset_json.h"
#include "platform/json.h"
#include "platform/variant.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TJsonConnection;
class TRESTRequest;
class TJsonClientDataSet;

// A query parameter of the dataset.
struct TParam {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    Variant Value; // empty or null: no value
};

class TParams {
public:
    // Adds a parameter, or replaces the one of that name (without case).
    TParam& Add(const std::string& name, TFieldType type, const Variant& value);
    // nullptr when there is none of that name (without case).
    TParam* FindParam(const std::string& name);
    const TParam* FindParam(const std::string& name) const;
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    std::vector<TParam>::const_iterator begin() const { return items_.begin(); }
    std::vector<TParam>::const_iterator end() const { return items_.end(); }

private:
    std::vector<TParam> items_;
};

// The data source whose dataset holds the detail rows.
struct TJsonDataSource {
    TJsonClientDataSet* DataSet = nullptr;
};

// A form part whose controls an asynchronous operation disables meanwhile: it switches off its enabled
// controls and layout items (not its activity indicators and layout controls) and tells how to switch each
// on again.
class TComponenteForm {
public:
    virtual ~TComponenteForm() = default;
    virtual std::vector<std::function<void()>> DesabilitarControles() = 0;
};

// The controls that an asynchronous operation disabled, to be enabled again at its completion.
struct TComponentesDesabilitados {
    std::vector<std::function<void()>> Controles;
};

using TOnDadosCarregados = std::function<void(bool& First)>;
using TOnAntesCarregarDados = std::function<void()>;

class TJsonClientDataSet : public TJsonDataSet {
public:
    TJsonClientDataSet() = default;
    explicit TJsonClientDataSet(std::string name) : TJsonDataSet(std::move(name)) {}

    TParams Params;
    std::string Rotina;
    std::string Funcao;
    TJsonConnection* JsonConnection = nullptr; // not owned
    std::string Pacote;                      // a JSON object sent instead of Params when an open asks for it
    bool EnviarArray = false;                // a saved row goes inside a JSON array
    TJsonDataSource* DetailSource = nullptr; // not owned
    bool RESTful = false;                    // open by GET
    // Name of the key field; when set, the RESTful routes and names are used.
    std::string ChavePrimaria;
    // New rows get initial values.
    bool InicializarCampos = true;
    TOnDadosCarregados OnDadosCarregados;
    TOnAntesCarregarDados OnAntesCarregarDados;

    // The last reply's content.
    const std::string& Retorno() const { return retorno_; }
    // Asynchronous opens running.
    int RequisicoesEmAndamento() const { return requisicoes_.load(); }

    // ---- loading ----------------------------------------------------------------------------------------
    // "Pacote JSON vazio" for an empty text; with LimparJCDS the rows are emptied first.
    void LoadFromJson(const std::string& JSON, bool LimparJCDS);
    // The text as {"RET":"0","OBJ":<text>}; "Pacote JSON vazio." for an empty text.
    void LoadFromDataJson(const std::string& JSON, bool LimparJCDS);
    // The object under the member Tag of the packet; nothing when it has no such member.
    void LoadFromJSONByTag(const std::string& JSONPacote, const std::string& Tag, bool LimparJCDS);
    void PLoadFromJSONByTag(std::string& JSONPacote, const std::string& Tag, bool LimparJCDS);

    // ---- opening and saving over the service (JsonClientDataSetServico.cpp) -------------------------------
    void Open(bool UsaPacote = false);
    void OpenAsync(std::function<void()> AoCompletar, TComponenteForm* Componente);
    // The current row, or every row; the transport's result.
    bool ApplyUpdates(const std::string& pFuncao);
    bool ApplyUpdatesAll(const std::string& pFuncao);
    void Remove(bool Refresh);
    void RemoveAsync(bool Refresh, std::function<void()> AposExcluir, std::function<void()> AposConsultar,
                     TComponenteForm* Componente);

    // ---- rows -------------------------------------------------------------------------------------------
    using TClientDataSet::Edit;
    // A new row in edit state, with initial values when InicializarCampos.
    void Append();
    // One row per object of the JSON array, fields found by exact name (any case) taking the value's text;
    // the last row stays in edit state.
    void Append(const std::string& JSON);
    void Insert();
    // The pairs of the JSON object into the current row (CampoPorNome, AtribuirValor), posted.
    void Edit(const std::string& JSON);
    // The row whose field Chave starts with ChaveValor gets the object's pairs (exact field names) as texts.
    // Nothing on a dataset without rows. FreeJSONOBject is kept for the callers; the object is theirs.
    void Edit(const std::string& Chave, const std::string& ChaveValor, const json::Value* JSONObject,
              bool FreeJSONOBject);
    void Delete();
    // To the first row whose field holds the value (with ChaveParcial: whose text starts with it).
    bool Locate(const std::string& Campo, const Variant& Valor, bool ChaveParcial = false);
    void EmptyDataSet();
    // Creates the in-memory table when it is not there.
    void CreateDataSet();
    void CopyRow(TJsonClientDataSet& Destino, bool Verificar);
    void CopyRows(TJsonClientDataSet& Destino, bool Verificar, bool Limpar);
    void TransferRow(TJsonClientDataSet& Destino);
    void TransferRows(TJsonClientDataSet& Destino);
    // A new dataset with the same field definitions and settings (not EnviarNull nor Params), its table
    // created, with Dados a copy of the rows.
    std::unique_ptr<TJsonClientDataSet> Clone(bool Dados) const;
    // Reading disables the controls, gives the current row's position and goes to the first row; writing a
    // position back goes to it (when it is still valid) and enables the controls.
    uint64_t Loop();
    void SetLoop(uint64_t posicao);

    // ---- JSON out ---------------------------------------------------------------------------------------
    // Every row in one array (the detail rows' own array last); the cursor stays where it was.
    void getJSON(json::Value& JSONArray, bool Converter);
    std::string getJSON(bool Converter);
    // {"CAM":[names],"DAD":[[values],...]} of the rows that pass Filtro (all when empty), of the first of
    // them only with getData; Campos chooses the columns (all when empty).
    void getCAMDAD(json::Value& JSONObject, const std::vector<std::string>& Campos, bool getData,
                   const std::string& Filtro);
    std::string getCAMDAD(const std::vector<std::string>& Campos, bool getData, const std::string& Filtro);
    // {"RET":0,"CAM":[upper-cased names],"DAD":[...]}.
    json::Value GetRetorno();

    // A copy of the member Key of the JSON object text; EJSONException when it has none.
    static json::Value GetJsonValue(const std::string& Key, const std::string& Retorno);
    static std::string EncodeStreamToBase64(const std::string& Filename);
    static void Decode64StringToStream(const std::string& Input, const std::string& Caminho);
    // A JSON number's value; any other value's text without its points, read with the format settings; 0
    // when that fails.
    static double ConverteStrToNumero(const json::Value& Valor);

    // dataInicio -> data_inicio, Nome -> _nome.
    static std::string NomeParaCampo(const std::string& name);
    // The field of that name (any case); else, for a name without "_", the field of its NomeParaCampo form.
    static TField* CampoPorNome(const std::string& name, const TClientDataSet& ds);
    // A JSON value into a field by the field's type; nothing without a field.
    static void AtribuirValor(TField* field, const json::Value& value);

    // The packet loader: a JSON object (none: "O pacote JSON é inválido.") into rows.
    void CarregarPacote(const json::Value* pacote, bool First);

private:
    void CriarSeNecessario();
    // After a save that succeeded: a reply that is not empty is loaded.
    bool CarregarRetorno(bool result);
    void InicializarLinha(bool insercao);
    void LinhaDeObjeto(const json::Value& obj, TClientDataSet& destino);
    TJsonClientDataSet* Detalhe() const { return DetailSource ? DetailSource->DataSet : nullptr; }
    void VerificarAbertura() const;
    bool ParametroChave(int64_t& id) const;
    void ParametrosConsulta(TRESTRequest& req, bool UsaPacote) const;
    std::unique_ptr<TRESTRequest> RequisicaoConsulta(bool UsaPacote) const;
    static TComponentesDesabilitados DesabilitarComponentes(TComponenteForm* Componente);
    static void HabilitarComponentes(TComponentesDesabilitados& c);

    std::string retorno_;
    std::atomic<int> requisicoes_{0};
};
