/*
 * Turns a typed DOS path into a host path in two stages. ParseDosPath works on the text alone: it
 * upper-cases the path, applies the name rules and splits it into components. MapToHostPath then
 * resolves the dots and walks down from the drive's root, asking FindEntry for the host spelling
 * of each component. Both raise RunTimeError at the caller's source location.
 */
#include "system/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "runtime/run_time_error.h"
#include "system/directory_names.h"
#include "system/environment.h"
#include "system/host_error.h"

namespace mus {

namespace {

constexpr size_t kLongestStandardPath = 129;
// The separators and "." are missing here because the splitting and StandardComponent deal with
// them.
constexpr std::string_view kForbidden = "*?\"+,:;<=>[]|";

// Only ASCII letters change, whatever the locale; a byte such as 0xE9 stays as it is.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Bytes 0-31 and DEL (127).
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// A component in standard form: the name cut to 8 characters (its 9th
// starting the extension) and the extension to 3; nothing for a broken rule.
std::optional<std::string> StandardComponent(std::string_view part) {
  // This must come before the check for a leading ".", which would refuse both.
  if (part == "." || part == "..") return std::string(part);
  if (!part.empty() && part.front() == '.') return std::nullopt;
  size_t dot = part.find('.');
  // Without a dot, `dot` is npos and the minimum is 8. "ABCDEFGHIJ" gives "ABCDEFGH" and "IJ";
  // "ABCDEFGHI.MUS" leaves "I.MUS" as the extension, whose dot is then refused.
  size_t name_end = std::min<size_t>(dot, 8);
  std::string_view name = part.substr(0, name_end);
  std::string_view extension;
  if (name_end < part.size()) {
    extension = part.substr(name_end == dot ? dot + 1 : name_end);
  }
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  std::string standard(name);
  if (!extension.empty()) standard += "." + std::string(extension.substr(0, 3));
  return standard;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entry of `directory` whose upper-case name is `component`: an exact
// match first, else the first of the others in name order. "Path not found"
// when `directory` is not a directory; one that cannot be listed has none,
// but for a lack of file descriptors, which would otherwise pass for a
// missing directory.
std::optional<std::string> FindEntry(const std::string& directory, const std::string& component,
                                     const std::source_location& where) {
  std::optional<std::string> exact;
  std::vector<std::string> matches;
  int error = VisitDirectoryNames(directory, [&](std::string_view name) {
    // `component` is upper case, so only an upper-case host name matches here, and the listing can
    // stop.
    if (name == component) {
      exact = std::string(name);
      return true;
    }
    if (name != "." && name != ".." && UpperCase(name) == component) matches.emplace_back(name);
    return false;
  });
  if (error != 0) {
    // Only a directory that fails to open needs the status call.
    if (!IsDirectory(directory)) throw RunTimeError("Path not found", where);
    if (error == EMFILE || error == ENFILE)
      throw RunTimeError(HostErrorMessage(error, true), where);
    // The caller treats this as no match: a last component keeps its standard name, an earlier one
    // is "Path not found".
    return std::nullopt;
  }
  if (exact) return exact;
  if (matches.empty()) return std::nullopt;
  // Directory order is arbitrary, so the smallest name keeps the choice stable: "Song.mus" wins
  // over "song.mus".
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string DosPath::Text() const {
  std::string text = std::string(1, drive) + ":";
  for (const std::string& component : components) text += "\\" + component;
  if (components.empty()) text += "\\";
  return text;
}

DosPath ParseDosPath(std::string_view path, std::source_location where) {
  DosPath parsed;
  std::string upper = UpperCase(path);
  std::string_view rest = upper;
  if (rest.size() >= 2 && rest[1] == ':' && rest[0] >= 'A' && rest[0] <= 'Z') {
    parsed.drive = rest[0];
    rest.remove_prefix(2);
  }
  // The drive's own colon is already removed, so a ":" found here is misplaced.
  for (char c : rest) {
    if (IsControl(c) || kForbidden.find(c) != std::string_view::npos) {
      throw RunTimeError("Bad file name", where);
    }
  }
  // A path without a leading separator therefore also starts at the drive's root.
  if (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  while (true) {
    size_t end = std::find_if(rest.begin(), rest.end(), IsSeparator) - rest.begin();
    std::optional<std::string> component = StandardComponent(rest.substr(0, end));
    if (!component) throw RunTimeError("Bad file name", where);
    parsed.components.push_back(*component);
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
  }
  // Measured after the cutting, so a longer typed path passes if its standard form fits.
  if (parsed.Text().size() > kLongestStandardPath) throw RunTimeError("Bad file name", where);
  return parsed;
}

std::optional<std::string> DriveRootFromEnvironment(char drive) {
  std::string name = std::string("MUS_DRIVE_") + drive;
  if (std::optional<std::string> root = NonEmptyEnvironment(name.c_str())) return root;
  if (drive == 'C') return std::string(".");
  return std::nullopt;
}

std::string MapToHostPath(const DosPath& path, const DriveRoots& roots,
                          std::source_location where) {
  std::optional<std::string> root = roots(path.drive);
  if (!root) throw RunTimeError("Path not found", where);
  // ".." removes the name typed before it, before any host lookup, so that name need not exist and
  // a symbolic link cannot change the parent.
  std::vector<std::string> resolved;
  for (const std::string& component : path.components) {
    if (component == ".") continue;
    if (component == "..") {
      if (resolved.empty()) throw RunTimeError("Path not found", where);
      resolved.pop_back();
      continue;
    }
    resolved.push_back(component);
  }
  std::string host = *root;
  for (size_t i = 0; i < resolved.size(); ++i) {
    bool last = i + 1 == resolved.size();
    // A doubled or trailing separator gives an empty component, which parsing lets through.
    if (resolved[i].empty()) throw RunTimeError("Path not found", where);
    std::optional<std::string> entry = FindEntry(host, resolved[i], where);
    if (!entry && !last) throw RunTimeError("Path not found", where);
    // The host spelling is appended, so the next lookup lists the directory that really exists.
    host += "/" + entry.value_or(resolved[i]);
  }
  return host;
}

}  // namespace mus
