/*
 * Gets the note starts out of a MIDI file by running midicsv and parsing its text, and compares
 * two sets of them. CsvRows splits the output into rows, TempoMap gathers the tempo changes from
 * them, and NoteStartsOf turns the note rows into starts in seconds, grouped by track and sorted.
 * Seconds let files with different divisions be compared. NoteStartDifference depends on the
 * sorting, since it pairs notes by their place in the list.
 */
#include "midi_note_starts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "support/program_run.h"

namespace mus::notation_test {
namespace {

using test_support::ProgramResult;
using test_support::RunProgram;

struct Row {
  int track = 0;
  long long time = 0;
  std::string kind;
  std::vector<long long> values;
};

std::vector<Row> CsvRows(const std::string& csv) {
  std::vector<Row> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Row row;
    std::string field;
    std::getline(fields, field, ',');
    row.track = std::stoi(field);
    std::getline(fields, field, ',');
    row.time = std::stoll(field);
    std::getline(fields, row.kind, ',');
    // The number parsers skip the space after a comma by themselves, but the kind is compared as
    // text and would never match with it.
    row.kind.erase(0, row.kind.find_first_not_of(' '));
    while (std::getline(fields, field, ',')) {
      try {
        row.values.push_back(std::stoll(field));
      } catch (const std::exception&) {
        break;  // a text field: no note or tempo row
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Seconds at each tick, from the tempo changes of every track.
class TempoMap {
 public:
  TempoMap(const std::vector<Row>& rows, long long division) : division_(division) {
    for (const Row& row : rows) {
      if (row.kind == "Tempo") changes_[row.time] = row.values.at(0);
    }
  }

  // Adds up the stretches between tempo changes, each at the tempo then in force, and last the
  // stretch up to the tick. With division 240 and a change to 1000000 at tick 240, tick 480 is 0.5
  // s plus 1 s, so 1.5 s.
  long double Seconds(long long tick) const {
    long double seconds = 0;
    long long at = 0;
    // Microseconds per quarter note, which MIDI assumes until the first change; a change at tick 0
    // replaces it before any time is added.
    long long tempo = 500000;
    for (const auto& [time, microseconds] : changes_) {
      if (time >= tick) break;
      seconds += static_cast<long double>(time - at) * tempo / 1e6L / division_;
      at = time;
      tempo = microseconds;
    }
    return seconds + static_cast<long double>(tick - at) * tempo / 1e6L / division_;
  }

 private:
  long long division_;
  std::map<long long, long long> changes_;
};

}  // namespace

std::vector<std::vector<NoteStart>> NoteStartsOf(const std::string& midi_path) {
  ProgramResult csv = RunProgram({"/usr/bin/midicsv", midi_path}, "");
  // Throwing keeps a failed run from looking like a file without notes, which would compare equal
  // to another empty one.
  if (csv.status != 0) throw std::runtime_error("midicsv " + midi_path + ": " + csv.err);
  const std::vector<Row> rows = CsvRows(csv.out);
  long long division = 0;
  for (const Row& row : rows) {
    // The header's values are format, track count and division; the tempo map needs the division
    // before it can convert a tick.
    if (row.kind == "Header") division = row.values.at(2);
  }
  const TempoMap tempo(rows, division);
  std::map<int, std::vector<NoteStart>> tracks;
  for (const Row& row : rows) {
    // The values are channel, pitch and velocity; a note-on with velocity 0 ends a note in MIDI,
    // so it is no start.
    if (row.kind == "Note_on_c" && row.values.at(2) > 0) {
      tracks[row.track].push_back(NoteStart{static_cast<int>(row.values.at(1)),
                                            tempo.Seconds(row.time),
                                            static_cast<int>(row.values.at(2))});
    }
  }
  std::vector<std::vector<NoteStart>> parts;
  // A track without notes has no entry here, so one that holds just tempo changes does not shift
  // the part numbers.
  for (auto& [track, starts] : tracks) {
    std::stable_sort(starts.begin(), starts.end(), [](const NoteStart& a, const NoteStart& b) {
      return a.seconds != b.seconds ? a.seconds < b.seconds : a.note < b.note;
    });
    parts.push_back(starts);
  }
  return parts;
}

std::string NoteStartDifference(const std::vector<std::vector<NoteStart>>& expected,
                                const std::vector<std::vector<NoteStart>>& actual,
                                long double tolerance_seconds) {
  // Sizes are compared before the contents, here and for each part, because one index then serves
  // both sides.
  if (expected.size() != actual.size()) {
    return std::to_string(expected.size()) + " parts expected, " + std::to_string(actual.size()) +
           " found";
  }
  for (size_t part = 0; part < expected.size(); ++part) {
    const std::string where = "part " + std::to_string(part + 1);
    if (expected[part].size() != actual[part].size()) {
      return where + ": " + std::to_string(expected[part].size()) + " notes expected, " +
             std::to_string(actual[part].size()) + " found";
    }
    for (size_t i = 0; i < expected[part].size(); ++i) {
      const NoteStart& want = expected[part][i];
      const NoteStart& got = actual[part][i];
      if (want.note != got.note || want.velocity != got.velocity ||
          std::fabs(want.seconds - got.seconds) > tolerance_seconds) {
        std::ostringstream text;
        text << where << ", note " << i + 1 << ": expected " << want.note << " at "
             << static_cast<double>(want.seconds) << " s, velocity " << want.velocity << ", found "
             << got.note << " at " << static_cast<double>(got.seconds) << " s, velocity "
             << got.velocity;
        return text.str();
      }
    }
  }
  return "";
}

}  // namespace mus::notation_test
