/*
 * Checks the reading of scanned pages, from the choice of language data to the words and their
 * boxes. Most tests draw a page with known text or a blank picture, pass it to recognize_picture
 * and compare the lines that come back. The pool tests drive recognise_in_order with two
 * callbacks, one making pictures and one taking results. Language and data folder come from
 * environment variables, which belong to the whole process, so the fixture sets them before each
 * test and some tests override them for a while.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image_test_support.h"
#include "pdf/ocr/ocr_languages.h"
#include "pdf/ocr/ocr_recognition.h"
#include "pdf/ocr/recognition_pool.h"
#include "zephane/image/image_codec.h"

namespace zephane::pdf {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

// Expected word for word whenever neither French nor a language of the user has data.
const std::string kLanguageMessage =
    "La lecture des scans (OCR) a besoin de la langue française de Tesseract. Installez le paquet "
    "tesseract-ocr-fra, puis relancez Zephane.";

// A page 400 × 120 points with two lines of French, baselines at 80 and 40 points.
const image::RgbImage& french_page() {
  // Drawn and decoded once, at the first call, then shared by the tests; C++ makes this first call
  // safe between threads. The octal escapes are single Latin-1 bytes: 351 is é, 350 è, 347 ç and
  // 340 à.
  static const image::RgbImage picture =
      image::decode_image(testing::rendered_png(
                              testing::text_pdf(400, 120,
                                                {{80, "Madame H\351l\350ne Gar\347on"},
                                                 {40, "r\351side \340 Besan\347on depuis 2019"}})))
          .value();
  return picture;
}

// Keeps the texts line by line and drops the boxes, so that a whole page is compared at once.
std::vector<std::vector<std::string>> words_of(const std::vector<ScannedLine>& lines) {
  std::vector<std::vector<std::string>> words;
  for (const ScannedLine& line : lines) {
    words.emplace_back();
    for (const ScannedWord& word : line.words) words.back().push_back(word.text);
  }
  return words;
}

// The user's languages, as the machine running the tests may set them, do not count.
class Recognition : public ::testing::Test {
 protected:
  // LANGUAGE, LC_ALL and LC_MESSAGES would win over LANG, so they are cleared for the French
  // locale to count. TESSDATA_PREFIX is cleared as well, or the machine's own setting could point
  // to other language data.
  ScopedEnvironment environment_{{{"LANGUAGE", std::nullopt},
                                  {"LC_ALL", std::nullopt},
                                  {"LC_MESSAGES", std::nullopt},
                                  {"LANG", "fr_FR.UTF-8"},
                                  {"TESSDATA_PREFIX", std::nullopt}}};
};

TEST_F(Recognition, FindsTheFrenchWordsWithTheirBoxes) {
  const auto lines = recognize_picture(french_page());
  ASSERT_TRUE(lines.has_value()) << lines.error();
  const std::vector<std::vector<std::string>> expected = {
      {"Madame", "Hélène", "Garçon"}, {"réside", "à", "Besançon", "depuis", "2019"}};
  // Stops the test on a difference, because the checks below index these lines and words directly.
  ASSERT_EQ(words_of(*lines), expected);
  for (const ScannedLine& line : *lines)
    for (const ScannedWord& word : line.words) {
      // Boxes are fractions of the page measured from its bottom left corner, so the top of a word
      // is greater than its bottom.
      EXPECT_GE(word.left, 0.0f);
      EXPECT_LT(word.left, word.right);
      EXPECT_LE(word.right, 1.0f);
      EXPECT_GE(word.bottom, 0.0f);
      EXPECT_LT(word.bottom, word.top);
      EXPECT_LE(word.top, 1.0f);
    }
  // Text starts 36 points from the left of the 400-point page; the first line sits on
  // its baseline at 80 of 120 points, its capitals rising about 14 points above it.
  const ScannedWord& first = (*lines)[0].words[0];
  // The expected values are 0.09, about 0.667 and about 0.783. The margins allow 4 points across
  // the 400 of the width, and 2.4 points up the 120 of the height.
  EXPECT_NEAR(first.left, 36.0f / 400.0f, 0.01f);
  EXPECT_NEAR(first.bottom, 80.0f / 120.0f, 0.02f);
  EXPECT_NEAR(first.top, 94.0f / 120.0f, 0.02f);
  // Words run from left to right, and the whole first line lies above the second.
  EXPECT_GT((*lines)[0].words[1].left, first.right);
  EXPECT_GT((*lines)[0].words[2].bottom, (*lines)[1].words[0].top);
}

// The page is read once alone as a reference, then by three threads at the same time, which must
// find the same words.
TEST_F(Recognition, EachThreadUsesItsOwnEngine) {
  const auto alone = recognize_picture(french_page());
  ASSERT_TRUE(alone.has_value()) << alone.error();
  // Sized before the threads start and never resized, so each thread can write to its own element
  // through a reference without a lock.
  std::vector<Result<std::vector<ScannedLine>>> results(3);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&result] { result = recognize_picture(french_page()); });
  // The results may be read only once their threads have ended.
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) {
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(words_of(*result), words_of(*alone));
  }
}

// Three bytes per pixel, all 255, make a white picture. Finding nothing is a success with an empty
// list, not an error.
TEST_F(Recognition, BlankPageHasNoLines) {
  const auto lines =
      recognize_picture(image::RgbImage{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)});
  ASSERT_TRUE(lines.has_value()) << lines.error();
  EXPECT_TRUE(lines->empty());
}

// The limit applies to each side and not to the area: 10001 × 8 is only 80008 pixels, yet it is
// refused, and so is the same picture turned on its side.
TEST_F(Recognition, RefusesPicturesPastTheEngineLimit) {
  for (const auto& [width, height] : {std::pair{10001u, 8u}, std::pair{8u, 10001u}}) {
    const auto lines = recognize_picture(image::RgbImage{
        width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3, 255)});
    ASSERT_FALSE(lines.has_value());
    EXPECT_EQ(lines.error(), "OCR impossible : image trop grande (" + std::to_string(width) + "×" +
                                 std::to_string(height) + " pixels, maximum 10000).");
  }
  // The message can also be had from the sizes alone, without a picture.
  EXPECT_EQ(ocr_image_too_large_message(1200, 20000),
            "OCR impossible : image trop grande (1200×20000 pixels, maximum 10000).");
}

// A page of text first, slower to recognise than the blank pictures after it, and a
// picture that cannot be made: the results come in order, no more pictures are held than
// the threads and those made ahead, and none is made once the taker stops.
TEST_F(Recognition, PicturesAreRecognisedSideBySideAndTakenInOrder) {
  // One thread and four must give the same results in the same order.
  for (const std::size_t threads : {1u, 4u}) {
    // Both callbacks use these lists without a lock, so the test relies on make and take never
    // running at the same time.
    std::vector<std::size_t> made, taken;
    std::size_t most_held = 0;
    const auto make = [&](std::size_t k) -> Result<image::RgbImage> {
      made.push_back(k);
      // Counted just after the new picture is listed, so the one being made is included among
      // those held.
      most_held = std::max(most_held, made.size() - taken.size());
      if (k == 0) return french_page();
      // The failure takes its place in the order: it reaches take as result 3, and the pictures
      // after it are still read.
      if (k == 3) return fail("Rendu OCR : page illisible");
      return image::RgbImage{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)};
    };
    const auto take = [&](std::size_t k, Result<std::vector<ScannedLine>> lines) {
      taken.push_back(k);
      EXPECT_EQ(lines.has_value(), k != 3) << k;
      if (lines) {
        EXPECT_EQ(lines->empty(), k != 0) << k;
      }
      // Result 6 is listed before this returns false, so it is the last one taken and results 7 to
      // 19 never arrive.
      return k < 6;
    };
    recognise_in_order(20, threads, make, take);
    EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6})) << threads;
    // One picture in each thread, plus those waiting. When result 6 arrives only six have been
    // taken before it, so at most 6 more than this number can have been made.
    const std::size_t most = threads + recognition_pictures_ahead;
    EXPECT_LE(most_held, most);
    EXPECT_LE(made.size(), 6 + most);
    EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
  }
}

// Language data folders holding some of the installed files.
class RecognitionLanguages : public Recognition {
 protected:
  // Links to the installed data, so that a test decides which languages exist without copying the
  // files.
  void link_installed(const std::string& code) {
    std::filesystem::create_symlink(
        std::filesystem::path(ZEPHANE_TESSDATA_DIR) / (code + ".traineddata"),
        folder_.path() / (code + ".traineddata"));
  }
  // Starts empty: a test sees only the languages it links.
  TempFolder folder_;
};

// The data folder holds English alone and the locale is British, so English is the one language
// left. Only the first word is compared, as it bears no accent.
TEST_F(RecognitionLanguages, WithoutFrenchTheUsersLanguageIsUsed) {
  link_installed("eng");
  const ScopedEnvironment english{
      {{"TESSDATA_PREFIX", folder_.path().string()}, {"LANG", "en_GB.UTF-8"}}};
  const auto lines = recognize_picture(french_page());
  ASSERT_TRUE(lines.has_value()) << lines.error();
  ASSERT_FALSE(lines->empty());
  EXPECT_EQ(lines->front().words.front().text, "Madame");
}

// English data is present, but neither a German nor a C locale asks for it, so it is not used as a
// last resort. An empty folder gives the same message.
TEST_F(RecognitionLanguages, WithoutAnyInstalledLanguageTheMessageSaysWhatToInstall) {
  link_installed("eng");
  for (const char* lang : {"de_DE.UTF-8", "C.UTF-8"}) {
    const ScopedEnvironment german{{{"TESSDATA_PREFIX", folder_.path().string()}, {"LANG", lang}}};
    const auto lines = recognize_picture(french_page());
    ASSERT_FALSE(lines.has_value()) << lang;
    EXPECT_EQ(lines.error(), kLanguageMessage);
  }
  const TempFolder empty;
  const ScopedEnvironment nothing{{{"TESSDATA_PREFIX", empty.path().string()}}};
  const auto lines = recognize_picture(french_page());
  ASSERT_FALSE(lines.has_value());
  EXPECT_EQ(lines.error(), kLanguageMessage);
}

// The engines load as the threads start; one that cannot gives its message with the
// first result, and the reading stops there.
TEST_F(RecognitionLanguages, ThreadsWithoutLanguageDataGiveTheMessageFirst) {
  // Nothing has been linked into this folder, so no thread can load an engine.
  const ScopedEnvironment nothing{{{"TESSDATA_PREFIX", folder_.path().string()}}};
  std::vector<std::string> errors;
  const auto make = [](std::size_t) -> Result<image::RgbImage> {
    return image::RgbImage{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)};
  };
  // Returning false at the first error ends the reading, so six pictures and three threads still
  // yield a single message.
  const auto take = [&](std::size_t, Result<std::vector<ScannedLine>> lines) {
    errors.push_back(lines ? "" : lines.error());
    return lines.has_value();
  };
  recognise_in_order(6, 3, make, take);
  EXPECT_EQ(errors, std::vector<std::string>{kLanguageMessage});
}

// French comes first when it is installed, then the user's languages that have data, in the user's
// order.
TEST(OcrLanguages, FrenchThenTheUsersInstalledLanguages) {
  const TempFolder folder;
  // Empty files are enough, since the choice looks only at which names exist.
  for (const char* code : {"fra", "eng", "deu", "chi_tra", "srp_latn", "ast"})
    std::ofstream(folder.path() / (std::string(code) + ".traineddata"));
  struct Case {
    LocaleEnvironment environment;
    std::vector<std::string> languages;
  };
  // The four values are LANGUAGE, LC_ALL, LC_MESSAGES and LANG. From "de:en_GB:fr", de gives deu,
  // en_GB gives eng, and fr adds nothing as fra is already there. The country or the script can
  // matter: zh_TW gives chi_tra, and sr_RS with @latin gives srp_latn. An entry that is a path is
  // ignored and adds no language.
  const std::vector<Case> cases = {
      {{}, {"fra"}},
      {{"", "", "", "fr_FR.UTF-8"}, {"fra"}},
      {{"", "", "", "de_DE.UTF-8"}, {"fra", "deu"}},
      {{"de:en_GB:fr", "", "", "fr_FR.UTF-8"}, {"fra", "deu", "eng"}},
      {{"", "en_US.UTF-8", "", "de_DE.UTF-8"}, {"fra", "eng"}},  // LC_ALL wins over LANG
      {{"", "", "de_AT", "en_US"}, {"fra", "deu"}},              // and LC_MESSAGES too
      {{"", "", "", "zh_TW.UTF-8"}, {"fra", "chi_tra"}},
      {{"", "", "", "sr_RS.UTF-8@latin"}, {"fra", "srp_latn"}},
      {{"", "", "", "ast_ES.UTF-8"}, {"fra", "ast"}},
      {{"", "", "", "it_IT.UTF-8"}, {"fra"}},  // no Italian data
      {{"../../etc/passwd:C", "", "", "POSIX"}, {"fra"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.language + "|" + c.environment.lc_all + "|" +
                 c.environment.lc_messages + "|" + c.environment.lang);
    EXPECT_EQ(ocr_languages(folder.path(), c.environment), c.languages);
  }

  // French is not listed once its file is gone: the user's German stands alone, and without any
  // locale the list is empty.
  std::filesystem::remove(folder.path() / "fra.traineddata");
  EXPECT_EQ(ocr_languages(folder.path(), {"", "", "", "de_DE.UTF-8"}),
            std::vector<std::string>{"deu"});
  EXPECT_TRUE(ocr_languages(folder.path(), {}).empty());
}

}  // namespace
}  // namespace zephane::pdf
