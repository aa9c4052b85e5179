/*
 * Runs the export from detections to the file on disk. make_output turns an input, its detections
 * and a set of chosen ids into a plan, the output bytes and a verification, and numbers labels in
 * a PseudonymState the caller keeps. process_batch_file takes one file on disk through the whole
 * path and reports in an Item. In its tests one folder and one state serve successive calls, so
 * taken names and labels carry over. The last group drives write_output_file and PendingFile
 * directly, with forked and killed children, to see what an interrupted or concurrent write leaves
 * in a folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "export/pending_file.h"
#include "export_test_support.h"
#include "office_test_support.h"
#include "pdf_readers.h"
#include "scan_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/export/make_output.h"
#include "zephane/export/output_file.h"
#include "zephane/image/image_codec.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/pdf_analysis.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using detect::Category;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;

// Records a failed analysis and returns an empty one, because gtest's ASSERT macros cannot be used
// in a function that returns a value. The calling test therefore goes on, with no detections.
document::Analysis analysed(const document::OpenedInput& input,
                            const detect::TermsList& terms = {}) {
  Result<document::Analysis> analysis = intake::analyse_document(shared_engine(), input, terms);
  // The streamed message is evaluated only when the expectation fails, so error() is asked only of
  // a result that holds an error. The other checks in this style rely on the same thing.
  EXPECT_TRUE(analysis) << analysis.error();
  return analysis.value_or(document::Analysis{});
}

// Chooses what a user who changed nothing would export: the detections the analysis itself left
// enabled.
DetectionIds enabled_ids(const document::Analysis& analysis) {
  DetectionIds ids;
  for (const document::Detection& d : analysis.detections) {
    if (d.enabled) ids.insert(d.id);
  }
  return ids;
}

document::OpenedInput text_input(std::string text) {
  return {std::move(text), "txt", document::OfficeInput{document::DocumentKind::text}, false};
}

// Builds a detection placed by line and offset. size() counts bytes, which equals the character
// count for the ASCII texts passed here: "Marie Curie" at 15 ends at 26.
document::Detection in_block(std::string id, std::uint32_t block, std::uint64_t start,
                             std::string text, Category category, std::string key) {
  document::Detection d;
  d.id = std::move(id);
  d.block = block;
  d.char_start = start;
  // Must come before the move of text below, after which its size can no longer be relied on.
  d.char_end = start + text.size();
  d.text = std::move(text);
  d.category = category;
  d.category_label = detect::category_label(category);
  d.key = std::move(key);
  d.enabled = true;
  return d;
}

// Line 0 "Jean Dupont et Marie Curie", line 1 "Dupont", line 2 "Cellule Paris".
struct TextCase {
  document::OpenedInput input = text_input("Jean Dupont et Marie Curie\nDupont\nCellule Paris\n");
  // Offsets count from the start of each line: "Jean Dupont et " is 15 characters long, so "Marie
  // Curie" starts at 15, and "Cellule " puts "Paris" at 8. Both Dupont entries share one key,
  // which is what makes them one person.
  std::vector<document::Detection> detections = [] {
    std::vector<document::Detection> list = {
        in_block("b1-1", 0, 0, "Jean Dupont", Category::personne, "PERSONNE:dupont"),
        in_block("b1-2", 0, 15, "Marie Curie", Category::personne, "PERSONNE:curie"),
        in_block("b2-1", 1, 0, "Dupont", Category::personne, "PERSONNE:dupont"),
        in_block("b3-1", 2, 8, "Paris", Category::lieu, "LIEU:paris"),
    };
    // Only the place gets a generalised value, so one list covers both kinds of replacement.
    list[3].general = "Île-de-France";
    return list;
  }();
};

TEST(MakeOutput, PlanOfBothModes) {
  const TextCase c;
  // The ids decide what is treated, not the enabled flag: "b1-2" is enabled but absent here, so
  // Marie Curie stays. "inconnu" matches nothing and is passed over, since other ids do match.
  const DetectionIds ids = {"b1-1", "b2-1", "b3-1", "inconnu"};
  for (const document::ExportMode mode :
       {document::ExportMode::masquer, document::ExportMode::pseudonymiser}) {
    // A new state for each mode restarts the numbering, so both runs can expect "[PERSONNE_1]".
    PseudonymState state;
    const Result<ExportOutcome> outcome =
        make_output(shared_engine(), c.input, c.detections, {}, ids, mode, state);
    ASSERT_TRUE(outcome) << outcome.error();
    const ExportPlan& plan = outcome->plan;
    ASSERT_EQ(plan.redactions.size(), 3u);
    const bool labelled = mode == document::ExportMode::pseudonymiser;
    EXPECT_EQ(plan.redactions[0].label,
              labelled ? std::optional<std::string>("[PERSONNE_1]") : std::nullopt);
    // "Jean Dupont" and "Dupont" differ as texts but have the same key, hence the same label.
    EXPECT_EQ(plan.redactions[1].label, plan.redactions[0].label);
    // The generalised value takes the place of a label.
    EXPECT_EQ(plan.redactions[2].general, "Île-de-France");
    EXPECT_EQ(plan.redactions[2].label, std::nullopt);
    // Labels are numbered and correspondences built in both modes.
    EXPECT_EQ(state.labels,
              (std::map<std::string, std::string>{{"PERSONNE:dupont", "[PERSONNE_1]"}}));
    // One row for each label, gathering the distinct texts it replaced. "Paris" has no row because
    // it was generalised, not labelled.
    EXPECT_EQ(plan.correspondences,
              (std::vector<table::Correspondence>{
                  {"[PERSONNE_1]", "Nom de personne", {"Jean Dupont", "Dupont"}}}));
    // "Marie Curie" is left untreated; the zone-less, cell-less treated texts are searched.
    EXPECT_EQ(plan.search_texts, (std::vector<SearchText>{{"Jean Dupont", Category::personne},
                                                          {"Dupont", Category::personne},
                                                          {"Paris", Category::lieu}}));
    EXPECT_TRUE(plan.ocr_pages.empty());
    EXPECT_TRUE(outcome->verification.ok) << outcome->verification.problems.front();
    // One checked value for each of the three search texts; the untreated name is not looked for,
    // or its presence would fail the export.
    EXPECT_EQ(outcome->verification.checked_values, 3u);
    // The mask is six blocks both for "Jean Dupont" (11 characters) and for "Dupont" (6), so its
    // length does not tell the length of the value.
    EXPECT_EQ(outcome->bytes, labelled ? "[PERSONNE_1] et Marie Curie\n[PERSONNE_1]\nCellule "
                                         "Île-de-France\n"
                                       : "██████ et Marie Curie\n██████\nCellule Île-de-France\n");
  }
}

// Detections of "Dupont" read by OCR on the pages given, with the ids o0, o1, …
std::vector<document::Detection> ocr_detections(std::initializer_list<std::uint16_t> pages) {
  std::vector<document::Detection> detections;
  for (const std::uint16_t page : pages) {
    // The id comes from the list's size before the push: pages {3, 1, 3} give o0 on page 3, o1 on
    // page 1 and o2 on page 3.
    document::Detection d = in_block(std::string("o") += std::to_string(detections.size()), 0, 0,
                                     "Dupont", Category::personne, "PERSONNE:dupont");
    // An OCR detection is placed by its page and boxes, so the line number set by in_block has to
    // go.
    d.block.reset();
    d.page = page;
    d.ocr = true;
    d.boxes = {{10, 10, 50, 20}};
    detections.push_back(d);
  }
  return detections;
}

TEST(MakeOutput, OcrDetectionsKeepTheirBoxesAndNameTheirPagesOnce) {
  // Four pages are needed because pages count from zero here and the highest one used is 3. None
  // of them contains "Dupont", so the OCR re-read finds nothing and the verification passes.
  const document::OpenedInput input{
      testing::text_pages_pdf({{"Rien"}, {"Rien"}, {"Rien"}, {"Rien"}}), "pdf",
      document::PdfInput{}, false};
  const std::vector<document::Detection> detections = ocr_detections({3, 1, 3});
  PseudonymState state;
  const Result<ExportOutcome> outcome =
      make_output(shared_engine(), input, detections, {}, {"o0", "o1", "o2"},
                  document::ExportMode::masquer, state);
  ASSERT_TRUE(outcome) << outcome.error();
  // Pages 3, 1 and 3 come out sorted and without the duplicate, so each is re-read once.
  EXPECT_EQ(outcome->plan.ocr_pages, (std::vector<std::uint16_t>{1, 3}));
  EXPECT_EQ(outcome->plan.redactions[0].char_start, 0u);
  // in_block had set the end to 6, the length of "Dupont". The zero shows that the plan drops the
  // character range of an OCR detection and relies on its boxes.
  EXPECT_EQ(outcome->plan.redactions[0].char_end, 0u);
  EXPECT_EQ(outcome->plan.redactions[0].boxes, detections[0].boxes);
  EXPECT_TRUE(outcome->verification.ok);
}

TEST(MakeOutput, AFailedVerificationFailsTheExportAndKeepsTheLabels) {
  // The OCR re-read cannot load page 4 of a one-page PDF.
  const document::OpenedInput input{testing::text_pages_pdf({{"Rien"}}), "pdf",
                                    document::PdfInput{}, false};
  PseudonymState state;
  const Result<ExportOutcome> outcome = make_output(shared_engine(), input, ocr_detections({3}), {},
                                                    {"o0"}, document::ExportMode::masquer, state);
  // A verification that cannot be carried out is an error of make_output. One that runs and finds
  // a value left gives an outcome whose ok is false, as the refusal tests below show.
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("Page : ")) << outcome.error();
  // Labels are given before the verification and are not taken back when it fails, so a caller
  // sharing the state between files must expect gaps in the numbers.
  EXPECT_EQ(state.counters.at("PERSONNE"), 1u);
}

TEST(MakeOutput, IdsThatMatchNothingAreAnErrorAndNoIdsACleanedCopy) {
  const TextCase c;
  PseudonymState state;
  // A non-empty set that matches no detection is treated as out of date. Taking it for an empty
  // set would return a copy with nothing treated, without a word.
  const Result<ExportOutcome> stale =
      make_output(shared_engine(), c.input, c.detections, {}, {"p9-9"},
                  document::ExportMode::pseudonymiser, state);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), no_matching_detection_message);
  // The ids are checked before any label is given, so the state is still as new and can be used
  // again below.
  EXPECT_EQ(state, PseudonymState{});

  const Result<ExportOutcome> none = make_output(shared_engine(), c.input, c.detections, {}, {},
                                                 document::ExportMode::pseudonymiser, state);
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(none->plan, ExportPlan{});
  EXPECT_EQ(none->verification, (Verification{.ok = true, .checked_values = 0, .problems = {}}));
  // Plain text has no metadata to remove, so the cleaned copy is the source byte for byte.
  EXPECT_EQ(none->bytes, c.input.bytes);
}

TEST(MakeOutput, AWriterFailureComesBackUnchangedAndKeepsTheLabels) {
  // These bytes are not a ZIP archive, which a docx has to be, so the writer cannot open the
  // document. The detections are borrowed from the text case: they only have to get a label before
  // the writer runs.
  const document::OpenedInput broken{"pas une archive", "docx",
                                     document::OfficeInput{document::DocumentKind::word}, false};
  const TextCase c;
  PseudonymState state;
  const Result<ExportOutcome> outcome =
      make_output(shared_engine(), broken, c.detections, {}, {"b1-2"},
                  document::ExportMode::pseudonymiser, state);
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("Ce fichier n'est pas un document Office valide"))
      << outcome.error();
  // Marie Curie is the second person in the text but the only one chosen, so she gets number 1.
  // Numbers follow the treated detections, not all those found.
  EXPECT_EQ(state.labels.at("PERSONNE:curie"), "[PERSONNE_1]");
}

// --- refusals ---

TEST(MakeOutput, AValueInAPartTheWriterLeavesIsRefused) {
  // The name stands twice: in the body, which the writer treats, and in a custom XML part, which
  // it copies as it is. Only the verification of the finished package can notice the second one.
  const document::OpenedInput input{
      office::testing::make_package(
          {{"[Content_Types].xml", "<Types/>"},
           {"word/document.xml",
            "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>Jean Dupont signe.</w:t></w:r>"
            "</w:p></w:body></w:document>"},
           {"customXml/item1.xml", "<client>Jean Dupont</client>"}}),
      "docx", document::OfficeInput{document::DocumentKind::word}, false};
  // A term is a kind and a value joined by the unit separator 0x1F. The escape ends at "J" because
  // that is not a hexadecimal digit; a value starting with A to F would be swallowed into it.
  const document::Analysis analysis = analysed(input, {"personne\x1FJean Dupont"});
  PseudonymState state;
  const Result<ExportOutcome> outcome =
      make_output(shared_engine(), input, analysis.detections, {}, enabled_ids(analysis),
                  document::ExportMode::masquer, state);
  // The call succeeds even though the verification does not. Whoever calls make_output must look
  // at verification.ok before using the bytes.
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_FALSE(outcome->verification.ok);
  // This message quotes the value found. The batch message, tested further down, names only the
  // kind of data.
  EXPECT_EQ(verification_refusal_message(outcome->verification),
            "Export annulé : la vérification a trouvé des données encore présentes.\n"
            "« Jean Dupont » est encore présent dans le document produit.");
}

// The scanned letter with its name detected, and the detection's boxes moved off the
// name, as if the name were where the writer cannot reach it.
struct MissedScan {
  document::OpenedInput input;
  std::vector<document::Detection> detections;
  DetectionIds ids;
};

// Keeps only the ids of persons and gives each of their boxes a tiny area in the corner. The
// writer then paints the wrong place, the name stays readable, and the OCR re-read has something
// to find.
MissedScan missed_scan(const document::OpenedInput& input) {
  MissedScan scan{input, analysed(input).detections, {}};
  for (document::Detection& d : scan.detections) {
    if (d.category != Category::personne) continue;
    scan.ids.insert(d.id);
    for (document::Box& box : d.boxes) box = {1, 1, 2, 2};
  }
  // With an empty set make_output would only produce a cleaned copy and check no value, so the
  // caller would not be testing a missed name at all.
  EXPECT_FALSE(scan.ids.empty());
  return scan;
}

TEST(MakeOutput, AValueTheWriterCannotReachInAPictureIsRefusedAndThePictureStillMade) {
  const TempFolder dir;
  const std::string jpeg =
      pdf::testing::rendered_picture(pdf::testing::french_letter_pdf(), "jpeg");
  // Goes through the opener rather than building the input by hand, so the picture arrives in the
  // form a real file would have.
  Result<document::OpenedInput> opened =
      intake::open_input(shared_engine(), dir.write("lettre.jpg", jpeg));
  ASSERT_TRUE(opened) << opened.error();
  const MissedScan scan = missed_scan(*opened);
  PseudonymState state;
  const Result<ExportOutcome> outcome =
      make_output(shared_engine(), scan.input, scan.detections, {}, scan.ids,
                  document::ExportMode::masquer, state);
  ASSERT_TRUE(outcome) << outcome.error();
  // The message counts pages from 1, while Detection::page counts from 0.
  EXPECT_EQ(outcome->verification.problems,
            std::vector<std::string>{"« Hélène Garçon » est encore lisible (OCR) sur la page 1."});
  EXPECT_TRUE(verification_refusal_message(outcome->verification)
                  .starts_with(std::string(verification_refusal_prefix) + "\n« Hélène"));
  // The picture comes back as a JPEG of the source's own size.
  EXPECT_TRUE(outcome->bytes.starts_with("\xFF\xD8\xFF"));
  // JPEG loses detail when encoded again, so pixels and bytes cannot be compared with the source.
  // Both pictures are decoded and only their sizes compared.
  const Result<image::RgbImage> source = image::decode_image(jpeg);
  const Result<image::RgbImage> produced = image::decode_image(outcome->bytes);
  ASSERT_TRUE(source && produced);
  EXPECT_EQ(produced->width, source->width);
  EXPECT_EQ(produced->height, source->height);
}

// --- the batch item ---

class BatchFile : public ::testing::Test {
 protected:
  // Writes the copy into the same folder as the source, so both appear in folder_names(). The item
  // starts afresh at each call, while state_ and the folder keep what earlier calls left there.
  Result<std::vector<table::Correspondence>> process(const fs::path& file,
                                                     document::ExportMode mode,
                                                     const detect::TermsList& terms = {}) {
    item_ = Item{.source = file.string(), .name = file.filename().string()};
    return process_batch_file(shared_engine(), file, dir_.path(), mode, terms, state_, item_);
  }
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no set order; sorting lets tests compare with a fixed
    // list.
    std::ranges::sort(names);
    return names;
  }

  // gtest makes a new fixture for each test, so the folder, the labels and the item are shared
  // between calls of one test but not between tests.
  TempFolder dir_;
  PseudonymState state_;
  Item item_;
};

TEST_F(BatchFile, NamesTheCopyAfterTheSourceAndSkipsTakenNames) {
  const std::string pdf = testing::text_pages_pdf({{"Lettre de Jean Dupont"}});
  const fs::path source = dir_.write("X.pdf", pdf);
  const detect::TermsList terms = {"personne\x1FJean Dupont"};
  ASSERT_TRUE(process(source, document::ExportMode::masquer, terms));
  EXPECT_EQ(item_.output, (dir_.path() / "X-masque.pdf").string());
  EXPECT_EQ(item_.status, BatchStatus::ok);
  EXPECT_EQ(item_.message, "1 donnée(s) traitée(s), vérifié.");
  ASSERT_TRUE(process(source, document::ExportMode::masquer, terms));
  EXPECT_EQ(item_.output, (dir_.path() / "X-masque 2.pdf").string());
  // Byte order decides the sequence: the space sorts before "-" and ".", and "-" before ".", so
  // the numbered copy comes first and the source last.
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"X-masque 2.pdf", "X-masque.pdf", "X.pdf"}));
}

TEST_F(BatchFile, ADanglingLinkAtTheNameIsNeverFollowed) {
  const fs::path source = dir_.write("X.pdf", testing::text_pages_pdf({{"Rien"}}));
  const fs::path target = dir_.path() / "ailleurs.pdf";
  // fs::exists() follows links and says false for this one, as its target is missing. A name check
  // built on it would take the name for free, and a write through the link would then create
  // ailleurs.pdf.
  fs::create_symlink(target, dir_.path() / "X-masque.pdf");
  ASSERT_TRUE(process(source, document::ExportMode::masquer));
  EXPECT_EQ(item_.output, (dir_.path() / "X-masque 2.pdf").string());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "X-masque.pdf"));
  EXPECT_EQ(item_.message, "Aucune donnée détectée : copie nettoyée (métadonnées retirées).");
}

TEST_F(BatchFile, ACopyWithNothingTreatedSaysWhatWasCleanedOnlyWhereTheFileHadHiddenData) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  // The two text formats are copied as they stand, so their message must not claim a cleaning that
  // did not happen; the PDF one does lose its metadata.
  const std::vector<Case> cases = {
      {"rien.pdf", testing::text_pages_pdf({{"Rien"}}),
       "Aucune donnée détectée : copie nettoyée (métadonnées retirées)."},
      {"rien.csv", "Article;Nombre\nCrayons;3\n",
       "Aucune donnée détectée : texte recopié tel quel."},
      {"rien.txt", "Rien à signaler.\n", "Aucune donnée détectée : texte recopié tel quel."},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(process(dir_.write(c.name, c.bytes), document::ExportMode::masquer)) << c.name;
    EXPECT_EQ(item_.message, c.message) << c.name;
  }
}

TEST_F(BatchFile, ARefusedCopyIsNotWrittenAndItsMessageNamesKindsNotValues) {
  // Both values are in the body and again in the custom part, where the writer leaves them, so the
  // verification refuses the copy for two kinds of data at once.
  const fs::path source = dir_.write(
      "lettre.docx",
      office::testing::make_package(
          {{"[Content_Types].xml", "<Types/>"},
           {"word/document.xml",
            "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>Jean Dupont, "
            "jean.dupont@exemple.fr</w:t></w:r></w:p></w:body></w:document>"},
           {"customXml/item1.xml", "<client>Jean Dupont jean.dupont@exemple.fr</client>"}}));
  // The terms name only the person; the e-mail address has to be found by the analysis itself.
  const Result<std::vector<table::Correspondence>> result =
      process(source, document::ExportMode::pseudonymiser, {"personne\x1FJean Dupont"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Non écrit : la vérification a trouvé des données encore présentes. Données "
            "concernées : Nom de personne, Adresse e-mail.");
  EXPECT_EQ(item_.status, BatchStatus::refuse);
  EXPECT_EQ(item_.output, std::nullopt);
  // The item still counts the two values treated, although the copy was refused and no output is
  // recorded.
  EXPECT_EQ(item_.treated, 2u);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"lettre.docx"});
}

TEST_F(BatchFile, PicturesAreToBeReviewedAndTheCorrespondencesComeInPseudonymiserModeOnly) {
  // A white picture of 300 by 200 pixels at 3 bytes each, 180,000 bytes in all, on which OCR has
  // nothing to read.
  const Result<std::string> blank =
      image::encode_png(image::RgbImage{300, 200, std::vector<std::uint8_t>(300 * 200 * 3, 255)});
  ASSERT_TRUE(blank);
  // The file holds PNG bytes under a .tif name and is opened all the same.
  const Result<std::vector<table::Correspondence>> picture =
      process(dir_.write("blanc.tif", *blank), document::ExportMode::pseudonymiser);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(item_.output, (dir_.path() / "blanc-pseudonymise.png").string());
  // A picture is marked for rereading even when nothing was detected, since what OCR did not
  // recognise cannot be reported.
  EXPECT_EQ(item_.status, BatchStatus::a_relire);
  EXPECT_EQ(item_.message, "Aucune donnée détectée : copie nettoyée (métadonnées retirées).");

  const fs::path text = dir_.write("notes.txt", "Contrat de Jean Dupont.\n");
  const detect::TermsList terms = {"personne\x1FJean Dupont"};
  const Result<std::vector<table::Correspondence>> masked =
      process(text, document::ExportMode::masquer, terms);
  ASSERT_TRUE(masked) << masked.error();
  // The masked run does give the person a label in state_, but its correspondences are held back:
  // a masked copy shows no label that a table could explain.
  EXPECT_TRUE(masked->empty());
  const Result<std::vector<table::Correspondence>> pseudonymised =
      process(text, document::ExportMode::pseudonymiser, terms);
  ASSERT_TRUE(pseudonymised) << pseudonymised.error();
  // The state is the batch's: the masked file already gave the person its label.
  EXPECT_EQ(
      *pseudonymised,
      (std::vector<table::Correspondence>{{"[PERSONNE_1]", "Nom de personne", {"Jean Dupont"}}}));
  // Counts this call only. The masked run found the same name, but the item was replaced since.
  EXPECT_EQ(item_.detections, 1u);
  EXPECT_EQ(pdf::testing::read_file(dir_.path() / "notes-pseudonymise.txt"),
            "Contrat de [PERSONNE_1].\n");
}

TEST_F(BatchFile, FailuresOfTheOpenerComeBackUnchanged) {
  // The opener turns this file down, so the status is erreur rather than refuse, which stands for
  // a copy that was made but failed its verification.
  const Result<std::vector<table::Correspondence>> result =
      process(dir_.write("lettre.doc", "x"), document::ExportMode::masquer);
  ASSERT_FALSE(result);
  EXPECT_EQ(item_.status, BatchStatus::erreur);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"lettre.doc"});
}

// --- writing the file ---

std::size_t entries_in(const fs::path& folder) {
  // Counts links, hidden files and folders too, but not "." and "..", which directory_iterator
  // skips. A leftover temporary file would therefore show in the total.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, ReplacesWhatALinkNamesKeepsItsModeAndRefusesWhatIsNoFile) {
  const TempFolder dir;
  const fs::path target = dir.write("cible.txt", "à remplacer");
  // A mode unlike the usual one for new files, so that losing it in the replacement would be
  // noticed.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = dir.path() / "sortie.txt";
  fs::create_symlink("cible.txt", link);
  // Makes the chain chaine.txt, lien-en-chaine, sortie.txt, cible.txt. The targets are relative,
  // so each has to be resolved against the folder of its link, not the working directory.
  fs::create_symlink("lien-en-chaine", dir.path() / "chaine.txt");
  fs::create_symlink("sortie.txt", dir.path() / "lien-en-chaine");
  ASSERT_TRUE(write_output_file(dir.path() / "chaine.txt", "nouveau"));
  // Renaming a new file over the name given would have replaced the link itself; the write has to
  // find the end of the chain first.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(pdf::testing::read_file(target), "nouveau");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A link to nothing makes the file it names.
  fs::create_symlink("nouveau.txt", dir.path() / "vers-rien.txt");
  ASSERT_TRUE(write_output_file(dir.path() / "vers-rien.txt", "créé"));
  EXPECT_EQ(pdf::testing::read_file(dir.path() / "nouveau.txt"), "créé");

  // Opening a FIFO for writing normally blocks until somebody reads it, and nobody does here. The
  // write must see what the name is and refuse it, or the test would hang.
  ASSERT_EQ(::mkfifo((dir.path() / "tube").c_str(), 0644), 0);
  fs::create_directory(dir.path() / "dossier");
  EXPECT_EQ(write_output_file(dir.path() / "tube", "x"),
            fail(write_error(std::string(not_a_file_cause))));
  EXPECT_EQ(write_output_file(dir.path() / "dossier", "x"),
            fail(write_error("c'est un dossier (os error 21)")));
  EXPECT_EQ(fs::status(dir.path() / "tube").type(), fs::file_type::fifo);

  // The missing folder is not created. The count at the end is eight: cible.txt, nouveau.txt, four
  // links, the FIFO and the folder.
  const Result<void> nowhere = write_output_file(dir.path() / "absent" / "sortie.txt", "x");
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(),
            "Écriture impossible : aucun fichier ou dossier de ce nom (os error 2)");
  // No temporary file is left behind.
  EXPECT_EQ(entries_in(dir.path()), 8u);
}

// The hidden files in `folder`.
std::vector<std::string> hidden_files_in(const fs::path& folder) {
  // Twelve lowercase hexadecimal digits, and regex_match needs the whole name to fit, so the
  // lookalike files of the next test are not counted.
  static const std::regex hidden(R"(\.zephane\.[0-9a-f]{12}\.tmp)");
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, hidden)) names.push_back(name);
  }
  std::ranges::sort(names);
  return names;
}

// Where the file system makes no file without a name, a write killed before its end leaves
// a hidden file; the next write into the folder removes it, and nothing else: not a write
// going on, here or in another process, nor a file that only looks like ours.
TEST(OutputFile, HiddenFilesOfKilledWritesAreRemovedByTheNextWrite) {
  // Unnamed files again after the test, whatever becomes of it.
  struct WithoutUnnamedFiles {
    WithoutUnnamedFiles() { testing::disable_unnamed_files(true); }
    ~WithoutUnnamedFiles() { testing::disable_unnamed_files(false); }
  } const without_unnamed_files;
  const TempFolder dir;
  // Each name misses the pattern in one way: uppercase digits, letters that are not hexadecimal,
  // no leading dot.
  const std::vector<std::string> lookalikes = {".zephane.0123456789AB.tmp", ".zephane.notes.tmp",
                                               "zephane.0123456789ab.tmp"};
  for (const std::string& name : lookalikes) dir.write(name, "à garder");

  // Another process's write, going on until the test lets it end.
  int holding[2];
  int ending[2];
  ASSERT_EQ(::pipe(holding), 0);
  ASSERT_EQ(::pipe(ending), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::close(holding[0]);
    ::close(ending[1]);
    // The child leaves through _exit, which runs no destructors, so the folder object it inherited
    // from the parent is not destroyed a second time.
    Result<PendingFile> file = PendingFile::write(dir.path(), "ailleurs");
    char byte = file ? 'y' : 'n';
    (void)!::write(holding[1], &byte, 1);
    (void)!::read(ending[0], &byte, 1);
    ::_exit(file && file->link_new(dir.path() / "ailleurs.txt").value_or(false) ? 0 : 1);
  }
  ::close(holding[1]);
  ::close(ending[0]);
  // The parent has closed its own copy of the write end, so if the child died early this read
  // would return 0 instead of waiting for ever.
  char held = 0;
  ASSERT_EQ(::read(holding[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  const std::vector<std::string> others = hidden_files_in(dir.path());
  ASSERT_EQ(others.size(), 1u);

  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    ::close(ending[1]);
    // SIGKILL cannot be caught, so no destructor or handler gets to remove the file. SIGTERM
    // stands for a write that failed, which lets the parent tell the two apart from the signal.
    Result<PendingFile> file = PendingFile::write(dir.path(), "à moitié");
    ::kill(::getpid(), file ? SIGKILL : SIGTERM);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::vector<std::string> leftover = hidden_files_in(dir.path());
  // The folder also holds the file of the process still writing; what is left after taking it out
  // belongs to the killed one.
  std::erase(leftover, others[0]);
  ASSERT_EQ(leftover.size(), 1u);

  // Two writes of this process at once: the second keeps the first's file.
  Result<PendingFile> here = PendingFile::write(dir.path(), "ici");
  ASSERT_TRUE(here) << here.error();
  ASSERT_TRUE(write_output_file(dir.path() / "sortie.txt", "fini"));
  const std::vector<std::string> remaining = hidden_files_in(dir.path());
  // The two left are the other process's file and the one behind here. Removal has to tell a live
  // write from a dead one, as the names look alike.
  EXPECT_EQ(remaining.size(), 2u);
  EXPECT_NE(std::ranges::find(remaining, others[0]), remaining.end());
  EXPECT_EQ(std::ranges::find(remaining, leftover[0]), remaining.end());
  // Giving the name now proves that the pending file survived the write_output_file call above.
  EXPECT_EQ(here->link_new(dir.path() / "ici.txt"), Result<bool>(true));
  EXPECT_EQ(pdf::testing::read_file(dir.path() / "ici.txt"), "ici");

  ::close(ending[1]);
  ::close(holding[0]);
  // Closing ending[1] ended the child's read, so it went on to name its file. Exit status 0 means
  // that the link was made.
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pdf::testing::read_file(dir.path() / "ailleurs.txt"), "ailleurs");
  for (const std::string& name : lookalikes) {
    EXPECT_EQ(pdf::testing::read_file(dir.path() / name), "à garder") << name;
  }
}

// Two programs writing into one folder where the file system makes no file without a name:
// one's removal of leftovers never takes the other's new file, whether a write names a new
// file or replaces one. In memory, where a write costs little, thousands of them meet.
TEST(OutputFile, TwoProcessesWritingIntoOneFolderNeverTakeEachOthersFiles) {
  // /dev/shm is kept in memory on Linux; elsewhere the ordinary temporary folder serves, only more
  // slowly.
  const fs::path memory = "/dev/shm";
  const TempFolder dir(fs::is_directory(memory) ? memory : fs::temp_directory_path());
  constexpr int writes = 10000;
  std::vector<pid_t> writers;
  for (const std::string who : {"un", "deux"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set in the child, so the parent's own setting stays as it was.
      testing::disable_unnamed_files(true);
      // Capped at 255 on exit because only the low 8 bits of the status reach the parent: 256
      // failures would otherwise read as 0.
      int failed = 0;
      for (int i = 0; i < writes; ++i) {
        const std::string bytes = who + " " + std::to_string(i);
        const fs::path fresh = dir.path() / (who + ".txt");
        // Even turns use a name of the writer's own, odd turns the name both fight over, so each
        // process makes 5,000 writes of either sort.
        const fs::path path = i % 2 == 0 ? fresh : dir.path() / "commun.txt";
        if (!write_output_file(path, bytes)) {
          ++failed;
        } else if (path == fresh) {
          // Reads the file back and then deletes it, so that the next even turn again names a new
          // file instead of replacing one.
          std::ifstream written(fresh, std::ios::binary);
          if (std::string(std::istreambuf_iterator<char>(written), {}) != bytes) ++failed;
          ::unlink(fresh.c_str());
        }
      }
      ::_exit(std::min(failed, 255));
    }
    writers.push_back(child);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
  }
  EXPECT_EQ(hidden_files_in(dir.path()), std::vector<std::string>());
  // The last turn, 9999, is odd, so each process ends on commun.txt. Whichever came last, its text
  // is whole and ends in 9999; an earlier number or a mixture would mean a lost or torn write.
  const std::string shared = pdf::testing::read_file(dir.path() / "commun.txt");
  EXPECT_TRUE(shared == "un " + std::to_string(writes - 1) ||
              shared == "deux " + std::to_string(writes - 1))
      << shared;
}

// A process killed once its output is complete but not yet named leaves nothing in the
// folder; named, the output is whole.
TEST(OutputFile, AKillBeforeTheNameIsGivenLeavesNothingInTheFolder) {
  // Unnamed files stay enabled here, unlike in the two tests above, so a write killed before it
  // has a name leaves no entry at all, not even a hidden one.
  const TempFolder dir;
  const std::string bytes(1 << 20, 'x');
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Result<PendingFile> file = PendingFile::write(dir.path(), bytes);
    ::kill(::getpid(), file ? SIGKILL : SIGTERM);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);

  ASSERT_TRUE(write_output_file(dir.path() / "sortie.pdf", bytes));
  EXPECT_EQ(pdf::testing::read_file(dir.path() / "sortie.pdf"), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(OutputFile, ANewNameIsTakenOnlyWhenNothingIsThere) {
  const TempFolder dir;
  const fs::path target = dir.write("cible.txt", "à garder");
  fs::create_symlink(target, dir.path() / "lien.txt");
  fs::create_directory(dir.path() / "dossier.txt");
  Result<PendingFile> file = PendingFile::write(dir.path(), "nouveau");
  ASSERT_TRUE(file) << file.error();
  // A file, a link and a folder each count as taken. The answer is false and not an error, so a
  // caller can go on to another name.
  for (const char* taken : {"cible.txt", "lien.txt", "dossier.txt"}) {
    const Result<bool> linked = file->link_new(dir.path() / taken);
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_FALSE(*linked) << taken;
  }
  EXPECT_EQ(pdf::testing::read_file(target), "à garder");
  // The refusals did not use up the pending file: the same object can still be given a free name,
  // without writing its contents again.
  EXPECT_EQ(file->link_new(dir.path() / "libre.txt"), Result<bool>(true));
  EXPECT_EQ(pdf::testing::read_file(dir.path() / "libre.txt"), "nouveau");
}

}  // namespace
}  // namespace zephane::exporting
