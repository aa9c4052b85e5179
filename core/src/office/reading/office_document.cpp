/*
 * Turns the bytes of a file into an OfficeDocument. A package kind goes through read_package,
 * which unpacks the archive, puts the selected XML parts in reading order, bounds their size and
 * has parse_part tokenise them one by one. A ParagraphBuilder for each part then collects
 * paragraphs whose text runs keep the index of their event, so parts and events must stay in the
 * order built here. Excel needs a further pass over the sheets, which uses the parts and
 * paragraphs gathered before it. Other kinds are split into lines by read_text_file.
 */
#include "zephane/office/office_document.h"

#include <algorithm>
#include <array>
#include <new>

#include "office/reading/reading_limits.h"
#include "office/reading/relationships.h"
#include "office/reading/workbook_detail.h"
#include "office/reading/zip_archive.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view unreadable_archive_message =
    "Ce fichier n'est pas un document Office valide (archive illisible). S'il est protégé par "
    "un mot de passe, retirez la protection puis réessayez.";

constexpr std::array print_header_names = {"oddHeader"sv,  "oddFooter"sv,   "evenHeader"sv,
                                           "evenFooter"sv, "firstHeader"sv, "firstFooter"sv};

// Compared with the start of the file name, so "theme" also leaves out theme1.xml.
constexpr std::array unparsed_file_prefixes = {
    "styles"sv,    "theme"sv,     "fontTable"sv, "settings"sv,    "webSettings"sv,
    "numbering"sv, "presProps"sv, "viewProps"sv, "tableStyles"sv, "calcChain"sv};

bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view file_name_of(std::string_view member_name) {
  const std::size_t slash = member_name.rfind('/');
  return slash == std::string_view::npos ? member_name : member_name.substr(slash + 1);
}

// The default stands for PowerPoint here and in the two functions below, so they must be called
// with package kinds only.
std::string_view kind_name(document::DocumentKind kind) {
  switch (kind) {
    case document::DocumentKind::word:
      return "docx";
    case document::DocumentKind::excel:
      return "xlsx";
    default:
      return "pptx";
  }
}

std::string_view main_part_name(document::DocumentKind kind) {
  switch (kind) {
    case document::DocumentKind::word:
      return "word/document.xml";
    case document::DocumentKind::excel:
      return "xl/workbook.xml";
    default:
      return "ppt/presentation.xml";
  }
}

std::string_view kind_folder(document::DocumentKind kind) {
  switch (kind) {
    case document::DocumentKind::word:
      return "word/";
    case document::DocumentKind::excel:
      return "xl/";
    default:
      return "ppt/";
  }
}

// Tests the file name without its folders: word/theme/theme1.xml is left out for its theme1.xml.
// Relationship parts end in .rels and fail the first test.
bool is_selected_part(document::DocumentKind kind, std::string_view name) {
  if (!name.ends_with(".xml") || !name.starts_with(kind_folder(kind))) return false;
  const std::string_view file = file_name_of(name);
  return std::none_of(unparsed_file_prefixes.begin(), unparsed_file_prefixes.end(),
                      [file](std::string_view prefix) { return file.starts_with(prefix); });
}

// Builds the paragraphs of one part from its events.
class ParagraphBuilder {
 public:
  ParagraphBuilder(document::DocumentKind kind, std::string label, std::uint64_t part_index)
      : excel_(kind == document::DocumentKind::excel),
        label_(std::move(label)),
        part_(part_index) {}

  // The index is the position of the event in the part; a text run keeps it as the link back to
  // the XML it came from.
  void take(const XmlEvent& event, std::uint64_t index) {
    switch (event.kind) {
      case XmlEventKind::start_tag:
        return start(event);
      case XmlEventKind::end_tag:
        return end(event.local_name());
      case XmlEventKind::empty_tag:
        return empty(event.local_name());
      case XmlEventKind::text:
        return text(event, index);
      default:
        return;
    }
  }

