/*
 * Checks the two page builders by searching the returned HTML for exact fragments, so a changed
 * attribute order or space fails a test. Converted() and Failed() make the rows in memory; each
 * test then adjusts the fields it is about, and no site folder is needed.
 */
#include "pages/page_html.h"

#include <gtest/gtest.h>

namespace pages {
namespace {

PieceRow Converted(std::string name, long double seconds) {
  PieceRow row;
  row.name = std::move(name);
  row.title = "MORNING & EVENING";
  row.voices = 2;
  row.bars = 8;
  row.notes = 41;
  row.seconds = seconds;
  row.page = row.name + ".html";
  row.roll = row.name + ".svg";
  row.midi = row.name + ".mid";
  return row;
}

// Leaves the page and file names empty, which is why the index test expects the bare name in its
// cell instead of a link.
PieceRow Failed(std::string name) {
  PieceRow row;
  row.name = std::move(name);
  row.status = PieceStatus::kFailed;
  row.voices = 1;
  // The score line holds angle brackets and a carriage return on purpose, to exercise the
  // escaping.
  row.messages.push_back(
      {Severity::kError, "scores/BAD.MUS", 12, 3, "", "Illegal function call", "L04O4<H>\r"});
  return row;
}

TEST(IndexPageTest, ListsEveryPieceWithItsFactsAndEveryFailureWithItsPlace) {
  PieceRow warned = Converted("TUNE", 65.25L);
  // Column 0 means unknown, so the place expected below ends at the line, "TUNE.MUS:7". The length
  // 65.25 is 652.5 tenths, which rounds to 653 and reads 1:05.3.
  warned.messages.push_back(
      {Severity::kWarning, "TUNE.MUS", 7, 0, "notation", "length code 5 has no note value", ""});
  const std::string html = IndexPageHtml({warned, Failed("BAD")});
  EXPECT_NE(html.find("<p id=\"summary\">1 converted, 1 failed</p>"), std::string::npos);
  EXPECT_NE(html.find("data-name=\"TUNE\" data-seconds=\"65.250\" data-status=\"converted\""),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"number length\" data-label=\"Length\">1:05.3</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<a href=\"TUNE.mid\">MIDI</a>"), std::string::npos);
  EXPECT_EQ(html.find("sound</a>"), std::string::npos);  // no sound file, no link
  EXPECT_NE(html.find("<li class=\"warning\"><span class=\"where\">TUNE.MUS:7</span>: "
                      "<span class=\"code\">notation</span>"),
            std::string::npos);
  // The failed score: its place with line and column, its line escaped.
  EXPECT_NE(html.find("<td class=\"name\" data-label=\"Name\">BAD</td>"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"where\">scores/BAD.MUS:12:3</span>: <span class=\"text\">"
                      "Illegal function call</span><code class=\"line\">L04O4&lt;H&gt;\u240d"
                      "</code>"),
            std::string::npos);
}

TEST(PiecePageTest, HoldsTheRollInlineAndAPlayerOnlyForASound) {
  PieceRow row = Converted("TUNE", 10);
  row.musicxml = "TUNE.musicxml";
  // The XML declaration suits an SVG file of its own; the page has to drop it and keep the rest.
  const std::string roll = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>roll</svg>\n";
  std::string html = PiecePageHtml(row, roll, "TUNE.data.js");
  EXPECT_NE(html.find("<div id=\"roll\"><svg>roll</svg>\n</div>"), std::string::npos);
  EXPECT_EQ(html.find("<audio"), std::string::npos);
  EXPECT_NE(html.find("the playhead runs on a clock"), std::string::npos);
  // Plain script tags run in document order, so the data script must stand before mus-piece.js.
  const std::string scripts =
      "<script src=\"TUNE.data.js\"></script>\n<script src=\"verovio-toolkit-wasm.js\"></script>\n"
      "<script src=\"mus-piece.js\"></script>\n";
  EXPECT_NE(html.find(scripts), std::string::npos);
  row.sound = "TUNE.wav";
  // The second page reverses both conditions: a sound but no notation.
  row.musicxml.clear();
  html = PiecePageHtml(row, roll, "TUNE.data.js");
  EXPECT_NE(html.find("<audio id=\"sound\" preload=\"auto\" src=\"TUNE.wav\"></audio>"),
            std::string::npos);
  EXPECT_EQ(html.find("verovio"), std::string::npos);  // nothing to draw, nothing loaded
}

}  // namespace
}  // namespace pages
