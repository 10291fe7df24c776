#include "previews/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace previews {
namespace {

// The oversampling filter: a windowed sinc of kTaps taps for each of
// kPhases phases between two samples, passing up to the Nyquist frequency of
// the sound.
constexpr int kPhases = 4;
constexpr int kTaps = 12;

// By tap, then phase: the phases of one tap side by side, so that one pass
// over the taps gives all four points between two samples.
using Phases = std::array<std::array<float, kPhases>, kTaps>;

Phases MakeOversampler() {
  Phases phases{};
  constexpr int kLength = kPhases * kTaps;
  constexpr double kCentre = (kLength - 1) / 2.0;
  for (int n = 0; n < kLength; ++n) {
    const double x = (n - kCentre) / kPhases;
    const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double window = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (n - kCentre) / kLength);
    phases[n / kPhases][n % kPhases] = static_cast<float>(sinc * window);
  }
  return phases;
}

const Phases& Oversampler() {
  static const Phases phases = MakeOversampler();
  return phases;
}

// The most that any point between samples can be, relative to the largest
// of the samples around it: the largest sum of one phase's taps' sizes.
double OvershootBound() {
  double bound = 1;
  for (int phase = 0; phase < kPhases; ++phase) {
    double sum = 0;
    for (const auto& tap : Oversampler()) sum += std::fabs(double{tap[phase]});
    bound = std::max(bound, sum);
  }
  return bound;
}

// BS.1770's loudness of a mean square energy.
double LoudnessOf(double energy) { return -0.691 + 10 * std::log10(energy); }

double DecibelsToGain(double db) { return std::pow(10.0, db / 20); }

}  // namespace

std::array<Biquad, 2> KWeighting(double sample_rate) {
  // The analogue prototypes of BS.1770's filters, moved to `sample_rate` by
  // the bilinear transform.
  constexpr double kShelfHz = 1681.974450955533;
  constexpr double kShelfDb = 3.999843853973347;
  constexpr double kShelfQ = 0.7071752369554196;
  constexpr double kPassHz = 38.13547087602444;
  constexpr double kPassQ = 0.5003270373238773;
  double k = std::tan(std::numbers::pi * kShelfHz / sample_rate);
  const double vh = std::pow(10.0, kShelfDb / 20);
  const double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / kShelfQ + k * k;
  const Biquad shelf{(vh + vb * k / kShelfQ + k * k) / a0, 2 * (k * k - vh) / a0,
                     (vh - vb * k / kShelfQ + k * k) / a0, 2 * (k * k - 1) / a0,
                     (1 - k / kShelfQ + k * k) / a0};
  k = std::tan(std::numbers::pi * kPassHz / sample_rate);
  a0 = 1 + k / kPassQ + k * k;
  const Biquad pass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / kPassQ + k * k) / a0};
  return {shelf, pass};
}

LoudnessMeter::LoudnessMeter(int sample_rate)
    : filter_(KWeighting(sample_rate)),
      overshoot_bound_(OvershootBound()),
      block_frames_(static_cast<size_t>(sample_rate) / 10) {
  for (Channel& channel : channels_) channel.history.assign(size_t{2} * kTaps, 0);
}

double LoudnessMeter::Weigh(Channel& channel, double sample) const {
  double value = sample;
  for (size_t i = 0; i < filter_.size(); ++i) {
    const Biquad& f = filter_[i];
    std::array<double, 2>& z = channel.state[i];
    const double out = f.b0 * value + z[0];
    z[0] = f.b1 * value - f.a1 * out + z[1];
    z[1] = f.b2 * value - f.a2 * out;
    value = out;
  }
  return value;
}

void LoudnessMeter::Remember(Channel& channel, float sample) {
  // The history holds every sample twice, so that the last kTaps always lie
  // side by side, oldest first, ending at next + kTaps.
  channel.history[channel.next] = sample;
  channel.history[channel.next + kTaps] = sample;
  channel.next = (channel.next + 1) % kTaps;
}

void LoudnessMeter::Oversample(Channel& channel, float sample) {
  Remember(channel, sample);
  const float* newest = &channel.history[channel.next + kTaps - 1];
  std::array<float, kPhases> sums{};
  const Phases& phases = Oversampler();
  for (int tap = 0; tap < kTaps; ++tap) {
    const float older = *(newest - tap);
    for (int phase = 0; phase < kPhases; ++phase) sums[phase] += phases[tap][phase] * older;
  }
  float peak = std::fabs(sample);
  for (const float value : sums) peak = std::max(peak, std::fabs(value));
  true_peak_ = std::max(true_peak_, double{peak});
}

bool LoudnessMeter::BelowTruePeak(const float* samples, size_t frames) const {
  // The points between these samples (and the last ones before them) can
  // reach no more than the overshoot bound times the largest of them.
  float largest = 0;
  for (size_t i = 0; i < frames * channels_.size(); ++i) {
    largest = std::max(largest, std::fabs(samples[i]));
  }
  for (const Channel& channel : channels_) {
    for (const float sample : channel.history) largest = std::max(largest, std::fabs(sample));
  }
  return largest * overshoot_bound_ < true_peak_;
}

void LoudnessMeter::Add(const float* samples, size_t frames) {
  const bool below = BelowTruePeak(samples, frames);
  for (size_t frame = 0; frame < frames; ++frame) {
    for (size_t c = 0; c < channels_.size(); ++c) {
      const float sample = samples[frame * channels_.size() + c];
      const double weighted = Weigh(channels_[c], sample);
      block_energy_ += weighted * weighted;
      if (below) {
        Remember(channels_[c], sample);
      } else {
        Oversample(channels_[c], sample);
      }
    }
    if (++frames_in_block_ == block_frames_) {
      quarters_.push_back(block_energy_ / static_cast<double>(block_frames_));
      block_energy_ = 0;
      frames_in_block_ = 0;
    }
  }
}

bool LoudnessMeter::IntegratedLoudness(double& lufs) const {
  // Each gating block is four consecutive 100 ms parts.
  std::vector<double> blocks;
  for (size_t end = 4; end <= quarters_.size(); ++end) {
    const double energy =
        (quarters_[end - 4] + quarters_[end - 3] + quarters_[end - 2] + quarters_[end - 1]) / 4;
    if (energy > 0 && LoudnessOf(energy) > -70) blocks.push_back(energy);
  }
  if (blocks.empty()) return false;
  double sum = 0;
  for (const double energy : blocks) sum += energy;
  const double relative_gate = LoudnessOf(sum / static_cast<double>(blocks.size())) - 10;
  double gated = 0;
  size_t count = 0;
  for (const double energy : blocks) {
    if (LoudnessOf(energy) > relative_gate) {
      gated += energy;
      ++count;
    }
  }
  lufs = LoudnessOf(gated / static_cast<double>(count));
  return true;
}

double LevellingGain(const LoudnessMeter& meter, double extra_db) {
  double lufs = 0;
  double gain = DecibelsToGain(extra_db);
  if (meter.IntegratedLoudness(lufs)) gain *= DecibelsToGain(kTargetLufs - lufs);
  // Half a decibel below the ceiling leaves room for the filters of other
  // meters and for what lossy encoders add to the peaks.
  constexpr double kMarginDb = 0.5;
  if (meter.TruePeak() > 0) {
    gain = std::min(gain, DecibelsToGain(kTruePeakCeilingDb - kMarginDb) / meter.TruePeak());
  }
  return gain;
}

}  // namespace previews