  // Paragraphs still open at the end of the part are dropped, unless the part is cut: they
  // are then closed there, the innermost first, so that what was read of them is searched.
  std::vector<Paragraph> finish(bool cut) {
    while (cut && !open_.empty()) close_innermost();
    return std::move(closed_);
  }

 private:
  bool is_print_header(std::string_view name) const {
    return excel_ && contains(print_header_names, name);
  }
  bool opens_paragraph(std::string_view name) const {
    return name == "p" || name == "si" || name == "is" || name == "text" || is_print_header(name);
  }
  // Deleted text and field instructions of Word count as text although the page does not normally
  // show them. In Excel, text and the print headers both open a paragraph and may hold its text
  // directly.
  bool carries_text(std::string_view name) const {
    return name == "t" || name == "delText" || name == "instrText" || (excel_ && name == "text") ||
           is_print_header(name);
  }

  // Paragraphs nest, as with a text box inside a Word paragraph, so open_ is a stack. With A
  // before an inner p holding B, and C after it, B closes first as its own paragraph and the outer
  // one becomes AC.
  void start(const XmlEvent& event) {
    const std::string_view name = event.local_name();
    if (excel_ && name == "c") cell_ref_ = xml_attr(event, "r");
    if (opens_paragraph(name)) {
      Paragraph paragraph;
      paragraph.part = part_;
      paragraph.label = is_print_header(name) ? std::string(print_header_label) : label_;
      // Counted for each si, even one that is empty or later dropped, because cells refer to
      // shared strings by position: when the second si is empty, the third still gets 2.
      if (excel_ && name == "si") paragraph.shared_index = shared_count_++;
      if (excel_ && name == "is") paragraph.cell_ref = cell_ref_;
      open_.push_back(std::move(paragraph));
    }
    elements_.push_back(name);
  }

  void end(std::string_view name) {
    if (!elements_.empty()) elements_.pop_back();
    if (name == "c") cell_ref_.reset();
    if (!opens_paragraph(name) || open_.empty()) return;
    close_innermost();
  }

  void close_innermost() {
    Paragraph paragraph = std::move(open_.back());
    open_.pop_back();
    // A paragraph with no run, or with inserted ones only, is dropped.
    if (std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                    [](const Run& run) { return !run.inserted(); })) {
      closed_.push_back(std::move(paragraph));
    }
  }

  void empty(std::string_view name) {
    if (excel_ && name == "si") ++shared_count_;
    if (open_.empty()) return;
    // No text event stands behind a break or a tab, so these runs have no index.
    if (name == "br" || name == "cr") open_.back().runs.push_back(Run{std::nullopt, "\n"});
    if (name == "tab") open_.back().runs.push_back(Run{std::nullopt, "\t"});
  }

  void text(const XmlEvent& event, std::uint64_t index) {
    // Only the innermost element counts, so the white space between tags inside a paragraph is not
    // taken.
    if (elements_.empty() || open_.empty() || !carries_text(elements_.back())) return;
    open_.back().runs.push_back(Run{index, xml_text_unescaped(event)});
  }

  bool excel_;
  std::string label_;
  std::uint64_t part_;
  std::vector<std::string_view> elements_;
  std::vector<Paragraph> open_;
  std::vector<Paragraph> closed_;
  std::optional<std::string> cell_ref_;
  std::uint64_t shared_count_ = 0;
};

// Why XML that ends inside an element stops short: the innermost one is named.
std::string unclosed_cause(std::string_view innermost) {
  return "fin du contenu alors que <" + std::string(innermost) + "> est ouverte";
}

