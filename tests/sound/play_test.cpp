// --play in both programs, into a PulseAudio server that the tests start
// with a null sink, whose monitor parec records: the recording holds the
// piece, Ctrl+C stops the playing soon with exit 130, and with no sound
// server or card the run says so and fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sound_check.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace sound_test {
namespace {

using test_support::BuiltProgram;
using test_support::Environment;
using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::StartedProgram;

const std::string kExamples = MUS_EXAMPLES_DIR;

// The seconds from the first to the last sample that is not near silence,
// in a WAV file of 16-bit stereo at 44,100 Hz; 0 for silence.
double SoundingSeconds(const std::string& wav) {
  const size_t data = wav.find("data");
  if (data == std::string::npos) return 0;
  constexpr int kThreshold = 200;  // about -44 dBFS
  int64_t first = -1;
  int64_t last = -1;
  for (size_t at = data + 8, sample = 0; at + 1 < wav.size(); at += 2, ++sample) {
    const auto value = static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                            static_cast<uint8_t>(wav[at + 1]) << 8);
    if (std::abs(value) >= kThreshold) {
      if (first < 0) first = static_cast<int64_t>(sample);
      last = static_cast<int64_t>(sample);
    }
  }
  return first < 0 ? 0 : static_cast<double>(last - first) / 2 / 44100;
}

// A PulseAudio server of the tests' own, in a scratch home, with a null
// sink; started once for all the tests here.
class PlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new ScratchDirectory("pulse");
    home_->MakeDirectory("run");
    chmod(home_->Path("run").c_str(), 0700);
    server_ =
        new StartedProgram({Which("pulseaudio"), "--daemonize=no", "--exit-idle-time=-1", "-n",
                            "--disallow-exit", "--use-pid-file=no", "--log-target=stderr",
                            "--log-level=error", "--load=module-null-sink sink_name=mus_null",
                            "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                                home_->Path("run/pa.sock")},
                           "", ServerEnvironment());
    AwaitEntry(home_->Path("run"), "pa.sock", 30);
  }

  static void TearDownTestSuite() {
    kill(server_->pid(), SIGTERM);
    server_->Wait();
    delete server_;
    delete home_;
  }

  static Environment ServerEnvironment() {
    return {{"HOME", home_->path()}, {"XDG_RUNTIME_DIR", home_->Path("run")}};
  }

  // What the programs and parec are started with: the server's socket.
  static Environment ClientEnvironment() {
    Environment environment = ServerEnvironment();
    environment["PULSE_SERVER"] = "unix:" + home_->Path("run/pa.sock");
    return environment;
  }

  // Waits until the server lists an entry of `kind` ("source-outputs":
  // a recording, "sink-inputs": a stream playing); false after 30 seconds.
  static bool AwaitStream(const std::string& kind) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      const ProgramResult listed =
          RunProgram({Which("pactl"), "list", "short", kind}, "", ClientEnvironment());
      if (listed.status == 0 && !listed.out.empty()) return true;
    }
    return false;
  }

  static ScratchDirectory* home_;
  static StartedProgram* server_;
  ScratchDirectory dir_;
};

ScratchDirectory* PlayTest::home_ = nullptr;
StartedProgram* PlayTest::server_ = nullptr;

// The piece sounds in the recording as long as in its sound file.
TEST_F(PlayTest, BothProgramsPlayTheWholePieceIntoTheSoundServer) {
  const std::string tune = kExamples + "/MELDAK/TUNE.MUS";
  const std::string bass = kExamples + "/MELDAK/BASS.MUS";
  ASSERT_EQ(
      RunProgram({BuiltProgram("mus"), "-q", tune, bass, "-o", dir_.Path("a.mid"), "--events",
                  dir_.Path("a.txt"), "--audio", dir_.Path("a.wav"), "--soundfont", kSoundFont})
          .status,
      0);
  const double rendered = SoundingSeconds(ReadFile(dir_.Path("a.wav")));
  ASSERT_GT(rendered, 5);
  const std::vector<std::string> kPlayers[] = {
      {BuiltProgram("mus"), "-q", tune, bass, "-o", dir_.Path("b.mid"), "--play"},
      {BuiltProgram("t2mf"), dir_.Path("a.txt"), dir_.Path("c.mid"), "--play"}};
  for (std::vector<std::string> player : kPlayers) {
    SCOPED_TRACE(player[0]);
    player.insert(player.end(), {"--soundfont", kSoundFont});
    const std::string recording = dir_.Path("recording.wav");
    StartedProgram parec({Which("parec"), "-d", "mus_null.monitor", "--format=s16le",
                          "--rate=44100", "--channels=2", "--file-format=wav", recording},
                         "", ClientEnvironment());
    ASSERT_TRUE(AwaitStream("source-outputs"));
    const ProgramResult played = RunProgram(player, "", ClientEnvironment());
    kill(parec.pid(), SIGINT);
    parec.Wait();
    EXPECT_EQ(played.status, 0) << played.err;
    const double seconds = SoundingSeconds(ReadFile(recording));
    // A second either way leaves room for a sound server that a busy
    // machine starts or drains late.
    EXPECT_NEAR(seconds, rendered, 1.0) << played.err;
  }
}

TEST_F(PlayTest, CtrlCStopsThePlayingAtOnce) {
  std::string score = "1       120\r\n";
  for (int beat = 0; beat < 240; ++beat) score += "L04O4C\r\n";
  dir_.WriteFile("long.mus", score + "END\r\n");
  StartedProgram mus(
      {BuiltProgram("mus"), "-q", dir_.Path("long.mus"), "--play", "--soundfont", kSoundFont}, "",
      ClientEnvironment());
  ASSERT_TRUE(AwaitStream("sink-inputs"));
  const auto signalled = std::chrono::steady_clock::now();
  kill(mus.pid(), SIGINT);
  const ProgramResult result = mus.Wait();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - signalled;
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.err, "");
  // The aim is at once; the limit leaves room for a machine busy with builds.
  EXPECT_LT(took.count(), 5.0);
}

TEST_F(PlayTest, WithoutASoundDeviceTheRunSaysSoAndFails) {
  dir_.WriteFile("empty.conf", "");
  // No server, no ALSA device, no JACK server started on demand.
  const Environment nowhere = {{"PULSE_SERVER", "unix:" + dir_.Path("none.sock")},
                               {"ALSA_CONFIG_PATH", dir_.Path("empty.conf")},
                               {"JACK_NO_START_SERVER", "1"},
                               {"HOME", dir_.path()}};
  const ProgramResult result =
      RunProgram({BuiltProgram("mus"), "-q", kExamples + "/MELDAK/TUNE.MUS", "-o",
                  dir_.Path("a.mid"), "--play", "--soundfont", kSoundFont},
                 "", nowhere);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "mus: no sound device: FluidSynth opens no audio output (tried the default, "
            "PipeWire, PulseAudio and ALSA)\n");
}

}  // namespace
}  // namespace sound_test
