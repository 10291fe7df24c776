// Times the number conversions mus makes for every note line: event times
// and velocities to number text, length codes and the note unit to numbers.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "runtime/number_text.h"
#include "runtime/text_to_number.h"

namespace {

// Whole event times up to 7 digits: the number text's common case.
void BM_NumberTextTime(benchmark::State& state) {
  float time = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mus::NumberText(time));
    time = time < 9'999'000 ? time + 997 : 0;
  }
}
BENCHMARK(BM_NumberTextTime);

void BM_NumberTextVelocity(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mus::NumberText(100));
}
BENCHMARK(BM_NumberTextVelocity);

// A fractional value takes the exact rounding path.
void BM_NumberTextFraction(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mus::NumberText(0.9f));
}
BENCHMARK(BM_NumberTextFraction);

// The texts each note line gives: a length code and the note unit.
void BM_TextToNumber(benchmark::State& state) {
  constexpr std::array<std::string_view, 4> kTexts = {"08", "16", "04", "120"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mus::TextToNumber(kTexts[i]));
    i = (i + 1) % kTexts.size();
  }
}
BENCHMARK(BM_TextToNumber);

}  // namespace
