#include "cli/notation_output.h"

#include <stdexcept>

#include "cli/interrupt.h"
#include "notation/musicxml_writer.h"
#include "notation/mxl_archive.h"
#include "output/staged_file.h"

namespace mus {
namespace {

// The score's name inside a compressed file.
constexpr std::string_view kScoreEntry = "score.musicxml";

}  // namespace

bool IsCompressedNotation(const std::string& path) { return path.ends_with(".mxl"); }

output::Status WriteNotationFile(const notation::Piece& piece, const std::string& path,
                                 std::string& warnings) {
  const notation::WarningReporter report = [&warnings](const notation::Warning& warning) {
    warnings += notation::WarningText(warning) + "\n";
  };
  output::StagedFile file(path);
  if (!file.Create()) return output::Status::Failure(file.error());
  const bool compressed = IsCompressedNotation(path);
  std::string whole;  // the document, when it is compressed as a whole
  bool failed = false;
  // A long piece takes a while: Ctrl+C is looked at with every piece of text,
  // and the staged file goes with the RunTimeError::Break() it raises.
  const notation::TextSink sink = [&](std::string_view text) {
    StopIfInterrupted();
    if (compressed) {
      whole += text;
    } else if (!failed) {
      failed = !file.Write(text);
    }
  };
  try {
    notation::WriteMusicXml(piece, sink, report);
    if (compressed) failed = !file.Write(notation::MxlArchive(whole, kScoreEntry));
  } catch (const std::invalid_argument& error) {
    return output::Status::Failure(std::string("notation: ") + error.what());
  } catch (const std::length_error& error) {
    return output::Status::Failure(std::string("notation: ") + error.what());
  }
  if (failed || !file.Commit()) return output::Status::Failure(file.error());
  return {};
}

}  // namespace mus
