/*
 * Turns a piece into SVG text in one forward pass. The layout comes first and may refuse the
 * piece; then the title, the legend, the grids of the rows and last the notes are written, so that
 * notes lie on top of the lines. The drawer appends its elements to one output buffer, which
 * passes full blocks to the sink between elements and keeps the first failure. Positions are
 * reckoned in pixels and rounded only when written. Notes are replayed, not stored, and must come
 * in order of their start.
 */
#include "previews/piano_roll.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "previews/roll_layout.h"
#include "previews/xml_text.h"

namespace previews {
namespace {

constexpr long double kLeft = 60;  // room for the C labels
constexpr long double kRight = 20;
constexpr long double kTitleHeight = 40;
constexpr long double kLegendLine = 20;
constexpr int kLegendColumns = 4;
constexpr long double kLegendColumnWidth = kRollRowWidth / kLegendColumns;
constexpr long double kRowHeader = 30;  // bar numbers and times above a row
constexpr long double kRowGap = 14;
constexpr long double kKeyHeight = 8;
// A note of no length still shows as a sliver this wide.
constexpr long double kMinNoteWidth = 2;
// Beat lines closer than this would only grey the row.
constexpr long double kMinBeatSpacing = 6;
// Coordinates are written in tenths of a pixel, as whole numbers.
constexpr long double kUnitsPerPixel = 10;
// The picture goes to its sink in blocks of about this size.
constexpr size_t kBlockSize = 1 << 16;

constexpr const char* kTrackColours[] = {
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
    "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22",
};
constexpr size_t kColourCount = sizeof(kTrackColours) / sizeof(kTrackColours[0]);

// Colours repeat after the tenth track: index 10 gets the colour of index 0. The legend and the
// notes both ask here with the same index, which is what makes them match.
const char* TrackColour(uint32_t track) { return kTrackColours[track % kColourCount]; }

bool IsBlackKey(int key) {
  const int pitch_class = key % 12;
  return pitch_class == 1 || pitch_class == 3 || pitch_class == 6 || pitch_class == 8 ||
         pitch_class == 10;
}

std::string KeyName(int key) {
  static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
  // Octaves count from 0 at key 0, so key 60 is "C5" and key 61 "C#5".
  return std::string(kNames[key % 12]) + std::to_string(key / 12);
}

// Minutes, seconds and tenths: "1:05.3".
std::string Clock(long double seconds) {
  // Rounding to tenths before splitting lets the carry reach the minutes: 59.96 seconds become 600
  // tenths and read "1:00.0", not "0:60.0".
  const auto tenths = static_cast<uint64_t>(seconds * 10 + 0.5L);
  char text[32];
  std::snprintf(text, sizeof(text), "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

// The fill opacity of each velocity, from 0.2 for the softest to 1.
std::array<std::string, 128> Opacities() {
  // Formatted once for the whole picture, as each note needs one of these. Velocity 0 gives
  // "0.20", 100 gives "0.83" and 127 gives "1.00".
  std::array<std::string, 128> opacities;
  for (size_t velocity = 0; velocity < opacities.size(); ++velocity) {
    char text[16];
    std::snprintf(text, sizeof(text), "%.2Lf", 0.2L + 0.8L * velocity / 127);
    opacities[velocity] = text;
  }
  return opacities;
}

// "ch 1, 2 · prog 40", from the track's channel events.
std::string TrackDetails(const MidiTrack& track) {
  std::string channels;
  for (int channel = 0; channel < 16; ++channel) {
    // Bit 0 stands for channel 1, so a mask of 3 gives "ch 1, 2".
    if ((track.channels >> channel & 1) != 0) {
      channels += (channels.empty() ? "ch " : ", ") + std::to_string(channel + 1);
    }
  }
  if (channels.empty()) {
    return "no notes";
  }
  if (!track.programs.empty()) {
    // Only the first program is shown, even if the track changes program later.
    channels += " \u00b7 prog " + std::to_string(track.programs.front());
  }
  return channels;
}

// The tracks the legend lists: those with notes or a name of their own (the
// conductor track of a piece has neither).
std::vector<uint32_t> ListedTracks(const MidiPiece& piece, const RollLayout& layout) {
  // Holds indices into piece.tracks in ascending order. The legend numbers and colours a track by
  // this index, not by its place in the list, so leaving out a track does not shift the others.
  std::vector<uint32_t> listed;
  for (uint32_t i = 0; i < piece.tracks.size(); ++i) {
    if (layout.tracks_with_notes[i] || !piece.tracks[i].name.empty()) {
      listed.push_back(i);
    }
  }
  return listed;
}

// The picture's bytes, gathered into blocks for the sink. After a failure
// nothing more is sent, and the failure is the result.
class SvgOutput {
 public:
  // The spare 4096 bytes are for the element that takes the block past its size, since the size is
  // checked only after an element is complete.
  explicit SvgOutput(const SvgSink& sink) : sink_(sink) { block_.reserve(kBlockSize + 4096); }

  SvgOutput& operator<<(std::string_view text) {
    block_ += text;
    return *this;
  }
  SvgOutput& operator<<(uint64_t number) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof(text), number).ptr;
    block_.append(text, end);
    return *this;
  }
  // A coordinate or length in pixels, written in whole tenths.
  void Coordinate(long double pixels) {
    char text[24];
    // Rounds to the nearest tenth: 60.25 pixels are written as 603. Sizes written straight into
    // the markup, such as the font sizes, must already be in tenths.
    const long long tenths = std::llround(pixels * kUnitsPerPixel);
    const auto end = std::to_chars(text, text + sizeof(text), tenths).ptr;
    block_.append(text, end);
  }
  // Called after each element: sends the block once it is full.
  void ElementDone() {
    if (block_.size() >= kBlockSize) {
      Send();
    }
  }
  bool failed() const { return !status_.ok(); }
  // Must be called once after the last element: the tail of the picture is rarely a full block,
  // and a failure in sending it shows up only here.
  output::Status Finish() {
    Send();
    return status_;
  }

 private:
  void Send() {
    if (status_.ok() && !block_.empty()) {
      // The sink gets a view of the buffer, which is cleared right after the call, so it must copy
      // whatever it wants to keep.
      status_ = sink_(block_);
    }
    // Cleared after a failure too, so that the buffer does not grow while the rest of the drawing
    // runs to its end.
    block_.clear();
  }

  const SvgSink& sink_;
  std::string block_;
  output::Status status_;
};

// Holds references to the piece, the layout and the output, which must outlive it. Draw() sets the
// order of the picture; the other methods place their parts from a row and the y of its top key.
class RollDrawer {
 public:
  RollDrawer(const MidiPiece& piece, const RollLayout& layout, SvgOutput& out)
      : piece_(piece), layout_(layout), out_(out), listed_(ListedTracks(piece, layout)) {}

