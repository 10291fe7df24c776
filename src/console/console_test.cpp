/*
 * Runs a console against in-memory outputs and compares the bytes it emits, the column it counts
 * and the answers it returns with exact expected values. The fixture feeds typed lines through a
 * pipe and gathers the transcript in a string output. Small counting outputs show when buffered
 * bytes are really sent, and an output posing as a terminal shows the translation of text bytes.
 * Fixture tests must call Answer first, since it creates the console, and the transcript then
 * keeps growing for the rest of the test.
 */
#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "console/pipe_answers.h"
#include "console/run_time_report.h"
#include "runtime/number_text.h"
#include "runtime/run_time_error.h"

namespace mus {
namespace {

// A console whose answers come through a real pipe, as in the program.
class ConsoleFixture : public ::testing::Test {
 protected:
  // Starts a new console whose answers are `typed`.
  void Answer(const std::string& typed) {
    // The fixture owns the read end, so a test that calls Answer repeatedly closes the earlier
    // pipe here and TearDown closes the last one.
    if (read_end_ >= 0) close(read_end_);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Nothing reads yet, so `typed` must fit in the pipe's own buffer or this write would block
    // for good.
    ASSERT_EQ(write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // With the write end closed, a reader that has used up `typed` sees the end of input instead
    // of waiting for more.
    close(fds[1]);
    read_end_ = fds[0];
    answers_ = std::make_unique<PipeAnswers>(read_end_);
    console_ = std::make_unique<Console>(output_, *answers_);
  }
  void TearDown() override {
    if (read_end_ >= 0) close(read_end_);
  }
  // Null until Answer has run. A later Answer replaces the console, so don't keep this reference
  // across calls.
  Console& console() { return *console_; }
  const std::string& transcript() { return output_.text(); }

  // Declared before the console that refers to it, so it is destroyed after it. Answer doesn't
  // clear it.
  StringOutput output_;
  std::unique_ptr<PipeAnswers> answers_;
  std::unique_ptr<Console> console_;
  int read_end_ = -1;
};

// A number is shown with a trailing blank and, unless negative, a leading one: 1 gives " 1 " while
// -1 gives "-1 ".
TEST_F(ConsoleFixture, ShownItemsContinueTheLine) {
  Answer("");
  console().ShowText("Enter File Name #", false);
  console().ShowNumber(1, false);
  console().ShowText("|", true);
  console().ShowText("OCTAVE + OR - # <", false);
  console().ShowNumber(-1, false);
  console().ShowText("> ", true);
  EXPECT_EQ(transcript(), "Enter File Name # 1 |\nOCTAVE + OR - # <-1 > \n");
}

TEST_F(ConsoleFixture, FitTestAndDeferredWrap) {
  Answer("");
  console().ShowText(std::string(75, 'a'), false);
  console().ShowText("bbbbbb", false);              // 6 do not fit in the 5 left
  // 6 + 74 = 80 columns, and the requested line end is then the only one written: a full row
  // brings no extra blank line.
  console().ShowText(std::string(74, 'c'), true);   // fills column 80 exactly
  console().ShowText(std::string(85, 'd'), false);  // in column 1: written at once, wraps
  console().ShowNumber(12345, true);                // 7 fit in the 75 left
  EXPECT_EQ(transcript(), std::string(75, 'a') + "\nbbbbbb" + std::string(74, 'c') + "\n" +
                              std::string(80, 'd') + "\nddddd 12345 \n");
}

TEST_F(ConsoleFixture, TextAtColumnEightyWaitsForTheNextCharacter) {
  Answer("");
  console().ShowText(std::string(80, 'x'), false);
  EXPECT_EQ(console().used_columns(), 80);
  // An empty text must not trigger the waiting wrap. The "y" does: its line end comes first,
  // leaving 79 columns, which the z's fill exactly.
  console().ShowText("", false);
  console().ShowText("y", false);
  console().ShowText(std::string(79, 'z'), false);
  console().NewLine();
  EXPECT_EQ(transcript(), std::string(80, 'x') + "\ny" + std::string(79, 'z') + "\n");
}

// A score line's echo comes as one call of many texts; each has the fit test
// and the deferred wrap as if it were shown alone.
TEST_F(ConsoleFixture, ManyTextsInOneCallShowAsOneByOne) {
  // Columns by hand: 10 + 12 = 22, so the 70 L's don't fit in the 58 left. Later 68 + 12 = 80, the
  // 81 w's split into 80 and 1, and "END" plus the arrow leaves the cursor at 3 + 12 = 15.
  Answer("");
  std::string long_line(70, 'L');
  std::string wide(81, 'w');
  std::vector<ShownText> texts = {
      {"MLL04O5CMN", false},
      {"   ----->   ", false},
      {long_line, true},  // moves to a new line
      {std::string_view(long_line).substr(0, 68), false},
      {"   ----->   ", false},  // fills column 80 exactly
      {"", true},               // one line end, not two
      {"", false},
      {wide, true},
      {"END", false},
      {"   ----->   ", false},
  };
  console().Show(texts);
  std::string together = transcript();
  StringOutput one_by_one_output;
  Console one_by_one(one_by_one_output, *answers_);
  for (const ShownText& shown : texts) one_by_one.ShowText(shown.text, shown.line_end);
  EXPECT_EQ(together, one_by_one_output.text());
  EXPECT_EQ(together, "MLL04O5CMN   ----->   \n" + long_line + "\n" + long_line.substr(0, 68) +
                          "   ----->   \n" + std::string(80, 'w') + "\nw\nEND   ----->   ");
  EXPECT_EQ(console().used_columns(), 15);
}

// Keeps what it is sent, and how often it was sent something.
class CountingOutput : public ConsoleOutput {
 public:
  explicit CountingOutput(size_t buffer_size) : ConsoleOutput(false, buffer_size) {}
  std::string sent;
  int sends = 0;

