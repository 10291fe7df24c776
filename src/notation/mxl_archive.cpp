/*
 * Builds the ZIP archive as one string in two passes over the same entries: first each local
 * header with its data, then the central directory, closed by the end record. PutLocal stores the
 * CRC and offset in its entry and PutCentral repeats them, so the local pass has to come first.
 * Names and data are views, so the texts behind them must live until the archive is finished.
 */
#include "notation/mxl_archive.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

namespace mus::notation {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint16_t kVersion = 20;  // 2.0: what a stored entry needs
// 1 January 2026, 00:00, in DOS form: the archive is the same on every run.
constexpr uint16_t kDosTime = 0;
// Years since 1980 sit from bit 9 up, the month from bit 5, the day in the low bits: 46 * 512 + 32
// + 1 = 23585.
constexpr uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;

constexpr std::string_view kMimeType = "application/vnd.recordare.musicxml";

std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < table.size(); ++n) {
    uint32_t c = n;
    // The polynomial is in its reflected form, so bits leave at the low end and the shift goes
    // right.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Low byte first whatever the host's byte order, as ZIP requires; Put32 keeps this by writing its
// low half first.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Offsets pass through here as well as sizes, so the limit holds for the whole archive and not
// just for the score.
uint32_t Size32(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a compressed MusicXML file holds at most 4 GiB");
  }
  return static_cast<uint32_t>(size);
}

struct Entry {
  std::string_view name;
  std::string_view data;
  uint32_t crc = 0;
  uint32_t offset = 0;
};

// The fields that the local and the central header share, from the version
// needed on.
void PutCommon(std::string& out, const Entry& entry) {
  Put16(out, kVersion);
  Put16(out, 0);  // flags
  Put16(out, 0);  // stored
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, entry.crc);
  // The compressed and the plain size, equal because a stored entry is not compressed.
  Put32(out, Size32(entry.data.size()));
  Put32(out, Size32(entry.data.size()));
  Put16(out, Size32(entry.name.size()));
  Put16(out, 0);  // extra field
}

void PutLocal(std::string& out, Entry& entry) {
  // Taken before anything is appended, so that it points at this entry's signature.
  entry.offset = Size32(out.size());
  entry.crc = Crc32(entry.data);
  Put32(out, kLocalHeader);
  PutCommon(out, entry);
  out += entry.name;
  out += entry.data;
}

void PutCentral(std::string& out, const Entry& entry) {
  Put32(out, kCentralHeader);
  Put16(out, kVersion);  // made by
  PutCommon(out, entry);
  Put16(out, 0);  // comment
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, 0);  // external attributes
  Put32(out, entry.offset);
  out += entry.name;
}

std::string ContainerXml(std::string_view score_name) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<container>\n  <rootfiles>\n    <rootfile full-path=\"" +
         std::string(score_name) +
         "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
         "  </rootfiles>\n</container>\n";
}

}  // namespace

uint32_t Crc32(std::string_view data) {
  // Built once, on the first call, and shared by later calls.
  static const std::array<uint32_t, 256> table = CrcTable();
  uint32_t crc = 0xFFFFFFFFU;
  // One lookup does the work of eight single-bit steps. With no data the loop is skipped and the
  // two inversions cancel out, giving 0.
  for (char c : data) crc = table[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

std::string MxlArchive(std::string_view musicxml, std::string_view score_name) {
  // Kept in a named string because the entry below only views it.
  const std::string container = ContainerXml(score_name);
  std::vector<Entry> entries = {
      {"mimetype", kMimeType}, {"META-INF/container.xml", container}, {score_name, musicxml}};
  std::string out;
  out.reserve(musicxml.size() + 1024);
  for (Entry& entry : entries) PutLocal(out, entry);
  const uint32_t directory_start = Size32(out.size());
  for (const Entry& entry : entries) PutCentral(out, entry);
  // Measured before the end record is appended, which must not count as part of the directory.
  const uint32_t directory_size = Size32(out.size()) - directory_start;
  Put32(out, kEndOfDirectory);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the directory's disk
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, directory_size);
  Put32(out, directory_start);
  Put16(out, 0);  // comment
  return out;
}

}  // namespace mus::notation