  void Draw(const NotePlayer& notes, std::string_view title) {
    // Rounds up: five listed tracks take two rows of four columns, and none take no room at all.
    const size_t legend_rows = (listed_.size() + kLegendColumns - 1) / kLegendColumns;
    const long double legend_height = kLegendLine * static_cast<long double>(legend_rows);
    long double height = kTitleHeight + legend_height + kRowGap;
    // The tops are worked out before anything is written, because the svg element at the start
    // must state the full height. With one legend line and a first row of 12 keys, the top is 40 +
    // 20 + 14 + 30 = 104, and the height after that row is 104 + 96 + 14 = 214.
    std::vector<long double> row_tops;
    for (const RollRow& row : layout_.rows) {
      row_tops.push_back(height + kRowHeader);
      height += kRowHeader + KeysHeight(row) + kRowGap;
    }
    const auto width = static_cast<uint64_t>(kLeft + kRollRowWidth + kRight);
    // Rounds a fractional height up to a whole pixel, so that the bottom is not cut off.
    const auto total_height = static_cast<uint64_t>(height + 0.999L);
    const auto units = static_cast<uint64_t>(kUnitsPerPixel);
    // Escaped once and used twice, in the title element and in the heading. Text() writes its text
    // as it is, so callers must escape whatever comes from outside.
    const std::string shown_title = XmlText(title);
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
         << width << "\" height=\"" << total_height << "\" viewBox=\"0 0 " << width * units << " "
         << total_height * units
         << "\" font-family=\"sans-serif\" font-size=\"110\" stroke-width=\"10\">\n"
            "<title>"
         << shown_title
         << "</title>\n"
            "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    Text(kLeft, 26, "font-size=\"180\" font-weight=\"bold\"", shown_title);
    DrawLegend();
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
      DrawRowGrid(layout_.rows[i], row_tops[i]);
    }
    DrawNotes(notes, row_tops);
    out_ << "</svg>\n";
  }

 private:
  static long double KeysHeight(const RollRow& row) {
    // Both end keys belong to the row, hence the 1: a row of a single key is 8 pixels high.
    return (row.high_key - row.low_key + 1) * kKeyHeight;
  }

  long double X(const RollRow& row, long double tick) const {
    // Every row has the same scale, so a length in ticks looks the same wherever it falls. The
    // tick comes in as a long double, which also allows beats between whole ticks.
    return kLeft + (tick - row.start()) * layout_.pixels_per_tick;
  }

