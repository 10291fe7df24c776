/*
 * Turns the arguments into CommandLineOptions in one pass from left to right, or throws
 * UsageError. Each option is looked up in one table, paired with its value, then checked and
 * stored by a switch. Settings for the whole run may stand before or after the scores, but
 * channel, program, octave shift and volume gather in next_ and go to the score that follows them.
 * Rules that join several options are checked after the last argument.
 */
#include "cli/cli_options.h"

#include <optional>
#include <string_view>

#include "notation/key_signature.h"
#include "previews/sound_program.h"
#include "runtime/number.h"
#include "runtime/run_time_error.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

enum class Option {
  kHelp,
  kVersion,
  kEach,
  kOutput,
  kDirectory,
  kEvents,
  kTempo,
  kTranscript,
  kQuiet,
  kJobs,
  kChannel,
  kProgram,
  kOctaveShift,
  kVolume,
  kRoll,
  kWav,
  kSoundFont,
  kMusicXml,
  kHtml,
  kAudioType,
  kGain,
  kPlay,
  kUpdate,
  kNoClobber,
  kDryRun,
  kName,
  kCheck,
  kStrict,
  kJson,
  kTitle,
  kKey,
};

struct OptionName {
  std::string_view short_name;  // empty: none
  std::string_view long_name;
  Option option;
  // An option without a value matches only when spelled exactly, so "--quiet=1" is refused as
  // unknown.
  bool takes_value;
};

// Two spellings may share one Option, as --wav and --audio do. A new Option needs a row here and a
// case in Parser::Take; without the case it would be read and have no effect.
constexpr OptionName kOptions[] = {
    {"-h", "--help", Option::kHelp, false},
    {"", "--version", Option::kVersion, false},
    {"", "--each", Option::kEach, false},
    {"-o", "--output", Option::kOutput, true},
    {"-d", "--directory", Option::kDirectory, true},
    {"", "--events", Option::kEvents, true},
    {"-t", "--tempo", Option::kTempo, true},
    {"", "--transcript", Option::kTranscript, false},
    {"-q", "--quiet", Option::kQuiet, false},
    {"-j", "--jobs", Option::kJobs, true},
    {"-c", "--channel", Option::kChannel, true},
    {"-p", "--program", Option::kProgram, true},
    {"-s", "--octave-shift", Option::kOctaveShift, true},
    {"-v", "--volume", Option::kVolume, true},
    {"", "--roll", Option::kRoll, true},
    {"", "--wav", Option::kWav, true},
    {"", "--audio", Option::kWav, true},
    {"", "--audio-type", Option::kAudioType, true},
    {"", "--gain", Option::kGain, true},
    {"", "--play", Option::kPlay, false},
    {"", "--soundfont", Option::kSoundFont, true},
    {"", "--musicxml", Option::kMusicXml, true},
    {"", "--html", Option::kHtml, true},
    {"-u", "--update", Option::kUpdate, false},
    {"-n", "--no-clobber", Option::kNoClobber, false},
    {"", "--dry-run", Option::kDryRun, false},
    {"", "--name", Option::kName, true},
    {"", "--check", Option::kCheck, false},
    {"", "--strict", Option::kStrict, false},
    {"", "--json", Option::kJson, false},
    {"", "--title", Option::kTitle, true},
    {"", "--key", Option::kKey, true},
};

struct Found {
  // Points into kOptions, which lasts as long as the program, so a Found may be copied and kept
  // freely.
  const OptionName* name = nullptr;
  std::string spelled;               // as typed, without an attached value
  // No value and an empty one differ: "--output=" attaches an empty value, so Parse takes no
  // further argument for it and Take refuses it.
  std::optional<std::string> value;  // attached: "-c3", "--channel=3"
};

std::optional<Found> FindOption(std::string_view argument) {
  for (const OptionName& name : kOptions) {
    // A row without a short name holds an empty one, which cannot match here because Parse passes
    // on only arguments of two characters or more.
    if (argument == name.long_name || argument == name.short_name) {
      return Found{&name, std::string(argument), std::nullopt};
    }
    // The '=' must follow the name at once. That keeps "--audio-type=x" from matching the earlier
    // row "--audio", where the next character is '-'.
    if (name.takes_value && argument.starts_with(name.long_name) &&
        argument.size() > name.long_name.size() && argument[name.long_name.size()] == '=') {
      return Found{&name, std::string(name.long_name),
                   std::string(argument.substr(name.long_name.size() + 1))};
    }
    // The value starts at the third character, which relies on every short name being a dash and
    // one letter: "-s-2" gives "-2". An '=' belongs to the value here, so "-c=3" gives "=3", which
    // CheckWhole refuses.
    if (name.takes_value && !name.short_name.empty() && argument.starts_with(name.short_name) &&
        !argument.starts_with("--")) {
      return Found{&name, std::string(name.short_name), std::string(argument.substr(2))};
    }
  }
  return std::nullopt;
}

