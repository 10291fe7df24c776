#include "previews/smf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace previews {
namespace {

std::string BigEndian(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) {
    out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }
  return out;
}

// A format 1 file of `tracks`, each given as its event bytes.
std::string Smf(uint16_t division, const std::vector<std::string>& tracks) {
  std::string out = "MThd" + BigEndian(6, 4) + BigEndian(1, 2) + BigEndian(tracks.size(), 2) +
                    BigEndian(division, 2);
  for (const std::string& track : tracks) {
    out += "MTrk" + BigEndian(track.size(), 4) + track;
  }
  return out;
}

// The bytes of a literal, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string kEnd = Bytes("\x00\xFF\x2F\x00");

struct Note {
  uint32_t track, channel, key, on, off;
  bool operator==(const Note&) const = default;
};

std::vector<Note> Notes(const NotePlayer& player) {
  std::vector<Note> notes;
  player([&notes](const MidiNote& note) {
    notes.push_back({note.track, note.channel, note.key, note.on, note.off});
  });
  return notes;
}

std::vector<Note> Notes(const MidiPiece& piece) { return Notes(NotesOf(piece)); }

// Reads `bytes` both ways: whole, and as an outline whose notes are played
// from the bytes, twice; all must agree.
MidiPiece Read(const std::string& bytes) {
  MidiPiece piece;
  std::string error;
  EXPECT_TRUE(ReadSmf(bytes, piece, error)) << error;
  MidiPiece outline;
  EXPECT_TRUE(ReadSmfOutline(bytes, outline, error)) << error;
  EXPECT_TRUE(outline.notes.empty());
  EXPECT_EQ(outline.tracks.size(), piece.tracks.size());
  const NotePlayer played = NotesIn(bytes, outline);
  EXPECT_EQ(Notes(played), Notes(piece));
  EXPECT_EQ(Notes(played), Notes(piece));
  return piece;
}

TEST(SmfReaderTest, ReadsDeltasRunningStatusAndBothKindsOfNoteOff) {
  const std::string track = Bytes(
                                "\x00\xC0\x28"      // program 40
                                "\x00\x90\x3C\x64"  // 0: C5 on
                                "\x81\x48\x3C\x00"  // 200: running status, velocity 0 ends it
                                "\x00\x3E\x50"      // 200: D5 on, still running status
                                "\x81\x80\x00\x80\x3E\x40"  // 16584: note off
                                "\x00\xFF\x03\x02Tn") +     // the track name
                            kEnd;
  const MidiPiece piece = Read(Smf(240, {track}));
  EXPECT_EQ(Notes(piece), (std::vector<Note>{{0, 0, 60, 0, 200}, {0, 0, 62, 200, 16584}}));
  EXPECT_EQ(piece.notes[1].velocity, 0x50);
  ASSERT_EQ(piece.tracks.size(), 1u);
  EXPECT_EQ(piece.tracks[0].name, "Tn");
  EXPECT_EQ(piece.tracks[0].programs, std::vector<uint8_t>{40});
  EXPECT_EQ(piece.tracks[0].channels, 1);
  EXPECT_EQ(piece.end, 16584u);
}

TEST(SmfReaderTest, PairsNotesAsTheTracksSoundTogether) {
  const std::string first = Bytes(
      "\x00\x90\x3C\x64"  // 0: C5 on, channel 1
      "\x0A\x90\x3C\x64"  // 10: again, overlapping the first
      "\x0A\x80\x3C\x00"  // 20: ends the earlier one
      "\x0A\x80\x3C\x00"  // 30: ends the later one
      "\x00\x90\x40\x64"  // 30: E5 on, its note off is in the next track
      "\x00\x90\x43\x64"  // 30: G5 on and off at once: no length
      "\x00\x80\x43\x00"
      "\x01\x90\x41\x64"    // 31: F5 never ended: ends with the track
      "\x09\xFF\x2F\x00");  // 40: end of track
  const std::string second =
      Bytes(
          "\x00\x91\x3C\x64"     // 0: C5 on channel 2, the same pitch on another track
          "\x01\x81\x3C\x00"     // 1: one tick long
          "\x22\x80\x40\x00") +  // 35: the held-back note off of the first track's E5
      kEnd;
  const MidiPiece piece = Read(Smf(240, {first, second, kEnd}));
  EXPECT_EQ(Notes(piece), (std::vector<Note>{{0, 0, 60, 0, 20},
                                             {1, 1, 60, 0, 1},
                                             {0, 0, 60, 10, 30},
                                             {0, 0, 64, 30, 35},
                                             {0, 0, 67, 30, 30},
                                             {0, 0, 65, 31, 40}}));
  EXPECT_EQ(piece.tracks.size(), 3u);
  EXPECT_EQ(piece.tracks[2].channels, 0);
}

TEST(SmfReaderTest, TempoAndMeterMapsStartAtZeroAndSetTheClock) {
  const std::string conductor = Bytes(
                                    "\x00\xFF\x58\x04\x03\x03\x18\x08"  // 3/8
                                    "\x00\xFF\x51\x03\x07\xA1\x20"  // 500000, at 0 like the default
                                    "\x83\x60\xFF\x51\x03\x0F\x42\x40") +  // 480: 1000000
                                kEnd;
  const MidiPiece piece = Read(Smf(240, {conductor}));
  ASSERT_EQ(piece.meter_map.size(), 1u);
  EXPECT_EQ(piece.meter_map[0].numerator, 3);
  EXPECT_EQ(piece.meter_map[0].denominator, 8);
  ASSERT_EQ(piece.tempo_map.size(), 2u);
  EXPECT_EQ(piece.tempo_map[1].time, 480u);
  EXPECT_DOUBLE_EQ(static_cast<double>(SecondsAt(piece, 480)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(SecondsAt(piece, 720)), 2.0);
  EXPECT_EQ(Read(Smf(96, {kEnd})).tempo_map[0].microseconds_per_quarter, 500000u);
}

TEST(SmfReaderTest, RefusesWhatIsNoMidiFile) {
  const struct {
    std::string bytes;
    std::string error;
  } kCases[] = {
      {"RIFF", "not a Standard MIDI File"},
      {Smf(0, {kEnd}), "division is not in ticks per quarter note"},
      {Smf(0xE728, {kEnd}), "division is not in ticks per quarter note"},
      {Smf(96, {Bytes("\x00\x3C\x64")}), "track 1: data byte without a status"},
      {Smf(96, {Bytes("\x00\x90\x3C")}), "track 1: truncated channel event"},
      {Smf(96, {Bytes("\x00\xFF\x03\x05"
                      "ab")}),
       "track 1: truncated meta event"},
      {Smf(96, {Bytes("\xFF\xFF\xFF\xFF\x00")}), "track 1: bad delta time"},
      {Smf(96, {kEnd}).substr(0, 20), "truncated chunk"},
  };
  for (const auto& c : kCases) {
    MidiPiece piece;
    std::string error;
    EXPECT_FALSE(ReadSmf(c.bytes, piece, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace previews
