#include "previews/piano_roll.h"

#include <algorithm>
#include <cstdio>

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

constexpr const char* kTrackColours[] = {
    "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
    "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22",
};
constexpr size_t kColourCount = sizeof(kTrackColours) / sizeof(kTrackColours[0]);

const char* TrackColour(uint32_t track) { return kTrackColours[track % kColourCount]; }

bool IsBlackKey(int key) {
  const int pitch_class = key % 12;
  return pitch_class == 1 || pitch_class == 3 || pitch_class == 6 || pitch_class == 8 ||
         pitch_class == 10;
}

std::string KeyName(int key) {
  static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
  return std::string(kNames[key % 12]) + std::to_string(key / 12);
}

std::string Number(long double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2Lf", value);
  return text;
}

// Minutes, seconds and tenths: "1:05.3".
std::string Clock(long double seconds) {
  const auto tenths = static_cast<uint64_t>(seconds * 10 + 0.5L);
  char text[32];
  std::snprintf(text, sizeof(text), "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string Line(long double x1, long double y1, long double x2, long double y2,
                 std::string_view stroke) {
  return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
         "\" y2=\"" + Number(y2) + "\" stroke=\"" + std::string(stroke) + "\"/>\n";
}

std::string Text(long double x, long double y, std::string_view attributes, std::string_view text) {
  return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" " + std::string(attributes) + ">" +
         std::string(text) + "</text>\n";
}

// "ch 1, 2 · prog 40", from the track's channel events.
std::string TrackDetails(const MidiTrack& track) {
  std::string channels;
  for (int channel = 0; channel < 16; ++channel) {
    if ((track.channels >> channel & 1) != 0) {
      channels += (channels.empty() ? "ch " : ", ") + std::to_string(channel + 1);
    }
  }
  if (channels.empty()) {
    return "no notes";
  }
  if (!track.programs.empty()) {
    channels += " \u00b7 prog " + std::to_string(track.programs.front());
  }
  return channels;
}

class RollDrawer {
 public:
  RollDrawer(const MidiPiece& piece, const RollLayout& layout) : piece_(piece), layout_(layout) {}

  std::string Draw(std::string_view title, std::vector<RollRowPlace>* places) {
    const size_t legend_rows = (piece_.tracks.size() + kLegendColumns - 1) / kLegendColumns;
    const long double legend_height = kLegendLine * static_cast<long double>(legend_rows);
    long double height = kTitleHeight + legend_height + kRowGap;
    std::vector<long double> row_tops;
    for (const RollRow& row : layout_.rows) {
      row_tops.push_back(height + kRowHeader);
      height += kRowHeader + KeysHeight(row) + kRowGap;
      if (places != nullptr) {
        places->push_back({row.start(), row.end(), kLeft, layout_.pixels_per_tick, row_tops.back(),
                           row_tops.back() + KeysHeight(row)});
      }
    }
    const auto width = static_cast<long long>(kLeft + kRollRowWidth + kRight);
    const auto total_height = static_cast<long long>(height + 0.999L);
    const std::string size = std::to_string(width) + "\" height=\"" + std::to_string(total_height);
    svg_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        size + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(total_height) +
        "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        "<title>" +
        XmlText(title) +
        "</title>\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg_ += Text(kLeft, 26, "font-size=\"18\" font-weight=\"bold\"", XmlText(title));
    DrawLegend();
    for (size_t i = 0; i < layout_.rows.size(); ++i) {
      DrawRowGrid(layout_.rows[i], row_tops[i]);
    }
    DrawNotes(row_tops);
    svg_ += "</svg>\n";
    return std::move(svg_);
  }

 private:
  static long double KeysHeight(const RollRow& row) {
    return (row.high_key - row.low_key + 1) * kKeyHeight;
  }

  long double X(const RollRow& row, uint32_t tick) const {
    return kLeft + (tick - row.start()) * layout_.pixels_per_tick;
  }

  long double KeyTop(const RollRow& row, long double top, int key) const {
    return top + (row.high_key - key) * kKeyHeight;
  }

  void DrawLegend() {
    for (size_t i = 0; i < piece_.tracks.size(); ++i) {
      const MidiTrack& track = piece_.tracks[i];
      const long double x =
          kLeft + static_cast<long double>(i % kLegendColumns) * kLegendColumnWidth;
      const size_t legend_row = i / kLegendColumns;
      const long double y = kTitleHeight + static_cast<long double>(legend_row) * kLegendLine;
      const auto index = static_cast<uint32_t>(i);
      svg_ += "<rect class=\"legend\" data-track=\"" + std::to_string(i + 1) + "\" x=\"" +
              Number(x) + "\" y=\"" + Number(y) + "\" width=\"12\" height=\"12\" fill=\"" +
              TrackColour(index) + "\"/>\n";
      const std::string name = track.name.empty() ? "" : " " + XmlText(track.name);
      svg_ +=
          Text(x + 18, y + 10, "", std::to_string(i + 1) + name + " (" + TrackDetails(track) + ")");
    }
  }

  void DrawRowGrid(const RollRow& row, long double top) {
    const long double bottom = top + KeysHeight(row);
    const long double right = X(row, row.end());
    for (int key = row.low_key; key <= row.high_key; ++key) {
      if (IsBlackKey(key)) {
        svg_ += "<rect x=\"" + Number(kLeft) + "\" y=\"" + Number(KeyTop(row, top, key)) +
                "\" width=\"" + Number(right - kLeft) + "\" height=\"" + Number(kKeyHeight) +
                "\" fill=\"#ececec\"/>\n";
      }
    }
    for (int key = row.low_key; key <= row.high_key; ++key) {
      if (key % 12 == 0) {
        const long double y = KeyTop(row, top, key) + kKeyHeight;
        svg_ += Line(kLeft, y, right, y, "#b0b0b0");
        svg_ += Text(kLeft - 6, y - 1, "text-anchor=\"end\" class=\"key-label\"", KeyName(key));
      }
    }
    for (const RollBar& bar : row.bars) {
      DrawBar(row, bar, top, bottom);
    }
    svg_ += Line(right, top, right, bottom, "#606060");
  }

  void DrawBar(const RollRow& row, const RollBar& bar, long double top, long double bottom) {
    const long double x = X(row, bar.start);
    const long double beat_width = bar.beat_ticks * layout_.pixels_per_tick;
    if (beat_width >= kMinBeatSpacing) {
      for (long double beat = bar.start + bar.beat_ticks; beat < bar.end; beat += bar.beat_ticks) {
        const long double beat_x = kLeft + (beat - row.start()) * layout_.pixels_per_tick;
        svg_ += Line(beat_x, top, beat_x, bottom, "#dcdcdc");
      }
    }
    svg_ += Line(x, top - 4, x, bottom, "#606060");
    svg_ += Text(x + 3, top - 18, "font-weight=\"bold\" class=\"bar-number\"",
                 std::to_string(bar.number));
    svg_ += Text(x + 3, top - 6, "fill=\"#606060\" class=\"time\"",
                 Clock(SecondsAt(piece_, bar.start)));
  }

  void DrawNotes(const std::vector<long double>& row_tops) {
    // Rows are in time order: start each note's search where the last began.
    size_t first_row = 0;
    // Until when a full-height note holds each key. A note that starts
    // under one (the same pitch on another track, or a note struck again)
    // is drawn in the lower half of the key, so both stay visible.
    std::vector<uint32_t> held_until(128, 0);
    for (const MidiNote& note : piece_.notes) {
      while (first_row + 1 < layout_.rows.size() && layout_.rows[first_row].end() <= note.on) {
        ++first_row;
      }
      const bool under = note.on < held_until[note.key];
      if (!under) {
        held_until[note.key] = std::max(note.off, note.on + 1);
      }
      DrawNote(note, first_row, under, row_tops);
    }
  }

  void DrawNote(const MidiNote& note, size_t first_row, bool lower_half,
                const std::vector<long double>& row_tops) {
    const long double height = lower_half ? kKeyHeight / 2 - 0.5L : kKeyHeight - 1;
    const long double offset = lower_half ? kKeyHeight / 2 : 0.5L;
    const std::string opacity = Number(0.2L + 0.8L * note.velocity / 127);
    svg_ += "<g class=\"note\" data-track=\"" + std::to_string(note.track + 1) + "\" data-key=\"" +
            std::to_string(note.key) + "\" data-on=\"" + std::to_string(note.on) +
            "\" data-off=\"" + std::to_string(note.off) + "\" fill=\"" + TrackColour(note.track) +
            "\" fill-opacity=\"" + opacity + "\" stroke=\"" + TrackColour(note.track) +
            "\" stroke-width=\"0.6\">";
    svg_ += "<title>" + KeyName(note.key) + ", track " + std::to_string(note.track + 1) + ", ch " +
            std::to_string(note.channel + 1) + ", vel " + std::to_string(note.velocity) + ", " +
            Clock(SecondsAt(piece_, note.on)) + " to " + Clock(SecondsAt(piece_, note.off)) +
            "</title>";
    for (size_t i = first_row; i < layout_.rows.size() && NoteInRow(note, layout_.rows[i]); ++i) {
      const RollRow& row = layout_.rows[i];
      const long double x = X(row, std::max(note.on, row.start()));
      const long double end = X(row, std::min(note.off, row.end()));
      svg_ += "<rect x=\"" + Number(x) + "\" y=\"" +
              Number(KeyTop(row, row_tops[i], note.key) + offset) + "\" width=\"" +
              Number(std::max(end - x, kMinNoteWidth)) + "\" height=\"" + Number(height) + "\"/>";
    }
    svg_ += "</g>\n";
  }

  const MidiPiece& piece_;
  const RollLayout& layout_;
  std::string svg_;
};

}  // namespace

bool DrawPianoRoll(const MidiPiece& piece, std::string_view title, std::string& svg,
                   std::string& error, std::vector<RollRowPlace>* places) {
  RollLayout layout;
  if (!LayOutRoll(piece, layout, error)) {
    return false;
  }
  svg = RollDrawer(piece, layout).Draw(title, places);
  return true;
}

}  // namespace previews
