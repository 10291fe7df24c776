// Writes a piece as an uncompressed MusicXML 4.0 score-partwise document in
// UTF-8: one part per track with its MIDI instrument, measures of the event
// text's time signature, and the tempo at which the notation lasts exactly
// as long as the MIDI file. Requires positive divisions, MIDI division and
// tempo, and at least one part (std::invalid_argument otherwise), channels
// 1 to 16 and programs 0 to 127; warnings go to the reporter.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "notation/notation_model.h"

namespace mus::notation {

void WriteMusicXml(const Piece& piece, std::ostream& out, const WarningReporter& report);

// Quarter notes per minute: a MIDI quarter of `midi_division` ticks lasts
// the header track's tempo, and a notation quarter is `divisions` ticks.
float NotationTempo(const Piece& piece);

// The beats of an "n/4" time signature with n at least 1.
std::optional<int> BeatsOfTimeSignature(std::string_view text);

}  // namespace mus::notation
