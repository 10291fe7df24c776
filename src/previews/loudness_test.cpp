#include "previews/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace previews {
namespace {

// `seconds` of a sine of `hertz` at `amplitude` in both channels, starting
// at `phase`.
std::vector<float> Sine(int rate, double hertz, double amplitude, double seconds,
                        double phase = 0) {
  std::vector<float> samples;
  const auto frames = static_cast<size_t>(rate * seconds);
  for (size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<float>(
        amplitude * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate + phase));
    samples.insert(samples.end(), {value, value});
  }
  return samples;
}

double Db(double gain) { return 20 * std::log10(gain); }

// BS.1770 gives the filters' coefficients at 48 kHz.
TEST(LoudnessTest, KWeightingAt48kHzIsTheStandardsFilter) {
  const std::array<Biquad, 2> k = KWeighting(48000);
  EXPECT_NEAR(k[0].b0, 1.53512485958697, 1e-9);
  EXPECT_NEAR(k[0].b1, -2.69169618940638, 1e-9);
  EXPECT_NEAR(k[0].b2, 1.19839281085285, 1e-9);
  EXPECT_NEAR(k[0].a1, -1.69065929318241, 1e-9);
  EXPECT_NEAR(k[0].a2, 0.73248077421585, 1e-9);
  EXPECT_EQ(k[1].b0, 1);
  EXPECT_EQ(k[1].b1, -2);
  EXPECT_EQ(k[1].b2, 1);
  EXPECT_NEAR(k[1].a1, -1.99004745483398, 1e-9);
  EXPECT_NEAR(k[1].a2, 0.99007225036621, 1e-9);
}

// EBU Tech 3341's first case: a 1 kHz sine at -23 dBFS in both channels is
// -23 LUFS, at either rate; silence before it is gated away.
TEST(LoudnessTest, SineAtMinus23DbfsIsMinus23LufsWhateverSilenceComesFirst) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    std::vector<float> samples(static_cast<size_t>(rate) * 2 * 5, 0.0F);
    const std::vector<float> sine = Sine(rate, 1000, std::pow(10.0, -23.0 / 20), 20);
    samples.insert(samples.end(), sine.begin(), sine.end());
    LoudnessMeter meter(rate);
    meter.Add(samples.data(), samples.size() / 2);
    double lufs = 0;
    ASSERT_TRUE(meter.IntegratedLoudness(lufs));
    EXPECT_NEAR(lufs, -23, 0.1);
  }
}

TEST(LoudnessTest, SilenceAndPiecesUnder400MsHaveNoLoudness) {
  for (const std::vector<float>& samples :
       {std::vector<float>(size_t{44100} * 2 * 3, 0.0F), Sine(44100, 440, 0.5, 0.3)}) {
    LoudnessMeter meter(44100);
    meter.Add(samples.data(), samples.size() / 2);
    double lufs = 0;
    EXPECT_FALSE(meter.IntegratedLoudness(lufs));
  }
}

// A sine at a quarter of the sample rate, sampled 45 degrees off its
// crests, has samples at 0.707 of its peak: the true peak finds the crest.
TEST(LoudnessTest, TruePeakFindsTheCrestBetweenSamples) {
  const std::vector<float> sine = Sine(48000, 12000, 1.0, 1, std::numbers::pi / 4);
  LoudnessMeter meter(48000);
  meter.Add(sine.data(), sine.size() / 2);
  EXPECT_NEAR(Db(meter.TruePeak()), 0, 0.5);
  float sample_peak = 0;
  for (float sample : sine) sample_peak = std::max(sample_peak, std::fabs(sample));
  EXPECT_NEAR(Db(sample_peak), -3.01, 0.01);
}

// Quiet pieces are raised to the target, loud ones lowered; a dense piece
// whose peaks would pass the ceiling stops below it; the extra gain moves
// the target but never the ceiling.
TEST(LoudnessTest, LevellingReachesTheTargetUnderTheCeiling) {
  const struct {
    double amplitude_db;
    double crest_db;  // 0: a sine; more: one sample spiking above it
    double extra_db;
    double lufs;  // after the gain
    bool at_ceiling;
  } kCases[] = {{-40, 0, 0, -16, false},
                {-6, 0, 0, -16, false},
                {-30, 0, -4, -20, false},
                {-30, 30, 0, 0, true},
                {-30, 0, 30, 0, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.amplitude_db + c.crest_db + c.extra_db);
    std::vector<float> samples = Sine(44100, 1000, std::pow(10.0, c.amplitude_db / 20), 3);
    if (c.crest_db > 0)
      samples[44100] = static_cast<float>(std::pow(10.0, (c.amplitude_db + c.crest_db) / 20));
    LoudnessMeter meter(44100);
    meter.Add(samples.data(), samples.size() / 2);
    const double gain = LevellingGain(meter, c.extra_db);
    double lufs = 0;
    ASSERT_TRUE(meter.IntegratedLoudness(lufs));
    if (c.at_ceiling) {
      EXPECT_LE(Db(meter.TruePeak() * gain), kTruePeakCeilingDb);
      EXPECT_GT(Db(meter.TruePeak() * gain), kTruePeakCeilingDb - 1);
    } else {
      EXPECT_NEAR(lufs + Db(gain), c.lufs, 1e-6);
    }
  }
}

}  // namespace
}  // namespace previews
