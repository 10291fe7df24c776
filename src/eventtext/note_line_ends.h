// The texts that end a note's event lines after the time: the note text and
// the velocity with CR LF, for the note-on and the note-off line. A track
// plays few distinct notes, so each one's texts are formed once and kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mus {

class NoteLineEnds {
 public:
  // Both texts of one note, valid until the next call of For.
  struct Ends {
    std::string_view note_on;   // note text, velocity, CR LF
    std::string_view note_off;  // note text, "0", CR LF
  };

  explicit NoteLineEnds(std::string_view channel_text);

  // The texts of the note `pitch_text` `octave_number` played at `velocity`,
  // exactly as FormNoteText and FormNoteLine make them.
  Ends For(std::string_view pitch_text, float octave_number, float velocity);

 private:
  // A longer pitch text (a score line may hold one of thousands of bytes)
  // is formed anew each time, so what is kept stays small.
  static constexpr size_t kLongestKeptPitch = 16;
  // Up to this many notes are kept; one more starts the table afresh.
  static constexpr size_t kMostKept = 256;
  static constexpr size_t kSlots = 2 * kMostKept;

  // What a note's texts are formed from: the pitch text's bytes in two
  // words, padded with zeros, and the bits of the numbers.
  struct Key {
    uint64_t pitch_front = 0;
    uint64_t pitch_back = 0;
    uint32_t pitch_size = 0;
    uint32_t octave_bits = 0;
    uint32_t velocity_bits = 0;
    bool operator==(const Key&) const = default;
  };
  struct Kept {
    bool used = false;
    Key key;
    std::string note_on;
    std::string note_off;
  };

  static size_t SlotOf(const Key& key);
  void Form(Kept& kept, std::string_view pitch_text, float octave_number, float velocity) const;

  std::string channel_text_;
  std::vector<Kept> kept_;  // open addressing, at most half full
  size_t kept_count_ = 0;
  Kept unkept_;
};

}  // namespace mus