  long double KeyTop(const RollRow& row, long double top, int key) const {
    // The highest key is at the top, and y grows downwards as the key falls.
    return top + (row.high_key - key) * kKeyHeight;
  }

  void Line(long double x1, long double y1, long double x2, long double y2,
            std::string_view stroke) {
    out_ << "<line x1=\"";
    out_.Coordinate(x1);
    out_ << "\" y1=\"";
    out_.Coordinate(y1);
    out_ << "\" x2=\"";
    out_.Coordinate(x2);
    out_ << "\" y2=\"";
    out_.Coordinate(y2);
    out_ << "\" stroke=\"" << stroke << "\"/>\n";
    out_.ElementDone();
  }

  void Text(long double x, long double y, std::string_view attributes, std::string_view text) {
    out_ << "<text x=\"";
    out_.Coordinate(x);
    out_ << "\" y=\"";
    out_.Coordinate(y);
    out_ << "\" " << attributes << ">" << text << "</text>\n";
    out_.ElementDone();
  }

  void DrawLegend() {
    for (size_t place = 0; place < listed_.size(); ++place) {
      const uint32_t index = listed_[place];
      const MidiTrack& track = piece_.tracks[index];
      const long double x =
          kLeft + static_cast<long double>(place % kLegendColumns) * kLegendColumnWidth;
      const size_t legend_row = place / kLegendColumns;
      const long double y = kTitleHeight + static_cast<long double>(legend_row) * kLegendLine;
      const uint64_t number = index + 1;
      out_ << "<rect class=\"legend\" data-track=\"" << number << "\" x=\"";
      out_.Coordinate(x);
      out_ << "\" y=\"";
      out_.Coordinate(y);
      out_ << "\" width=\"120\" height=\"120\" fill=\"" << TrackColour(index) << "\"/>\n";
      // The space belongs to the name, so that a track without one reads "4 (ch 2)" with a single
      // space.
      const std::string name = track.name.empty() ? "" : " " + XmlText(track.name);
      // This call also ends the element for the output: the coloured square above is never parted
      // from its label by a block boundary.
      Text(x + 18, y + 10, "", std::to_string(number) + name + " (" + TrackDetails(track) + ")");
    }
  }

  void DrawRowGrid(const RollRow& row, long double top) {
    const long double bottom = top + KeysHeight(row);
    // The grid ends at the row's last tick, which need not be at the right edge of the picture.
    const long double right = X(row, row.end());
    // The shading goes first, because SVG paints in document order and it would otherwise hide the
    // lines.
    for (int key = row.low_key; key <= row.high_key; ++key) {
      if (IsBlackKey(key)) {
        out_ << "<rect x=\"";
        out_.Coordinate(kLeft);
        out_ << "\" y=\"";
        out_.Coordinate(KeyTop(row, top, key));
        out_ << "\" width=\"";
        out_.Coordinate(right - kLeft);
        out_ << "\" height=\"";
        out_.Coordinate(kKeyHeight);
        out_ << "\" fill=\"#ececec\"/>\n";
        out_.ElementDone();
      }
    }
    for (int key = row.low_key; key <= row.high_key; ++key) {
      if (key % 12 == 0) {
        // The lower edge of the C key, the boundary to the B below it.
        const long double y = KeyTop(row, top, key) + kKeyHeight;
        Line(kLeft, y, right, y, "#b0b0b0");
        Text(kLeft - 6, y - 1, "text-anchor=\"end\" class=\"key-label\"", KeyName(key));
      }
    }
    for (const RollBar& bar : row.bars) {
      DrawBar(row, bar, top, bottom);
    }
    // Each bar draws only the line at its start, so the end of the last one is closed here.
    Line(right, top, right, bottom, "#606060");
  }

  void DrawBar(const RollRow& row, const RollBar& bar, long double top, long double bottom) {
    const long double x = X(row, bar.start);
    const long double beat_width = bar.beat_ticks * layout_.pixels_per_tick;
    // This test also keeps the loop below finite: beats of no length have no width and never reach
    // it.
    if (beat_width >= kMinBeatSpacing) {
      // Starts at the second beat, since the first falls on the bar line, which is drawn below in
      // a darker grey.
      for (long double beat = bar.start + bar.beat_ticks; beat < bar.end; beat += bar.beat_ticks) {
        const long double beat_x = X(row, beat);
        Line(beat_x, top, beat_x, bottom, "#dcdcdc");
      }
    }
    Line(x, top - 4, x, bottom, "#606060");
    Text(x + 3, top - 18, "font-weight=\"bold\" class=\"bar-number\"", std::to_string(bar.number));
    Text(x + 3, top - 6, "fill=\"#606060\" class=\"time\"", Clock(SecondsAt(piece_, bar.start)));
  }

