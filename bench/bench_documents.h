#pragma once

// Documents and timing helpers shared by the benchmarks that run reference tools side by
// side with Zephane.

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf_file.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::bench {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t hundred_pages = 100;

// A4 pages of 45 lines of French in Helvetica 10, each with a date, a name, a place, an
// address and an IBAN.
inline std::string hundred_page_pdf() {
  std::vector<std::string> contents;
  for (std::size_t p = 0; p < hundred_pages; ++p) {
    std::string content = "BT /F1 10 Tf 14 TL 56 780 Td ";
    for (int line = 0; line < 45; ++line) {
      content +=
          "(Le " + std::to_string(line + 1) +
          " mars, M. Jean-Pierre Dupont, n\351 \340 "
          "Lyon, demeurant 12 rue des \311coles, IBAN FR76 3000 6000 0112 3456 7890 189.) '\n";
    }
    contents.push_back(content + "ET");
  }
  return pdf::testing::helvetica_pages_pdf(contents, "[0 0 595 842]");
}

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The wall time of a shell command, which must succeed.
inline double run_tool(const std::string& command) {
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) std::abort();
  return seconds_since(start);
}

// The engine module the build puts beside the benchmark program.
inline Result<pdf::PdfEngine> engine_beside_program() {
  return pdf::PdfEngine::load(pdf::reported_program_path()->parent_path() / "pdf" /
                              pdf::engine_module_file_name);
}

}  // namespace zephane::bench
