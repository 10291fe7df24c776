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
  // Both texts of one note.
  struct Ends {
    std::string note_on;   // note text, velocity, CR LF
    std::string note_off;  // note text, "0", CR LF
  };

  explicit NoteLineEnds(std::string_view channel_text);

  // The texts of the note `pitch_text` `octave_number` played at `velocity`,
  // exactly as FormNoteText and FormNoteLine make them; valid until the next
  // call.
  const Ends& For(std::string_view pitch_text, float octave_number, float velocity);

 private:
  // A longer pitch text (a score line may hold one of thousands of bytes)
  // is formed anew each time, so what is kept stays small.
  static constexpr size_t kLongestKeptPitch = 16;
  // Up to this many notes are kept; one more starts the table afresh. The
  // keys of the table fit in the first level cache, so that finding a note
  // waits for no memory.
  static constexpr size_t kMostKept = 128;
  static constexpr int kSlotBits = 8;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;  // twice kMostKept
  static constexpr uint32_t kNoPitch = 0xFFFFFFFF;          // the size of a free slot's key

  // What a note's texts are formed from: the pitch text's size and bytes
  // (see KeyOf), the bits of the numbers.
  struct Key {
    uint64_t pitch_front = 0;
    uint64_t pitch_back = 0;
    uint32_t pitch_size = kNoPitch;
    uint32_t octave_bits = 0;
    uint32_t velocity_bits = 0;
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(std::string_view pitch_text);
  static size_t SlotOf(const Key& key);
  // The paths that form texts are out of line, being rare: finding a kept
  // note then sets up no stack frame for them.
  [[gnu::noinline]] void Form(Ends& texts, std::string_view pitch_text, float octave_number,
                              float velocity) const;
  // Keeps the texts of a note not kept yet in `free_slot`, or in a table
  // started afresh when it holds kMostKept.
  [[gnu::noinline]] const Ends& Keep(size_t free_slot, const Key& key, std::string_view pitch_text,
                                     float octave_number, float velocity);

  std::string channel_text_;
  // Open addressing, at most half full: the keys apart from the texts.
  std::vector<Key> keys_;
  std::vector<Ends> texts_;
  size_t kept_count_ = 0;
  Ends unkept_;
};

}  // namespace mus
