/*
 * Writes small pieces through WriteMusicXml into a string and looks for literal fragments of the
 * document, newlines and indentation included, so a change of XmlWriter's layout breaks these
 * tests too. TwoParts supplies the usual piece, Written collects the text and the warnings, and
 * XmlFault checks that tags and entities are well formed. Other tests call the tempo and time
 * signature functions and the escaping directly. Many expected values come from the defaults of
 * Piece, which the tests mostly leave alone.
 */
#include "notation/musicxml_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "notation/xml_writer.h"

namespace mus::notation {
namespace {

// Well-formed enough for what the writer makes: tags nest and match, every
// '&' starts one of the five entities, no '<' or '>' stands in a text.
// Returns the first fault, or "" when there is none.
std::string XmlFault(const std::string& xml) {
  std::vector<std::string> open;
  size_t at = 0;
  while ((at = xml.find_first_of("<&>", at)) != std::string::npos) {
    if (xml[at] == '>') return "stray > at " + std::to_string(at);
    if (xml[at] == '&') {
      // Static, so the pattern is compiled once and not for each ampersand.
      static const std::regex entity("&(amp|lt|gt|quot|apos);");
      // match_continuous ties the match to this very ampersand. Without it, a bare & would pass
      // whenever a proper entity stood further on.
      if (!std::regex_search(xml.begin() + static_cast<std::ptrdiff_t>(at), xml.end(), entity,
                             std::regex_constants::match_continuous)) {
        return "bad entity at " + std::to_string(at);
      }
      ++at;
      continue;
    }
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) return "unclosed tag";
    const std::string tag = xml.substr(at + 1, end - at - 1);
    // Continues after the tag, so characters inside it, attributes included, are not examined.
    at = end + 1;
    if (tag[0] == '?' || tag[0] == '!') continue;
    // The comparison serves as 0 or 1 to skip the slash of a closing tag. The name ends at a space
    // or slash found from position 1 on: "rest/" gives "rest", and "/work" finds none and runs to
    // the end.
    const std::string name =
        tag.substr(tag[0] == '/', tag.find_first_of(" /", 1) - (tag[0] == '/'));
    if (tag[0] == '/') {
      if (open.empty() || open.back() != name) return "unmatched </" + name + ">";
      open.pop_back();
    } else if (tag.back() != '/') {
      // Reached by opening tags only; a tag ending in a slash closes itself and must not go on the
      // stack.
      open.push_back(name);
    }
  }
  return open.empty() ? "" : "unclosed <" + open.back() + ">";
}

ScoreItem Note(int length_code, int64_t ticks, char letter, int octave_number) {
  ScoreItem item;
  item.length_code = length_code;
  item.letter = letter;
  item.octave_number = octave_number;
  item.ticks = ticks;
  return item;
}

// The tune lasts 480 + 240 ticks and needs two measures of 4/4, while the bass fills only part of
// one and has to be padded. The first name holds characters XML must escape, and the volumes 127
// and 0 are the two ends of the percentage.
Piece TwoParts() {
  Piece piece;
  Part tune;
  tune.name = "R&B_<\"TUNE\">";
  tune.channel = 2;
  tune.program = 40;
  tune.program_given = true;
  tune.volume = 127;
  tune.items = {Note(1, 480, 'G', 5), Note(2, 240, 'A', 5)};
  Part bass;
  bass.name = "BASS";
  bass.program = 0;
  bass.volume = 0;
  bass.items = {Note(4, 120, 'C', 4)};
  piece.parts = {tune, bass};
  return piece;
}

std::string Written(const Piece& piece, std::vector<std::string>* warnings = nullptr) {
  std::string out;
  WriteMusicXml(
      piece, [&out](std::string_view text) { out += text; },
      [&](const Warning& warning) {
        // The reporter is always callable; without a vector the warnings are dropped.
        if (warnings != nullptr) warnings->push_back(WarningText(warning));
      });
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(MusicXmlWriterTest, WritesAWellFormedPartwiseDocument) {
  const std::string xml = Written(TwoParts());
  EXPECT_EQ(XmlFault(xml), "");
  // rfind from position 0 can match only at the very start, so this checks that the document
  // begins with the declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
  EXPECT_NE(
      xml.find("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
               "\"http://www.musicxml.org/dtds/partwise.dtd\">"),
      std::string::npos);
  EXPECT_NE(xml.find("<score-partwise version=\"4.0\">"), std::string::npos);
  // Part names from the score names, the instrument from the program.
  EXPECT_NE(xml.find("<part-name>R&amp;b &lt;&quot;tune&quot;&gt;</part-name>\n"
                     "      <part-abbreviation>R&amp;b.</part-abbreviation>"),
            std::string::npos);
  EXPECT_NE(xml.find("<instrument-name>Violin</instrument-name>"), std::string::npos);
  EXPECT_NE(xml.find("<part-name>Bass</part-name>"), std::string::npos);
  // Programs count from 1; the volume is a percentage of the loudest velocity.
  EXPECT_NE(xml.find("<midi-channel>2</midi-channel>\n        <midi-program>41</midi-program>\n"
                     "        <volume>100</volume>"),
            std::string::npos);
  EXPECT_NE(xml.find("<midi-program>1</midi-program>\n        <volume>0</volume>"),
            std::string::npos);
  // Both parts have the longer part's two measures.
  EXPECT_EQ(Count(xml, "<measure number=\"2\">"), 2u);
  EXPECT_EQ(Count(xml, "<measure number=\"3\">"), 0u);
  // Once for each part, in its first measure. The value equals the piece's own divisions, so no
  // scaling took place here.
  EXPECT_EQ(Count(xml, "<divisions>120</divisions>"), 2u);
  EXPECT_EQ(Count(xml, "<beats>4</beats>"), 2u);
  // One G and one F clef also show that neither part changes its clef on the way.
  EXPECT_EQ(Count(xml, "<sign>G</sign>"), 1u);
  EXPECT_EQ(Count(xml, "<sign>F</sign>"), 1u);
  // Two parts but one tempo, as only the first part carries it.
  EXPECT_EQ(Count(xml, "<per-minute>120</per-minute>"), 1u);
  EXPECT_EQ(Count(xml, "<bar-style>light-heavy</bar-style>"), 2u);
  // The score's octave number 4 is MusicXML's octave 3 for this C.
  EXPECT_NE(xml.find("<step>C</step>\n          <octave>3</octave>"), std::string::npos);
}

TEST(MusicXmlWriterTest, EveryNoteKeepsItsTicks) {
  Piece piece = TwoParts();
  piece.parts[0].items = {Note(3, 160, 'C', 5), Note(3, 160, 'D', 5), Note(6, 80, 'E', 5)};
  // Code 3 is a triplet half of 480 / 3 = 160 ticks, and the dot makes it 240. That is also the
  // length of a plain half, so the dot and the time-modification in the text show which was
  // written. With 160 and 80 more, the three notes fill one measure.
  piece.parts[0].items[0].dotted = true;
  piece.parts[0].items[0].ticks = 240;
  const std::string xml = Written(piece);
  EXPECT_EQ(XmlFault(xml), "");
  EXPECT_NE(
      xml.find("<duration>240</duration>\n        <voice>1</voice>\n        <type>half</type>\n"
               "        <dot/>\n        <time-modification>"),
      std::string::npos);
  EXPECT_EQ(Count(xml, "<actual-notes>3</actual-notes>"), 3u);
}

TEST(MusicXmlWriterTest, TimeSignatureAndBarLength) {
  struct Case {
    std::string time_signature;
    float bar_length;
    std::string beats;
    std::vector<std::string> warnings;
  };
  // 0.7375 whole notes are 2.95 quarters, which brings a warning but still gives measures of three
  // beats. For 0/4 the bar length of 0 must not add a second warning.
  const Case cases[] = {
      {"3/4", 0.75f, "<beats>3</beats>", {}},
      {"3/4", 0.7375f, "<beats>3</beats>", {"mus: notation: bar length 0.7375 is written as 3/4"}},
      {"0/4",
       0,
       "<beats>4</beats>",
       {"mus: notation: time signature 0/4 cannot be written; measures of 4/4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time_signature);
    Piece piece = TwoParts();
    piece.time_signature = c.time_signature;
    piece.bar_length = c.bar_length;
    std::vector<std::string> warnings;
    EXPECT_NE(Written(piece, &warnings).find(c.beats), std::string::npos);
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(MusicXmlWriterTest, BeatsOfTimeSignatures) {
  EXPECT_EQ(BeatsOfTimeSignature("4/4"), 4);
  EXPECT_EQ(BeatsOfTimeSignature("12/4"), 12);
  // Each fails in its own way: a number below 1, another beat type, a trailing space, no digits,
  // or nothing after the number.
  for (const char* text : {"0/4", "-3/4", "3/8", "3/4 ", "", "/4", "3"}) {
    EXPECT_EQ(BeatsOfTimeSignature(text), std::nullopt) << text;
  }
}

TEST(MusicXmlWriterTest, TheNotationLastsAsLongAsTheMidiFile) {
  struct Case {
    int midi_division;
    int divisions;  // the note unit of the first track
  };
  // Ratios such as 240 to 171 and 199 to 99 do not divide evenly, so the tempo has to be rounded.
  for (Case c : {Case{240, 120}, Case{240, 60}, Case{240, 240}, Case{240, 171}, Case{199, 99}}) {
    Piece piece;
    piece.midi_division = c.midi_division;
    piece.divisions = c.divisions;
    // A minute holds tempo x divisions notation ticks, so this is the length of one. It must match
    // a tick of the MIDI file at the default tempo of 999999 microseconds a quarter.
    const long double notation_seconds_per_tick =
        60.0L / (static_cast<long double>(NotationTempo(piece)) * c.divisions);
    const long double midi_seconds_per_tick = 999999e-6L / c.midi_division;
    // The tempo is a float, whose rounding error is at most about 6e-8 of its value; the tolerance
    // of 1e-7 leaves just room for that.
    EXPECT_NEAR(notation_seconds_per_tick / midi_seconds_per_tick, 1.0L, 1e-7L) << c.divisions;
  }
}

// The header tempo makes 120.00012 quarters a minute: 120 is played where
// the whole piece then ends within a millisecond of the MIDI file.
TEST(MusicXmlWriterTest, TempoIsRoundWhereThePieceAllows) {
  struct Case {
    int whole_notes;
    const char* sound;
  };
  // At 120 the tempo is off by one part in a million. Two whole notes last 4 seconds and end 4
  // microseconds off; 600 last 1200 seconds and would end 1.2 milliseconds off, so the exact tempo
  // is kept.
  for (Case c : {Case{2, "<sound tempo=\"120\"/>"}, Case{600, "<sound tempo=\"120.00012\"/>"}}) {
    Piece piece = TwoParts();
    piece.parts[0].items.assign(static_cast<size_t>(c.whole_notes), Note(1, 480, 'G', 5));
    const std::string xml = Written(piece);
    EXPECT_EQ(Count(xml, c.sound), 1u) << c.whole_notes;
    EXPECT_EQ(Count(xml, "<per-minute>120</per-minute>"), 1u);
  }
}

TEST(MusicXmlWriterTest, RefusesPiecesWithoutTicksOrParts) {
  Piece piece = TwoParts();
  piece.divisions = 0;
  EXPECT_THROW(Written(piece), std::invalid_argument);
  // Rebuilt before each check, so that only one value is wrong at a time and the exception can
  // have no other cause.
  piece = TwoParts();
  piece.midi_division = 0;
  EXPECT_THROW(Written(piece), std::invalid_argument);
  piece = TwoParts();
  piece.parts.clear();
  EXPECT_THROW(Written(piece), std::invalid_argument);
}

TEST(XmlWriterTest, EscapesAndKeepsTextsUtf8) {
  EXPECT_EQ(XmlEscaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  // Bytes as the console shows them: code page 437, control pictures.
  EXPECT_EQ(XmlEscaped("caf\x82\x81\tok\x01"), "caf\u00E9\u00FC\u2409ok\u2401");
}

}  // namespace
}  // namespace mus::notation
