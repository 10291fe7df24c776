/*
 * Turns a Piece into MusicXML text and sends it through an XmlWriter to the caller's sink.
 * WriteMusicXml first checks the piece and works out beats, scale, key, measure count and tempo,
 * which is also when warnings are reported; only then does it write the header, the part list and
 * the parts. Each part is laid out, padded to the common length and written measure by measure,
 * down to single notes. The helpers share the writer and its stack of open elements, so each one
 * must close what it opens. The order of the calls is the order of elements the MusicXML format
 * demands.
 */
#include "notation/musicxml_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "notation/accidentals.h"
#include "notation/clef_choice.h"
#include "notation/measure_layout.h"
#include "notation/page_layout.h"
#include "notation/part_names.h"
#include "notation/piece_analysis.h"
#include "notation/xml_writer.h"

namespace mus::notation {
namespace {

constexpr std::string_view kDoctype =
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">";

// The shortest decimal that reads back as `value`, never in exponent form.
std::string DecimalText(float value) {
  // 64 characters hold any finite float in this form: the largest has 39 digits, and the smallest
  // need about 50 characters. to_chars writes no terminating zero, so the string is built from the
  // end pointer.
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

// Counts from 1: index 0 is "P1". The part list and the parts themselves both take their ids from
// here, and readers join the two by that id.
std::string PartId(size_t index) { return "P" + std::to_string(index + 1); }

// MusicXML's volume is a percentage of the loudest; the track's is a velocity.
float VolumePercent(int volume) {
  // Velocity 127 gives 100 and 64 about 50.39. The clamp keeps a volume outside 0 to 127 within
  // the percentage range.
  return static_cast<float>(std::clamp(static_cast<long double>(volume) * 100 / 127, 0.0L, 100.0L));
}

void WritePartList(XmlWriter& xml, const Piece& piece) {
  xml.Open("part-list");
  for (size_t index = 0; index < piece.parts.size(); ++index) {
    const Part& part = piece.parts[index];
    const std::string id = PartId(index);
    // Ties score-instrument to midi-instrument; both must carry the same id, such as "P1-I1".
    const std::string instrument = id + "-I1";
    const std::string name = PartName(part.name);
    const std::string_view program_name = GeneralMidiName(part.program);
    xml.Open("score-part", {{"id", id}});
    xml.Leaf("part-name", name);
    xml.Leaf("part-abbreviation", PartAbbreviation(name));
    xml.Open("score-instrument", {{"id", instrument}});
    // Without a program given in the score, the part's own name stands instead of the General MIDI
    // name of the default program.
    xml.Leaf("instrument-name", part.program_given ? program_name : name);
    xml.Close();
    xml.Open("midi-instrument", {{"id", instrument}});
    xml.Leaf("midi-channel", std::to_string(part.channel));
    // Programs are held from 0 and MusicXML counts them from 1, so 40 is written as 41. Channels
    // already count from 1 and are written as they are.
    xml.Leaf("midi-program", std::to_string(part.program + 1));
    xml.Leaf("volume", DecimalText(VolumePercent(part.volume)));
    xml.Close();
    xml.Close();
  }
  xml.Close();
}

void WriteClef(XmlWriter& xml, Clef clef) {
  xml.Open("clef");
  xml.Leaf("sign", clef == Clef::kTreble ? "G" : clef == Clef::kBass ? "F" : "C");
  xml.Leaf("line", clef == Clef::kTreble ? "2" : clef == Clef::kBass ? "4" : "3");
  xml.Close();
}

void WriteAttributes(XmlWriter& xml, int divisions, int beats, const Key& key, Clef clef) {
  xml.Open("attributes");
  // The unit of each duration that follows, in ticks per quarter. It must be the scaled value the
  // layout used, or the notes would have the wrong length.
  xml.Leaf("divisions", std::to_string(divisions));
  xml.Open("key");
  xml.Leaf("fifths", std::to_string(key.fifths));
  xml.Leaf("mode", key.minor ? "minor" : "major");
  xml.Close();
  xml.Open("time");
  xml.Leaf("beats", std::to_string(beats));
  // Constant because MeasureBeats yields beats of a quarter only.
  xml.Leaf("beat-type", "4");
  xml.Close();
  WriteClef(xml, clef);
  xml.Close();
}

// The tempo is written twice: a whole number for the reader of the page, and the sound element's
// own text for playback, which may have decimals, such as 120 printed and 120.00012 played.
void WriteTempo(XmlWriter& xml, const TempoText& tempo) {
  xml.Open("direction", {{"placement", "above"}});
  xml.Open("direction-type");
  xml.Open("metronome");
  xml.Leaf("beat-unit", "quarter");
  xml.Leaf("per-minute", std::to_string(tempo.per_minute));
  xml.Close();
  xml.Close();
  xml.Empty("sound", {{"tempo", tempo.sound}});
  xml.Close();
}

// The mark nearest a velocity, and the sound readers play it at: MusicXML's
// dynamics are a percentage of forte, velocity 90.
std::string_view DynamicMark(int velocity) {
  // Each number is the first velocity too loud for its mark, and the list must stay ascending
  // because the first match wins. Velocity 23 is ppp and 24 is pp; 90 passes 88 and falls under
  // 104, so it is f; from 119 on it is fff.
  constexpr std::pair<int, std::string_view> kMarks[] = {
      {24, "ppp"}, {41, "pp"}, {56, "p"}, {72, "mp"}, {88, "mf"}, {104, "f"}, {119, "ff"}};
  for (const auto& [below, mark] : kMarks) {
    if (velocity < below) return mark;
  }
  return "fff";
}

// Velocity 100 is 111.111... percent and is written as 111.12, which x 0.9 gives 100.008 and
// truncates to 100. Rounded down to 111.11 it would give 99.999 and play at 99.
std::string DynamicsPercent(int velocity) {
  // Rounded up to hundredths, so that x 0.9 gives the velocity again.
  const long double percent = std::ceil(static_cast<long double>(velocity) * 10000 / 90) / 100;
  return DecimalText(static_cast<float>(percent));
}

void WriteDynamics(XmlWriter& xml, int velocity) {
  xml.Open("direction", {{"placement", "below"}});
  xml.Open("direction-type");
  xml.Open("dynamics");
  xml.Empty(DynamicMark(velocity));
  xml.Close();
  xml.Close();
  // The two closes before this leave only the direction open, since sound belongs beside
  // direction-type and not inside it.
  xml.Empty("sound", {{"dynamics", DynamicsPercent(velocity)}});
  xml.Close();
}

void WritePitchOrRest(XmlWriter& xml, const Element& element) {
  // Tested before the plain rest so that the measure attribute is written; readers then show the
  // rest as filling the bar, whatever the time signature.
  if (element.whole_measure_rest) {
    xml.Empty("rest", {{"measure", "yes"}});
  } else if (element.rest) {
    xml.Empty("rest");
  } else {
    xml.Open("pitch");
    xml.Leaf("step", std::string(1, element.pitch.step));
    if (element.pitch.alter != 0) xml.Leaf("alter", std::to_string(element.pitch.alter));
    xml.Leaf("octave", std::to_string(element.pitch.octave));
    xml.Close();
  }
}

void WriteNotations(XmlWriter& xml, const Element& element) {
  // Returns early so that a note without marks gets no empty notations element.
  if (!element.tie_stop && !element.tie_start && !element.slur_start && !element.slur_stop &&
      !element.tuplet_start && !element.tuplet_stop) {
    return;
  }
  xml.Open("notations");
  // A note in the middle of a tied chain has both flags; the stop comes first, as it closes the
  // tie from the note before.
  if (element.tie_stop) xml.Empty("tied", {{"type", "stop"}});
  if (element.tie_start) xml.Empty("tied", {{"type", "start"}});
  if (element.slur_start) xml.Empty("slur", {{"type", "start"}, {"number", "1"}});
  if (element.slur_stop) xml.Empty("slur", {{"type", "stop"}, {"number", "1"}});
  if (element.tuplet_start) xml.Empty("tuplet", {{"type", "start"}, {"bracket", "yes"}});
  if (element.tuplet_stop) xml.Empty("tuplet", {{"type", "stop"}});
  xml.Close();
}

std::string_view BeamText(Beam beam) {
  switch (beam) {
    case Beam::kBegin:
      return "begin";
    case Beam::kContinue:
      return "continue";
    case Beam::kEnd:
      return "end";
    case Beam::kForwardHook:
      return "forward hook";
    // Stands for the backward hook alone, because WriteBeams skips kNone before calling.
    default:
      return "backward hook";
  }
}

void WriteBeams(XmlWriter& xml, const Element& element) {
  for (int level = 0; level < kBeamLevels; ++level) {
    if (element.beams[level] == Beam::kNone) continue;
    // Level 0 is the eighth beam, which MusicXML numbers 1; the 16th beam is number 2.
    xml.Leaf("beam", BeamText(element.beams[level]), {{"number", std::to_string(level + 1)}});
  }
}

void WriteElement(XmlWriter& xml, const Element& element) {
  xml.Open("note");
  WritePitchOrRest(xml, element);
  // The ticks of the layout, not a length worked out from the written value. Measures thus add up
  // even where the value is only the nearest one.
  xml.Leaf("duration", std::to_string(element.ticks));
  // tie is for playback and the tied element in WriteNotations draws the arc, so both are written
  // from the same flags.
  if (element.tie_stop) xml.Empty("tie", {{"type", "stop"}});
  if (element.tie_start) xml.Empty("tie", {{"type", "start"}});
  xml.Leaf("voice", "1");
  // A whole-measure rest has no note type: it may last three quarters or four, and its duration
  // alone says how long.
  if (!element.whole_measure_rest) {
    xml.Leaf("type", TypeName(element.value));
    if (element.value.dotted) xml.Empty("dot");
    if (element.accidental) {
      const std::string_view name = AccidentalName(*element.accidental);
      if (element.cautionary) {
        xml.Leaf("accidental", name, {{"cautionary", "yes"}, {"parentheses", "yes"}});
      } else {
        xml.Leaf("accidental", name);
      }
    }
    // A tuplet of 1 is a plain value. Otherwise the ratio is written, for example five notes in
    // the time of four.
    if (element.value.tuplet > 1) {
      xml.Open("time-modification");
      xml.Leaf("actual-notes", std::to_string(element.value.tuplet));
      xml.Leaf("normal-notes", std::to_string(NormalNotes(element.value)));
      // Set when the bracket counts in another value than the note's own, such as an eighth inside
      // a group of 16th triplets; readers need the normal type to complete the group.
      if (element.tuplet_base != 0) {
        xml.Leaf("normal-type", TypeName(NoteValue{element.tuplet_base, false, 1}));
      }
      xml.Close();
    }
  }
  WriteBeams(xml, element);
  WriteNotations(xml, element);
  xml.Close();
}

// An 8va line (the notes written an octave below the pitch data) or an 8vb
// line starting, or its end, after the last note under it.
void WriteOctaveShift(XmlWriter& xml, std::string_view type) {
  xml.Open("direction", {{"placement", type == "up" ? "below" : "above"}});
  xml.Open("direction-type");
  xml.Empty("octave-shift", {{"type", std::string(type)}, {"size", "8"}, {"number", "1"}});
  xml.Close();
  xml.Close();
}

// The notes of one measure with their octave lines, and a dynamic mark
// wherever the velocity changes from `velocity`, which it then holds.
void WriteMeasureNotes(XmlWriter& xml, const Measure& measure, Clef clef, int& velocity) {
  const std::vector<OctaveLine> lines = FindOctaveLines(measure, clef);
  // Walks the octave lines alongside the notes, so the lines must be in order and must not
  // overlap. A line over a single note starts before it and stops right after it.
  auto line = lines.begin();
  for (size_t i = 0; i < measure.size(); ++i) {
    const Element& element = measure[i];
    // A note that continues a tie is already sounding and a rest makes no sound, so neither may
    // trigger a mark or change the velocity held.
    if (!element.rest && !element.tie_stop && element.velocity != velocity) {
      velocity = element.velocity;
      WriteDynamics(xml, velocity);
    }
    if (line != lines.end() && line->first == i) WriteOctaveShift(xml, line->down ? "down" : "up");
    WriteElement(xml, element);
    if (line != lines.end() && line->last == i) {
      WriteOctaveShift(xml, "stop");
      ++line;
    }
  }
}

// What all parts share at their start. divisions is the scaled value, not that of the piece.
struct MeasureFrame {
  int divisions;
  int beats;
  Key key;
  TempoText tempo;
};

// Writes the measures of one part, with its clef changes, octave lines and
// a dynamic mark wherever the velocity of its notes changes.
void WritePart(XmlWriter& xml, const std::string& id, const PartLayout& layout,
               const MeasureFrame& frame, bool first_part) {
  // One clef for each measure, chosen after padding, so clefs and measures share an index. At
  // least one measure is needed, as clefs[0] is read for the first.
  const std::vector<Clef> clefs = ChooseClefs(layout.measures);
  // No note is expected at -1, so the first one sounded gets a dynamic mark. The variable lives
  // across measures, which keeps an unchanged dynamic from being repeated after a bar line.
  int velocity = -1;
  xml.Open("part", {{"id", id}});
  for (size_t index = 0; index < layout.measures.size(); ++index) {
    xml.Open("measure", {{"number", std::to_string(index + 1)}});
    if (index == 0) {
      WriteAttributes(xml, frame.divisions, frame.beats, frame.key, clefs[0]);
      // The tempo holds for the whole score, so it is written once, above the first part.
      if (first_part) WriteTempo(xml, frame.tempo);
    } else if (clefs[index] != clefs[index - 1]) {
      xml.Open("attributes");
      WriteClef(xml, clefs[index]);
      xml.Close();
    }
    WriteMeasureNotes(xml, layout.measures[index], clefs[index], velocity);
    if (index + 1 == layout.measures.size()) {
      xml.Open("barline", {{"location", "right"}});
      xml.Leaf("bar-style", "light-heavy");
      xml.Close();
    }
    xml.Close();
  }
  xml.Close();
}

// Measures follow the time signature of the MIDI file; a bar length that is
// no whole number of quarters is named, since its bars are not the score's.
int MeasureBeats(const Piece& piece, const WarningReporter& report) {
  const auto warn = [&](const std::string& message) {
    if (report) report(Warning{piece.first_score, piece.first_score.empty() ? 0 : 1, message});
  };
  std::optional<int> beats = BeatsOfTimeSignature(piece.time_signature);
  if (!beats) {
    warn("time signature " + piece.time_signature + " cannot be written; measures of 4/4");
    // Returns before the bar length is compared, so an unusable signature gives one warning and
    // not two.
    return 4;
  }
  // The bar length is in whole notes: 0.75 x 4 is 3 and fits 3/4, while 0.7375 x 4 is 2.95 and is
  // reported. The time signature decides the measures either way.
  if (static_cast<long double>(piece.bar_length) * 4 != *beats) {
    warn("bar length " + DecimalText(piece.bar_length) + " is written as " + piece.time_signature);
  }
  return *beats;
}

}  // namespace

std::optional<int> BeatsOfTimeSignature(std::string_view text) {
  int beats = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), beats);
  // from_chars stops at the first character that is no digit, and what is left must be exactly
  // "/4". "12/4" gives 12; "-3/4" parses as -3 and fails the range check; a number too large for
  // int comes back as an error.
  if (error != std::errc() || beats < 1 ||
      std::string_view(end, text.data() + text.size()) != "/4") {
    return std::nullopt;
  }
  return beats;
}

