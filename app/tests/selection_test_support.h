#pragma once

// What the selection tests share: the pair a selection command answers, and the export of
// the active document through the library's export with chosen ids, read back by an
// independent reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "pdf_readers.h"
#include "state/open_documents.h"
#include "zephane/export/make_output.h"

namespace zephane::app::testing {

// The [analysis, ids] pair of a selection command.
struct Pair {
  Json analysis;
  std::vector<std::string> ids;
};

inline Pair pair_of(const Reply& reply) {
  const Json answer = answer_of(reply);
  if (!answer.is_array() || answer.size() != 2) {
    ADD_FAILURE() << "not a pair: " << reply.text;
    return {};
  }
  return {answer[0], answer[1].get<std::vector<std::string>>()};
}

// The detection of the analysis with that id, or null.
inline Json detection_with_id(const Json& analysis, const std::string& id) {
  for (const Json& detection : analysis["detections"]) {
    if (detection["id"] == id) return detection;
  }
  return nullptr;
}

// The copy of the active document with the detections `ids` treated, as written bytes.
inline std::string exported_copy(CommandHarness& commands, const std::set<std::string>& ids,
                                 document::ExportMode mode = document::ExportMode::masquer) {
  auto documents = commands.documents().lock();
  auto active = find_active_document(*documents);
  if (!active) {
    ADD_FAILURE() << active.error();
    return {};
  }
  const document::Analysis analysis = document_analysis(**active);
  auto engine = pdf::acquire_engine(commands.engine());
  if (!engine) {
    ADD_FAILURE() << engine.error();
    return {};
  }
  exporting::PseudonymState state;
  const exporting::DetectionIds chosen(ids.begin(), ids.end());
  auto outcome = exporting::make_output(**engine, (*active)->input, analysis.detections,
                                        analysis_terms(**active), chosen, mode, state);
  if (!outcome) {
    ADD_FAILURE() << outcome.error();
    return {};
  }
  EXPECT_TRUE(outcome->verification.ok);
  return outcome->bytes;
}

// What an independent reader finds in a produced file: pdftotext's text for a PDF, every
// markup member of a package, the bytes of a text file.
inline std::string read_back(const std::string& bytes) {
  if (bytes.starts_with("%PDF")) return pdf::testing::pdftotext_of(bytes);
  if (bytes.starts_with("PK")) {
    TempFolder folder;
    const auto file = folder.write("copie.zip", bytes);
    return pdf::testing::command_output("unzip -p " + pdf::testing::quoted(file) +
                                        " '*.xml' '*.rels' 2>/dev/null");
  }
  return bytes;
}

}  // namespace zephane::app::testing