  void DrawNotes(const NotePlayer& notes, const std::vector<long double>& row_tops) {
    // Rows are in time order: start each note's search where the last began.
    size_t first_row = 0;
    // Until when a full-height note holds each key. A note that starts
    // under one (the same pitch on another track, or a note struck again)
    // is drawn in the lower half of the key, so both stay visible.
    std::vector<uint32_t> held_until(128, 0);
    notes([&](const MidiNote& note) {
      // The player keeps calling after a failure; returning here spares the work of formatting
      // notes that could not be sent.
      if (out_.failed()) {
        return;
      }
      // A row's end is exclusive, so a note starting right at the fold belongs to the next row.
      // The last row is never passed. The index only moves forward, so a note that came out of
      // order would be looked for too late.
      while (first_row + 1 < layout_.rows.size() && layout_.rows[first_row].end() <= note.on) {
        ++first_row;
      }
      // With a key held from 240 to 480, a note on it at 240 or 479 goes to the lower half, and
      // one at 480 is full height again. Keys must be below 128.
      const bool under = note.on < held_until[note.key];
      if (!under) {
        // A note of no length holds its key for one tick, so that a second one at the same tick is
        // still set apart. Notes in the lower half leave the time as it is.
        held_until[note.key] = std::max(note.off, note.on + 1);
      }
      DrawNote(note, first_row, under, row_tops);
    });
  }

  void DrawNote(const MidiNote& note, size_t first_row, bool lower_half,
                const std::vector<long double>& row_tops) {
    // Both shapes end 7.5 pixels below the top of the key: 0.5 + 7 for a full note, 4 + 3.5 for a
    // half one. That leaves a gap to the key below.
    const long double height = lower_half ? kKeyHeight / 2 - 0.5L : kKeyHeight - 1;
    const long double offset = lower_half ? kKeyHeight / 2 : 0.5L;
    const uint64_t track = note.track + 1;
    const char* colour = TrackColour(note.track);
    // The attributes carry the note's own ticks, not clipped to a row, so a reader gets the true
    // times even where the rects are split or widened.
    out_ << "<g class=\"note\" data-track=\"" << track << "\" data-key=\"" << uint64_t{note.key}
         << "\" data-on=\"" << uint64_t{note.on} << "\" data-off=\"" << uint64_t{note.off}
         << "\" fill=\"" << colour << "\" fill-opacity=\"" << opacities_[note.velocity & 0x7F]
         << "\" stroke=\"" << colour << "\" stroke-width=\"6\"><title>" << KeyName(note.key)
         << ", track " << track << ", ch " << uint64_t{note.channel} + 1u << ", vel "
         << uint64_t{note.velocity} << ", " << Clock(SecondsAt(piece_, note.on)) << " to "
         << Clock(SecondsAt(piece_, note.off)) << "</title>";
    // One rect for each row the note touches, clipped to it. At 0.2 pixels a tick with a fold at
    // 4800, a note from 4700 to 4900 gives 20 pixels at x 1000 and 20 more at x 60 in the next
    // row.
    for (size_t i = first_row; i < layout_.rows.size() && NoteInRow(note, layout_.rows[i]); ++i) {
      const RollRow& row = layout_.rows[i];
      const long double x = X(row, std::max(note.on, row.start()));
      const long double end = X(row, std::min(note.off, row.end()));
      out_ << "<rect x=\"";
      out_.Coordinate(x);
      out_ << "\" y=\"";
      out_.Coordinate(KeyTop(row, row_tops[i], note.key) + offset);
      out_ << "\" width=\"";
      out_.Coordinate(std::max(end - x, kMinNoteWidth));
      out_ << "\" height=\"";
      out_.Coordinate(height);
      out_ << "\"/>";
    }
    out_ << "</g>\n";
    // Called only after the group is closed, so a note and all its rects leave in the same block.
    out_.ElementDone();
  }

  const MidiPiece& piece_;
  const RollLayout& layout_;
  SvgOutput& out_;
  const std::vector<uint32_t> listed_;
  const std::array<std::string, 128> opacities_ = Opacities();
};

}  // namespace

output::Status DrawPianoRoll(const MidiPiece& piece, const NotePlayer& notes,
                             std::string_view title, const SvgSink& sink) {
  RollLayout layout;
  // This already plays the notes, so the player must be able to start again from the beginning for
  // the drawing.
  output::Status laid_out = LayOutRoll(piece, notes, layout);
  if (!laid_out.ok()) {
    return laid_out;
  }
  SvgOutput out(sink);
  RollDrawer(piece, layout, out).Draw(notes, title);
  return out.Finish();
}

}  // namespace previews
