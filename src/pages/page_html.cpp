/*
 * Builds the index page and the single piece pages as strings, from PieceRow values. Small helpers
 * each return one fragment, and the two public functions join them in document order. Names,
 * titles, file names and message texts pass through HtmlText once, where they enter the markup;
 * parameters that already hold HTML are inserted unchanged, so a caller must know which kind it
 * passes. An empty string in a row means that the piece lacks that item, and the fragments leave
 * out or replace what depends on it.
 */
#include "pages/page_html.h"

#include <cstdio>

#include "pages/html_text.h"
#include "pages/site_format.h"

namespace pages {
namespace {

// Both arguments go in as they are, so the title must be escaped beforehand, as PiecePageHtml
// does.
std::string PageHead(std::string_view title_html, std::string_view body_class) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         std::string(title_html) + "</title>\n<link rel=\"stylesheet\" href=\"" + kStyleFile +
         "\">\n</head>\n<body class=\"" + std::string(body_class) + "\">\n";
}

std::string Script(std::string_view file) {
  return "<script src=\"" + HtmlText(file) + "\"></script>\n";
}

// Escapes `file` but not `label`, which lets IndexRow pass an <img> as the label; plain text must
// be escaped by the caller.
std::string Link(std::string_view file, std::string_view label) {
  return "<a href=\"" + HtmlText(file) + "\">" + std::string(label) + "</a>";
}

// The links to a piece's files, those it has.
std::string FileLinks(const PieceRow& row) {
  std::string links;
  const std::pair<const std::string*, const char*> files[] = {
      {&row.midi, "MIDI"}, {&row.sound, "sound"}, {&row.musicxml, "MusicXML"}};
  for (const auto& [file, label] : files) {
    if (file->empty()) continue;
    // The space goes in only before a second or later link, so a piece without sound gets "MIDI
    // MusicXML" with no gap for the missing one.
    if (!links.empty()) links += " ";
    links += Link(*file, label);
  }
  return links;
}

std::string MessageItem(const SiteMessage& message) {
  // Any severity other than kError is shown as a warning.
  const bool error = message.severity == Severity::kError;
  std::string item = std::string("<li class=\"") + (error ? "error" : "warning") + "\">";
  const std::string place = PlaceText(message);
  if (!place.empty()) item += "<span class=\"where\">" + HtmlText(place) + "</span>: ";
  if (!message.code.empty()) item += "<span class=\"code\">" + HtmlText(message.code) + "</span> ";
  item += "<span class=\"text\">" + HtmlText(message.text) + "</span>";
  if (!message.line_text.empty()) {
    item += "<code class=\"line\">" + HtmlText(message.line_text) + "</code>";
  }
  return item + "</li>";
}

std::string Messages(const PieceRow& row) {
  // Without messages there is no list at all, not an empty <ul>.
  if (row.messages.empty()) return {};
  std::string list = "<ul class=\"messages\">";
  for (const SiteMessage& message : row.messages) list += MessageItem(message);
  return list + "</ul>";
}

std::string Seconds(long double seconds) {
  char text[32];
  // The L is required for a long double; 83.5 gives "83.500", and snprintf cuts the text rather
  // than overrun the buffer.
  std::snprintf(text, sizeof text, "%.3Lf", seconds);
  return text;
}

// Inserts `html` unescaped, since cells hold links, badges and lists; text from a row must be
// escaped before it gets here.
std::string Cell(std::string_view css_class, std::string_view label, std::string_view html) {
  return "<td class=\"" + std::string(css_class) + "\" data-label=\"" + std::string(label) + "\">" +
         std::string(html) + "</td>";
}

// The cells must stay in the order of the header row in IndexPageHtml, and each label repeats its
// column's heading. `order` is the row's position in the input, counted from 0, and remains
// readable in data-order if the rows are moved.
std::string IndexRow(const PieceRow& row, size_t order) {
  const bool converted = row.status == PieceStatus::kConverted;
  const std::string status = converted ? "converted" : "failed";
  const std::string name = HtmlText(row.name);
  std::string html = "<tr class=\"piece " + status + "\" data-order=\"" + std::to_string(order) +
                     "\" data-name=\"" + name + "\" data-seconds=\"" + Seconds(row.seconds) +
                     "\" data-status=\"" + status + "\">";
  // A piece whose page was written shows it, even when another output failed.
  const bool shown = !row.page.empty();
  // `name` is already escaped, so it serves as link label and as plain cell text alike. Without a
  // page, the bars, notes and length cells are left blank instead of showing figures.
  html += Cell("name", "Name", shown ? Link(row.page, name) : name);
  html += Cell("title", "Title", HtmlText(row.title));
  html += Cell("number voices", "Voices", std::to_string(row.voices));
  html += Cell("number bars", "Bars", shown ? std::to_string(row.bars) : "");
  html += Cell("number notes", "Notes", shown ? std::to_string(row.notes) : "");
  html += Cell("number length", "Length", shown ? ClockText(row.seconds) : "");
  html += Cell("status", "Status", "<span class=\"badge\">" + status + "</span>" + Messages(row));
  std::string picture;
  if (!row.roll.empty()) {
    // The picture itself is the link label, leading to the piece's page; row.roll is escaped here,
    // but `name` was escaped above and must not be again.
    picture = Link(row.page, "<img src=\"" + HtmlText(row.roll) + "\" alt=\"Piano roll of " + name +
                                 "\" loading=\"lazy\">");
  }
  html += Cell("picture", "Roll", picture);
  html += Cell("files", "Files", FileLinks(row));
  return html + "</tr>\n";
}

std::string SortButton(std::string_view key, std::string_view label) {
  return "<button type=\"button\" class=\"sort\" data-sort=\"" + std::string(key) + "\">" +
         std::string(label) + "</button>";
}

std::string Summary(const std::vector<PieceRow>& rows) {
  size_t converted = 0;
  // Whatever is not kConverted counts as failed, as in IndexRow: three converted out of five rows
  // gives "3 converted, 2 failed".
  for (const PieceRow& row : rows) converted += row.status == PieceStatus::kConverted ? 1 : 0;
  return std::to_string(converted) + " converted, " + std::to_string(rows.size() - converted) +
         " failed";
}

}  // namespace

