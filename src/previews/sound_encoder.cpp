/*
 * Turns float stereo samples into a file by one of two paths. WAV samples become 16-bit PCM and go
 * straight to the staged file. The other types pass through libsndfile, whose callbacks write the
 * encoded bytes to a scratch file that Finish() copies to the staged file. The calls go Open(),
 * Begin(), Write() as often as needed, then Finish(), which alone commits the target.
 */
#include "previews/sound_encoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/shown_name.h"
#include "previews/wav_format.h"

namespace previews {
namespace {

constexpr size_t kCopyBlock = 1 << 20;

int SndfileFormat(SoundType type) {
  switch (type) {
    case SoundType::kFlac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundType::kOgg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundType::kOpus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundType::kMp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SoundType::kWav:
      break;
  }
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// libsndfile's view of the scratch file that the encoded bytes go to.
using Encoded = SoundEncoder::Encoded;

sf_count_t EncodedLength(void* data) { return static_cast<Encoded*>(data)->scratch.size(); }

// Only moves the stored position; the scratch file is touched by the next read or write, which
// passes that position explicitly.
sf_count_t SeekEncoded(sf_count_t offset, int whence, void* data) {
  auto* encoded = static_cast<Encoded*>(data);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? encoded->position
                                               : encoded->scratch.size();
  encoded->position = base + offset;
  return encoded->position;
}

sf_count_t ReadEncoded(void* bytes, sf_count_t count, void* data) {
  auto* encoded = static_cast<Encoded*>(data);
  size_t read = 0;
  output::Status status = encoded->scratch.ReadAt(
      static_cast<char*>(bytes), static_cast<size_t>(count), encoded->position, read);
  if (!status.ok()) {
    // A callback can return only a count, so the reason is kept here for Write() and Finish() to
    // report in place of libsndfile's own message.
    encoded->failure = status;
    return 0;
  }
  encoded->position += static_cast<sf_count_t>(read);
  return static_cast<sf_count_t>(read);
}

sf_count_t WriteEncoded(const void* bytes, sf_count_t count, void* data) {
  auto* encoded = static_cast<Encoded*>(data);
  output::Status status = encoded->scratch.WriteAt(
      std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(count)),
      encoded->position);
  if (!status.ok()) {
    encoded->failure = status;
    return 0;
  }
  encoded->position += count;
  return count;
}

sf_count_t TellEncoded(void* data) { return static_cast<Encoded*>(data)->position; }

SF_VIRTUAL_IO kEncodedIo = {EncodedLength, SeekEncoded, ReadEncoded, WriteEncoded, TellEncoded};

// Samples in -1 to 1 as 16-bit little-endian PCM, rounded to the nearest
// (halves away from zero) without dither, so that silence stays exact zeros.
void AppendPcm(const float* samples, size_t count, std::string& out) {
  const size_t start = out.size();
  out.resize(start + count * 2);
  char* bytes = out.data() + start;
  for (size_t i = 0; i < count; ++i) {
    const float scaled = std::clamp(samples[i], -1.0F, 1.0F) * 32767.0F;
    // The cast drops the fraction, so adding half with the sample's sign rounds to nearest: 0.5
    // scales to 16383.5, becomes 16384 and is stored as 00 40. The clamp keeps the value within
    // -32767 to 32767, so the cast cannot overflow: -1.5 gives -32767, stored as 01 80.
    const auto value = static_cast<int16_t>(scaled + (scaled < 0 ? -0.5F : 0.5F));
    bytes[2 * i] = static_cast<char>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
}

}  // namespace

SoundEncoder::SoundEncoder(SndfileLibrary& sndfile, std::string path, SoundType type)
    : sndfile_(sndfile), path_(std::move(path)), type_(type), file_(path_) {}

SoundEncoder::~SoundEncoder() {
  // Still set only when a sound was begun but not finished. Closing may call the callbacks again,
  // which works here because encoded_ is destroyed after this body.
  if (sound_ != nullptr) sndfile_.close(sound_);
}

output::Status SoundEncoder::Failed(const std::string& what) const {
  return output::Status::Failure(output::ShownName(path_) + ": " + what);
}

output::Status SoundEncoder::Put(std::string_view bytes) {
  if (!file_.Write(bytes)) return Failed(file_.error());
  return {};
}

output::Status SoundEncoder::Open() {
  if (!file_.Create()) return Failed(file_.error());
  return {};
}

output::Status SoundEncoder::Begin(int sample_rate, uint64_t frames) {
  if (type_ == SoundType::kWav) return Put(WavHeader(frames));
  if (output::Status opened = encoded_.scratch.Open(); !opened.ok()) return opened;
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = SndfileFormat(type_);
  // libsndfile hands the address of encoded_ back to each callback until the sound is closed, so
  // encoded_ must stay where it is.
  sound_ = sndfile_.open_virtual(&kEncodedIo, SFM_WRITE, &info, &encoded_);
  if (sound_ == nullptr) {
    return Failed(std::string("libsndfile cannot write a ") + SoundTypeName(type_) +
                  " file: " + sndfile_.strerror(nullptr));
  }
  // Holds samples beyond full scale at the limit when they are converted to integers, where they
  // could otherwise wrap round.
  sndfile_.command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return {};
}

output::Status SoundEncoder::Write(const float* samples, size_t frames) {
  if (type_ == SoundType::kWav) {
    pcm_.clear();
    AppendPcm(samples, frames * 2, pcm_);
    return Put(pcm_);
  }
  const auto count = static_cast<sf_count_t>(frames);
  // Both counts are in frames, not single samples; a short count means that encoding or a callback
  // failed.
  if (sndfile_.writef_float(sound_, samples, count) != count) {
    if (!encoded_.failure.ok()) return encoded_.failure;
    return Failed(std::string("libsndfile: ") + sndfile_.strerror(sound_));
  }
  return {};
}

output::Status SoundEncoder::Finish() {
  if (sound_ != nullptr) {
    // Closing makes libsndfile write out what it still holds and complete its headers, so the
    // scratch file is whole only afterwards. The pointer is cleared before any return, since the
    // destructor would otherwise close the sound twice.
    const int closed = sndfile_.close(sound_);
    sound_ = nullptr;
    if (!encoded_.failure.ok()) return encoded_.failure;
    if (closed != 0) return Failed("libsndfile cannot finish the file");
    std::vector<char> block(kCopyBlock);
    // Copies in blocks of 1 MiB, so memory use does not grow with the sound; `at` advances by what
    // was really read, as the last block is usually shorter.
    for (off_t at = 0; at < encoded_.scratch.size();) {
      size_t read = 0;
      if (output::Status status = encoded_.scratch.ReadAt(block.data(), block.size(), at, read);
          !status.ok()) {
        return status;
      }
      if (output::Status status = Put(std::string_view(block.data(), read)); !status.ok()) {
        return status;
      }
      at += static_cast<off_t>(read);
    }
  }
  // Every earlier failure returns before this, so a partly written sound is never committed.
  if (!file_.Commit()) return Failed(file_.error());
  return {};
}

}  // namespace previews
