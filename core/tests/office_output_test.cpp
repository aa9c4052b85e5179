/*
 * Exports small Word, Excel and PowerPoint packages and checks the bytes that come out, both with
 * values masked or labelled and with nothing to treat. The fixtures supply the members, the values
 * and the texts that must be gone; treatments_for turns the values into redactions and
 * export_fixture passes them to the writer. The result is then examined from three sides: outside
 * tools on the unpacked archive, the project's own reader on the text blocks, and exact XML
 * fragments in single members. The tests run unzip, xmllint, file, pdftotext and soffice, so these
 * must be installed.
 */
#include "zephane/office/office_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "image_test_support.h"
#include "office/reading/zip_archive.h"
#include "office/writing/package_cleaning.h"
#include "office/writing/xml_part_rewrite.h"
#include "office_output_fixtures.h"
#include "office_test_support.h"
#include "zephane/export/pseudonyms.h"
#include "zephane/office/analysis.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using document::ExportMode;
using document::Redaction;
using testing::command_output;
using testing::OfficeFixture;
using testing::read_file;
using testing::run_command;
using testing::TempFile;
using TempFolder = pdf::testing::TempFolder;

// Six U+2588 characters, expected wherever a value is masked. Block texts are compared whole with
// it, so the length is part of the expectation and does not follow the value replaced.
constexpr std::string_view mask = "██████";

// Single quotes keep a path with spaces as one shell argument. The path must not hold a single
// quote itself, which would end the quoting.
std::string quoted(const std::filesystem::path& path) { return "'" + path.native() + "'"; }

// The treatments an analysis would give: every occurrence of each value in every block,
// the first value listed winning at one place, and the fixture's whole cells.
std::vector<Redaction> treatments_for(const OfficeFixture& fixture, ExportMode mode) {
  const bool labelled = mode == ExportMode::pseudonymiser;
  std::vector<Redaction> treatments =
      testing::value_treatments(fixture.members, fixture.kind, fixture.values, labelled);
  // Cells come after the values, one redaction each, so the size of the returned list is the
  // number of zones the export report must give.
  for (const auto& cell : fixture.cells) {
    Redaction treatment;
    treatment.cell = cell.cell;
    if (labelled) treatment.label = cell.label;
    treatments.push_back(treatment);
  }
  return treatments;
}

// Predefined entities and character references resolved, ASCII letters lower-cased.
std::string searchable(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '&') {
      const std::size_t semicolon = bytes.find(';', i);
      // The limit allows nine characters between the ampersand and the semicolon, enough for
      // "&#x10FFFF;", which has eight. A lone ampersand far from a semicolon is copied as plain
      // text.
      if (semicolon != std::string_view::npos && semicolon - i <= 10) {
        const std::string_view entity = bytes.substr(i + 1, semicolon - i - 1);
        static const std::map<std::string_view, char> named = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        if (const auto found = named.find(entity); found != named.end()) {
          out += found->second;
          // The loop's own increment then steps past the semicolon. What was decoded is not read
          // again, so "&amp;lt;" gives "&lt;" and not "<", as one pass of an XML reader would.
          i = semicolon;
          continue;
        }
        if (entity.starts_with('#')) {
          const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
          // The prefix is "#x" or "#": for "&#xE9;" the digits are "E9", read in base 16 and
          // written as the two UTF-8 bytes of "é".
          const std::string digits(entity.substr(hex ? 2 : 1));
          text::append_utf8(
              out, static_cast<char32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
          i = semicolon;
          continue;
        }
      }
    }
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of accented letters can be where char is signed. An unknown entity also ends
    // here, its ampersand copied as it is.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[i])));
  }
  return out;
}

std::vector<std::string> member_names(const std::vector<ZipEntry>& members) {
  std::vector<std::string> names;
  for (const ZipEntry& member : members) names.push_back(member.name);
  return names;
}

