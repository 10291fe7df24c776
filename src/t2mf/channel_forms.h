// The channel event forms of the event text, such as "On ch=1 note=C5
// vol=100": their keywords, status bytes and key=value fields, shared by
// the one-pass scanner and the general line parser.
#pragma once

#include <cstdint>
#include <string_view>

namespace t2mf {

// What a numeric field holds, named as the messages name it.
struct Range {
  const char* name;
  uint32_t low;
  uint32_t high;
};

// One key=value field of a channel event form, such as note= of On.
struct NamedField {
  std::string_view key;
  Range range;
  bool is_note;
};

struct ChannelForm {
  std::string_view keyword;
  uint8_t status;
  int field_count;
  NamedField fields[3];
};

inline constexpr uint8_t kPitchBendStatus = 0xE0;
inline constexpr NamedField kChannelField{"ch", {"channel", 1, 16}, false};
inline constexpr NamedField kNoteField{"note", {"note", 0, 127}, true};
inline constexpr NamedField kVelocityField{"vol", {"velocity", 0, 127}, false};
inline constexpr NamedField kValueField{"val", {"value", 0, 127}, false};

// The forms in the order keywords are looked up; note on first, since it
// makes up most lines.
inline constexpr ChannelForm kChannelForms[] = {
    {"On", 0x90, 3, {kChannelField, kNoteField, kVelocityField}},
    {"Off", 0x80, 3, {kChannelField, kNoteField, kVelocityField}},
    {"PoPr", 0xA0, 3, {kChannelField, kNoteField, kValueField}},
    {"Par", 0xB0, 3, {kChannelField, {"con", {"controller", 0, 127}, false}, kValueField}},
    {"ProgCh", 0xC0, 2, {kChannelField, {"prog", {"program", 0, 127}, false}}},
    {"ChPr", 0xD0, 2, {kChannelField, kValueField}},
    {"Pb", kPitchBendStatus, 2, {kChannelField, {"val", {"pitch bend", 0, 16383}, false}}},
};

// The MIDI bytes of one channel event: the status with the channel, then
// one or two data bytes.
struct ChannelEvent {
  char bytes[3];
  uint8_t size;

  std::string_view view() const { return std::string_view(bytes, size); }
};

// The event of `form` with `values`, one for each of its fields in their
// order, every one within its range.
inline ChannelEvent MakeChannelEvent(const ChannelForm& form, const uint32_t (&values)[3]) {
  const auto status = static_cast<char>(form.status | (values[0] - 1));
  if (form.status == kPitchBendStatus) {
    return {{status, static_cast<char>(values[1] & 0x7F), static_cast<char>(values[1] >> 7)}, 3};
  }
  return {{status, static_cast<char>(values[1]), static_cast<char>(values[2])},
          static_cast<uint8_t>(form.field_count)};
}

}  // namespace t2mf