float NotationTempo(const Piece& piece) {
  const long double seconds_per_minute_us = 60000000.0L;
  // With 240 MIDI ticks lasting 500000 microseconds and 120 divisions, a notation quarter lasts a
  // quarter of a second: 60000000 x 240 / (500000 x 120) = 240. The unscaled divisions belong
  // here, since scaling makes ticks finer but leaves the quarter as long as it was.
  return static_cast<float>(
      seconds_per_minute_us * piece.midi_division /
      (static_cast<long double>(piece.microseconds_per_midi_quarter) * piece.divisions));
}

void WriteMusicXml(const Piece& piece, const TextSink& out, const WarningReporter& report) {
  // Checked before anything reaches the sink. A zero here would divide by zero in NotationTempo or
  // give measures without ticks.
  if (piece.divisions <= 0 || piece.midi_division <= 0 ||
      piece.microseconds_per_midi_quarter <= 0) {
    throw std::invalid_argument("notation needs positive divisions and tempo");
  }
  if (piece.parts.empty()) throw std::invalid_argument("notation needs at least one part");
  const int beats = MeasureBeats(piece, report);
  LayoutFrame layout_frame;
  layout_frame.scale = NotationScale(piece, report);
  layout_frame.piece_unit = piece.divisions;
  layout_frame.divisions = piece.divisions * layout_frame.scale;
  // In scaled ticks, like divisions; piece_unit alone stays in the ticks of the piece.
  layout_frame.measure_ticks = int64_t{beats} * layout_frame.divisions;
  layout_frame.key = PieceKey(piece);
  // Every part has as many measures as the longest; each part is laid out
  // as it is written, so that a long piece holds the measures of one part
  // at a time. The count tells the warnings, the layout then says nothing.
  size_t measure_count = 1;
  for (const Part& part : piece.parts) {
    // The count starts at 1, so even a piece whose parts are all empty gets one measure, which
    // WritePart relies on.
    measure_count = std::max(measure_count, MeasureCount(part, layout_frame, report));
  }
  // The whole length goes into the choice of tempo because the error of a rounded tempo grows with
  // it.
  const long double quarters = static_cast<long double>(measure_count) * beats;
  const MeasureFrame frame{layout_frame.divisions, beats, layout_frame.key,
                           ChooseTempo(NotationTempo(piece), quarters)};

  XmlWriter xml(out);
  xml.Prologue("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
  xml.Prologue(kDoctype);
  xml.Open("score-partwise", {{"version", "4.0"}});
  if (!piece.title.empty()) {
    xml.Open("work");
    xml.Leaf("work-title", piece.title);
    xml.Close();
  }
  // A sibling of work, not a child, so it comes after the close and needs its own test.
  if (!piece.title.empty()) xml.Leaf("movement-title", piece.title);
  xml.Open("identification");
  xml.Open("encoding");
  xml.Leaf("software", "mus");
  xml.Close();
  xml.Close();
  WriteDefaults(xml, piece.parts.size());
  WriteTitleCredits(xml, piece.parts.size(), piece.title, piece.subtitle);
  WritePartList(xml, piece);
  for (size_t index = 0; index < piece.parts.size(); ++index) {
    PartLayout layout = LayOutPart(piece.parts[index], layout_frame, nullptr);
    // Must come before WritePart, which puts the final bar line on the last measure it finds; a
    // partwise score needs the same measures in each part.
    PadWithMeasureRests(layout, measure_count, layout_frame.measure_ticks);
    WritePart(xml, PartId(index), layout, frame, index == 0);
  }
  xml.Close();
  xml.Finish();
}

}  // namespace mus::notation
