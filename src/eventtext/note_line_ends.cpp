/*
 * Forms the two texts that end a note's lines and stores them for the lookup, which turns to Keep
 * for a note it has not met and to Unkept for an overlong pitch.
 */
#include "eventtext/note_line_ends.h"

#include "eventtext/event_lines.h"
#include "eventtext/line_buffer.h"

namespace mus {

NoteLineEnds::NoteLineEnds(std::string_view channel_text) : channel_text_(channel_text) {}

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
  if (keys_.size() == kMostKept) {
    // The caller's slot was probed in the old table, so it is looked up again; with every slot
    // free, the key's first slot will do.
    slots_.fill(kFree);
    keys_.clear();
    slot = SlotOf(key);
  }
  const size_t place = keys_.size();
  if (place == texts_.size()) texts_.emplace_back();
  // Key and slot are written only once the texts are complete, so an exception here leaves no slot
  // pointing at them.
  Form(texts_[place], pitch_text, octave_number, velocity);
  keys_.push_back(key);
  // The last place, 127, is stored as 128, which fits the byte.
  slots_[slot] = static_cast<uint8_t>(place + 1);
  return texts_[place];
}

}  // namespace mus
