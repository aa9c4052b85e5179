/*
 * Drives the search for the PDF engine module through good, broken and absent folders, and checks
 * what is left behind. A load fills an EngineSlot or leaves its reason in an EngineLoadError and
 * on standard error; acquire_engine then turns the slot into a lease or into a message built from
 * that record. Loading has to come before acquiring, and the slot and the record are fresh in each
 * test so that no failure leaks into the next. The last test covers a cache of recognised
 * characters, which is independent of the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/engine/engine_functions.h"
#include "pdf_test_support.h"
#include "zephane/pdf/engine_loader.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::module_folder_beside_program;
using testing::TempFolder;

// Holds modules built to be refused, one subfolder for each fault.
const std::filesystem::path fake_engines = ZEPHANE_FAKE_ENGINES;
// Stands between the folder and the diagnostic in a recorded attempt.
const std::string load_failure = " : Chargement du moteur PDF impossible : ";

// Loads from the folders and answers what went to standard error.
std::string load_capturing_stderr(EngineSlot& slot, EngineLoadError& record,
                                  const std::vector<std::filesystem::path>& folders) {
  ::testing::internal::CaptureStderr();
  // The capture surrounds this call alone, so whatever is captured was printed by the load.
  load_pdf_engine_from(slot, record, folders);
  return ::testing::internal::GetCapturedStderr();
}

TEST(EngineLoader, FindsTheModuleBesideTheProgram) {
  EngineSlot slot;
  ::testing::internal::CaptureStderr();
  // A successful load prints nothing, which the next line relies on.
  load_pdf_engine(slot, std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  Result<EngineLease> engine = acquire_engine(slot);
  ASSERT_TRUE(engine) << engine.error();
  // Finding the module is not enough: a page is opened and read back through the lease, which
  // shows that the loaded functions really work.
  const std::string pdf =
      testing::one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td (Bonjour) Tj ET"});
  Result<PdfDocument> document = open_pdf_bytes(engine->engine(), pdf);
  ASSERT_TRUE(document) << document.error();
  Result<std::vector<PageChar>> chars = page_chars(*document, 0);
  ASSERT_TRUE(chars);
  EXPECT_EQ(page_text_with_offsets(*chars).text, "Bonjour");
}

TEST(EngineLoader, NoModuleAnywhereIsRecordedAndAnswered) {
  TempFolder empty;
  EngineSlot slot;
  EngineLoadError record;
  // Neither folder exists. One text then appears three ways: on standard error with a prefix and a
  // line break, bare in the record, and after "Détail :" in the answer of acquire_engine.
  const std::string printed =
      load_capturing_stderr(slot, record, {empty.path() / "pdf", empty.path() / "other"});

  EXPECT_EQ(printed, "Moteur PDF : bibliothèque introuvable dans l'application\n");
  EXPECT_EQ(record.text(), "bibliothèque introuvable dans l'application");
  Result<EngineLease> engine = acquire_engine(slot, record);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(),
            "Le moteur PDF n'a pas pu être chargé.\n\nDétail : "
            "bibliothèque introuvable dans l'application");
}

// No load was tried, so the record is empty, and the message stops before the blank line and the
// "Détail" part.
TEST(EngineLoader, EmptySlotWithoutDetailAnswersTheMessageAlone) {
  EngineSlot slot;
  EngineLoadError record;
  Result<EngineLease> engine = acquire_engine(slot, record);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), "Le moteur PDF n'a pas pu être chargé.");
}

// The candidates are tried in order and a failure matters only if none loads: the fault of the
// broken file is neither printed nor kept once the second folder succeeds.
TEST(EngineLoader, AFailedFirstCandidateIsDiscardedWhenTheSecondLoads) {
  TempFolder broken;
  broken.write("pdf/libzephane-pdf.so", "not a shared object");
  EngineSlot slot;
  EngineLoadError record;
  const std::string printed =
      load_capturing_stderr(slot, record, {broken.path() / "pdf", module_folder_beside_program()});

  EXPECT_EQ(printed, "");
  EXPECT_EQ(record.text(), "");
  EXPECT_TRUE(acquire_engine(slot, record));
}

TEST(EngineLoader, RefusedModulesNameTheirFault) {
  TempFolder broken;
  broken.write("pdf/libzephane-pdf.so", "not a shared object");
  struct Case {
    std::filesystem::path folder;
    std::string diagnostic;  // the start of the diagnostic
  };
  // Three stages of refusal: the file cannot be loaded, it answers another interface version, or a
  // function is missing from it. For dlopen just the prefix is expected, since the rest of the
  // text comes from the system.
  const Case cases[] = {
      {fake_engines / "missing-function", "fonction absente : zpe_render_page"},
      {fake_engines / "other-version", "version d'interface " +
                                           std::to_string(ZPE_INTERFACE_VERSION + 1) +
                                           " au lieu de " + std::to_string(ZPE_INTERFACE_VERSION)},
      {broken.path() / "pdf", "dlopen : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    EngineSlot slot;
    EngineLoadError record;
    const std::string printed = load_capturing_stderr(slot, record, {c.folder});
    const std::string expected_start = c.folder.string() + load_failure + c.diagnostic;
    // substr stops at the end of a short record, so a record that is too short fails the
    // comparison instead of throwing.
    EXPECT_EQ(record.text().substr(0, expected_start.size()), expected_start);
    EXPECT_EQ(printed, "Moteur PDF : " + record.text() + "\n");
    // A refused module must not stay in the slot, or a later acquire_engine would hand it out.
    EXPECT_FALSE(slot.lock()->has_value());
  }
}

TEST(EngineLoader, EveryFailedAttemptIsJoined) {
  const std::filesystem::path folder = fake_engines / "missing-function";
  EngineSlot slot;
  EngineLoadError record;
  // The same folder given twice is tried twice, and the two faults are joined with " ; " in the
  // order of the attempts.
  load_capturing_stderr(slot, record, {folder, folder});
  const std::string one = folder.string() + load_failure + "fonction absente : zpe_render_page";
  EXPECT_EQ(record.text(), one + " ; " + one);
}

TEST(EngineLoader, CandidateFoldersInSearchOrder) {
  using P = std::filesystem::path;
  // The resource folder gives one candidate and each program path gives two, the lib folder beside
  // bin first and then the program's own folder. An absent path adds nothing. The ".." is expected
  // as written, because paths compare by their text and are not resolved.
  EXPECT_EQ(
      engine_candidate_folders(P("/opt/z/res"), P("/opt/z/bin/zephane"), P("/usr/bin/zephane")),
      (std::vector<P>{"/opt/z/res/pdf", "/opt/z/bin/../lib/zephane/pdf", "/opt/z/bin/pdf",
                      "/usr/bin/../lib/zephane/pdf", "/usr/bin/pdf"}));
  EXPECT_EQ(engine_candidate_folders(std::nullopt, std::nullopt, P("/usr/bin/zephane")),
            (std::vector<P>{"/usr/bin/../lib/zephane/pdf", "/usr/bin/pdf"}));
  EXPECT_TRUE(engine_candidate_folders(std::nullopt, std::nullopt, std::nullopt).empty());
}

TEST(EngineLoader, APoisonedEngineLockAnswersMoteurIndisponible) {
  EngineSlot slot;
  EngineLoadError record;
  load_capturing_stderr(slot, record, {module_folder_beside_program()});
  try {
    Result<EngineLease> engine = acquire_engine(slot, record);
    ASSERT_TRUE(engine);
    // The lease is still in scope, so it is destroyed while the exception unwinds the stack. That
    // is what poisons the lock: the next acquire answers "Moteur indisponible" although the engine
    // is loaded.
    throw std::runtime_error("failure while holding the engine");
  } catch (const std::runtime_error&) {
  }
  Result<EngineLease> engine = acquire_engine(slot, record);
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), "Moteur indisponible");
}

// An entry is found by its two numbers together: after a store under (7, 0), neither (7, 1) nor
// (8, 0) is a hit. Changing the characters handed out leaves the stored ones as they were.
TEST(OcrCache, HandsOutCopiesAndReplacesOnStore) {
  OcrCache cache;
  EXPECT_FALSE(cache.lookup(7, 0));
  cache.store(7, 0, {PageChar{.text = "a"}});
  std::optional<std::vector<PageChar>> hit = cache.lookup(7, 0);
  ASSERT_TRUE(hit);
  hit->front().text = "changed";
  EXPECT_EQ(cache.lookup(7, 0)->front().text, "a");
  EXPECT_FALSE(cache.lookup(7, 1));
  EXPECT_FALSE(cache.lookup(8, 0));

  // An empty list is a result like any other. The lookup still answers a value, so "recognised,
  // nothing found" stays distinct from "not recognised yet".
  cache.store(7, 0, {});
  EXPECT_TRUE(cache.lookup(7, 0)->empty());
}

}  // namespace
}  // namespace zephane::pdf
