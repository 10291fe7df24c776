#include "cli/diagnostic_format.h"

#include <gtest/gtest.h>

namespace mus {
namespace {

// The values are given by position and so depend on the order of Diagnostic's members.
Diagnostic Problem(int column, int end_column, std::optional<std::string> line) {
  return {"a.mus", 4, column, end_column, Severity::kWarning, "code", "what", std::move(line)};
}

// The caret stands under the field as the line shows it, control bytes
// escaped; a field past the end of the line still gets one caret.
TEST(DiagnosticFormatTest, CaretFollowsTheShownLine) {
  // In the third case the tab and the byte 0x01 are shown as two and four characters, so the caret
  // stands behind 4 + 6 = 10 blanks.
  struct Case {
    int column;
    int end_column;
    std::string line;
    std::string shown;
  } cases[] = {
      {2, 3, "L0XO4C", "    L0XO4C\n     ^~\n"},
      {1, 1, "L", "    L\n    ^\n"},
      {3, 4,
       "\t\x01"
       "AB",
       "    \\t\\x01AB\n          ^~\n"},
      {2, 2, "\tC", "    \\tC\n      ^\n"},
      {7, 7, "L04O4", "    L04O4\n         ^\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDiagnostic(Problem(c.column, c.end_column, c.line)),
              "a.mus:4:" + std::to_string(c.column) + ": warning: what\n" + c.shown)
        << c.line;
  }
  EXPECT_EQ(FormatDiagnostic(Problem(0, 0, std::nullopt)), "a.mus:4: warning: what\n");
  Diagnostic whole_file = Problem(0, 0, std::nullopt);
  whole_file.line = 0;
  whole_file.severity = Severity::kError;
  EXPECT_EQ(FormatDiagnostic(whole_file), "a.mus: error: what\n");
}

TEST(DiagnosticFormatTest, JsonKeepsUtf8AndEscapesTheRest) {
  Diagnostic problem = Problem(1, 2, "L\xC3\xA9\"\\\x01\xE9");
  problem.path = "d\r.mus";
  EXPECT_EQ(FormatDiagnosticJson(problem),
            "{\"file\":\"d\\u000d.mus\",\"line\":4,\"column\":1,\"end_column\":2,"
            "\"severity\":\"warning\",\"code\":\"code\",\"message\":\"what\","
            "\"line_text\":\"L\xC3\xA9\\\"\\\\\\u0001\\u00e9\"}\n");
  const std::string unknown_line = FormatDiagnosticJson(Problem(0, 0, std::nullopt));
  EXPECT_TRUE(unknown_line.ends_with(",\"line_text\":null}\n")) << unknown_line;
}

TEST(DiagnosticFormatTest, SummaryCountsInWords) {
  EXPECT_EQ(FormatSummary(0, 0, 1), "0 errors, 0 warnings in 1 file\n");
  EXPECT_EQ(FormatSummary(1, 1, 2), "1 error, 1 warning in 2 files\n");
  EXPECT_EQ(FormatSummary(12, 3, 0), "12 errors, 3 warnings in 0 files\n");
}

}  // namespace
}  // namespace mus
