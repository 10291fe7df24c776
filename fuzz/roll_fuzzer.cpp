// Fuzz target: the piano roll of what t2mf writes, and the MIDI reader on any bytes.
// Properties: the reader takes every file t2mf writes and finds every note t2mf
// counted; the picture holds one note element per note, in valid UTF-8 without
// control bytes; arbitrary bytes are refused or read without a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "memory_output.h"
#include "previews/piano_roll.h"
#include "previews/smf_reader.h"
#include "t2mf/converter.h"

namespace {

// Pictures of more bars than this take too long for a fuzzing run.
constexpr uint64_t kMaxQuartersToDraw = 4096;

bool Convert(std::string_view text, t2mf::Converter& converter) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!converter.ReadLine(line)) return false;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return converter.Finish();
}

// True when `text` is UTF-8 of characters XML 1.0 allows, line ends aside.
bool IsCleanUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    if (length == 1 && ((byte < 0x20 && byte != '\n') || byte == 0x7F)) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void CheckPicture(const previews::MidiPiece& piece) {
  if (uint64_t{piece.end} > kMaxQuartersToDraw * piece.division) return;
  std::string svg;
  const output::Status drawn = previews::DrawPianoRoll(piece, previews::NotesOf(piece), "fuzz.mid",
                                                       [&svg](std::string_view bytes) {
                                                         svg += bytes;
                                                         return output::Status();
                                                       });
  mus_fuzz::Check(drawn.ok(), "the roll refused", drawn.message());
  mus_fuzz::Check(CountOf(svg, "class=\"note\"") == piece.notes.size(),
                  "note elements differ from the notes");
  mus_fuzz::Check(IsCleanUtf8(svg), "the picture is not clean UTF-8");
}

// The notes played from the bytes are those read into the piece.
void CheckPlayedNotes(std::string_view bytes, const previews::MidiPiece& piece) {
  previews::MidiPiece outline;
  std::string error;
  mus_fuzz::Check(previews::ReadSmfOutline(bytes, outline, error), "the outline was refused",
                  error);
  size_t played = 0;
  bool same = true;
  previews::NotesIn(bytes, outline)([&](const previews::MidiNote& note) {
    const bool known = played < piece.notes.size();
    same = same && known && note.on == piece.notes[played].on &&
           note.off == piece.notes[played].off && note.key == piece.notes[played].key &&
           note.track == piece.notes[played].track;
    ++played;
  });
  mus_fuzz::Check(same && played == piece.notes.size(), "the played notes differ from the read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  previews::MidiPiece piece;
  std::string error;
  if (previews::ReadSmf(bytes, piece, error)) {
    CheckPlayedNotes(bytes, piece);
    CheckPicture(piece);
  }
  mus_fuzz::MemoryOutput output;
  t2mf::Converter converter(output);
  if (!Convert(bytes, converter)) return 0;
  mus_fuzz::Check(previews::ReadSmf(output.File(), piece, error), "t2mf's file was refused", error);
  mus_fuzz::Check(piece.notes.size() == converter.summary().notes(),
                  "the reader found another number of notes than t2mf counted");
  CheckPicture(piece);
  return 0;
}
