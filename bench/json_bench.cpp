// Reading and writing a back-office sized packet: an OBJ array of row objects.
#include "platform/json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Row i = 3 gets deposit 4, value 30.75 and a false flag, so each row mixes numbers, strings and a
// boolean. The same count gives the same text.
std::string Packet(int rows) {
    json::Value list = json::Value::Array();
    for (int i = 0; i < rows; ++i) {
        json::Value row = json::Value::Object();
        row.Add("DEP_CD_DEPOSITO", json::Value::Number(i + 1));
        row.Add("DEP_VL_DEPOSITO", json::Value::Number(i * 10.25));
        row.Add("DEP_DS_OPERADOR", json::Value::String("Operador " + std::to_string(i)));
        row.Add("DEP_DT_DEPOSITO", json::Value::String("13/06/2025 14:05:09"));
        row.Add("DEP_FL_ENVIADO", json::Value::Boolean(i % 2 == 0));
        list.Add(std::move(row));
    }
    json::Value p = json::Value::Object();
    p.Add("RET", json::Value::Number(0));
    p.Add("OBJ", std::move(list));
    return p.ToJson();
}

// The packet is built before the loop, so only parsing is timed; bytes per iteration times
// iterations gives the throughput.
void BM_Parse(benchmark::State& state) {
    std::string text = Packet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(json::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
// The argument is the number of rows: a small packet and a large one.
BENCHMARK(BM_Parse)->Arg(10)->Arg(1000);

// Parsing happens once, outside the timing; each iteration writes the same value again.
void BM_Write(benchmark::State& state) {
    json::Value v = json::Parse(Packet(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(v.ToJson());
}
BENCHMARK(BM_Write)->Arg(10)->Arg(1000);

// Walks the tokens without building a json::Value. Summing the path lengths makes every token's
// path be asked for.
void BM_TokenReader(benchmark::State& state) {
    std::string text = Packet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new reader for each iteration starts again at the beginning of the text.
        json::TokenReader r(text);
        size_t n = 0;
        while (r.Read())
            n += r.Path().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TokenReader)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
