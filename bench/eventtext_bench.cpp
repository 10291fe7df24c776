// Times building the note lines of the event text: the note text of each
// sounding line and the timed note-on and note-off lines made from it.
#include <benchmark/benchmark.h>

#include <string>

#include "eventtext/event_lines.h"

namespace {

void BM_NoteText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mus::NoteText("1", "C#", 5));
}
BENCHMARK(BM_NoteText);

// Times that grow like a track's running time, up to 7 digits.
void BM_NoteLine(benchmark::State& state) {
  const std::string note_text = mus::NoteText("12", "B-", 6);
  float time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mus::NoteLine(time, note_text, 100));
    time = time < 9'999'000 ? time + 107 : 0;
  }
}
BENCHMARK(BM_NoteLine);

void BM_NoteOffLine(benchmark::State& state) {
  const std::string note_text = mus::NoteText("1", "A", 5);
  for (auto _ : state) benchmark::DoNotOptimize(mus::NoteLine(1234567, note_text, 0));
}
BENCHMARK(BM_NoteOffLine);

}  // namespace
