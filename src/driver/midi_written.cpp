#include "driver/midi_written.h"

namespace mus {

std::string AfterMidiWritten(const WrittenMidi& /*written*/,
                             const CommandLineOptions& /*options*/) {
  // No further output is built in yet; each one starts here when it is.
  return {};
}

}  // namespace mus
