#pragma once
// The back-office link's in-memory dataset: a dataset of its own class whose rows travel as JSON objects.
// Built here: the cursor start, the end-of-data test with its guard against endless loops, and the row as a
// JSON object. The loading, opening and saving over the back-office service come with the back-office link.
#include "platform/dataset.h"
#include "platform/json.h"

#include <cstdint>
#include <string>

class TJsonClientDataSet : public TClientDataSet {
public:
    TJsonClientDataSet() = default;
    explicit TJsonClientDataSet(std::string name) : TClientDataSet(std::move(name)) {}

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

    // DATA_INICIO -> dataInicio; a name without "_" is only lower-cased.
    static std::string NomeParaParametro(const std::string& name);

    // The count of consecutive reads of Eof that found no end (tests start it near the limit).
    int64_t QtdInteracaoEof() const { return qtdInteracaoEof_; }
    void SetQtdInteracaoEof(int64_t count) { qtdInteracaoEof_ = count; }

private:
    int64_t qtdInteracaoEof_ = 0;
};
