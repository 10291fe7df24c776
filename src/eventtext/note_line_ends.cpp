#include "eventtext/note_line_ends.h"

#include "eventtext/event_lines.h"
#include "eventtext/line_buffer.h"

namespace mus {

NoteLineEnds::NoteLineEnds(std::string_view channel_text)
    : channel_text_(channel_text), keys_(kSlots), texts_(kSlots) {}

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

const NoteLineEnds::Ends& NoteLineEnds::Unkept(std::string_view pitch_text, float octave_number,
                                               float velocity) {
  Form(unkept_, pitch_text, octave_number, velocity);
  return unkept_;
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
