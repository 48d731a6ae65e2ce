#pragma once
// An in-memory dataset whose rows read as JSON objects, with a guard against walks over it that never move.
// The back-office link's dataset builds on it; the foundation's JSON helpers need no more of that dataset
// than what stands here.
// Tests: tests/platform/dataset_test.cpp and tests/foundation/JsonClientDataSet_test.cpp.
#include "platform/dataset.h"
#include "platform/datetime.h"
#include "platform/json.h"

#include <cstdint>
#include <string>

class TJsonDataSet : public TClientDataSet {
public:
    TJsonDataSet() = default;
    explicit TJsonDataSet(std::string name) : TClientDataSet(std::move(name)) {}

    // Null values and integer zeros are sent.
    bool EnviarNull = false;

    // To the first row; nothing on a dataset without rows.
    void First();
    // End of data, counting the reads that find none: when a walk never moves, the read after 2147483647
    // of them raises "Loop infinito detectado em <name>. Entre em contato com o suporte.".
    bool Eof();

    // The current row as a JSON object, one member per field that is not calculated: named by
    // NomeParaParametro with Converter, upper-cased without it. The members are added to JSONObject.
    void getDataJSON(json::Value& JSONObject, bool Converter) const;
    // The same as a new object.
    json::Value getDataJSON(bool Converter) const;
    std::string getDataJSONText(bool Converter) const { return getDataJSON(Converter).ToJson(); }

    // ISO 8601 of a local date-time with the local offset of that moment ("2025-06-13T08:00:00.000-03:00").
    static std::string DataHoraIso8601(TDateTime dt);
    // DATA_INICIO -> dataInicio; a name without "_" is only lower-cased.
    static std::string NomeParaParametro(const std::string& name);

    // The count of consecutive reads of Eof that found no end (tests start it near the limit).
    int64_t QtdInteracaoEof() const { return qtdInteracaoEof_; }
    void SetQtdInteracaoEof(int64_t count) { qtdInteracaoEof_ = count; }

private:
    int64_t qtdInteracaoEof_ = 0;
};
