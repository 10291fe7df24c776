/*
 * Reads MusicXML by plain text search, without an XML parser, and checks the measures it finds.
 * ReadMusicXml cuts the text into part, measure and note blocks with Blocks, takes single values
 * out of them with Inner, and carries the key, beats and divisions from measure to measure.
 * MeasureLengthFault and CountAccidentals work on that result alone. The search suits files with
 * one voice to a part and no chords, as durations are simply added up.
 */
#include "musicxml_reading.h"

#include <map>
#include <string_view>
#include <utility>

namespace mus::notation_test {
namespace {

// The text of the first <tag>...</tag> in `block`, "" when there is none.
std::string Inner(std::string_view block, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">";
  const size_t start = block.find(open);
  if (start == std::string_view::npos) return "";
  const size_t end = block.find("</" + std::string(tag) + ">", start);
  return std::string(block.substr(start + open.size(), end - start - open.size()));
}

// Each <tag ...>...</tag> block of `text`, in order (tags do not nest).
std::vector<std::string_view> Blocks(std::string_view text, std::string_view tag) {
  std::vector<std::string_view> blocks;
  const std::string open = "<" + std::string(tag);
  const std::string close = "</" + std::string(tag) + ">";
  size_t at = 0;
  while ((at = text.find(open, at)) != std::string_view::npos) {
    const char after = text[at + open.size()];
    // The character after the name tells a whole tag from a longer one that starts alike: a search
    // for "part" must pass over "<part-list>".
    if (after != '>' && after != ' ') {
      at += open.size();
      continue;
    }
    const size_t end = text.find(close, at);
    blocks.push_back(text.substr(at, end + close.size() - at));
    at = end + close.size();
  }
  return blocks;
}

ReadNote NoteOf(std::string_view block) {
  ReadNote note;
  // Searched without the closing bracket, so that a rest with attributes is found too. A rest has
  // no step or octave to read and keeps the defaults.
  note.rest = block.find("<rest") != std::string_view::npos;
  if (!note.rest) {
    note.step = Inner(block, "step").at(0);
    const std::string alter = Inner(block, "alter");
    // MusicXML may leave out the alteration of a natural note, so a missing one counts as 0.
    note.alter = alter.empty() ? 0 : std::stoi(alter);
    note.octave = std::stoi(Inner(block, "octave"));
  }
  note.duration = std::stoll(Inner(block, "duration"));
  note.tie_stop = block.find("<tie type=\"stop\"/>") != std::string_view::npos;
  note.accidental = block.find("<accidental") != std::string_view::npos;
  note.cautionary = block.find("cautionary=\"yes\"") != std::string_view::npos;
  return note;
}

}  // namespace

std::vector<ReadPart> ReadMusicXml(const std::string& xml) {
  std::vector<ReadPart> parts;
  for (std::string_view part_block : Blocks(xml, "part")) {
    ReadPart part;
    ReadMeasure in_force;
    for (std::string_view measure_block : Blocks(part_block, "measure")) {
      // Starts from the values of the measure before, because a file need not repeat attributes
      // that stay the same; the first measure of a part starts from zeros.
      ReadMeasure measure = in_force;
      for (std::string_view attributes : Blocks(measure_block, "attributes")) {
        if (const std::string d = Inner(attributes, "divisions"); !d.empty()) {
          measure.divisions = std::stoll(d);
        }
        if (const std::string b = Inner(attributes, "beats"); !b.empty())
          measure.beats = std::stoi(b);
        if (const std::string f = Inner(attributes, "fifths"); !f.empty()) {
          measure.fifths = std::stoi(f);
        }
      }
      for (std::string_view note : Blocks(measure_block, "note")) {
        measure.notes.push_back(NoteOf(note));
      }
      // Saved before the move below empties the measure, and without its notes, which would
      // otherwise pile up in the next one.
      in_force = measure;
      in_force.notes.clear();
      part.measures.push_back(std::move(measure));
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string MeasureLengthFault(const std::vector<ReadPart>& parts) {
  for (size_t p = 0; p < parts.size(); ++p) {
    for (size_t m = 0; m < parts[p].measures.size(); ++m) {
      const ReadMeasure& measure = parts[p].measures[m];
      long long length = 0;
      for (const ReadNote& note : measure.notes) length += note.duration;
      // Divisions count a quarter note, so beats are taken as quarters: 3 beats at 120 divisions
      // must add up to 360.
      if (length != measure.beats * measure.divisions) {
        return "part " + std::to_string(p + 1) + " measure " + std::to_string(m + 1) + ": " +
               std::to_string(length) + " of " + std::to_string(measure.beats * measure.divisions);
      }
    }
  }
  return "";
}

AccidentalCount CountAccidentals(const std::vector<ReadPart>& parts) {
  constexpr std::string_view kSharpOrder = "FCGDAEB";
  AccidentalCount count;
  for (const ReadPart& part : parts) {
    for (const ReadMeasure& measure : part.measures) {
      // Sharps enter the key from the front of the order and flats from its back: 1 sharp raises F
      // alone, while -2 lowers places 5 and 6, E and B. With 0 no place reaches 7, so nothing is
      // altered.
      const auto key_alter = [&](char step) {
        const int place = static_cast<int>(kSharpOrder.find(step));
        if (measure.fifths > 0) return place < measure.fifths ? 1 : 0;
        return place >= 7 + measure.fifths ? -1 : 0;
      };
      // Made anew for each measure, since an accidental lasts to the bar line, and keyed by octave
      // too, so an F sharp in one octave leaves the others alone.
      std::map<std::pair<char, int>, int> in_bar;
      for (const ReadNote& note : measure.notes) {
        // A tied note is skipped before it is recorded, so a later untied note of that pitch in
        // the bar is still judged by the key.
        if (note.rest || note.tie_stop) continue;
        const auto place = std::make_pair(note.step, note.octave);
        const auto known = in_bar.find(place);
        const int in_force = known != in_bar.end() ? known->second : key_alter(note.step);
        const bool needed = note.alter != in_force;
        // In G major, F sharp, F natural, F sharp in one octave and bar need 0, 1 and 1
        // accidentals, as each note sets what the next is held against.
        in_bar[place] = note.alter;
        count.needed += needed ? 1 : 0;
        count.cautionary += note.cautionary ? 1 : 0;
        const bool written = note.accidental && !note.cautionary;
        count.written += written ? 1 : 0;
        // Counts a missing accidental and a superfluous one alike; a reminder does not stand in
        // for a needed one.
        count.misplaced += needed != written ? 1 : 0;
      }
    }
  }
  return count;
}

}  // namespace mus::notation_test