// The part as far as it can be read, as other readers read it. A text that runs to the end
// of a cut part may itself be cut: it is left out, with what it would have held.
XmlPart parse_part(const ZipEntry& entry) {
  XmlPart part{.name = entry.name, .source = entry.data.shared(), .events = {}};
  // Tokenises the shared source that the part keeps, because the events are views into these bytes
  // and must stay valid when the part is moved.
  XmlTokens tokens = tokenize_xml(*part.source);
  part.events = std::move(tokens.events);
  part.unclosed = std::move(tokens.open);
  if (tokens.error) {
    part.cut = std::move(tokens.error);
  } else if (!part.unclosed.empty()) {
    part.cut = unclosed_cause(part.unclosed.back());
  }
  // In a source that ends in the middle of "Hel", the last event touches the last byte and is
  // dropped; a text followed by its end tag does not touch it and stays.
  if (part.cut && !part.events.empty()) {
    const XmlEvent& last = part.events.back();
    if (last.kind == XmlEventKind::text &&
        last.bytes.data() + last.bytes.size() == part.source->data() + part.source->size()) {
      part.events.pop_back();
    }
  }
  return part;
}

std::vector<std::size_t> ordered_part_indexes(document::DocumentKind kind,
                                              std::span<const ZipEntry> entries) {
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (is_selected_part(kind, entries[i].name)) indexes.push_back(i);
  }
  std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
    return ooxml_part_order(kind, entries[a].name) < ooxml_part_order(kind, entries[b].name);
  });
  return indexes;
}

Result<OfficeDocument> read_package(std::string_view bytes, document::DocumentKind kind) {
  auto entries = read_zip_archive(bytes);
  if (!entries) {
    if (entries.error().fault == ZipFault::unreadable_archive) {
      return fail(std::string(unreadable_archive_message));
    }
    return fail(std::move(entries.error().message));
  }
  OfficePackage package;
  package.entries = std::move(*entries);
  if (!detail::find_entry(package.entries, main_part_name(kind))) {
    return fail("Document " + std::string(kind_name(kind)) + " invalide : « " +
                std::string(main_part_name(kind)) +
                " » est absent. Le fichier est peut-être chiffré par un mot de passe.");
  }
  const std::vector<std::size_t> part_indexes = ordered_part_indexes(kind, package.entries);
  // Summed over the selected parts before any is tokenised, so many parts of moderate size are
  // held to the same limit as one large part.
  std::uint64_t event_bound = 0;
  for (const std::size_t index : part_indexes) {
    event_bound += xml_event_bound(package.entries[index].data);
  }
  if (event_bound > max_document_items) return fail(std::string(too_large_document_message));
  for (const std::size_t index : part_indexes) {
    const ZipEntry& entry = package.entries[index];
    XmlPart part = parse_part(entry);
    // parts.size() is the index this part will have, because it is pushed at the end of the same
    // turn.
    ParagraphBuilder builder(kind, part_label(kind, entry.name), package.parts.size());
    for (std::size_t i = 0; i < part.events.size(); ++i) builder.take(part.events[i], i);
    std::vector<Paragraph> closed = builder.finish(part.cut.has_value());
    std::move(closed.begin(), closed.end(), std::back_inserter(package.paragraphs));
    package.parts.push_back(std::move(part));
  }
  if (kind == document::DocumentKind::powerpoint) {
    package.missing.slides = detail::missing_slides(package.entries);
  }
  if (kind == document::DocumentKind::excel) {
    package.sheets = detail::read_sheet_list(package.entries, package.parts);
    package.missing.sheets_without_texts =
        detail::sheets_without_shared_strings(package.parts, package.sheets);
    // Cells that show one shared string over and over make a small package expand into
    // far more text than any reader of the workbook could hold.
    if (detail::cell_text_bytes(package.parts, package.paragraphs, package.sheets,
                                max_cell_text_bytes) > max_cell_text_bytes) {
      return fail(std::string(too_large_document_message));
    }
    // Both passes run after the size check, so a workbook over the limit never reaches them.
    detail::string_cell_paragraphs(package.parts, package.sheets, package.paragraphs);
    detail::sensitive_number_paragraphs(package.entries, package.parts, package.sheets,
                                        package.paragraphs);
  }
  return OfficeDocument{kind, std::move(package)};
}