// Checks the produced package with independent tools: the archive lists the source's
// members in order; every XML member is well-formed; no treated value is left in any
// member; the members with nothing to change keep their bytes.
void expect_sound_package(const OfficeFixture& fixture, const std::string& output) {
  // The ASSERT checks below return from this helper only, so a caller goes on with its own checks
  // after a failure. The fixture's leaks must already be lower-case, since they are searched in
  // text that searchable has lower-cased.
  const TempFile archive(output);
  const TempFolder folder;
  const auto listing = run_command("unzip -Z1 " + quoted(archive.path()));
  ASSERT_EQ(listing.status, 0);
  std::string expected_listing;
  for (const std::string& name : member_names(fixture.members)) expected_listing += name + "\n";
  EXPECT_EQ(listing.out, expected_listing);
  // The -o option overwrites without asking, so unzip cannot stop to wait for an answer.
  ASSERT_EQ(
      run_command("unzip -qq -o " + quoted(archive.path()) + " -d " + quoted(folder.path())).status,
      0);
  for (const ZipEntry& source : fixture.members) {
    SCOPED_TRACE(source.name);
    const std::filesystem::path path = folder.path() / source.name;
    const std::string bytes = read_file(path);
    if (source.name.ends_with(".xml") || source.name.ends_with(".rels")) {
      EXPECT_EQ(run_command("xmllint --noout " + quoted(path) + " 2>&1").status, 0);
    }
    // The search covers members of all types, not just XML, and goes through searchable so that a
    // value written with entities, such as "&amp;" for an ampersand, is still found.
    const std::string decoded = searchable(bytes);
    for (const std::string& leak : fixture.leaks) {
      EXPECT_EQ(decoded.find(leak), std::string::npos) << leak << " in " << bytes;
    }
    // The set is checked in both directions: a member listed as changed must differ from its
    // source, and one that is not listed must be identical to it.
    if (fixture.changed.contains(source.name)) {
      EXPECT_NE(bytes, source.data);
    } else {
      EXPECT_EQ(bytes, source.data);
    }
  }
}

// The output read back with the project's reader: every block free of treated values.
std::vector<document::TextBlock> reread_blocks(const OfficeFixture& fixture,
                                               const std::string& output) {
  const auto document = read_office_document(output, fixture.kind);
  EXPECT_TRUE(document) << document.error();
  // A function that returns a value cannot use ASSERT, which returns nothing. The failure is
  // recorded by EXPECT and the empty list keeps the code below from reading a document that is not
  // there.
  if (!document) return {};
  std::vector<document::TextBlock> blocks = document_blocks(*document);
  for (const document::TextBlock& block : blocks) {
    // Tags can cut a value in two inside the XML, where a search of the raw member would miss it,
    // so the text of the blocks is searched as well.
    for (const std::string& leak : fixture.leaks) {
      EXPECT_EQ(searchable(block.text).find(leak), std::string::npos) << block.text;
    }
  }
  return blocks;
}

std::vector<std::string> texts_of(const std::vector<document::TextBlock>& blocks) {
  std::vector<std::string> texts;
  for (const document::TextBlock& block : blocks) texts.push_back(block.text);
  return texts;
}

bool has_text(const std::vector<document::TextBlock>& blocks, std::string_view text) {
  return std::any_of(blocks.begin(), blocks.end(),
                     [&](const document::TextBlock& b) { return b.text == text; });
}

Result<OfficeOutput> export_fixture(const OfficeFixture& fixture, ExportMode mode) {
  return write_office_output(testing::make_package(fixture.members), fixture.kind,
                             treatments_for(fixture, mode), mode);
}

