#include "pages/html_text.h"

#include <gtest/gtest.h>

namespace pages {
namespace {

TEST(JsStringTest, EscapesWhatWouldEndTheStringOrTheScript) {
  const struct {
    std::string_view text;
    std::string_view literal;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
      {"a\nb\r\tc\x7f", "\"a\\nb\\u000d\\u0009c\\u007f\""},
      {"&amp;", "\"\\u0026amp;\""},
      {"line\u2028para\u2029", "\"line\\u2028para\\u2029\""},    // line ends to JavaScript
      {"\u00e9\u266d\U0001F3B5", "\"\u00e9\u266d\U0001F3B5\""},  // valid UTF-8 stays
      {"\x80x", "\"\\ufffdx\""},                                 // a lone continuation byte
      {"\xc0\x80", "\"\\ufffd\\ufffd\""},                        // overlong NUL
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},                        // cut short at the end
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(JsString(c.text), c.literal) << c.text;
}

TEST(HtmlTextTest, ScoreBytesBecomeSafeText) {
  EXPECT_EQ(HtmlText("<b>\"R&B\"</b>"), "&lt;b&gt;&quot;R&amp;B&quot;&lt;/b&gt;");
  EXPECT_EQ(HtmlText("\x81\x1a"), "\u00fc\u241a");  // code page 437, a control picture
}

}  // namespace
}  // namespace pages