std::string IndexPageHtml(const std::vector<PieceRow>& rows) {
  std::string html = PageHead("Pieces", "index");
  html += "<header>\n<h1>Pieces</h1>\n<p id=\"summary\">" + Summary(rows) + "</p>\n";
  html +=
      "<div class=\"tools\"><input id=\"filter\" type=\"search\" placeholder=\"Filter\" "
      "aria-label=\"Filter the pieces\"> <span class=\"sorts\">Sort by " +
      SortButton("name", "name") + SortButton("length", "length") + SortButton("status", "status") +
      "</span></div>\n</header>\n<main>\n";
  html +=
      "<table id=\"pieces\">\n<thead><tr><th>Name</th><th>Title</th><th>Voices</th>"
      "<th>Bars</th><th>Notes</th><th>Length</th><th>Status</th><th>Roll</th><th>Files</th>"
      "</tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < rows.size(); ++i) html += IndexRow(rows[i], i);
  // The script stands after the table because a plain <script> runs as soon as the parser reaches
  // it, when the rows above already exist.
  html += "</tbody>\n</table>\n</main>\n" + Script(kIndexScriptFile) + "</body>\n</html>\n";
  return html;
}

std::string PiecePageHtml(const PieceRow& row, std::string_view roll_svg,
                          std::string_view data_script_file) {
  // Falls back to the name for an untitled piece. Escaped once here, then used in both <title> and
  // <h1>.
  const std::string title = HtmlText(row.title.empty() ? row.name : row.title);
  std::string html = PageHead(title, "piece");
  html += "<header>\n<nav><a href=\"index.html\">All pieces</a></nav>\n<h1>" + title + "</h1>\n";
  html += "<p class=\"facts\">" + HtmlText(row.name) + " · " + std::to_string(row.voices) +
          (row.voices == 1 ? " voice" : " voices") + " · " + std::to_string(row.bars) + " bars · " +
          std::to_string(row.notes) + " notes · " + ClockText(row.seconds) + " · " +
          FileLinks(row) + "</p>\n" + Messages(row) + "</header>\n<main>\n";
  html +=
      "<section id=\"player\" class=\"player\" aria-label=\"Player\">"
      "<button id=\"play\" type=\"button\">Play</button> "
      "<span class=\"clock\"><span id=\"time\">0:00.0</span> / <span id=\"duration\">" +
      ClockText(row.seconds) +
      "</span></span> "
      "<input id=\"seek\" type=\"range\" min=\"0\" step=\"0.01\" value=\"0\" "
      "aria-label=\"Play position\">";
  // The audio element is written only when there is a file for its src; otherwise a note takes its
  // place.
  if (!row.sound.empty()) {
    html += "<audio id=\"sound\" preload=\"auto\" src=\"" + HtmlText(row.sound) + "\"></audio>";
  } else {
    html += "<span class=\"silent\">no sound file: the playhead runs on a clock</span>";
  }
  html += "</section>\n";
  html += "<section class=\"notation-section\"><h2>Notation</h2><div id=\"notation\">";
  // The same test decides further down whether the toolkit script is loaded, so the two must
  // change together.
  html += row.musicxml.empty() ? "<p class=\"silent\">No notation for this piece.</p>"
                               : "<p class=\"silent\">Drawing the notation…</p>";
  html += "</div></section>\n";
  html += "<section class=\"roll-section\"><h2>Piano roll</h2><div id=\"roll\">";
  std::string_view svg = roll_svg;
  // An XML declaration has no place inside an HTML body, so the first line is dropped when it
  // starts with one. With no newline, find() gives npos and npos + 1 wraps to 0, so nothing is
  // removed.
  if (svg.starts_with("<?xml")) svg.remove_prefix(svg.find('\n') + 1);
  // Inserted as markup, not escaped, so that the drawing becomes part of the page; `roll_svg` must
  // therefore be ready SVG.
  html += std::string(svg) + "</div></section>\n</main>\n";
  // Plain scripts run in document order: the piece's data first, then the toolkit if there is
  // notation, and last the page script, which can rely on both and on the elements above.
  html += Script(data_script_file);
  if (!row.musicxml.empty()) html += Script(kToolkitFile);
  html += Script(kPieceScriptFile) + "</body>\n</html>\n";
  return html;
}

}  // namespace pages