// Text that is not valid UTF-8 as a whole is read as Windows-1252, the usual encoding
// of French text files of that kind, so that "’", "€" and "œ" survive.
TextFile read_text_file(std::string_view bytes) {
  TextFile file;
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  // The mark is taken off before decoding and noted in the file, so it does not become part of the
  // first line.
  if (bytes.starts_with(bom)) {
    bytes.remove_prefix(bom.size());
    file.byte_order_mark = true;
  }
  file.utf8 = text::is_valid_utf8(bytes);
  const std::string decoded = file.utf8 ? std::string(bytes) : text::decode_windows_1252(bytes);
  std::string_view rest = decoded;
  // Lines and endings stay equal in number. "a", CR LF, "b" gives the lines a and b with the
  // endings CR LF and empty. A final line feed adds an empty last line, and an empty file has one
  // empty line. A CR without LF stays in its line.
  for (std::size_t lf = rest.find('\n'); lf != std::string_view::npos; lf = rest.find('\n')) {
    std::string_view line = rest.substr(0, lf);
    const bool crlf = line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    file.lines.emplace_back(line);
    file.endings.emplace_back(crlf ? "\r\n" : "\n");
    rest.remove_prefix(lf + 1);
  }
  file.lines.emplace_back(rest);
  file.endings.emplace_back();
  return file;
}

}  // namespace

std::string Paragraph::text() const {
  std::string joined;
  for (const Run& run : runs) joined += run.text;
  return joined;
}

// Names only the first cut part, in the order the parts were read; none means that no part was
// cut.
std::optional<std::string> cut_part_message(const OfficePackage& package) {
  for (const XmlPart& part : package.parts) {
    if (part.cut) return part.name + " : XML illisible (" + *part.cut + ")";
  }
  return std::nullopt;
}

std::uint32_t part_number(std::string_view member_name) {
  std::uint64_t number = 0;
  // Joins the digits of the file name: slide12.xml gives 12, and a name without digits gives 0.
  // The number is at most 0xFFFFFFFF before it is multiplied, so 64 bits are enough; a result
  // beyond 32 bits becomes 0.
  for (const char c : file_name_of(member_name)) {
    if (c < '0' || c > '9') continue;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(number);
}

PartOrderKey ooxml_part_order(document::DocumentKind kind, std::string_view member_name) {
  // Rank 5 is for parts that no rule below places. The number is part of the key so that
  // slide2.xml (2) can come before slide10.xml (10), which plain text order would reverse.
  std::uint32_t rank = 5;
  switch (kind) {
    case document::DocumentKind::word:
      if (member_name == "word/document.xml") {
        rank = 0;
      } else if (member_name.find("header") != std::string_view::npos) {
        rank = 1;
      } else if (member_name.find("footer") != std::string_view::npos) {
        rank = 2;
      }
      break;
    case document::DocumentKind::excel:
      if (member_name.ends_with("sharedStrings.xml")) {
        rank = 0;
      } else if (member_name.starts_with("xl/worksheets/")) {
        rank = 1;
      }
      break;
    case document::DocumentKind::powerpoint:
      if (member_name.starts_with("ppt/slides/")) {
        rank = 0;
      } else if (member_name.starts_with("ppt/notesSlides/")) {
        rank = 1;
      }
      break;
    case document::DocumentKind::text:
    case document::DocumentKind::delimited:
      break;
  }
  return PartOrderKey{rank, part_number(member_name), member_name};
}

Result<OfficeDocument> read_office_document(std::string_view bytes, document::DocumentKind kind) {
  // Running out of memory in either reader becomes a message; other exceptions pass through.
  try {
    if (document::is_package_kind(kind)) return read_package(bytes, kind);
    // Equals the number of lines read_text_file would make, a last one without a line feed
    // included, and is checked before they are built.
    const auto line_count =
        static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    if (line_count > max_text_lines) return fail(std::string(too_large_document_message));
    return OfficeDocument{kind, read_text_file(bytes)};
  } catch (const std::bad_alloc&) {
    return fail("Mémoire insuffisante pour lire ce document.");
  }
}

}  // namespace zephane::office
