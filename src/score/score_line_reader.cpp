#include "score/score_line_reader.h"

#include <emmintrin.h>

#include <bit>

#include "runtime/run_time_error.h"

namespace mus {

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;
// Past the end of a file without its end line the reader meets zero bytes
// until the line is this long, so that is the usual cause.
constexpr const char* kNoLineEnd =
    "no line end within 32000 bytes: the file must end with END and a line end";

// True for the bytes that end a run of content: CR, Ctrl-Z and LF. All three
// are below 27, so one comparison clears any printable byte.
bool EndsContent(char c) {
  auto byte = static_cast<uint8_t>(c);
  return byte <= kCtrlZ && (byte == kCarriageReturn || byte == kCtrlZ || byte == kLineFeed);
}

// The length of the run of content bytes (not CR, Ctrl-Z or LF) at the
// front of `bytes`. Sixteen bytes are tested at once while as many remain,
// so that a usual score line takes one or two tests; the rest one by one.
// Inline, as every score line asks.
[[gnu::always_inline]] inline size_t ContentRun(std::string_view bytes) {
  constexpr size_t kBlock = sizeof(__m128i);
  const __m128i carriage_return = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  const __m128i line_feed = _mm_set1_epi8(static_cast<char>(kLineFeed));
  const __m128i ctrl_z = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  size_t n = 0;
  for (; n + kBlock <= bytes.size(); n += kBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + n));
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, carriage_return), _mm_cmpeq_epi8(block, line_feed)),
        _mm_cmpeq_epi8(block, ctrl_z));
    const auto end_bits = static_cast<unsigned>(_mm_movemask_epi8(ends));
    if (end_bits != 0) return n + static_cast<size_t>(std::countr_zero(end_bits));
  }
  while (n < bytes.size() && !EndsContent(bytes[n])) ++n;
  return n;
}

}  // namespace

std::string_view ScoreReader::ReadScoreLineInPlace(std::source_location where) {
  place_.line_start = place_.read_position;
  ++place_.line_number;
  // The usual case: the line and the byte that ends it are in the buffer.
  std::string_view buffered = score_.BufferedFrom(place_.read_position);
  size_t run = ContentRun(buffered);
  if (run == buffered.size() || run >= kLongestScoreLine) return ReadPiecedLine(where);
  place_.read_position += static_cast<int64_t>(run);
  switch (static_cast<uint8_t>(buffered[run])) {
    case kCarriageReturn:
      place_.read_position += 2;
      break;
    case kLineFeed:
      place_.read_position += 1;
      break;
    default:  // Ctrl-Z
      return "END";
  }
  return buffered.substr(0, run);
}

std::string_view ScoreReader::ReadPiecedLine(const std::source_location& where) {
  int64_t& read_position = place_.read_position;
  std::string& line = pieced_line_;
  line.clear();
  for (;;) {
    // Content already in memory is taken as a whole run; the byte after it
    // goes through the rules below like any other.
    size_t run = ContentRun(score_.BufferedFrom(read_position));
    if (run > 0) {
      if (line.size() + run >= kLongestScoreLine)
        throw RunTimeError("Out of string space", kNoLineEnd, where);
      line.append(score_.BufferedFrom(read_position).substr(0, run));
      read_position += static_cast<int64_t>(run);
    }
    uint8_t byte = score_.ReadRecord(read_position, where);
    if (byte == kCarriageReturn) {
      read_position += 2;
      return line;
    }
    if (byte == kCtrlZ) return "END";
    if (byte == kLineFeed) {
      read_position += 1;
      return line;
    }
    if (line.size() + 1 >= kLongestScoreLine)
      throw RunTimeError("Out of string space", kNoLineEnd, where);
    line += static_cast<char>(byte);
    read_position += 1;
  }
}

std::optional<std::string> ScoreReader::LineAgain() const {
  if (place_.line_number == 0) return std::nullopt;
  ScoreReader again(score_);
  again.place_.read_position = place_.line_start;
  try {
    return again.ReadScoreLine();
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

}  // namespace mus
