/*
 * Keeps tempo changes in the order they are counted and leaves all timing work to LengthSeconds(),
 * which sorts a copy and sums ticks times tempo over each stretch up to the latest track end.
 * Tracks may therefore be counted in turn, or tallied apart and joined with Add(), before
 * FormatSummary() asks for the length.
 */
#include "t2mf/piece_summary.h"

#include <algorithm>

namespace t2mf {
namespace {

constexpr uint32_t kDefaultTempo = 500000;

}  // namespace

void PieceSummary::CountMetaEvent(uint32_t time, std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  // The size is tested before byte(2) is read; byte(1) comes first, so the event must hold at
  // least two bytes.
  if (byte(1) == 0x51 && bytes.size() == 6 && byte(2) == 3) {
    // Big-endian: 07 A1 20 gives 500000.
    const uint32_t tempo = (uint32_t{byte(3)} << 16) | (uint32_t{byte(4)} << 8) | byte(5);
    tempo_changes_.push_back({time, tempo});
  }
}

void PieceSummary::CountTrack(uint32_t end_time) {
  ++tracks_;
  latest_end_ = std::max(latest_end_, end_time);
}

void PieceSummary::Add(const PieceSummary& later) {
  // Appending keeps this summary's changes ahead of `later`'s at equal times, which the stable
  // sort in LengthSeconds() preserves.
  tempo_changes_.insert(tempo_changes_.end(), later.tempo_changes_.begin(),
                        later.tempo_changes_.end());
  tracks_ += later.tracks_;
  notes_ += later.notes_;
  latest_end_ = std::max(latest_end_, later.latest_end_);
}

uint64_t PieceSummary::LengthSeconds(uint16_t division) const {
  std::vector<TempoChange> changes = tempo_changes_;
  // Of changes at one time the last counted wins: those before it span zero ticks.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.time < b.time; });
  // Ticks times microseconds per quarter: at most 2^28 * 2^24, no overflow.
  uint64_t tick_microseconds = 0;
  uint32_t time = 0;
  uint32_t tempo = kDefaultTempo;
  for (const TempoChange& change : changes) {
    // Stopping here also keeps `latest_end_ - time` below from wrapping.
    if (change.time >= latest_end_) {
      break;
    }
    tick_microseconds += uint64_t{change.time - time} * tempo;
    time = change.time;
    tempo = change.microseconds_per_quarter;
  }
  tick_microseconds += uint64_t{latest_end_ - time} * tempo;
  const uint64_t per_second = uint64_t{division} * 1000000;
  // Adding half the divisor rounds halves up: at division 96, 96 ticks give (96000000 + 96000000)
  // / 192000000 = 1, and 95 ticks give 0.
  return (2 * tick_microseconds + per_second) / (2 * per_second);
}

std::string CountOf(uint64_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string FormatSummary(std::string_view midi_path, const PieceSummary& summary,
                          uint16_t division) {
  const uint64_t seconds = summary.LengthSeconds(division);
  // Minutes are not split into hours: 3665 seconds print as 61:05.
  const uint64_t second_of_minute = seconds % 60;
  return std::string(midi_path) + ": " + CountOf(summary.tracks(), "track") + ", " +
         CountOf(summary.notes(), "note") + ", " + std::to_string(seconds / 60) + ":" +
         (second_of_minute < 10 ? "0" : "") + std::to_string(second_of_minute);
}

}  // namespace t2mf
