#pragma once

// The document model of Office packages and text files, and its reader.
//
// A package keeps every archive member raw, the members that carry text parsed into XML
// events, and the paragraphs of text found in them; each paragraph is made of runs that
// point back to the text events they came from, so a writer can replay the events with
// new texts. A text file keeps its lines with their line endings.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "zephane/document/document_kind.h"
#include "zephane/office/xml_events.h"
#include "zephane/result.h"

namespace zephane::office {

// Bytes that copies share rather than duplicate, so that a member of a package is held
// once, by its entry and by the part parsed from it alike. Read-only once made.
class SharedBytes {
 public:
  // Made from a member's content, and read wherever bytes are read, without a cast.
  SharedBytes() = default;
  SharedBytes(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  SharedBytes(const char* bytes) : SharedBytes(std::string(bytes)) {}
  operator std::string_view() const { return view(); }

  std::string_view view() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  // The bytes as a string that lives as long as any of their holders.
  std::shared_ptr<const std::string> shared() const {
    return bytes_ ? bytes_ : std::make_shared<const std::string>();
  }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return a.view() == b.view();
  }
  template <typename Text>
  requires std::is_convertible_v<const Text&, std::string_view>
  friend bool operator==(const SharedBytes& a, const Text& b) {
    return a.view() == std::string_view(b);
  }

 private:
  std::shared_ptr<const std::string> bytes_;
};

// One member of a package: its name and its whole uncompressed content.
struct ZipEntry {
  std::string name;  // UTF-8: the stored bytes when valid UTF-8, else read as code page 437
  SharedBytes data;
  friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

// One parsed member. Its events point into `source`, the member's bytes, which the part
// shares with its entry and with the copies of the part; writing the bytes of every
// event in order gives `source`, unless the part is cut.
struct XmlPart {
  std::string name;
  std::shared_ptr<const std::string> source;
  std::vector<XmlEvent> events;
  // Set when the member's XML stops short, as a damaged file or a copy that stopped leaves
  // it: why (the XML reader's error, or the end reached inside an element). Its events are
  // then those read before, a text that ran to the end left out, and `unclosed` names the
  // elements they leave open, the outermost first.
  std::optional<std::string> cut{};
  std::vector<std::string_view> unclosed{};
};

// A piece of a paragraph's text: from a text event of its part (`event` set, `text` the
// event's unescaped text), or inserted for a break ("\n") or a tab ("\t") element.
struct Run {
  std::optional<std::uint64_t> event;
  std::string text;
  bool inserted() const { return !event.has_value(); }
};

// One unit of text of a package.
struct Paragraph {
  // Excel: position in the shared-string table of the `si` element that opened it.
  std::optional<std::uint64_t> shared_index;
  // Set only on the number paragraphs of sensitive columns: the index of the start tag
  // of the cell that holds the number. Their single run points to the value's text event
  // but holds the number as displayed.
  std::optional<std::uint64_t> cell_event;
  std::string label;
  std::vector<Run> runs;
  // Excel: the reference (such as "B7") of the cell that holds the text.
  std::optional<std::string> cell_ref;
  std::uint64_t part = 0;  // index into OfficePackage::parts

  // The texts of all runs, inserted ones included, joined.
  std::string text() const;
};

// One sheet of a workbook, in workbook order.
struct SheetInfo {
  std::optional<std::uint64_t> part;  // the worksheet among the parsed parts, if resolved
  std::string name;
  bool hidden = false;
  bool missing = false;  // the workbook names a part for it that the package lacks
};

// What the package lists but lacks, beyond its cut parts and its missing sheets.
struct MissingParts {
  std::vector<std::uint32_t> slides;  // PowerPoint: their places in the presentation, from 1
  std::vector<std::uint64_t> sheets_without_texts;  // Excel: sheets whose text cells point
                                                    // into shared strings the package lacks
};

// Word, Excel and PowerPoint.
struct OfficePackage {
  std::vector<ZipEntry> entries;      // every non-directory member, in archive order
  std::vector<XmlPart> parts;         // the text-carrying members, in part order
  std::vector<Paragraph> paragraphs;  // in the order they closed, part after part
  std::vector<SheetInfo> sheets;      // Excel only
  MissingParts missing;
};

// Text and delimited text.
struct TextFile {
  std::vector<std::string> lines;    // never empty
  std::vector<std::string> endings;  // "\r\n", "\n", and "" after the last line
  bool byte_order_mark = false;      // a UTF-8 byte-order mark was removed
  bool utf8 = true;                  // false when decoded as Windows-1252
};

struct OfficeDocument {
  document::DocumentKind kind = document::DocumentKind::word;
  std::variant<OfficePackage, TextFile> form;

  const OfficePackage* package() const { return std::get_if<OfficePackage>(&form); }
  const TextFile* text_file() const { return std::get_if<TextFile>(&form); }
};

// Reads the whole file as a package for Word, Excel and PowerPoint, as a text file for
// the text kinds. A damaged package is read as other readers read it: a part whose XML
// stops short is read up to there (XmlPart::cut), its paragraphs still open then closed
// there, and what the package lists but lacks is noted (SheetInfo::missing, MissingParts).
// Fails with one French message: the archive cannot be opened; a member cannot be read
// ("Archive : …"); the archive is past the reader's limits; the kind's main part is
// missing; the document would expand past what reading may hold (events of the parts,
// lines of a text file, texts that the cells of a workbook show). Pure; thread-safe.
Result<OfficeDocument> read_office_document(std::string_view bytes, document::DocumentKind kind);

// "{name} : XML illisible ({why})" for the first cut part of `package`, none when every part
// is whole: the answer of a reader that must not go on with a part read in part.
std::optional<std::string> cut_part_message(const OfficePackage& package);

// The number of a part from the ASCII digits of its file name ("slide12.xml" 12,
// "item2a3.xml" 23), 0 when there is none or when it exceeds 32 bits.
std::uint32_t part_number(std::string_view member_name);

// The sort key of a member among the parts of a package of `kind`.
struct PartOrderKey {
  std::uint32_t rank = 0;
  std::uint32_t number = 0;
  std::string_view name;
  friend auto operator<=>(const PartOrderKey&, const PartOrderKey&) = default;
};
PartOrderKey ooxml_part_order(document::DocumentKind kind, std::string_view member_name);

}  // namespace zephane::office
