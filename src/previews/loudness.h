// Loudness and peak of a stereo sound as EBU R 128 measures them: the
// integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks every
// 100 ms, an absolute gate at -70 LUFS and a relative one 10 LU below) and
// the true peak (4 times oversampled), and the gain that brings a piece to
// the programs' level. Requires frames fed in order, at one sample rate.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace previews {

// The level every sound is brought to: -16 LUFS integrated, true peaks at
// most -1 dBTP.
inline constexpr double kTargetLufs = -16;
inline constexpr double kTruePeakCeilingDb = -1;

// A second-order filter section, a0 = 1.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The two sections of the K-weighting at `sample_rate`: the high shelf of
// the head, then the high pass.
std::array<Biquad, 2> KWeighting(double sample_rate);

class LoudnessMeter {
 public:
  explicit LoudnessMeter(int sample_rate);

  // Measures `frames` frames of interleaved left and right samples.
  void Add(const float* samples, size_t frames);

  // The integrated loudness in LUFS; none (false) when no block passes the
  // gates, as with silence or a piece shorter than 400 ms.
  bool IntegratedLoudness(double& lufs) const;
  // The largest absolute value of the sound between its samples, 1 being
  // full scale.
  double TruePeak() const { return true_peak_; }

 private:
  struct Channel {
    std::array<std::array<double, 2>, 2> state{};  // per section: the two delays
    std::vector<float> history;                    // the last samples, each twice, for oversampling
    size_t next = 0;
  };

  double Weigh(Channel& channel, double sample) const;
  // Whether no point between `samples` can pass the true peak found so far,
  // so that they need not be oversampled.
  bool BelowTruePeak(const float* samples, size_t frames) const;
  void Remember(Channel& channel, float sample);
  void Oversample(Channel& channel, float sample);

  std::array<Biquad, 2> filter_;
  double overshoot_bound_;
  std::array<Channel, 2> channels_;
  size_t block_frames_;  // 100 ms
  size_t frames_in_block_ = 0;
  double block_energy_ = 0;       // of the 100 ms being measured
  std::vector<double> quarters_;  // the energy of every 100 ms
  double true_peak_ = 0;
};

// The linear gain that brings a sound of `meter`'s measure to kTargetLufs
// moved by `extra_db`, but never further than puts its true peak at
// kTruePeakCeilingDb. A sound without a measurable loudness keeps its level
// (moved by `extra_db`) under the same ceiling.
double LevellingGain(const LoudnessMeter& meter, double extra_db);

}  // namespace previews