TEST(OfficeOutput, EveryPackageKindIsCleanInBothModes) {
  for (const OfficeFixture& fixture : testing::office_fixtures()) {
    for (const ExportMode mode : {ExportMode::masquer, ExportMode::pseudonymiser}) {
      SCOPED_TRACE(fixture.extension +
                   (mode == ExportMode::masquer ? " masquer" : " pseudonymiser"));
      const auto output = export_fixture(fixture, mode);
      ASSERT_TRUE(output) << output.error();
      EXPECT_EQ(output->report.zones, treatments_for(fixture, mode).size());
      EXPECT_GT(output->report.text_objects_rewritten, 0u);
      expect_sound_package(fixture, output->bytes);
      const std::vector<document::TextBlock> blocks = reread_blocks(fixture, output->bytes);
      // Masking gives every person the same text, while labels tell them apart, which is why the
      // workbook case below needs a second expected name.
      const std::string person = mode == ExportMode::masquer ? std::string(mask) : "[PERSONNE_1]";
      if (fixture.kind == document::DocumentKind::word) {
        EXPECT_TRUE(has_text(blocks, "Le client " + person))
            << ::testing::PrintToString(texts_of(blocks));
        EXPECT_TRUE(has_text(blocks, "Note sur " + person));
        EXPECT_TRUE(has_text(blocks, "Ajout pour " + person + " " + person + " supprimé"));
      }
      if (fixture.kind == document::DocumentKind::excel) {
        const std::string second = mode == ExportMode::masquer ? std::string(mask) : "[PERSONNE_2]";
        EXPECT_TRUE(has_text(blocks, person)) << ::testing::PrintToString(texts_of(blocks));
        EXPECT_TRUE(has_text(blocks, second));
        EXPECT_TRUE(has_text(blocks, "Appeler " + person));
        // Excel forbids square brackets in sheet names, so the label loses them here:
        // "[PERSONNE_1]" in a cell, "PERSONNE_1" on the tab. When masking, the sheet gets a
        // neutral numbered name instead. "Clients" holds no treated value and stays.
        EXPECT_TRUE(has_text(blocks, mode == ExportMode::masquer ? "Onglet 2" : "PERSONNE_1"));
        EXPECT_TRUE(has_text(blocks, "Clients"));
      }
      if (fixture.kind == document::DocumentKind::powerpoint) {
        EXPECT_TRUE(has_text(blocks, "Dossier " + person))
            << ::testing::PrintToString(texts_of(blocks));
        EXPECT_TRUE(has_text(blocks, "Rappeler " + person + " avant l'audience."));
      }
    }
  }
}

std::string member_of(const std::string& package, std::string_view name) {
  const auto members = read_zip_archive(package);
  EXPECT_TRUE(members);
  if (!members) return {};
  for (const ZipEntry& member : *members) {
    // The data is copied into a string because the list of members ends with this function. A
    // missing member is recorded as a failure before the empty string goes back, so a later check
    // that a text is absent cannot hide it.
    if (member.name == name) return std::string(member.data);
  }
  ADD_FAILURE() << "no member " << name;
  return {};
}

TEST(OfficeOutput, WorkbookThroughTheAnalysis) {
  OfficeFixture fixture = testing::workbook_fixture();
  const std::string input = testing::make_package(fixture.members);
  // The \x1F escape stops at "J", which is no hexadecimal digit. A text starting with a digit or a
  // letter from A to F would be taken into the escape and would need a split literal.
  const auto analysis = analyse_office_document(input, fixture.kind, {"personne\x1FJean Dupont"});
  ASSERT_TRUE(analysis) << analysis.error();
  std::vector<document::Detection> treated;
  for (const document::Detection& detection : analysis->detections) {
    if (detection.enabled) treated.push_back(detection);
  }
  for (const ExportMode mode : {ExportMode::masquer, ExportMode::pseudonymiser}) {
    // A new state for each mode, so that the labels of the second pass do not depend on those
    // given in the first.
    exporting::PseudonymState state;
    const exporting::DocumentLabels labels = exporting::assign_labels(state, treated);
    std::vector<Redaction> treatments;
    fixture.leaks.clear();
    for (const document::Detection& detection : treated) {
      treatments.push_back(exporting::make_redaction(detection, mode, labels));
      // The fixture's own leaks are replaced by the texts the analysis found, lower-cased and
      // decoded in the same way as the members they are searched in.
      fixture.leaks.push_back(searchable(detection.text));
    }
    // A floor on the number of detections, without which an analysis that found almost nothing
    // would pass the checks below.
    ASSERT_GE(treatments.size(), 8u);
    const auto output = write_office_output(input, fixture.kind, treatments, mode);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->report.zones, treatments.size());
    fixture.changed.clear();
    for (const ZipEntry& member : fixture.members) {
      // The changed members are taken from the output, because the analysis may treat other values
      // than the fixture lists. The useful checks of expect_sound_package here are the listing,
      // the well-formed XML and the absence of treated texts.
      if (member_of(output->bytes, member.name) != member.data) fixture.changed.insert(member.name);
    }
    expect_sound_package(fixture, output->bytes);
    reread_blocks(fixture, output->bytes);
  }
}

