/*
 * Holds content_number to what snprintf gives: printed() is the reference, run over chosen edge
 * values and then over 600,000 floats from a generator with a fixed seed, so that a failure comes
 * back on the next run. The last test covers append_content_number, which must add to the string
 * it is given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "pdf/content_operators.h"

namespace zephane::pdf::detail {
namespace {

// What the content writers wrote before their integer path: printf's "%.4f", trailing zeros
// and a bare point dropped, "0" for what rounds to nothing or is not a number.
std::string printed(double value) {
  // Settled before printing: "%.4f" turns -0.00001 into "-0.0000", which the trimming below would
  // leave as "-0".
  if (!std::isfinite(value) || std::fabs(value) < 0.00005) return "0";
  char text[400];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out(text);
  // Trimming stops at the point, so "100.0000" becomes "100." and keeps the zeros of the whole
  // part.
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  return out;
}

TEST(ContentNumber, WritesWhatPrintfWrote) {
  const double cases[] = {0.0,
                          -0.0,
                          0.00004,
                          0.00005,
                          -0.00005,
                          0.00006,
                          -0.00006,
                          0.00015,
                          0.00025,
                          -0.00025,
                          1.0,
                          -1.0,
                          0.5,
                          12.125,
                          595.2756,
                          841.8898,
                          1e-3,
                          99999.99995,
                          1e11,
                          1e12,
                          -1e12,
                          3.4e38,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          0.1,
                          0.30000001192092896};
  for (const double value : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(content_number(value), printed(value));
  }
  // Float points of every size, ties on the fourth decimal among them.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> page(-2000.0f, 2000.0f);
  std::uniform_int_distribution<int> ties(-40000000, 40000000);
  for (int k = 0; k < 200000; ++k) {
    const float point = page(random);
    // An odd count of 1/20000 falls halfway between two fourth decimals, as 3/20000 = 0.00015; the
    // range is ±2000, as for the points.
    const float tie = static_cast<float>(ties(random)) / 20000.0f;
    // 2000 / 2^20 is about 0.0019, so these values fall on both sides of the 0.00005 limit.
    const float tiny = std::ldexp(page(random), -20);
    for (const float value : {point, tie, tiny}) {
      ASSERT_EQ(content_number(value), printed(value)) << value;
    }
  }
}

TEST(ContentNumber, AppendsAfterWhatIsThere) {
  std::string out = "1 0 0 1 ";
  append_content_number(out, 72.5f);
  out += ' ';
  append_content_number(out, -0.00001);
  EXPECT_EQ(out, "1 0 0 1 72.5 0");
}

}  // namespace
}  // namespace zephane::pdf::detail
