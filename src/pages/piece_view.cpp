/*
 * Turns a MIDI file's bytes into the roll's SVG, the index's counts and a script that assigns one
 * object to window.musPiece. The file is parsed once, and that one piece feeds the layout, the
 * drawing and the arrays, so their ticks and seconds agree. The helpers build the arrays as text,
 * each adding a separator once something follows the opening bracket.
 */
#include "pages/piece_view.h"

#include <cstdio>
#include <vector>

#include "pages/html_text.h"
#include "previews/piano_roll.h"
#include "previews/roll_layout.h"
#include "previews/smf_reader.h"

namespace pages {
namespace {

// Fixed notation with six decimals, so 65.25 becomes "65.250000" and no exponent appears. The
// buffer has room for 32 digits before the point. The decimal sign comes from the C locale and
// must be a point for the script to parse.
std::string Number(long double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6Lf", value);
  return text;
}

// [track, key, on tick, off tick, on seconds, off seconds, velocity], in
// the order of the roll's note elements.
std::string NotesArray(const previews::MidiPiece& piece) {
  std::string out = "[";
  for (const previews::MidiNote& note : piece.notes) {
    if (out.size() > 1) out += ",\n";
    out += "[" + std::to_string(note.track) + "," + std::to_string(note.key) + "," +
           std::to_string(note.on) + "," + std::to_string(note.off) + "," +
           Number(previews::SecondsAt(piece, note.on)) + "," +
           Number(previews::SecondsAt(piece, note.off)) + "," + std::to_string(note.velocity) + "]";
  }
  return out + "]";
}

// [tick, seconds, microseconds per quarter] at every tempo change.
std::string TempoArray(const previews::MidiPiece& piece) {
  std::string out = "[";
  for (const previews::TempoChange& change : piece.tempo_map) {
    if (out.size() > 1) out += ",";
    out += "[" + std::to_string(change.time) + "," +
           Number(previews::SecondsAt(piece, change.time)) + "," +
           std::to_string(change.microseconds_per_quarter) + "]";
  }
  return out + "]";
}

// {start, end, left, ppt, top, bottom} for every row of the roll, in the
// units of the picture's view box.
std::string RowsArray(const std::vector<previews::RollRowPlace>& places) {
  std::string out = "[";
  for (const previews::RollRowPlace& row : places) {
    if (out.size() > 1) out += ",";
    out += "{\"start\":" + std::to_string(row.start) + ",\"end\":" + std::to_string(row.end) +
           ",\"left\":" + Number(row.left) + ",\"ppt\":" + Number(row.units_per_tick) +
           ",\"top\":" + Number(row.top) + ",\"bottom\":" + Number(row.bottom) + "}";
  }
  return out + "]";
}

// Adds up the bars row by row, as the layout holds them only under its rows; no rows give 0.
size_t CountBars(const previews::RollLayout& layout) {
  size_t bars = 0;
  for (const previews::RollRow& row : layout.rows) bars += row.bars.size();
  return bars;
}

}  // namespace

// Use `view` only after success: a failed parse or layout leaves it as it was, while a failed
// drawing may leave part of a picture in roll_svg.
output::Status MakePieceView(const PieceViewInput& input, PieceView& view) {
  previews::MidiPiece piece;
  std::string error;
  if (!previews::ReadSmf(input.midi, piece, error)) return output::Status::Failure(error);
  const previews::NotePlayer notes = previews::NotesOf(piece);
  // The layout serves only the bar count here; DrawPianoRoll() is given the piece itself and
  // reports the row places.
  previews::RollLayout layout;
  output::Status laid_out = previews::LayOutRoll(piece, notes, layout);
  if (!laid_out.ok()) return laid_out;
  std::vector<previews::RollRowPlace> places;
  // The sink below appends each block, so a reused view would otherwise keep its earlier picture
  // in front of the new one.
  view.roll_svg.clear();
  auto keep = [&view](std::string_view bytes) {
    view.roll_svg += bytes;
    return output::Status();
  };
  output::Status drawn = previews::DrawPianoRoll(piece, notes, input.title, keep, &places);
  if (!drawn.ok()) return drawn;
  view.bars = CountBars(layout);
  view.notes = piece.notes.size();
  view.seconds = previews::SecondsAt(piece, piece.end);
  // JsString() results go in without added quotes, so they have to be complete literals. An empty
  // sound or MusicXML still gets its key.
  view.data_script = "window.musPiece = {\n\"seconds\": " + Number(view.seconds) +
                     ",\n\"division\": " + std::to_string(piece.division) +
                     ",\n\"quarterTicks\": " + std::to_string(input.quarter_ticks) +
                     ",\n\"sound\": " + JsString(input.sound) +
                     ",\n\"tempo\": " + TempoArray(piece) +
                     ",\n\"unitsPerPixel\": " + Number(previews::kRollUnitsPerPixel) +
                     ",\n\"rows\": " + RowsArray(places) + ",\n\"notes\": " + NotesArray(piece) +
                     ",\n\"musicxml\": " + JsString(input.musicxml) + "\n};\n";
  return {};
}

}  // namespace pages
