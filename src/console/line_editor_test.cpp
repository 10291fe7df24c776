/*
 * Drives LineEditor with scripted key bytes and checks both the returned text and the screen a
 * terminal would show. EditRun ties the parts together: it puts the prompt on the emulated screen,
 * ScriptedKeys feeds the editor, and ScreenOutput passes the editor's bytes on to that screen.
 * ExpectShownWithCursorAfter then compares the screen with the rows LaidOut computes from the
 * text. Where a script is cut into chunks matters, since a pause is what tells a lone Esc from the
 * start of a sequence.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "support/screen_emulator.h"
#include "support/terminal_keys.h"

namespace mus {
namespace {

using test_support::kBackspace;
using test_support::kBreak;
using test_support::kDelete;
using test_support::kDown;
using test_support::kEnd;
using test_support::kEraseToEnd;
using test_support::kEscape;
using test_support::kHome;
using test_support::kInsert;
using test_support::kLeft;
using test_support::kRight;
using test_support::kUp;
using test_support::kWordLeft;
using test_support::kWordRight;
using test_support::Repeat;
using test_support::ScreenEmulator;

// Plays chunks of key bytes; between two chunks the typist pauses longer
// than any short wait of the editor. `on_pause` sees each pause.
class ScriptedKeys : public KeyInput {
 public:
  ScriptedKeys(std::vector<std::string> chunks, std::function<void()> on_pause)
      : chunks_(std::move(chunks)), on_pause_(std::move(on_pause)) {}

  // Only a read that may wait forever moves on to the next chunk; a timed read at a chunk's end
  // reports kTimedOut and changes nothing. With {"abc" + Esc, "xy\r"}, the short wait after Esc
  // times out and the next unlimited read returns 'x'.
  int ReadByte(int timeout_ms) override {
    while (chunk_ < chunks_.size() && next_ == chunks_[chunk_].size()) {
      if (timeout_ms != kWaitForever) return kTimedOut;
      ++chunk_;
      next_ = 0;
      // The editor has taken every byte of the finished chunk by now. The last chunk gets a pause
      // too if the editor reads on.
      if (on_pause_) on_pause_();
    }
    if (chunk_ == chunks_.size()) return kEndOfInput;
    return static_cast<unsigned char>(chunks_[chunk_][next_++]);
  }

 private:
  std::vector<std::string> chunks_;
  std::function<void()> on_pause_;
  size_t chunk_ = 0;
  size_t next_ = 0;
};

// Shows the editor's bytes on a screen as it writes them.
class ScreenOutput : public ConsoleOutput {
 public:
  explicit ScreenOutput(ScreenEmulator& screen) : ConsoleOutput(true, 0), screen_(screen) {}
  const std::string& bytes() const { return bytes_; }

 private:
  void Send(std::string_view bytes) override {
    screen_.Feed(bytes);
    bytes_.append(bytes);
  }

  ScreenEmulator& screen_;
  std::string bytes_;
};

// An edit whose field starts after `start` prompt characters; `on_pause`
// may look at the screen whenever the typist pauses.
struct EditRun {
  EditRun(int start, int width = 80) : start(start), screen(width, 1000), output(screen) {
    // The prompt goes to the screen directly, not through `output`, so bytes() holds the editor's
    // own output alone.
    screen.Feed(std::string(start, 'P'));
  }
  EditResult Run(std::vector<std::string> chunks, std::function<void()> on_pause = {}) {
    ScriptedKeys keys(std::move(chunks), std::move(on_pause));
    return LineEditor(keys, output).Edit(start);
  }

  int start;
  // Declared before `output`, which keeps a reference to it.
  ScreenEmulator screen;
  ScreenOutput output;
};

// The rows the prompt and `text` take on an 80-column layout, as the
// terminal shows them: each byte as its code page 437 character.
std::vector<std::string> LaidOut(int start, const std::string& text) {
  std::string all = std::string(start, 'P') + text;
  std::vector<std::string> rows;
  // The second condition gives an empty prompt and text one empty row. A full last row adds no
  // other: 80 bytes give one row, 81 give two.
  for (size_t at = 0; at < all.size() || rows.empty(); at += 80) {
    std::string row = all.substr(at, 80);
    // For a row of blanks alone the search gives npos, and npos + 1 is 0, so the row is erased
    // whole. Only byte 32 is trimmed, not bytes 0 or 255.
    row.erase(row.find_last_not_of(' ') + 1);
    std::string shown;
    for (char byte : row) shown += Cp437Utf8(static_cast<unsigned char>(byte));
    rows.push_back(shown);
  }
  return rows;
}

// The screen shows exactly the prompt and `text`, and the cursor stands
// right after the text: a line end written now starts the next row.
void ExpectShownWithCursorAfter(const EditRun& run, const std::string& text) {
  std::vector<std::string> rows = LaidOut(run.start, text);
  // Runs over the longer of the two, so that leftovers below the text count as a failure.
  for (int row = 0; row < std::max(static_cast<int>(rows.size()), run.screen.row_count()); ++row) {
    std::string expected = row < static_cast<int>(rows.size()) ? rows[row] : "";
    EXPECT_EQ(run.screen.Row(row), expected) << "row " << row;
  }
  // front() is evaluated only when the check fails, thus never on an empty list.
  EXPECT_TRUE(run.screen.unexpected().empty()) << run.screen.unexpected().front();
  int end = run.start + static_cast<int>(text.size());
  // Away from a row's end the cursor has one right place: start 79 with "ab" gives end 81, which
  // is row 1, column 1. An `end` of 0 has filled no row.
  if (end % 80 != 0 || end == 0) {
    EXPECT_EQ(run.screen.cursor_row(), end / 80);
    EXPECT_EQ(run.screen.cursor_column(), end % 80);
    EXPECT_FALSE(run.screen.wrap_waiting());
    return;
  }
  // After a full row the cursor may be waiting in column 80, so its effect is checked instead.
  // With end 80 a line end must lead to row 1; a cursor already on row 1 would go on to row 2.
  ScreenEmulator after_line_end = run.screen;
  after_line_end.Feed("\r\n");
  EXPECT_EQ(after_line_end.cursor_row(), end / 80) << "the text's row ends in column 80";
  EXPECT_EQ(after_line_end.cursor_column(), 0);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> chunks;
  std::string answer;
  int beeps = 0;
};

// Failing cases name themselves rather than print their bytes.
void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.name; }

const std::string kFull(255, 'x');

// Each answer must hold for every start column, so tab stops count from the field's start, not
// from the screen's edge. In "TabStopsAtLimit" the next stop after 250 characters is 256, but the
// text may hold only 255, so Tab adds five blanks and beeps; Left then steps onto the last blank
// and "y" replaces it. Esc deletes the line only at the end of a chunk; with "x" right behind it,
// it is an ignored Alt key.
const KeyCase kKeyCases[] = {
    {"TypedAsIs", {"Hello world\r"}, "Hello world"},
    {"TypedCharactersAreTheirBytes", {"aéÿÇ╬z\r"}, "a\x82\x98\x80\xcez"},
    {"GlyphsTypeControlBytes", {"☺←⌂\r"}, "\x01\x1b\x7f"},
    {"BlanksAreByte32", {"a b\u2007c\u00a0\r"}, std::string("a b\0c\xff", 6)},
    {"OutsideCodePageRefused", {"a€ā😀b\r"}, "ab", 3},
    {"BackspaceDeletesWholeCharacter", {"aé" + kBackspace + "\r"}, "a"},
    {"DelDeletesWholeCharacter", {"éa" + kHome + kDelete + "\r"}, "a"},
    {"OverwriteWithCharacter", {"xyz" + kHome + "é\r"}, "\x82yz"},
    {"CutSequenceRefusedNextKeyKept", {"a\xc3z\xe2\x98" + kLeft + "\xc3\r"}, "az", 3},
    {"StrayContinuationRefused", {"a\xa9\xbfz\r"}, "az", 2},
    {"OverlongAndOutOfRangeRefused", {"\xc0\x81\xe0\x81\x81\xf4\x90\x80\x80\xf8z\r"}, "z", 5},
    {"AltCharacterIgnoredWhole", {"a\x1béb\r"}, "ab"},
    {"OverwriteFirst", {"abc" + kLeft + kLeft + "X\r"}, "aXc"},
    {"InsToggles", {"abc" + kLeft + kLeft + kInsert + "XY\r"}, "aXYbc"},
    {"InsTwiceOverwrites", {"abc" + kLeft + kLeft + kInsert + kInsert + "X\r"}, "aXc"},
    {"EnterAnywhere", {"abc" + kHome + "\r"}, "abc"},
    {"EnterAsLineFeed", {"abc\n"}, "abc"},
    {"LongestAnswer", {kFull + "y\r"}, kFull, 1},
    {"InsertIntoFullLine", {kFull + kHome + kInsert + "y\r"}, kFull, 1},
    {"OverwriteInFullLine", {kFull + kHome + "y\r"}, "y" + kFull.substr(1)},
    {"BackspaceDeletesLeft", {"abcd" + kLeft + kBackspace + "\r"}, "abd"},
    {"CtrlHIsBackspace", {"abcd\b\r"}, "abc"},
    {"BackspaceAtStart", {"ab" + kHome + kBackspace + "X\r"}, "Xb"},
    {"DelAtCursor", {"abcd" + kHome + kRight + kDelete + "\r"}, "acd"},
    {"DelAtEnd", {"ab" + kDelete + "\r"}, "ab"},
    {"LeftStopsAtStart", {"ab" + Repeat(kLeft, 5) + "X\r"}, "Xb"},
    {"RightMoves", {"abc" + kHome + kRight + "X\r"}, "aXc"},
    {"RightAtEndTypesBlank", {"ab" + kRight + kRight + "c\r"}, "ab  c"},
    {"RightStopsAtLimit", {kFull + kRight + "\r"}, kFull, 1},
    {"SingleShiftArrows", {"abc\x1bOD\x1bOD\x1bOCX\r"}, "abX"},
    {"WordRightToNextWord", {"one two three" + kHome + kWordRight + "X\r"}, "one Xwo three"},
    {"WordRightFromInsideWord", {"one two" + kHome + kRight + kWordRight + "X\r"}, "one Xwo"},
    {"WordRightPastPunctuation", {"ab--cd" + kHome + kWordRight + "X\r"}, "ab--Xd"},
    {"WordRightAtLastWordGoesToEnd",
     {"one two" + kHome + kWordRight + kWordRight + "X\r"},
     "one twoX"},
    {"WordRightCsi5", {"one two" + kHome + "\x1b[5C" + "X\r"}, "one Xwo"},
    {"WordRightSs3", {"one two" + kHome + "\x1bO5C" + "X\r"}, "one Xwo"},
    {"WordLeftToWordStart", {"one two three" + kWordLeft + "X\r"}, "one two Xhree"},
    {"WordLeftSkipsBlanksFirst", {"one two  " + kWordLeft + "X\r"}, "one Xwo  "},
    {"WordLeftFromInsideWord", {"one two" + kLeft + kWordLeft + "X\r"}, "one Xwo"},
    {"WordLeftToStart", {"  one" + kWordLeft + kWordLeft + "X\r"}, "X one"},
    {"WordLeftCsi5", {"one two" + std::string("\x1b[5D") + "X\r"}, "one Xwo"},
    {"WordLeftSs3", {"one two" + std::string("\x1bO5D") + "X\r"}, "one Xwo"},
    {"HomeCsiH", {"abc" + kHome + "X\r"}, "Xbc"},
    {"HomeSs3H", {"abc\x1bOHX\r"}, "Xbc"},
    {"HomeTilde1", {"abc\x1b[1~X\r"}, "Xbc"},
    {"HomeTilde7", {"abc\x1b[7~X\r"}, "Xbc"},
    {"EndCsiF", {"abc" + kHome + kEnd + "X\r"}, "abcX"},
    {"EndSs3F", {"abc" + kHome + "\x1bOFX\r"}, "abcX"},
    {"EndTilde4", {"abc" + kHome + "\x1b[4~X\r"}, "abcX"},
    {"EndTilde8", {"abc" + kHome + "\x1b[8~X\r"}, "abcX"},
    {"CtrlEndCsiF", {"abcdef" + kHome + kRight + kRight + kEraseToEnd + "Z\r"}, "abZ"},
    {"CtrlEndTilde4", {"abcdef" + kHome + kRight + kRight + "\x1b[4;5~Z\r"}, "abZ"},
    {"CtrlEndTilde8", {"abcdef" + kHome + kRight + kRight + "\x1b[8;5~Z\r"}, "abZ"},
    {"EscAloneDeletesLine", {"abc" + kLeft + kEscape, "xy\r"}, "xy"},
    {"EscAtEndOfScriptDeletesLine", {"abc" + kEscape, "\r"}, ""},
    {"AltKeyIgnored", {"ab\x1bxc\r"}, "abc"},
    {"EscBeforeEscStartsTheSequence", {"ab\x1b\x1b[Dc\r"}, "ac"},
    {"TabToNextMultipleOf8", {"ab\tc\r"}, "ab      c"},
    {"TabAtMultipleOf8", {"abcdefgh\tc\r"}, "abcdefgh        c"},
    {"TabOverwrites", {"abcdefghijk" + kHome + kRight + "\t\r"}, "a       ijk"},
    {"TabInserts", {"abc" + kHome + kRight + kInsert + "\t\r"}, "a       bc"},
    {"TabStopsAtLimit",
     {std::string(250, 'x') + "\t" + kLeft + "y\r"},
     std::string(250, 'x') + "    y",
     1},
    {"UpDownBeep", {"ab" + kUp + kDown + "\x1bOA\x1bOB" + "c\r"}, "abc", 4},
    {"ControlBytesIgnored", {"a\x01\x02\x1a" + std::string(1, '\0') + "b\r"}, "ab"},
    {"CtrlDOnTextIgnored", {"a\x04" + kHome + "\x04z\r"}, "z"},
    {"UnknownSequencesIgnored", {"a\x1b[15~\x1b[1;2D\x1b[200~\x1bOPb\r"}, "ab"},
    {"ControlByteCutsSequence", {"ab\x1b[1\r"}, "ab"},
};

class LineEditorKeys : public testing::TestWithParam<std::tuple<KeyCase, int>> {};

// Every key case, with the field starting at the left margin, mid-row, on
// the row's last column and after a full row: the answer and what the
// screen shows agree, and the cursor ends right after the text.
TEST_P(LineEditorKeys, AnswerAndScreenAgree) {
  const auto& [key_case, start] = GetParam();
  EditRun run(start);
  EditResult result = run.Run(key_case.chunks);
  // A table script has to end with an Enter key to pass this.
  EXPECT_EQ(result.ending, EditResult::Ending::kEnter);
  EXPECT_EQ(result.text, key_case.answer);
  EXPECT_EQ(run.screen.beeps(), key_case.beeps);
  ExpectShownWithCursorAfter(run, result.text);
}

// Runs each case at each start. From 79 the first character fills column 80 and the second opens
// the next row; from 80 the text begins on the row below the prompt.
INSTANTIATE_TEST_SUITE_P(Table, LineEditorKeys,
                         testing::Combine(testing::ValuesIn(kKeyCases),
                                          testing::Values(0, 37, 79, 80)),
                         [](const testing::TestParamInfo<LineEditorKeys::ParamType>& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, so the case names must be too. "TypedAsIs" from 37
                           // becomes "TypedAsIs_at37".
                           return std::string(std::get<0>(info.param).name) + "_at" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Home leaves the cursor on "a", so the final check shows that both endings move it behind the
// text. The second script has no Enter and simply runs out.
TEST(LineEditorEnding, BreakAndEndOfInputKeepTheTextShown) {
  struct Case {
    std::vector<std::string> chunks;
    EditResult::Ending ending;
  };
  // NOLINTNEXTLINE(performance-inefficient-string-concatenation): two key texts, built once.
  for (const Case& c : {Case{{"ab" + kHome + kBreak}, EditResult::Ending::kBreak},
                        Case{{"ab" + kHome}, EditResult::Ending::kEndOfInput}}) {
    EditRun run(75);
    EditResult result = run.Run(c.chunks);
    EXPECT_EQ(result.ending, c.ending);
    EXPECT_EQ(result.text, "ab");
    ExpectShownWithCursorAfter(run, "ab");
  }
}

// Ctrl+D ends the input on an empty answer, also one emptied by editing;
// the keys after it are not read.
TEST(LineEditorEnding, CtrlDOnAnEmptyAnswerEndsTheInput) {
  // If Ctrl+D were passed over, the "x\r" behind it would come back as the answer "x" with kEnter.
  // Esc closes its chunk so that it acts alone and empties the line.
  const std::vector<std::string> kTyped[] = {
      {"\x04x\r"}, {"ab" + kEscape, "\x04x\r"}, {"é" + kBackspace + "\x04x\r"}};
  for (const std::vector<std::string>& chunks : kTyped) {
    EditRun run(75);
    EditResult result = run.Run(chunks);
    EXPECT_EQ(result.ending, EditResult::Ending::kEndOfInput);
    EXPECT_EQ(result.text, "");
    ExpectShownWithCursorAfter(run, "");
  }
}

// Where the terminal cursor stands at each pause, across the row boundary.
TEST(LineEditorCursor, FollowsTheEditAcrossTheWrap) {
  EditRun run(75);
  std::vector<std::tuple<int, int, bool>> seen;
  // A terminal that has just filled the last column keeps the cursor there until the next
  // character, so only the third value tells "after e" from "before e".
  auto note = [&] {
    seen.emplace_back(run.screen.cursor_row(), run.screen.cursor_column(),
                      run.screen.wrap_waiting());
  };
  // Each key is its own chunk to get a pause after it. Enter ends the edit without a further read,
  // so ten chunks give nine entries.
  run.Run({"abcde", "f", kLeft, kLeft, kRight, kHome, kEnd, kBackspace, kBackspace, "\r"}, note);
  std::vector<std::tuple<int, int, bool>> expected = {
      {0, 79, true},   // "e" landed in column 80: the cursor waits there
      {1, 1, false},   // "f" went to the next row
      {1, 0, false},   // before "f"
      {0, 79, false},  // before "e", on the row above
      {1, 0, false},   // Right: before "f" again
      {0, 75, false},  // Home
      {1, 1, false},   // End
      {0, 79, true},   // Backspace deleted "f": after "e", the wrap waiting
      {0, 79, false},  // Backspace deleted "e"
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(run.screen.Row(0), std::string(75, 'P') + "abcd");
  EXPECT_EQ(run.screen.Row(1), "");
}

TEST(LineEditorCursor, EmptyFieldAfterFullRowStaysOnThatRow) {
  // The "a" lands at the left edge of row 1, and deleting it must take the cursor back to the end
  // of the prompt's row, or the next line end would reach row 2.
  EditRun run(80);
  EditResult result = run.Run({"a", kBackspace, "\r"});
  EXPECT_EQ(result.text, "");
  ExpectShownWithCursorAfter(run, "");
}

// The layout is the console's 80 columns on a wider terminal too.
TEST(LineEditorLayout, WrapsAtColumn80OnAWiderTerminal) {
  EditRun run(70, 100);
  // These 60 characters start at column 70. 45 steps left stop at index 15, where "XY" goes in;
  // the word step then passes 15 "a" and the "-", and "Z" is inserted because insert mode is still
  // on. Of the 63 characters, 10 fit on the first row and 53 on the second.
  std::string text = std::string(30, 'a') + "-" + std::string(29, 'b');
  EditResult result = run.Run({text + Repeat(kLeft, 45) + kInsert + "XY" + kWordRight + "Z\r"});
  std::string expected =
      std::string(15, 'a') + "XY" + std::string(15, 'a') + "-Z" + std::string(29, 'b');
  ASSERT_EQ(result.text, expected);
  std::string all = std::string(70, 'P') + expected;
  EXPECT_EQ(run.screen.Row(0), all.substr(0, 80));
  EXPECT_EQ(run.screen.Row(1), all.substr(80));
  EXPECT_TRUE(run.screen.unexpected().empty());
}

// Overwriting one character of a long line sends that cell, not the line.
TEST(LineEditorRedraw, OverwriteSendsOnlyTheChangedCell) {
  EditRun run(10);
  size_t before = 0;
  run.Run({std::string(200, 'a') + kHome + kRight, "X", "\r"},
          [&] { before = before == 0 ? run.output.bytes().size() : before; });
  // Holds what "X" and the final Enter sent, so neither may repeat an "a".
  std::string last_key = run.output.bytes().substr(before);
  EXPECT_EQ(std::count(last_key.begin(), last_key.end(), 'X'), 1);
  EXPECT_EQ(last_key.find('a'), std::string::npos) << last_key;
}

// Random edits with random field starts: whatever the keys, the screen
// ends up showing exactly the returned text.
TEST(LineEditorRedraw, RandomEditsLeaveTheScreenRight) {
  const std::vector<std::string> keys = {"a",
                                         "b",
                                         " ",
                                         "-",
                                         "\t",
                                         kLeft,
                                         kRight,
                                         kWordLeft,
                                         kWordRight,
                                         kHome,
                                         kEnd,
                                         kInsert,
                                         kDelete,
                                         kBackspace,
                                         kEraseToEnd,
                                         kUp,
                                         std::string(40, 'w'),
                                         std::string(90, 'l')};
  // The fixed seed repeats the same rounds with the same standard library, so a reported round can
  // be run again.
  std::mt19937 random(20240607);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> chunks(1);
    int key_count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < key_count; ++i) {
      if (random() % 25 == 0) {
        // Esc gets a chunk to itself and a fresh one after it; joined to the next key it would be
        // read as Alt or a sequence. "a", Esc, "b" become {"a", Esc, "b\r"}.
        chunks.push_back(kEscape);
        chunks.emplace_back();
      } else {
        chunks.back() += keys[random() % keys.size()];
      }
    }
    chunks.back() += "\r";
    EditRun run(std::uniform_int_distribution<int>(0, 80)(random));
    EditResult result = run.Run(chunks);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectShownWithCursorAfter(run, result.text);
    // The checks above don't stop the test, so this ends it at the first bad round.
    ASSERT_FALSE(testing::Test::HasFailure());
  }
}

}  // namespace
}  // namespace mus
