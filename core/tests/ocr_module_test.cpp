/*
 * Checks how the OCR module is found and loaded, and what is said when it is not. Folders are
 * tried in the order given: the first usable module wins, and the refusals met on the way are
 * reported only if none loads. Faulty modules come from a folder set by the build, and a broken
 * one is written on the spot.
 */
#include "image/ocr_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace zephane::image {
namespace {

using test_files::TempFolder;

const std::filesystem::path fake_modules = ZEPHANE_FAKE_OCR_MODULES;
// The part shared by refusals, between the folder and the cause.
const std::string refused = " : Chargement du module OCR impossible : ";

// Gives success a text too, so that one comparison covers both outcomes.
std::string load_failure(const std::vector<std::filesystem::path>& folders) {
  const Result<std::shared_ptr<const OcrModule>> module = load_ocr_module_from(folders);
  return module ? "chargé" : module.error();
}

TEST(OcrModuleLoader, FindsTheModuleBesideTheProgram) {
  const Result<std::shared_ptr<const OcrModule>> module =
      load_ocr_module_from(module_folders_of_program("ocr"));
  ASSERT_TRUE(module) << module.error();
  EXPECT_EQ((*module)->api().interface_version(), ZOC_INTERFACE_VERSION);
  const Result<const OcrApi*> program = ocr_api();
  ASSERT_TRUE(program) << program.error();
}

TEST(OcrModuleLoader, RefusalsNameEachFolderTriedAndWhy) {
  TempFolder folder;
  folder.write("broken/libzephane-ocr.so", "not a shared object");
  const std::filesystem::path broken = folder.path() / "broken";
  const std::filesystem::path missing = fake_modules / "missing-function";
  const std::filesystem::path other = fake_modules / "other-version";

  // Folders that hold no library are not named one by one.
  EXPECT_EQ(load_failure({folder.path() / "nothing", folder.path()}),
            "bibliothèque introuvable dans l'application");
  // Only the start is compared, as the end of the message is the system's own wording.
  EXPECT_TRUE(load_failure({broken}).starts_with(broken.string() + refused + "dlopen : "))
      << load_failure({broken});
  EXPECT_EQ(load_failure({missing}), missing.string() + refused + "fonction absente : zoc_word_at");
  // The folder without a module is passed over, and the two refusals are joined in the order
  // tried.
  EXPECT_EQ(load_failure({other, folder.path() / "nothing", missing}),
            other.string() + refused + "version d'interface " +
                std::to_string(ZOC_INTERFACE_VERSION + 1) + " au lieu de " +
                std::to_string(ZOC_INTERFACE_VERSION) + " ; " + missing.string() + refused +
                "fonction absente : zoc_word_at");
  // A refusal does not end the search.
  EXPECT_EQ(load_failure({broken, module_folders_of_program("ocr").back()}), "chargé");
}

TEST(OcrModuleLoader, TheCauseAStepGivesNamesTheModuleAndTheDetail) {
  EXPECT_EQ(ocr_module_missing_cause("bibliothèque introuvable dans l'application"),
            "le module de lecture des images et des scans n'a pas pu être chargé\n\nDétail : "
            "bibliothèque introuvable dans l'application");
}

}  // namespace
}  // namespace zephane::image
