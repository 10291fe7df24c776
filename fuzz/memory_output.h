// The MIDI file a fuzz target's conversion writes, kept in memory: the
// header chunk in front of the tracks once the converter has finished.
#pragma once

#include <string>
#include <string_view>

#include "t2mf/converter.h"

namespace mus_fuzz {

class MemoryOutput : public t2mf::SmfOutput {
 public:
  bool AppendTrack(std::string_view chunk) override {
    tracks_.append(chunk);
    return true;
  }
  bool WriteHeader(std::string_view chunk) override {
    header_ = chunk;
    return true;
  }
  std::string File() const { return header_ + tracks_; }

 private:
  std::string header_;
  std::string tracks_;
};

}  // namespace mus_fuzz