 private:
  // Bytes still in the base class's buffer show up in neither member, so a test must call Flush
  // before it compares the complete output.
  void Send(std::string_view bytes) override {
    sent += bytes;
    ++sends;
  }
};

TEST(ConsoleOutputTest, KeepsBytesUntilFlushOrAFullBuffer) {
  CountingOutput output(8);
  output.Write("abc");
  output.WriteText("def");
  EXPECT_EQ(output.sends, 0);
  output.Write("gh");  // fills the buffer exactly
  EXPECT_EQ(output.sends, 0);
  output.Write("i");  // sends the full buffer first
  EXPECT_EQ(output.sent, "abcdefgh");
  output.Write("0123456789");  // larger than the buffer: goes out whole, in order
  EXPECT_EQ(output.sent, "abcdefghi0123456789");
  // An empty write leaves the buffer empty, and Flush sends nothing when nothing is held. The
  // three sends are therefore "abcdefgh", "i" and the ten digits.
  output.Write("");
  output.Flush();
  output.Flush();
  EXPECT_EQ(output.sends, 3);
  output.Write("end");
  output.Flush();
  EXPECT_EQ(output.sent, "abcdefghi0123456789end");
}

TEST(ConsoleOutputTest, APlannedBufferGrowsWithWhatItHolds) {
  CountingOutput output(4096);
  output.Write("abc");
  output.PlanBuffer(1000);  // less than it has: no change
  // 3 + 4093 = 4096 fills the buffer to the last byte without a send, which also shows that the
  // smaller plan didn't shrink it.
  output.Write(std::string(4093, 'd'));
  EXPECT_EQ(output.sends, 0);
  output.PlanBuffer(1 << 20);
  // Only asks for room: without EndText nothing counts as written, so the Write that follows
  // starts at the same place. In all 4096 + 60000 = 64096 bytes are held, and growing must
  // preserve the first 4096.
  EXPECT_NE(output.TextRoom(60000), nullptr);
  output.Write(std::string(60000, 'e'));
  EXPECT_EQ(output.sends, 0);
  output.Flush();
  EXPECT_EQ(output.sends, 1);
  EXPECT_EQ(output.sent, "abc" + std::string(4093, 'd') + std::string(60000, 'e'));

  CountingOutput unbuffered(0);
  unbuffered.PlanBuffer(1 << 20);
  unbuffered.Write("x");
  EXPECT_EQ(unbuffered.sends, 1);
}

// The echo of score lines goes straight into a buffer when each text fits:
// the bytes and the cursor are those of texts shown one by one, whether the
// buffer holds the whole echo, fills up in the middle of it, or is too small
// to take a line's echo at all.
TEST_F(ConsoleFixture, BufferedEchoShowsAsOneByOne) {
  // The last entry completes a full row (68 + 12 = 80) and ends it, so every round starts in
  // column 0 again.
  Answer("");
  const std::string long_line(70, 'L');
  const std::string filling_line(68, 'M');
  const std::vector<std::vector<ShownText>> lines = {
      {{"L16O3C", false},
       {"   ----->   ", false},
       {"0 On ch=1 note=C4 vol=100", true},
       {"        ----->", false},
       {"26 On ch=1 note=C4 vol=0", true}},
      {{long_line, false}, {"   ----->   ", false}, {"30 On ch=1 note=F#4 vol=100", true}},
      {{"MLL04O5EMN", false}, {"   ----->   ", false}},
      {{"", true}},
      {{filling_line, false}, {"   ----->   ", false}, {"", true}},
  };
  // One round is 298 bytes. At 4096 the buffer fills only after many rounds, at 500 it fills at
  // changing places within a round, and at 100 the 111 bytes of the wrapped L line exceed it.
  for (size_t buffer_size : {size_t{4096}, size_t{500}, size_t{100}}) {
    CountingOutput buffered(buffer_size);
    Console echo(buffered, *answers_);
    StringOutput one_by_one_output;
    Console one_by_one(one_by_one_output, *answers_);
    for (int round = 0; round < 20; ++round) {
      for (const std::vector<ShownText>& line : lines) {
        echo.Show(line);
        for (const ShownText& shown : line) one_by_one.ShowText(shown.text, shown.line_end);
        // The column can be compared after each line, but the bytes only after Flush, as some are
        // still in the buffer until then.
        ASSERT_EQ(echo.used_columns(), one_by_one.used_columns()) << buffer_size;
      }
    }
    buffered.Flush();
    EXPECT_EQ(buffered.sent, one_by_one_output.text()) << buffer_size;
  }
}

// Blanks around an unquoted answer are dropped, while quotes keep blanks and commas. A missing
// closing quote takes the rest of the line, and a carriage return before the line end is not part
// of the answer.
TEST_F(ConsoleFixture, TextAnswers) {
  struct Case {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"", ""},
      {"    ", ""},
      {"\"\"", ""},
      {"  Song  ", "Song"},
      {"\"  Song  \"", "  Song  "},
      {"\"a,b\"", "a,b"},
      {"\"open end ", "open end "},
      {"\"x\"   ", "x"},
      {"MiXed Case", "MiXed Case"},
      {"tab\there\r", "tab\there"},
  };
  for (const Case& c : cases) {
    Answer(std::string(c.typed) + "\n");
    EXPECT_EQ(console().AskText(""), c.answer) << c.typed;
  }
}

// An unquoted comma, or text after a closing quote, makes the answer invalid. The redo repeats
// only "? ", not what was shown before the question.
TEST_F(ConsoleFixture, InvalidTextAnswerRedoesWithoutTheShownText) {
  Answer("a,b\n\"x\" y\nfine\n");
  console().ShowText("Enter File Name #", false);
  console().ShowNumber(1, false);
  EXPECT_EQ(console().AskText(""), "fine");
  EXPECT_EQ(transcript(),
            "Enter File Name # 1 ? a,b\n\nRedo from start\n? \"x\" y\n\nRedo from start\n"
            "? fine\n");
}

// 60 + 18 = 78 columns, so the 5 columns of " 100 " move to a new line by themselves: the pieces
// are fitted separately, not as one prompt.
TEST_F(ConsoleFixture, QuestionWithDefaultFitsEachPieceAndRedoesWithoutThem) {
  Answer("a,b\n7\n");
  console().ShowText(std::string(60, 'x'), false);
  EXPECT_EQ(console().AskWithDefault("VOLUME FOR TRACK <", ShownNumber(100)), "7");
  EXPECT_EQ(transcript(),
            std::string(60, 'x') + "VOLUME FOR TRACK <\n 100 > ? a,b\n\nRedo from start\n? 7\n");
}

TEST_F(ConsoleFixture, NumberAnswers) {
  struct Case {
    const char* typed;
    float value;
  } cases[] = {{"", 0},   {"2.5", 2.5f},  {"1 0", 10},   {"&H10", 16},
               {"5%", 5}, {"  -3  ", -3}, {"0.7", 0.7f}, {"1E38", 1e38f}};
  for (const Case& c : cases) {
    Answer(std::string(c.typed) + "\n");
    EXPECT_EQ(console().AskNumber("N "), c.value) << c.typed;
  }
}

// Unlike a text question, a number question is repeated in full on each redo. 1E39 is beyond the
// range of a float, and a fraction with % is a mismatch although 5% is accepted; both are reported
// and asked again rather than thrown to the caller.
TEST_F(ConsoleFixture, NumberRedoSequenceWithCaughtFailures) {
  Answer("abc\n1,2\n1E39\n1.5%\n2\n");
  EXPECT_EQ(console().AskNumber("Enter TEMPO multiplier <1> "), 2);
  const std::string q = "Enter TEMPO multiplier <1> ? ";
  EXPECT_EQ(transcript(), q + "abc\n\nRedo from start\n" + q + "1,2\n\nRedo from start\n" + q +
                              "1E39\n\nOverflow\nRedo from start\n" + q +
                              "1.5%\n\nType mismatch\nRedo from start\n" + q + "2\n");
}

// The answer is cut from 300 to 255 characters. The prompt ends at column 72, so the echo splits
// into 8 + 80 + 80 + 80 + 7 = 255.
TEST_F(ConsoleFixture, PipedAnswerIsCutEchoedAndWrapped) {
  Answer(std::string(300, 'k') + "\r\n");
  console().ShowText(std::string(70, '>'), false);
  EXPECT_EQ(console().AskText(""), std::string(255, 'k'));
  EXPECT_EQ(transcript(), std::string(70, '>') + "? " + std::string(8, 'k') + "\n" +
                              std::string(80, 'k') + "\n" + std::string(80, 'k') + "\n" +
                              std::string(80, 'k') + "\n" + std::string(7, 'k') + "\n");
}

TEST_F(ConsoleFixture, LastLineWithoutLineEndCountsThenInputPastEnd) {
  Answer("last");
  EXPECT_EQ(console().AskText(""), "last");
  try {
    console().AskText("");
    FAIL() << "no failure";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.message(), "Input past end");
  }
}

TEST_F(ConsoleFixture, ReportLineAndExitStatus) {
  Answer("");
  console().ShowText("P4   ----->   ", false);
  bool closed = false;
  RunTimeError error("Division by zero");
  // The null last argument means no wait for a key. The unfinished score line is ended before the
  // message, so the report starts in column 1.
  int status = ReportRunTimeError(
      console(), error, [&] { closed = true; }, nullptr);
  EXPECT_TRUE(closed);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(transcript(), "P4   ----->   \nDivision by zero in module MUS      at address " +
                              error.Address() + "\n");
  EXPECT_EQ(error.Address().size(), 9u);
  EXPECT_EQ(error.Address()[4], ':');
}

TEST_F(ConsoleFixture, ReportOnATerminalWaitsForAKey) {
  Answer("");
  bool waited = false;
  // The wait is asked for by passing a callback; the fixture's output itself is not a terminal.
  ReportRunTimeError(
      console(), RunTimeError("Overflow"), [] {}, [&] { waited = true; });
  EXPECT_TRUE(waited);
  EXPECT_NE(transcript().find("\n\nHit any key to return to system\n"), std::string::npos);
}

// For consoles that only show text: a question would fail at once instead of blocking.
class NoAnswers : public AnswerSource {
 public:
  std::string ReadAnswer(Console&) override { throw RunTimeError("Input past end"); }
};

// On a terminal the text bytes show as their code page 437 characters, one
// column each (the wrap counts them, not their UTF-8 bytes); the console's
// own line ends and clear screen stay what they are.
TEST(ConsoleShownText, OnATerminalEveryTextByteIsACodePage437Character) {
  StringOutput output(/*is_terminal=*/true);
  NoAnswers answers;
  Console console(output, answers);
  console.ClearScreen();
  // The length is given because the text holds a zero byte, where a plain literal would be cut
  // off.
  console.ShowText(std::string("L08O4C\x1b]0;T\x07\n\r\0\x7f\x82\xff", 18), true);
  console.ShowText(std::string(75, 'x'), false);
  // Unlike ShowText, this doesn't move the whole text to a new line when it won't fit: 5 blocks
  // fill the row and 5 go below. Each block is 3 bytes in UTF-8, hence the factor in the expected
  // text.
  console.WriteWrapped(std::string(10, '\xdb'));
  console.NewLine();
  std::string blocks;
  for (int i = 0; i < 10; ++i) blocks += "█";
  EXPECT_EQ(output.text(), "\x1b[H\x1b[2JL08O4C←]0;T•◙♪\u2007⌂é\u00a0\n" + std::string(75, 'x') +
                               blocks.substr(0, size_t{5} * 3) + "\n" +
                               blocks.substr(size_t{5} * 3) + "\n");
}

// In a pipe or a file every byte goes out as it is, whatever it is.
TEST(ConsoleShownText, ElsewhereEveryByteStaysAsItIs) {
  StringOutput output(/*is_terminal=*/false);
  NoAnswers answers;
  Console console(output, answers);
  std::string all_bytes;
  for (int byte = 0; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
  // Line feed and carriage return inside the text count as one column like any other byte, so the
  // rows are 80 + 80 + 80 + 16.
  console.ShowText(all_bytes, true);
  EXPECT_EQ(output.text(), all_bytes.substr(0, 80) + "\n" + all_bytes.substr(80, 80) + "\n" +
                               all_bytes.substr(160, 80) + "\n" + all_bytes.substr(240) + "\n");
}

TEST(RunTimeErrorTest, AddressIsTheSameForTheSamePlaceOnly) {
  // Both calls construct the error at this one place, so their addresses agree. The same message
  // raised elsewhere must differ, so the address can't come from the message alone.
  auto raise_here = [] { return RunTimeError("Overflow"); };
  EXPECT_EQ(raise_here().Address(), raise_here().Address());
  EXPECT_NE(RunTimeError("Overflow").Address(), raise_here().Address());
  for (char c : raise_here().Address()) {
    EXPECT_TRUE(c == ':' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  }
}

}  // namespace
}  // namespace mus
