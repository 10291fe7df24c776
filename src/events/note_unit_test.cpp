/*
 * Checks the unit's text for exact, fractional, negative and zero quotients, then the failure when
 * the quotient is too large.
 */
#include "events/note_unit.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

TEST(NoteUnitTest, FromDivisionAndTempoMultiplier) {
  struct Case {
    float division;
    float multiplier;
    const char* text;
  } cases[] = {{240, 1, "120"},    {240, 2, "60"},  {240, 0.5f, "240"}, {240, 3, "40"},
               {240, 0.7f, "171"}, {241, 1, "120"}, {240, -1, "-120"},  {0, 1, "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeNoteUnit(c.division, c.multiplier).text, c.text) << c.multiplier;
  }
  // 240 / 2e-38 is about 1.2e40, above the single-precision limit of about 3.4e38.
  EXPECT_EQ(FailureOf([] { ComputeNoteUnit(240, 1e-38f); }), "Overflow");
}

}  // namespace
}  // namespace mus
