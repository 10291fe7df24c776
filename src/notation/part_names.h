// The names a part is shown with: the score file's name as a word, its
// abbreviation for the systems after the first, and the General MIDI name
// of the part's program. Requires nothing.
#pragma once

#include <string>
#include <string_view>

namespace mus::notation {

// "TUNE" -> "Tune", "bass_line" -> "Bass line": the first letter capital,
// the rest small, '_' as a space.
std::string PartName(std::string_view score_name);

// "Tune" stays; a longer name is cut to three letters and a full stop:
// "Melody" -> "Mel.".
std::string PartAbbreviation(std::string_view part_name);

// The General MIDI Level 1 name of `program` (0 to 127): 0 "Acoustic Grand
// Piano", 40 "Violin"; empty outside that range.
std::string_view GeneralMidiName(int program);

}  // namespace mus::notation
