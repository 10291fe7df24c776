// The one record of a run: the answers of the opening dialogue, the paths,
// the event text file, the track settings and the carried note state, and
// the values renewed for every track. Lives from start to end of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/track_settings.h"
#include "events/note_events.h"
#include "events/note_unit.h"
#include "eventtext/event_line_writer.h"
#include "score/score_header.h"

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

  // Renewed for every track.
  std::string score_path;
  int64_t read_position = 1;
  std::string current_line;
  ScoreHeader header;
  NoteUnit note_unit;
  float running_time = 0;
};

}  // namespace mus
