#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace zephane::app {
namespace {

TEST(Base64, EncodesTheStandardVectorsWithTheirPadding) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\x00", 3), "+/8A"},
  };
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.text;
}

}  // namespace
}  // namespace zephane::app
