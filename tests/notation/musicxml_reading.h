// The tests' own reader of the MusicXML that mus writes: parts, measures
// and notes with what a reader needs to check them (durations, pitches,
// ties, written accidentals, the key and divisions in force), and the two
// checks the notation tests make of every file.
#pragma once

#include <string>
#include <vector>

namespace mus::notation_test {

struct ReadNote {
  bool rest = false;
  char step = 'C';
  int alter = 0;
  int octave = 4;
  long long duration = 0;
  bool tie_stop = false;
  bool accidental = false;  // an <accidental> is written
  bool cautionary = false;
};

struct ReadMeasure {
  long long divisions = 0;  // in force
  int beats = 0;            // in force
  int fifths = 0;           // in force
  std::vector<ReadNote> notes;
};

struct ReadPart {
  std::vector<ReadMeasure> measures;
};

std::vector<ReadPart> ReadMusicXml(const std::string& xml);

// "" when every measure of every part lasts its time signature; else the
// first that does not.
std::string MeasureLengthFault(const std::vector<ReadPart>& parts);

struct AccidentalCount {
  int needed = 0;      // where the key and the bar so far do not give the alteration
  int written = 0;     // non-cautionary <accidental> elements
  int misplaced = 0;   // written where none is needed, or needed where none is written
  int cautionary = 0;  // reminders, in parentheses
};

// Counts the accidentals the pitches need, by the rule every reader knows:
// against the key signature and the same letter and octave earlier in the
// bar, a note tied over from before needing none.
AccidentalCount CountAccidentals(const std::vector<ReadPart>& parts);

}  // namespace mus::notation_test