[[noreturn]] void Refuse(const std::string& option, std::string_view what,
                         const std::string& value) {
  throw UsageError("option " + option + ": " + std::string(what) + ", not '" + value + "'");
}

// A whole number of plain digits from `low` to `high`, with a sign allowed
// when `low` is negative; the text itself is what the track uses.
const std::string& CheckWhole(const std::string& option, const std::string& value, int low,
                              int high, std::string_view what) {
  std::string_view digits = value;
  bool negative = false;
  // A sign alone leaves no digits and is refused below. When `low` is not negative the sign stays
  // in place and fails the digit test, so "+3" is no channel.
  if (low < 0 && !digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // At most four digits keeps the sum below at 9999 or less, so it cannot overflow an int. Leading
  // zeros count towards the four: "0016" passes as 16, "00016" does not.
  bool plain = !digits.empty() && digits.size() <= 4 &&
               digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!plain) Refuse(option, what, value);
  int number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  if (negative) number = -number;
  if (number < low || number > high) Refuse(option, what, value);
  // Still the text as typed, with its sign and leading zeros. It refers to the caller's string, so
  // it must be copied before that string ends.
  return value;
}

// The tempo multiplier read as the dialogue reads its number answer, but
// only a positive one: the dialogue's 0 for 1 and its negative multipliers
// make no sense on a command line.
float ReadTempo(const std::string& option, const std::string& value) {
  std::optional<float> tempo;
  try {
    NumberReading reading = ReadNumber(value);
    std::string_view rest = std::string_view(value).substr(reading.length);
    // Only spaces may follow the number, so "1.5 " is taken and "1.5x" is not. The empty text is
    // ruled out separately.
    if (!value.empty() && rest.find_first_not_of(' ') == std::string_view::npos) {
      tempo = Store(reading.value);
    }
  } catch (const RunTimeError&) {
    // "Overflow" or "Type mismatch": no number the dialogue would take.
  }
  // Written as a negated comparison so that a NaN would be refused too. The test is on the stored
  // float, the value the conversion will use.
  if (!tempo || !(*tempo > 0)) {
    Refuse(option, "the tempo multiplier must be a positive number", value);
  }
  return *tempo;
}

double ReadGain(const std::string& option, const std::string& value) {
  const std::optional<double> gain = previews::ReadGainDb(value);
  if (!gain) Refuse(option, "decibels from -60 to 60", value);
  return *gain;
}

