/*
 * Runs whole command lines through TakePreviewOptions() and compares everything it fills in at
 * once. Take() flattens the remaining arguments, the files and the request into one Taken value,
 * which the tests set against an expected one. The SoundFont's choice depends on the process
 * environment, so the tests that look at it set or clear MUS_SOUNDFONT first.
 */
#include "previews/preview_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "previews/sound_program.h"

namespace previews {
namespace {

// The members from type on have defaults, so an expected value can stop after sound; the defaulted
// comparison still covers every member.
struct Taken {
  bool ok;
  std::vector<std::string> rest;
  std::string roll, wav, soundfont;
  bool sound;
  SoundType type = SoundType::kWav;
  bool play = false;
  double gain_db = 0;
  bool operator==(const Taken&) const = default;
};

// Takes the words by value because argv needs writable characters. The pointers in argv and rest
// refer to these words, so the results are copied into strings before returning.
Taken Take(std::vector<std::string> words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  std::vector<char*> rest;
  PreviewFiles files;
  PreviewRequest request;
  Taken taken;
  taken.ok = TakePreviewOptions(static_cast<int>(argv.size()), argv.data(), rest, files, request);
  if (taken.ok) {
    EXPECT_EQ(rest.back(), nullptr);
  }
  // The closing null pointer must go before the copy below, since a std::string cannot be built
  // from it. It is tested for rather than assumed: a missing value leaves rest without one, while
  // a wrong value is found after it was added.
  if (!rest.empty() && rest.back() == nullptr) {
    rest.pop_back();
  }
  taken.rest.assign(rest.begin(), rest.end());
  taken.roll = files.roll;
  taken.wav = files.wav;
  taken.soundfont = request.soundfont;
  taken.sound = request.sound;
  taken.type = files.audio_type;
  taken.play = files.play;
  taken.gain_db = request.gain_db;
  return taken;
}

TEST(PreviewOptionsTest, TakesTheOptionsAnywhereAndLeavesTheRest) {
  unsetenv("MUS_SOUNDFONT");
  const std::string standard = kDefaultSoundFont;
  EXPECT_EQ(Take({"t2mf", "a.txt", "a.mid"}),
            (Taken{true, {"t2mf", "a.txt", "a.mid"}, "", "", standard, false}));
  EXPECT_EQ(
      Take({"t2mf", "--roll", "a.svg", "a.txt", "--wav=a.wav", "a.mid", "--soundfont", "gm.sf2"}),
      (Taken{true, {"t2mf", "a.txt", "a.mid"}, "a.svg", "a.wav", "gm.sf2", true}));
  // Not ours: left for the program to refuse.
  EXPECT_EQ(Take({"t2mf", "--rolls", "x"}).rest,
            (std::vector<std::string>{"t2mf", "--rolls", "x"}));
  EXPECT_FALSE(Take({"t2mf", "a.txt", "a.mid", "--wav"}).ok);
  EXPECT_FALSE(Take({"t2mf", "a.txt", "a.mid", "--roll="}).ok);
}

TEST(PreviewOptionsTest, TheSoundsTypeFollowsItsNameOrTheNamedType) {
  unsetenv("MUS_SOUNDFONT");
  const std::string standard = kDefaultSoundFont;
  // The gain is compared exactly, which works because -4.5 has an exact binary form.
  EXPECT_EQ(Take({"t2mf", "a.txt", "a.mid", "--audio", "a.ogg", "--gain=-4.5"}),
            (Taken{true,
                   {"t2mf", "a.txt", "a.mid"},
                   "",
                   "a.ogg",
                   standard,
                   true,
                   SoundType::kOgg,
                   false,
                   -4.5}));
  EXPECT_EQ(Take({"t2mf", "a.txt", "a.mid", "--audio-type", "mp3", "--audio", "-"}),
            (Taken{true, {"t2mf", "a.txt", "a.mid"}, "", "-", standard, true, SoundType::kMp3}));
  EXPECT_EQ(
      Take({"t2mf", "a.txt", "a.mid", "--play"}),
      (Taken{true, {"t2mf", "a.txt", "a.mid"}, "", "", standard, true, SoundType::kWav, true}));
  // Told on standard error, then refused.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"t2mf", "a.txt", "a.mid", "--audio", "a.aiff"},
        {"t2mf", "a.txt", "a.mid", "--audio-type", "aiff", "--audio", "-"},
        {"t2mf", "a.txt", "a.mid", "--gain", "loud"}}) {
    // Word 3 is the option under test in each line, so a failure names it.
    SCOPED_TRACE(wrong[3]);
    EXPECT_FALSE(Take(wrong).ok);
  }
}

TEST(PreviewOptionsTest, SoundFontFromTheOptionThenTheEnvironmentThenTheDefault) {
  setenv("MUS_SOUNDFONT", "/env.sf2", 1);
  EXPECT_EQ(ChooseSoundFont("/option.sf2"), "/option.sf2");
  EXPECT_EQ(ChooseSoundFont(nullptr), "/env.sf2");
  setenv("MUS_SOUNDFONT", "", 1);
  EXPECT_EQ(ChooseSoundFont(nullptr), kDefaultSoundFont);
  // The environment is shared by the whole process, so the variable is cleared for tests that run
  // later.
  unsetenv("MUS_SOUNDFONT");
}

}  // namespace
}  // namespace previews
