// Writes a piece as an uncompressed MusicXML 4.0 score-partwise document in
// UTF-8: the title, a page that holds every part, one part per track with
// its names and MIDI instrument, the key signature, measures of the event
// text's time signature, and the tempo at which the notation lasts as long
// as the MIDI file. Requires positive divisions, MIDI division and
// tempo, and at least one part (std::invalid_argument otherwise), channels
// 1 to 16 and programs 0 to 127; warnings go to the reporter.
#pragma once

#include <optional>
#include <string_view>

#include "notation/notation_model.h"
#include "notation/xml_writer.h"

namespace mus::notation {

// The document goes to `out` in pieces.
void WriteMusicXml(const Piece& piece, const TextSink& out, const WarningReporter& report);

// Quarter notes per minute: a MIDI quarter of `midi_division` ticks lasts
// the header track's tempo, and a notation quarter is `divisions` ticks.
float NotationTempo(const Piece& piece);

// The beats of an "n/4" time signature with n at least 1.
std::optional<int> BeatsOfTimeSignature(std::string_view text);

}  // namespace mus::notation
