// The texts that end a note's event lines after the time: the note text and
// the velocity with CR LF, for the note-on and the note-off line. A track
// plays few distinct notes, so each one's texts are formed once and kept.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
  // Inline, as every note asks.
  const Ends& For(std::string_view pitch_text, float octave_number, float velocity) {
    if (pitch_text.size() > kLongestKeptPitch) return Unkept(pitch_text, octave_number, velocity);
    Key key = KeyOf(pitch_text);
    key.octave_bits = std::bit_cast<uint32_t>(octave_number);
    key.velocity_bits = std::bit_cast<uint32_t>(velocity);
    for (size_t slot = SlotOf(key);; slot = (slot + 1) % kSlots) {
      const uint8_t kept = slots_[slot];
      if (kept == kFree) return Keep(slot, key, pitch_text, octave_number, velocity);
      if (keys_[kept - 1] == key) return texts_[kept - 1];
    }
  }

 private:
  // A longer pitch text (a score line may hold one of thousands of bytes)
  // is formed anew each time, so what is kept stays small.
  static constexpr size_t kLongestKeptPitch = 16;
  // Up to this many notes are kept; one more starts the table afresh. The
  // slots and the keys fit in the first level cache, so that finding a note
  // waits for no memory.
  static constexpr size_t kMostKept = 128;
  static constexpr int kSlotBits = 8;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;  // twice kMostKept
  static constexpr uint8_t kFree = 0;                       // a slot that holds no note

  // What a note's texts are formed from: the pitch text's size and bytes
  // (see KeyOf), the bits of the numbers.
  struct Key {
    uint64_t pitch_front = 0;
    uint64_t pitch_back = 0;
    uint32_t pitch_size = 0;
    uint32_t octave_bits = 0;
    uint32_t velocity_bits = 0;
    bool operator==(const Key&) const = default;
  };
  // Every byte of the pitch text goes into the two words, in loads that may
  // overlap; with the size beside them that tells every text from every
  // other. The bytes are loaded, not copied into a padded buffer first:
  // reading words back from byte stores would stall the processor on every
  // note.
  static Key KeyOf(std::string_view pitch_text) {
    const char* bytes = pitch_text.data();
    const size_t size = pitch_text.size();
    Key key;
    key.pitch_size = static_cast<uint32_t>(size);
    if (size > 8) {
      key.pitch_front = Load64(bytes);
      key.pitch_back = Load64(bytes + size - 8);
    } else if (size >= 4) {
      key.pitch_front = Load32(bytes) | (Load32(bytes + size - 4) << 32);
    } else if (size > 0) {
      key.pitch_front =
          Byte(bytes, 0) | (Byte(bytes, size / 2) << 8) | (Byte(bytes, size - 1) << 16);
    }
    return key;
  }
  static size_t SlotOf(const Key& key) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15;
    uint64_t mixed = (key.pitch_front ^ (key.pitch_back * kMix) ^
                      (uint64_t{key.octave_bits} << 32) ^ key.velocity_bits ^ key.pitch_size) *
                     kMix;
    // The top bits of the product depend on every bit of the key.
    return static_cast<size_t>(mixed >> (64 - kSlotBits));
  }
  static uint64_t Load32(const char* bytes) {
    uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static uint64_t Load64(const char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  static uint64_t Byte(const char* bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]);
  }
  // The texts of a note with a pitch text too long to keep, formed anew.
  [[gnu::noinline]] const Ends& Unkept(std::string_view pitch_text, float octave_number,
                                       float velocity);
  // The paths that form texts are out of line, being rare: finding a kept
  // note then sets up no stack frame for them.
  [[gnu::noinline]] void Form(Ends& texts, std::string_view pitch_text, float octave_number,
                              float velocity) const;
  // Keeps the texts of a note not kept yet, found in `free_slot`, or in a
  // table started afresh when it holds kMostKept.
  [[gnu::noinline]] const Ends& Keep(size_t free_slot, const Key& key, std::string_view pitch_text,
                                     float octave_number, float velocity);

  std::string channel_text_;
  // Open addressing, at most half full: each slot holds kFree or 1 plus the
  // place of its note in `keys_` and `texts_`, which hold the notes kept in
  // the order they came, so that a track with few notes touches little
  // memory. The texts of notes displaced by a fresh start stay, to be
  // formed over without new storage.
  std::array<uint8_t, kSlots> slots_{};
  std::vector<Key> keys_;
  std::vector<Ends> texts_;
  Ends unkept_;
};

}  // namespace mus
