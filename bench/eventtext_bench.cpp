// Times building the note lines of the event text: the note text of each
// sounding line and the timed note-on and note-off lines made from it.
#include <benchmark/benchmark.h>

#include "eventtext/event_lines.h"

namespace {

void BM_NoteText(benchmark::State& state) {
  mus::LineBuffer note_text;
  for (auto _ : state) {
    mus::FormNoteText(note_text, "1", "C#", 5);
    benchmark::DoNotOptimize(note_text.text().data());
  }
}
BENCHMARK(BM_NoteText);

// Times that grow like a track's running time, up to 7 digits.
void BM_NoteLine(benchmark::State& state) {
  mus::LineBuffer note_text;
  mus::FormNoteText(note_text, "12", "B-", 6);
  mus::LineBuffer line;
  float time = 0;
  for (auto _ : state) {
    mus::FormNoteLine(line, time, note_text.text(), 100);
    benchmark::DoNotOptimize(line.text().data());
    time = time < 9'999'000 ? time + 107 : 0;
  }
}
BENCHMARK(BM_NoteLine);

void BM_NoteOffLine(benchmark::State& state) {
  mus::LineBuffer note_text;
  mus::FormNoteText(note_text, "1", "A", 5);
  mus::LineBuffer line;
  for (auto _ : state) {
    mus::FormNoteLine(line, 1234567, note_text.text(), 0);
    benchmark::DoNotOptimize(line.text().data());
  }
}
BENCHMARK(BM_NoteOffLine);

}  // namespace
