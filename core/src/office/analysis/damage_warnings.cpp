/*
 * Builds the French warnings that tell a user which places of a damaged document were not fully
 * read. One pass gathers parts whose content was cut short, another gathers slides, sheets and
 * text tables that the document refers to but lacks. Both sort the places into Places lists and
 * turn each non-empty list into one warning, cut parts first.
 */
#include "office/analysis/damage_warnings.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "zephane/office/text_blocks.h"

namespace zephane::office::detail {
namespace {

// Shared by the three warnings on cut parts, so its wording has to fit slides, sheets and other
// parts alike.
constexpr std::string_view read_in_part_advice =
    "La fin de leur contenu est endommagée et n'a pas pu être lue : elle n'est ni analysée ni "
    "gardée dans le fichier produit.";

// The places a warning names, each once, in the order met.
class Places {
 public:
  void add(std::string place) {
    // Different parts can come out under the same label, which is then named once. The linear
    // search keeps the order in which places were met.
    if (std::ranges::find(places_, place) == places_.end()) places_.push_back(std::move(place));
  }
  // "{prefix} : {places}. {advice}", when some place is named.
  void warn(std::vector<std::string>& warnings, std::string_view prefix,
            std::string_view advice) const {
    // An empty list adds nothing, so callers can call warn without checking first.
    if (places_.empty()) return;
    std::string list;
    for (const std::string& place : places_) {
      if (!list.empty()) list += ", ";
      list += place;
    }
    warnings.push_back(std::string(prefix) + " : " + list + ". " + std::string(advice));
  }

 private:
  std::vector<std::string> places_;
};

std::string quoted(std::string_view name) { return "« " + std::string(name) + " »"; }

// The sheet whose worksheet is parts[part], if one is.
const SheetInfo* sheet_of_part(const OfficePackage& package, std::uint64_t part) {
  // A sheet without a part is skipped before its part is read. The returned pointer refers to the
  // package's own list and is valid only as long as that list is.
  const auto sheet = std::ranges::find_if(
      package.sheets, [&](const SheetInfo& s) { return s.part && *s.part == part; });
  return sheet == package.sheets.end() ? nullptr : &*sheet;
}

// Reads the package without a null check; damage_warnings makes that check before calling.
void cut_parts_warnings(const OfficeDocument& document, std::vector<std::string>& warnings) {
  const OfficePackage& package = *document.package();
  Places slides, sheets, others;
  for (std::uint64_t k = 0; k < package.parts.size(); ++k) {
    const XmlPart& part = package.parts[k];
    if (!part.cut) continue;
    // Each cut part goes into exactly one list. The prefix ends in a slash, so "ppt/slideLayouts/"
    // does not pass for a slide; such a part falls through to its label unless a sheet claims it.
    if (document.kind == document::DocumentKind::powerpoint &&
        part.name.starts_with("ppt/slides/")) {
      slides.add(std::to_string(part_number(part.name)));
    } else if (const SheetInfo* sheet = sheet_of_part(package, k)) {
      sheets.add(quoted(sheet->name));
    } else {
      others.add(quoted(part_label(document.kind, part.name)));
    }
  }
  slides.warn(warnings, "Diapositive(s) lue(s) en partie", read_in_part_advice);
  sheets.warn(warnings, "Onglet(s) lu(s) en partie", read_in_part_advice);
  others.warn(warnings, "Partie(s) lue(s) en partie", read_in_part_advice);
}

void missing_parts_warnings(const OfficePackage& package, std::vector<std::string>& warnings) {
  Places slides, sheets, without_texts;
  for (const std::uint32_t place : package.missing.slides) slides.add(std::to_string(place));
  for (const SheetInfo& sheet : package.sheets) {
    if (sheet.missing) sheets.add(quoted(sheet.name));
  }
  // These entries are positions in package.sheets, unlike the missing slides above, whose numbers
  // are printed as they stand.
  for (const std::uint64_t k : package.missing.sheets_without_texts) {
    without_texts.add(quoted(package.sheets[k].name));
  }
  slides.warn(warnings, "Diapositive(s) absente(s) du fichier",
              "La présentation les annonce mais le fichier ne les contient pas (fichier "
              "endommagé) : elles n'ont pas été analysées.");
  sheets.warn(warnings, "Onglet(s) absent(s) du fichier",
              "Le classeur les annonce mais le fichier ne les contient pas (fichier endommagé) : "
              "ils n'ont pas été analysés.");
  without_texts.warn(warnings, "Onglet(s) dont les textes sont absents du fichier",
                     "Leurs cellules de texte renvoient à une table que le fichier ne contient "
                     "pas (fichier endommagé) : elles sont vides, comme dans les autres "
                     "tableurs, et n'ont pas été analysées.");
}

}  // namespace

std::vector<std::string> damage_warnings(const OfficeDocument& document) {
  std::vector<std::string> warnings;
  // A document without a package has no parts to examine, so the list stays empty.
  if (!document.package()) return warnings;
  cut_parts_warnings(document, warnings);
  missing_parts_warnings(*document.package(), warnings);
  return warnings;
}

}  // namespace zephane::office::detail
