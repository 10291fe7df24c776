// Writes a levelled stereo sound into a file of one of the sound types: WAV
// (or RF64 past 4 GiB) by the programs' own header and 16-bit samples, the
// compressed types through libsndfile. The file appears whole or not at all,
// by output::StagedFile's rules ("-" is standard output). Requires
// libsndfile, loaded, for every type but WAV.
#pragma once

#include <cstdint>
#include <string>

#include "output/staged_file.h"
#include "output/status.h"
#include "previews/sndfile_library.h"
#include "previews/sound_scratch.h"
#include "previews/sound_types.h"

namespace previews {

class SoundEncoder {
 public:
  // `sndfile` must be loaded unless `type` is WAV, and outlive the encoder.
  SoundEncoder(SndfileLibrary& sndfile, std::string path, SoundType type);
  ~SoundEncoder();
  SoundEncoder(const SoundEncoder&) = delete;
  SoundEncoder& operator=(const SoundEncoder&) = delete;

  // Creates the file's temporary form, before the sound is made: a target
  // that cannot be written costs no rendering.
  output::Status Open();
  // Starts a sound of exactly `frames` frames at `sample_rate`.
  // REQUIRES: Open() succeeded.
  output::Status Begin(int sample_rate, uint64_t frames);
  // Adds `frames` frames of interleaved left and right samples, -1 to 1.
  output::Status Write(const float* samples, size_t frames);
  // Puts the whole file in place.
  output::Status Finish();

  const std::string& path() const { return path_; }

  // Where the encoded bytes go before the target; public for libsndfile's
  // callbacks only.
  struct Encoded {
    SoundScratch scratch;
    int64_t position = 0;
    output::Status failure;
  };

 private:
  output::Status Put(std::string_view bytes);
  output::Status Failed(const std::string& what) const;

  SndfileLibrary& sndfile_;
  std::string path_;
  SoundType type_;
  output::StagedFile file_;  // "-": standard output
  Encoded encoded_;
  SNDFILE* sound_ = nullptr;
  std::string pcm_;
};

}  // namespace previews
