// Times building the note lines of the event text: the note text of each
// sounding line and the timed note-on and note-off lines made from it.
#include <benchmark/benchmark.h>

#include <string>

#include "eventtext/event_lines.h"

namespace {

void BM_NoteText(benchmark::State& state) {
  std::string note_text;
  for (auto _ : state) {
    mus::FormNoteText(note_text, "1", "C#", 5);
    benchmark::DoNotOptimize(note_text.data());
  }
}
BENCHMARK(BM_NoteText);

// Times that grow like a track's running time, up to 7 digits.
void BM_NoteLine(benchmark::State& state) {
  std::string note_text;
  mus::FormNoteText(note_text, "12", "B-", 6);
  std::string line;
  float time = 0;
  for (auto _ : state) {
    mus::FormNoteLine(line, time, note_text, 100);
    benchmark::DoNotOptimize(line.data());
    time = time < 9'999'000 ? time + 107 : 0;
  }
}
BENCHMARK(BM_NoteLine);

void BM_NoteOffLine(benchmark::State& state) {
  std::string note_text;
  mus::FormNoteText(note_text, "1", "A", 5);
  std::string line;
  for (auto _ : state) {
    mus::FormNoteLine(line, 1234567, note_text, 0);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_NoteOffLine);

}  // namespace
