#include "eventtext/note_line_ends.h"

#include <bit>
#include <cstring>

#include "eventtext/event_lines.h"
#include "eventtext/line_buffer.h"

namespace mus {

NoteLineEnds::NoteLineEnds(std::string_view channel_text)
    : channel_text_(channel_text), keys_(kSlots), texts_(kSlots) {}

namespace {

uint64_t Load32(const char* bytes) {
  uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t Load64(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t Byte(const char* bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }

}  // namespace

// Every byte of the pitch text goes into the two words, in loads that may
// overlap; with the size beside them that tells every text from every other.
// The bytes are loaded, not copied into a padded buffer first: reading
// words back from byte stores would stall the processor on every note.
NoteLineEnds::Key NoteLineEnds::KeyOf(std::string_view pitch_text) {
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
    key.pitch_front = Byte(bytes, 0) | (Byte(bytes, size / 2) << 8) | (Byte(bytes, size - 1) << 16);
  }
  return key;
}

size_t NoteLineEnds::SlotOf(const Key& key) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15;
  uint64_t mixed = (key.pitch_front ^ (key.pitch_back * kMix) ^ (uint64_t{key.octave_bits} << 32) ^
                    key.velocity_bits ^ key.pitch_size) *
                   kMix;
  // The top bits of the product depend on every bit of the key.
  return static_cast<size_t>(mixed >> (64 - kSlotBits));
}

void NoteLineEnds::Form(Ends& texts, std::string_view pitch_text, float octave_number,
                        float velocity) const {
  LineBuffer note_text;
  FormNoteText(note_text, channel_text_, pitch_text, octave_number);
  texts.note_on = note_text.text();
  AppendNumberText(texts.note_on, velocity);
  texts.note_on += "\r\n";
  texts.note_off = note_text.text();
  texts.note_off += "0\r\n";
}

const NoteLineEnds::Ends& NoteLineEnds::For(std::string_view pitch_text, float octave_number,
                                            float velocity) {
  if (pitch_text.size() > kLongestKeptPitch) {
    Form(unkept_, pitch_text, octave_number, velocity);
    return unkept_;
  }
  Key key = KeyOf(pitch_text);
  key.octave_bits = std::bit_cast<uint32_t>(octave_number);
  key.velocity_bits = std::bit_cast<uint32_t>(velocity);
  size_t slot = SlotOf(key);
  while (keys_[slot].pitch_size != kNoPitch && !(keys_[slot] == key)) slot = (slot + 1) % kSlots;
  if (keys_[slot].pitch_size == kNoPitch) return Keep(slot, key, pitch_text, octave_number, velocity);
  return texts_[slot];
}

const NoteLineEnds::Ends& NoteLineEnds::Keep(size_t free_slot, const Key& key,
                                             std::string_view pitch_text, float octave_number,
                                             float velocity) {
  size_t slot = free_slot;
  if (kept_count_ == kMostKept) {
    keys_.assign(kSlots, Key{});
    kept_count_ = 0;
    slot = SlotOf(key);
  }
  Form(texts_[slot], pitch_text, octave_number, velocity);
  keys_[slot] = key;
  ++kept_count_;
  return texts_[slot];
}

}  // namespace mus
