/*
 * Checks that french_number writes an unsigned integer in decimal with U+202F between groups of
 * three digits, from zero to the largest 64-bit value.
 */
#include "zephane/text/french_number.h"

#include <gtest/gtest.h>

namespace zephane::text {
namespace {

TEST(FrenchNumber, GroupsDigitsByThreeWithNarrowNoBreakSpaces) {
  EXPECT_EQ(french_number(0), "0");
  EXPECT_EQ(french_number(999), "999");
  EXPECT_EQ(french_number(1000), "1\u202F000");
  EXPECT_EQ(french_number(139997), "139\u202F997");
  EXPECT_EQ(french_number(18446744073709551615u),
            "18\u202F446\u202F744\u202F073\u202F709\u202F551\u202F615");
}

}  // namespace
}  // namespace zephane::text
