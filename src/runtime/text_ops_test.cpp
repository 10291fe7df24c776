/*
 * Checks how texts are cut at their ends and which counts and starts are refused. Too large a
 * count is no failure; a negative one is.
 */
#include "runtime/text_ops.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

bool IsIllegal(const std::function<void()>& action) {
  return FailureOf(action) == "Illegal function call";
}

TEST(TextOpsTest, PartsCutAtTheEnds) {
  EXPECT_EQ(LeftPart("L08O4C", 5), "L08O4");
  EXPECT_EQ(LeftPart("abc", 9), "abc");
  EXPECT_EQ(LeftPart("abc", 0), "");
  EXPECT_EQ(RightPart("P04", 2), "04");
  EXPECT_EQ(RightPart("P", 2), "P");
  // Positions are 1-based: start 4 is offset 3, the "0".
  EXPECT_EQ(MiddlePart("MLL08O4D", 4, 2), "08");
  EXPECT_EQ(MiddlePart("abc", 3, 5), "c");
  EXPECT_EQ(MiddlePart("abc", 4, 1), "");
  // Without the early return for a start past the end, substr would throw std::out_of_range here.
  EXPECT_EQ(MiddlePart("abc", 99, 1), "");
}

TEST(TextOpsTest, IllegalFunctionCalls) {
  EXPECT_TRUE(IsIllegal([] { LeftPart("abc", -1); }));
  EXPECT_TRUE(IsIllegal([] { RightPart("abc", -1); }));
  EXPECT_TRUE(IsIllegal([] { MiddlePart("abc", 0, 1); }));
  EXPECT_TRUE(IsIllegal([] { MiddlePart("abc", 1, -1); }));
}

}  // namespace
}  // namespace mus
