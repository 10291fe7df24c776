// The one record of a run: the answers of the opening dialogue, the paths,
// the event text file, the track settings and the carried note state. Lives
// from start to end of the run; what belongs to one track lives in its
// conversion.
#pragma once

#include <string>
#include <vector>

#include "driver/track_settings.h"
#include "events/note_events.h"
#include "eventtext/event_line_writer.h"

namespace mus {

constexpr int kNameSlots = 20;
constexpr int kMostNames = kNameSlots - 1;

struct ConversionState {
  // The whole run.
  std::vector<std::string> names = std::vector<std::string>(kNameSlots);  // slot n at [n - 1]
  float name_count = 0;
  std::string midi_name;
  std::string midi_path;
  std::string event_text_path;
  float tempo_multiplier = 0;
  EventText event_text;
  float track_number = 0;
  TrackSettings settings;
  CarriedNoteState carried;
};

}  // namespace mus
