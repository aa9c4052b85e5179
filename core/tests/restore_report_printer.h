#pragma once

// Restore reports as test failures show them.

#include <gtest/gtest.h>

#include <ostream>

#include "zephane/table/restore.h"

namespace zephane::table {
inline void PrintTo(const RestoreReport& report, std::ostream* out) {
  *out << "{replaced " << report.replaced << ", unknown " << ::testing::PrintToString(report.unknown)
       << ", undrawn " << ::testing::PrintToString(report.undrawn) << "}";
}
}  // namespace zephane::table