// Reads one command line: the members hold its state and Parse does not reset them, so each
// command line needs a new Parser.
class Parser {
 public:
  CommandLineOptions Parse(int argc, const char* const* argv) {
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
      std::string_view argument = argv[i];
      // A lone "-" is a score and not an option, as is everything after the first "--", even a
      // second "--".
      if (options_ended || argument.size() < 2 || argument.front() != '-') {
        AddScore(std::string(argument));
      } else if (argument == "--") {
        options_ended = true;
      } else {
        std::optional<Found> found = FindOption(argument);
        if (!found) throw UsageError("unknown option '" + std::string(argument) + "'");
        if (found->name->takes_value && !found->value) {
          if (i + 1 == argc) throw UsageError("option " + found->spelled + " needs a value");
          // The next argument is the value whatever it looks like, so "-s -2" shifts by -2 and "-o
          // -q" names the output "-q".
          found->value = argv[++i];
        }
        Take(*found);
      }
    }
    // Still set when a per-score option came after the last score: "a -c 3" would otherwise drop
    // the channel silently.
    if (pending_) {
      throw UsageError("option " + *pending_ + " applies to the next score, but none follows");
    }
    // Checked only once all arguments are read, so "--strict --check" is as good as the other
    // order.
    if ((options_.strict || options_.json) && !options_.check) {
      throw UsageError(std::string("option ") + (options_.strict ? "--strict" : "--json") +
                       " goes with --check");
    }
    return options_;
  }

 private:
  void AddScore(std::string path) {
    // The answers go to this score alone and are then cleared: "-c 3 a b" gives channel 3 to a and
    // none to b.
    options_.scores.push_back({std::move(path), next_});
    next_ = TrackAnswers();
    pending_.reset();
  }

  void Take(const Found& found) {
    const std::string& name = found.spelled;
    const std::string value = found.value.value_or("");
    switch (found.name->option) {
      case Option::kHelp:
        // Only noted, and the reading goes on, so a wrong argument after --help still throws.
        options_.help = true;
        break;
      case Option::kVersion:
        options_.version = true;
        break;
      case Option::kEach:
        options_.each = true;
        break;
      case Option::kOutput:
        options_.output = NonEmpty(name, value);
        break;
      case Option::kDirectory:
        options_.directory = NonEmpty(name, value);
        break;
      case Option::kEvents:
        options_.events = NonEmpty(name, value);
        break;
      case Option::kTempo:
        options_.tempo_multiplier = ReadTempo(name, value);
        break;
      case Option::kTranscript:
        options_.transcript = true;
        break;
      case Option::kQuiet:
        options_.quiet = true;
        break;
      case Option::kJobs:
        // CheckWhole has already limited the text to plain digits in range, so stoi cannot throw.
        // It reads base 10, so "010" means ten jobs.
        options_.jobs = std::stoi(CheckWhole(name, value, 1, 1024, "jobs must be 1 to 1024"));
        break;
      case Option::kChannel:
        next_.channel = CheckWhole(name, value, 1, 16, "channel must be 1 to 16");
        // Names the option for the error at the end of Parse. With several waiting, the last one
        // is named: "-c 3 -p 5" without a score reports -p.
        pending_ = name;
        break;
      case Option::kProgram:
        next_.program = CheckWhole(name, value, 0, 127, "program must be 0 to 127");
        pending_ = name;
        break;
      case Option::kOctaveShift:
        next_.octave_shift = CheckWhole(name, value, -10, 10, "octave shift must be -10 to 10");
        pending_ = name;
        break;
      case Option::kVolume:
        next_.volume = CheckWhole(name, value, 0, 127, "volume must be 0 to 127");
        pending_ = name;
        break;
      case Option::kRoll:
        options_.roll = NonEmpty(name, value);
        break;
      case Option::kWav:
        options_.wav = NonEmpty(name, value);
        break;
      case Option::kSoundFont:
        options_.soundfont = NonEmpty(name, value);
        break;
      case Option::kMusicXml:
        options_.musicxml = NonEmpty(name, value);
        break;
      case Option::kHtml:
        options_.html = NonEmpty(name, value);
        break;
      case Option::kAudioType:
        options_.audio_type = previews::SoundTypeNamed(value);
        if (!options_.audio_type) {
          Refuse(name, std::string("a sound type (") + previews::kSoundTypeNames + ")", value);
        }
        break;
      case Option::kGain:
        options_.gain_db = ReadGain(name, value);
        break;
      case Option::kPlay:
        options_.play = true;
        break;
      case Option::kUpdate:
        options_.update = true;
        break;
      case Option::kNoClobber:
        options_.no_clobber = true;
        break;
      case Option::kDryRun:
        options_.dry_run = true;
        break;
      case Option::kName:
        options_.stdin_name = NonEmpty(name, value);
        break;
      case Option::kCheck:
        options_.check = true;
        break;
      case Option::kStrict:
        options_.strict = true;
        break;
      case Option::kJson:
        options_.json = true;
        break;
      case Option::kTitle:
        options_.title = NonEmpty(name, value);
        break;
      case Option::kKey:
        // Parsed here only to refuse a bad key early; the options keep the text, not the parsed
        // key.
        if (!notation::ParseKey(value)) {
          throw UsageError("option " + name + ": key must be a key such as G, Bb, e or -3, not '" +
                           value + "'");
        }
        options_.key = value;
        break;
    }
  }

  static const std::string& NonEmpty(const std::string& option, const std::string& value) {
    if (value.empty()) throw UsageError("option " + option + " needs a value");
    return value;
  }

  CommandLineOptions options_;
  TrackAnswers next_;
  std::optional<std::string> pending_;
};

}  // namespace

CommandLineOptions ParseCommandLine(int argc, const char* const* argv) {
  return Parser().Parse(argc, argv);
}

std::string ChosenSoundFont(const CommandLineOptions& options) {
  // An empty soundfont can only mean that none was given, since NonEmpty refuses an empty value,
  // and it is passed on as null.
  return previews::ChooseSoundFont(options.soundfont.empty() ? nullptr : options.soundfont.c_str());
}

}  // namespace mus
