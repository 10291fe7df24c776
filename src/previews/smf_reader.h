// Reads a Standard MIDI File back into what a picture or a player needs: the
// notes paired on and off, tempo and time signature maps, track names.
// Requires the whole file in memory; refuses what is not a valid SMF.
// The notes may be read into the piece or played from the bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace previews {

// One sounding note: from its note on to the note off that ends it.
struct MidiNote {
  uint32_t track = 0;   // index of the track holding the note on
  uint8_t channel = 0;  // 0 to 15
  uint8_t key = 0;
  uint8_t velocity = 0;  // 1 to 127
  uint32_t on = 0;       // ticks
  uint32_t off = 0;      // ticks, at least `on`
};

struct MidiTrack {
  std::string name;               // the first track name meta event, raw bytes
  uint32_t end = 0;               // the time of its end of track
  uint16_t channels = 0;          // bit n: the track has channel events on channel n
  std::vector<uint8_t> programs;  // program changes, in order
};

struct TempoChange {
  uint32_t time = 0;
  uint32_t microseconds_per_quarter = 500000;
};

struct TimeSignature {
  uint32_t time = 0;
  uint8_t numerator = 4;
  uint8_t denominator = 4;  // the note value of a beat: 1, 2, 4, 8, ...
};

struct MidiPiece {
  uint16_t format = 1;
  uint16_t division = 0;  // ticks per quarter note
  std::vector<MidiTrack> tracks;
  std::vector<MidiNote> notes;           // ordered by note on, then track
  std::vector<TempoChange> tempo_map;    // by time, starting at 0
  std::vector<TimeSignature> meter_map;  // by time, starting at 0
  uint32_t end = 0;                      // the latest track end
};

// Parses `bytes`. Notes are paired the way a player hears the tracks
// together: a note off (or note on with velocity 0) ends the earliest
// sounding note of its channel and key, whichever track holds it; a note
// still sounding at the end of its track ends there. Returns false with a
// reason in `error` when the file is not a Standard MIDI File this can read.
[[nodiscard]] bool ReadSmf(std::string_view bytes, MidiPiece& piece, std::string& error);

// ReadSmf() but for the notes: `piece.notes` stays empty, and NotesIn()
// plays them from the bytes, so that a long piece costs no memory.
[[nodiscard]] bool ReadSmfOutline(std::string_view bytes, MidiPiece& piece, std::string& error);

// Takes one note.
using NoteSink = std::function<void(const MidiNote&)>;
// Gives every note of a piece to a sink, in the order of MidiPiece::notes;
// it may be called again for another pass.
using NotePlayer = std::function<void(const NoteSink&)>;

// The notes of the file `bytes`, paired from the bytes at every call, which
// holds no more than the notes begun since the earliest one still sounding.
// REQUIRES: `outline` was read from `bytes` without fault (ReadSmf() or
// ReadSmfOutline()); both outlive the player.
NotePlayer NotesIn(std::string_view bytes, const MidiPiece& outline);

// The notes of `piece.notes`, which must outlive the player.
NotePlayer NotesOf(const MidiPiece& piece);

// The time of `tick` in seconds through the tempo map.
long double SecondsAt(const MidiPiece& piece, uint32_t tick);

}  // namespace previews
