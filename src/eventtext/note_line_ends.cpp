#include "eventtext/note_line_ends.h"

#include <bit>
#include <cstring>

#include "eventtext/event_lines.h"
#include "eventtext/line_buffer.h"
#include "runtime/copy_bytes.h"

namespace mus {

NoteLineEnds::NoteLineEnds(std::string_view channel_text)
    : channel_text_(channel_text), kept_(kSlots) {}

size_t NoteLineEnds::SlotOf(const Key& key) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15;
  uint64_t mixed = (key.pitch_front ^ (key.pitch_back * kMix) ^
                    (uint64_t{key.octave_bits} << 32) ^ key.velocity_bits ^ key.pitch_size) *
                   kMix;
  return static_cast<size_t>(mixed >> 32) % kSlots;
}

void NoteLineEnds::Form(Kept& kept, std::string_view pitch_text, float octave_number,
                        float velocity) const {
  LineBuffer note_text;
  FormNoteText(note_text, channel_text_, pitch_text, octave_number);
  kept.note_on = note_text.text();
  AppendNumberText(kept.note_on, velocity);
  kept.note_on += "\r\n";
  kept.note_off = note_text.text();
  kept.note_off += "0\r\n";
}

NoteLineEnds::Ends NoteLineEnds::For(std::string_view pitch_text, float octave_number,
                                     float velocity) {
  if (pitch_text.size() > kLongestKeptPitch) {
    Form(unkept_, pitch_text, octave_number, velocity);
    return {unkept_.note_on, unkept_.note_off};
  }
  char padded[kLongestKeptPitch] = {};
  CopyBytes(padded, pitch_text.data(), pitch_text.size());
  Key key;
  std::memcpy(&key.pitch_front, padded, sizeof key.pitch_front);
  std::memcpy(&key.pitch_back, padded + sizeof key.pitch_front, sizeof key.pitch_back);
  key.pitch_size = static_cast<uint32_t>(pitch_text.size());
  key.octave_bits = std::bit_cast<uint32_t>(octave_number);
  key.velocity_bits = std::bit_cast<uint32_t>(velocity);
  size_t slot = SlotOf(key);
  while (kept_[slot].used && !(kept_[slot].key == key)) slot = (slot + 1) % kSlots;
  if (!kept_[slot].used) {
    if (kept_count_ == kMostKept) {
      for (Kept& kept : kept_) kept.used = false;
      kept_count_ = 0;
      slot = SlotOf(key);
    }
    Form(kept_[slot], pitch_text, octave_number, velocity);
    kept_[slot].key = key;
    kept_[slot].used = true;
    ++kept_count_;
  }
  return {kept_[slot].note_on, kept_[slot].note_off};
}

}  // namespace mus
