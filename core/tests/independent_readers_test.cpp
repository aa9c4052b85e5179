#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "pdf_readers.h"

namespace zephane::pdf::testing {
namespace {

// A check that a value is no longer in what a reader gives must never pass on a reader
// that gave nothing: its failure fails the test.
TEST(IndependentReaders, AReaderThatFailsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(pdftotext_of("pas un PDF"), "exit status");
  EXPECT_NONFATAL_FAILURE(read_file(TempFolder().path() / "absent.pdf"), "cannot read");
}

}  // namespace
}  // namespace zephane::pdf::testing
