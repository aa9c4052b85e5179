#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "pdf_readers.h"
#include "restore_test_support.h"

namespace zephane::pdf::testing {
namespace {

// A check that a value is no longer in what a reader gives must never pass on a reader
// that gave nothing: its failure fails the test.
TEST(IndependentReaders, AReaderThatFailsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(pdftotext_of("pas un PDF"), "exit status");
  EXPECT_NONFATAL_FAILURE(read_file(TempFolder().path() / "absent.pdf"), "cannot read");
}

// unzip takes a member's name as a pattern: "[Content_Types].xml" would match no member.
TEST(IndependentReaders, UnzipReadsAMemberByItsLiteralName) {
  const std::string package = office::testing::make_package(
      {{"[Content_Types].xml", "<Types/>"}, {"C.xml", "<autre/>"}, {"a*b?.xml", "<joker/>"}});
  EXPECT_EQ(office::testing::unzipped(package, "[Content_Types].xml"), "<Types/>");
  EXPECT_EQ(office::testing::unzipped(package, "a*b?.xml"), "<joker/>");
}

}  // namespace
}  // namespace zephane::pdf::testing
