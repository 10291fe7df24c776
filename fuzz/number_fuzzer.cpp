// Fuzz target: number readings of any text, and number texts of any value read back.
// Properties: only "Overflow" or "Type mismatch" fail; texts and whole numbers round-trip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/run_time_error.h"
#include "runtime/text_to_number.h"

namespace {

constexpr int32_t kLargestPlainWhole = 9'999'999;

// Reads `text` as answers are read; nothing when the reading failed.
std::optional<double> CheckReading(std::string_view text) {
  try {
    mus::NumberReading reading = mus::ReadNumber(text);
    mus_fuzz::Check(reading.length <= text.size(), "the number reading ran past its text", text);
    mus_fuzz::Check(std::isfinite(reading.value), "a reading gave a value that is not finite",
                    text);
    return reading.value;
  } catch (const mus::RunTimeError& error) {
    bool known = error.message() == "Overflow" || error.message() == "Type mismatch";
    mus_fuzz::Check(known, "a reading failed with an unknown message", error.message());
    return std::nullopt;
  }
}

// The number text of `value`, read back and stored, has the same text; the
// in-place form appends the same text. Seven digits cannot name every float
// (that takes nine): "1E+28", the text of 1.0000000623E+28, names a float
// below it whose own text differs. Such a text must still read back as the
// float nearest to it, which strtof tells independently.
void CheckTextRoundTrip(float value) {
  std::string text = mus::NumberText(value);
  std::string line = "0 On ";
  mus::AppendNumberText(line, value);
  mus_fuzz::Check(line == "0 On " + text, "the appended number text differs", line);
  try {
    mus::NumberReading reading = mus::ReadNumber(text);
    mus_fuzz::Check(reading.length == text.size(), "a number text was not read whole", text);
    float stored = mus::Store(reading.value);
    if (mus::NumberText(stored) == text) return;
    bool nearest = stored == std::strtof(text.c_str(), nullptr);
    mus_fuzz::Check(nearest, "a number text read back changed", text);
  } catch (const mus::RunTimeError& error) {
    mus_fuzz::Check(false, "a number text could not be read back", text + " " + error.message());
  }
}

// `whole` is plain digits as its number text and reads back exactly.
void CheckWholeNumber(int32_t whole) {
  std::string text = mus::NumberText(static_cast<float>(whole));
  mus_fuzz::Check(text == std::to_string(whole), "a whole number's text is not its digits", text);
  double value = mus::TextToNumber(text);
  mus_fuzz::Check(value == whole, "a whole number's text did not read back exactly", text);
}

// A whole number from -9,999,999 to 9,999,999 made from four bytes.
int32_t WholeNumberFromBytes(const uint8_t* bytes) {
  uint32_t raw;
  std::memcpy(&raw, bytes, sizeof raw);
  constexpr uint32_t kCount = 2 * kLargestPlainWhole + 1;
  return static_cast<int32_t>(raw % kCount) - kLargestPlainWhole;
}

// The value a reading keeps once stored, if single precision can hold it.
std::optional<float> StoredValue(double value) {
  try {
    return mus::Store(value);
  } catch (const mus::RunTimeError&) {
    return std::nullopt;
  }
}

bool IsPlainWhole(float value) {
  return std::fabs(value) <= kLargestPlainWhole && value == std::trunc(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<double> read = CheckReading(text);
  if (std::optional<float> stored = read ? StoredValue(*read) : std::nullopt) {
    CheckTextRoundTrip(*stored);
    if (IsPlainWhole(*stored)) CheckWholeNumber(static_cast<int32_t>(*stored));
  }
  if (size >= sizeof(float)) {
    float value;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) CheckTextRoundTrip(value);
    CheckWholeNumber(WholeNumberFromBytes(data));
  }
  return 0;
}
