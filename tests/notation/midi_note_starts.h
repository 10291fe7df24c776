// Reads the note starts of a Standard MIDI File through Debian's midicsv, in
// seconds after the tempo map, and compares two files part by part: what
// the notation tests need to tell that a notation program plays our notes.
#pragma once

#include <string>
#include <vector>

namespace mus::notation_test {

struct NoteStart {
  int note = 0;
  long double seconds = 0;
  int velocity = 0;
};

// The note starts of every track that has any, in track order; each track's
// in time order (by pitch when at the same time).
std::vector<std::vector<NoteStart>> NoteStartsOf(const std::string& midi_path);

// "" when both have as many parts with the same pitches and velocities, each
// starting within `tolerance_seconds` of the other's; otherwise the first
// difference.
std::string NoteStartDifference(const std::vector<std::vector<NoteStart>>& expected,
                                const std::vector<std::vector<NoteStart>>& actual,
                                long double tolerance_seconds);

}  // namespace mus::notation_test