TEST(OfficeOutput, WorkbookEditsInPlace) {
  const OfficeFixture fixture = testing::workbook_fixture();
  const auto output = export_fixture(fixture, ExportMode::pseudonymiser);
  ASSERT_TRUE(output) << output.error();
  const std::string sheet = member_of(output->bytes, "xl/worksheets/sheet1.xml");
  // The telephone number became an inline string; the whole cell holds its label.
  EXPECT_NE(
      sheet.find(
          "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[TELEPHONE_1]</t></is></c>"),
      std::string::npos)
      << sheet;
  EXPECT_NE(
      sheet.find(
          "<c r=\"A3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">[PERSONNE_2]</t></is></c>"),
      std::string::npos);
  // One formula shows both forms of a label: the text constant keeps its brackets like a cell,
  // while the sheet reference drops them and is put in single quotes. The filter criterion must
  // follow the cells too, or it would no longer select the rows.
  EXPECT_NE(sheet.find("<f>IF(A2=\"[PERSONNE_1]\",'PERSONNE_1'!A1,0)</f>"), std::string::npos);
  EXPECT_NE(sheet.find("<filter val=\"[PERSONNE_1]\"/>"), std::string::npos);
  const std::string workbook = member_of(output->bytes, "xl/workbook.xml");
  // Only the name changes: the sheet's id, its hidden state and its relationship stay as they
  // were, so the link to the worksheet part holds.
  EXPECT_NE(
      workbook.find("<sheet name=\"PERSONNE_1\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"),
      std::string::npos)
      << workbook;
  EXPECT_NE(workbook.find("'PERSONNE_1'!$A$1"), std::string::npos);
  // The saved folder path is emptied although it is not among the listed treatments; the element
  // itself stays.
  EXPECT_NE(workbook.find("<x15ac:absPath url=\"\"/>"), std::string::npos);
  const std::string pivot = member_of(output->bytes, "xl/pivotCache/pivotCacheDefinition1.xml");
  // With refreshOnLoad set, Excel rebuilds the pivot cache from the cells when the file is opened.
  // The shared items of the cache are relabelled as well, since they hold copies of the cell
  // values.
  EXPECT_NE(pivot.find("recordCount=\"2\" refreshOnLoad=\"1\">"), std::string::npos) << pivot;
  EXPECT_NE(pivot.find("<s v=\"[PERSONNE_1]\"/><s v=\"[PERSONNE_2]\"/>"), std::string::npos);
  const std::string app = member_of(output->bytes, "docProps/app.xml");
  EXPECT_NE(
      app.find("<vt:lpstr>Clients</vt:lpstr><vt:lpstr>PERSONNE_1</vt:lpstr><vt:lpstr></vt:lpstr>"),
      std::string::npos)
      << app;
}

TEST(OfficeOutput, PropertiesAndThumbnailsOfAnUntreatedPackage) {
  for (const OfficeFixture& fixture : {testing::word_fixture(), testing::presentation_fixture()}) {
    SCOPED_TRACE(fixture.extension);
    const auto output = write_office_output(testing::make_package(fixture.members), fixture.kind,
                                            {}, ExportMode::masquer);
    ASSERT_TRUE(output) << output.error();
    // Cleaning the properties and the thumbnail is not counted: with no redactions the report
    // equals a default one.
    EXPECT_EQ(output->report, document::ExportReport{});
    EXPECT_EQ(member_of(output->bytes, "docProps/core.xml"), empty_core_properties);
    // The size pins the constant itself, so an accidental edit of the fixed XML shows up even
    // though the output would still match it.
    EXPECT_EQ(empty_core_properties.size(), 364u);
    const std::string app = member_of(output->bytes, "docProps/app.xml");
    EXPECT_EQ(app.find("Company"), std::string::npos);
    EXPECT_EQ(app.find("Manager"), std::string::npos);
    EXPECT_EQ(app.find("HyperlinkBase"), std::string::npos);
    // The two elements stand side by side, which shows that whatever stood between them was
    // removed with its tags and not just emptied.
    EXPECT_NE(app.find("<Application>Zephane Essais</Application><TitlesOfParts>"),
              std::string::npos);
    const std::string custom = member_of(output->bytes, "docProps/custom.xml");
    EXPECT_NE(custom.find("<vt:lpwstr></vt:lpwstr>"), std::string::npos);
    // Text values of custom properties are emptied, while an integer value is kept.
    EXPECT_NE(custom.find("<vt:i4>117</vt:i4>"), std::string::npos);
    const bool png = fixture.kind == document::DocumentKind::powerpoint;
    const std::string image =
        member_of(output->bytes, png ? "docProps/thumbnail.png" : "docProps/thumbnail.jpeg");
    const TempFile thumbnail(image);
    // The file command judges by content, not by name, so this proves that the replacement image
    // has the format its member name promises.
    const std::string kind = command_output("file -b " + quoted(thumbnail.path()));
    EXPECT_NE(kind.find(png ? "PNG image data, 1 x 1, 8-bit/color RGB" : "JPEG image data"),
              std::string::npos)
        << kind;
    if (!png) {
      EXPECT_NE(kind.find("1x1"), std::string::npos) << kind;
      // Quality 75 halves the standard tables: the luminance DC step 16 becomes 8.
      const std::size_t table = image.find("\xFF\xDB");
      ASSERT_NE(table, std::string::npos);
      // The marker takes two bytes, the segment length two, and precision with table number one,
      // so the first value of the table is at offset 5.
      EXPECT_EQ(image[table + 5], '\x08');
    }
  }
}

// The events of a rewritten part against the source's: the same events, tags with the
// same names and attribute keys, and only fixed author values changed.
void expect_replay_except_author_data(const XmlPart& part, std::string_view rewritten) {
  const auto events = read_xml_events(rewritten);
  ASSERT_TRUE(events) << events.error();
  // Events are compared by position, so the counts must agree before the loop; one event added or
  // lost would shift all that follow.
  ASSERT_EQ(events->size(), part.events.size());
  for (std::size_t i = 0; i < part.events.size(); ++i) {
    const XmlEvent& before = part.events[i];
    const XmlEvent& after = (*events)[i];
    if (before.bytes == after.bytes) continue;
    SCOPED_TRACE(std::string(before.bytes) + " -> " + std::string(after.bytes));
    ASSERT_EQ(before.kind, after.kind);
    if (before.kind == XmlEventKind::text) {
      EXPECT_EQ(after.bytes, "Auteur");
      continue;
    }
    const auto old_attributes = xml_attributes(before);
    const auto new_attributes = xml_attributes(after);
    ASSERT_EQ(old_attributes.size(), new_attributes.size());
    for (std::size_t k = 0; k < old_attributes.size(); ++k) {
      EXPECT_EQ(old_attributes[k].attribute.key, new_attributes[k].attribute.key);
      // Raw values are compared, before entities are resolved, so a value that was merely escaped
      // in another way also counts as changed and fails.
      const std::string_view value = new_attributes[k].attribute.raw_value;
      if (value != old_attributes[k].attribute.raw_value) {
        EXPECT_TRUE(value == "Auteur" || value == "A" || value.empty()) << value;
      }
    }
  }
}

TEST(OfficeOutput, NothingTreatedReplaysEveryPart) {
  for (const OfficeFixture& fixture : testing::office_fixtures()) {
    SCOPED_TRACE(fixture.extension);
    const auto document =
        read_office_document(testing::make_package(fixture.members), fixture.kind);
    ASSERT_TRUE(document) << document.error();
    std::size_t identical = 0;
    for (const XmlPart& part : document->package()->parts) {
      SCOPED_TRACE(part.name);
      // With no edits and an empty pattern the rewrite should only replay the part. What may still
      // differ is the author data checked below.
      const std::string rewritten = rewrite_xml_part(part, {}, {}, {}, ReplacementPattern{}, {});
      if (rewritten == *part.source) ++identical;
      expect_replay_except_author_data(part, rewritten);
    }
    // At least three parts of each package must come back byte for byte, so that the tolerance for
    // author data cannot cover a rewrite that touches everything.
    EXPECT_GT(identical, 2u);

    const auto output = write_office_output(testing::make_package(fixture.members), fixture.kind,
                                            {}, ExportMode::pseudonymiser);
    ASSERT_TRUE(output) << output.error();
    const auto members = read_zip_archive(output->bytes);
    ASSERT_TRUE(members);
    ASSERT_EQ(member_names(*members), member_names(fixture.members));
    for (std::size_t i = 0; i < members->size(); ++i) {
      const ZipEntry& source = fixture.members[i];
      // Document properties are cleaned even when nothing is treated, so they are left out here;
      // the test of untreated packages covers them.
      if (source.name.starts_with("docProps/") || (*members)[i].data == source.data) continue;
      SCOPED_TRACE(source.name);
      const auto part =
          std::find_if(document->package()->parts.begin(), document->package()->parts.end(),
                       [&](const XmlPart& p) { return p.name == source.name; });
      if (part == document->package()->parts.end()) {
        EXPECT_TRUE(source.name.ends_with(".rels"));  // an attached template's target
        continue;
      }
      expect_replay_except_author_data(*part, (*members)[i].data);
    }
  }
}

TEST(OfficeOutput, LibreOfficeOpensTheOutputs) {
  // An independent reader missing fails the test: scripts/setup installs it.
  ASSERT_EQ(run_command("command -v soffice >/dev/null 2>&1").status, 0)
      << "LibreOffice (soffice) is missing";
  const TempFolder folder;
  for (const OfficeFixture& fixture : testing::office_fixtures()) {
    SCOPED_TRACE(fixture.extension);
    const auto output = export_fixture(fixture, ExportMode::pseudonymiser);
    ASSERT_TRUE(output) << output.error();
    const std::filesystem::path input = folder.path() / ("sortie." + fixture.extension);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before soffice reads it.
    std::ofstream(input, std::ios::binary) << output->bytes;
    // A profile of its own inside the temporary folder keeps the conversion apart from a
    // LibreOffice already running under the user's profile, and is removed with the folder.
    const std::string profile = "file://" + (folder.path() / "profil").string();
    const auto converted = run_command("soffice -env:UserInstallation=" + profile +
                                       " --headless --convert-to pdf --outdir " +
                                       quoted(folder.path()) + " " + quoted(input) + " 2>&1");
    ASSERT_EQ(converted.status, 0) << converted.out;
    const std::filesystem::path pdf = folder.path() / "sortie.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf)) << converted.out;
    const std::string text = command_output("pdftotext " + quoted(pdf) + " -");
    EXPECT_NE(text.find("PERSONNE_1"), std::string::npos) << text;
    EXPECT_EQ(searchable(text).find("dupont"), std::string::npos) << text;
    // Each fixture converts to the same "sortie.pdf". Without this removal, a conversion that
    // wrote nothing would pass the existence check on the previous fixture's file.
    std::filesystem::remove(pdf);
  }
}

}  // namespace
}  // namespace zephane::office
