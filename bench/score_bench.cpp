// Times taking note lines apart by fixed columns, once for each line kind
// and dotted form mus reads from a score file.
#include <benchmark/benchmark.h>

#include <string>

#include "score/note_line.h"

namespace {

// The line is copied each time because parsing replaces it by its pitch
// text, as mus does with every line it reads.
void ParseLine(benchmark::State& state, const std::string& line) {
  mus::NoteFields fields;
  for (auto _ : state) {
    std::string current_line = line;
    mus::ParseNoteLine(current_line, 100, fields);
    benchmark::DoNotOptimize(current_line);
    benchmark::DoNotOptimize(fields);
  }
}

void BM_ParseNoteLine(benchmark::State& state) { ParseLine(state, "L08O4C"); }
BENCHMARK(BM_ParseNoteLine);

void BM_ParseDottedNoteLine(benchmark::State& state) { ParseLine(state, "L04O4D#."); }
BENCHMARK(BM_ParseDottedNoteLine);

void BM_ParseLegatoLine(benchmark::State& state) { ParseLine(state, "MLL08O4DMN"); }
BENCHMARK(BM_ParseLegatoLine);

void BM_ParseRestLine(benchmark::State& state) { ParseLine(state, "P04"); }
BENCHMARK(BM_ParseRestLine);

}  // namespace
