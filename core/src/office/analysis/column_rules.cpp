/*
 * Decides which spreadsheet columns are sensitive from their heading alone. build_column_rules
 * finds each sheet's header row, passes its texts to classify_column_header and keeps the columns
 * that get a category. Classification normalises the heading, then tries keyword lists in a fixed
 * order where the first match wins. The "keywords" lists match anywhere in the heading, the
 * "headers" lists only the whole of it.
 */
#include "office/analysis/column_rules.h"

#include <algorithm>
#include <array>
#include <optional>

#include "office/reading/workbook.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using namespace std::string_view_literals;
using detect::Category;

// Keywords are written folded: lower case, no accents, "'" as apostrophe, "°" kept.
constexpr std::array birth_keywords = {"naissance"sv, "ne le"sv, "nee le"sv};
constexpr std::array telephone_keywords = {"telephone"sv, "portable"sv, "mobile"sv, "gsm"sv};
// These need the whole heading: searched for inside it, "tel" would also match "hotel" and "fixe"
// would match "prefixe".
constexpr std::array telephone_headers = {"tel"sv, "fixe"sv, "n° tel"sv, "n° de tel"sv};
constexpr std::array email_keywords = {"e-mail"sv, "email"sv, "courriel"sv, "adresse mail"sv,
                                       "mail"sv};
constexpr std::array iban_keywords = {"iban"sv, "rib"sv};
constexpr std::array nir_keywords = {"securite sociale"sv, "n° secu"sv, "numero de secu"sv,
                                     "nir"sv};
constexpr std::array nir_headers = {"secu"sv, "n° ss"sv, "nss"sv};
constexpr std::array siret_keywords = {"siret"sv, "siren"sv};
constexpr std::array plate_keywords = {"immatriculation"sv, "plaque"sv};
constexpr std::array place_headers = {"code postal"sv, "ville"sv,    "cp"sv,
                                      "commune"sv,     "localite"sv, "ville de residence"sv};
constexpr std::array address_headers = {
    "adresse"sv,  "adresse postale"sv,     "rue"sv,
    "domicile"sv, "adresse du domicile"sv, "adresse personnelle"sv};
// Whole headings only, since "nom" is also the start of "nombre", and "client" is part of "n°
// client", which has to reach the identifier list.
constexpr std::array person_headers = {
    "nom"sv,           "prenom"sv,        "prenoms"sv,        "nom complet"sv, "nom et prenom"sv,
    "nom prenom"sv,    "prenom nom"sv,    "nom de famille"sv, "nom d'usage"sv, "nom de naissance"sv,
    "client"sv,        "ancien client"sv, "salarie"sv,        "salarie(e)"sv,  "employe"sv,
    "collaborateur"sv, "patient"sv,       "patiente"sv,       "locataire"sv,   "proprietaire"sv,
    "beneficiaire"sv,  "contact"sv,       "interlocuteur"sv,  "eleve"sv,       "etudiant"sv,
    "candidat"sv,      "destinataire"sv,  "demandeur"sv,      "assure"sv,      "adherent"sv,
    "responsable"sv,   "titulaire"sv,     "conjoint"sv,       "enfant"sv,      "representant"sv,
    "signataire"sv,    "temoin"sv,        "victime"sv,        "prevenu"sv,     "requerant"sv,
};
// Adding or removing a heading means changing this number too, which catches an entry lost by
// accident.
static_assert(person_headers.size() == 40);
constexpr std::array identifier_headers = {
    "matricule"sv,     "n° client"sv,        "numero client"sv,    "n° de client"sv,
    "identifiant"sv,   "n° dossier"sv,       "n° salarie"sv,       "n° adherent"sv,
    "n° de dossier"sv, "reference client"sv, "numero de dossier"sv};

template <std::size_t N>
bool contains_any(std::string_view h, const std::array<std::string_view, N>& keywords) {
  return std::any_of(keywords.begin(), keywords.end(),
                     [h](std::string_view k) { return h.find(k) != std::string_view::npos; });
}

template <std::size_t N>
bool equals_any(std::string_view h, const std::array<std::string_view, N>& headers) {
  return std::find(headers.begin(), headers.end(), h) != headers.end();
}

// "Nom :" becomes "nom" and "Tél." becomes "tel". The second trim removes the space left in front
// of the stripped mark. A copy is returned because the views point into a local string.
std::string normalise_header(std::string_view header) {
  const std::string folded = text::fold_text(header);
  std::string_view h = text::trim_white_space(folded);
  while (!h.empty() && (h.back() == '*' || h.back() == ':' || h.back() == '.')) h.remove_suffix(1);
  return std::string(text::trim_white_space(h));
}

}  // namespace

// The order of the tests is part of the rules. "Adresse mail" becomes an email because the email
// test comes before the address list, which would not match it anyway, and "N° client" passes the
// person list unmatched and ends as an identifier.
std::optional<Category> classify_column_header(std::string_view header) {
  const std::string normalised = normalise_header(header);
  const std::string_view h = normalised;
  // Three birth headings part ways here: "Date de naissance" is a date, "Lieu de naissance" is
  // held back by "lieu" and becomes a place on the next test, and "Nom de naissance" is held back
  // by the person list and becomes a person further down.
  if (contains_any(h, birth_keywords) && h.find("lieu") == std::string_view::npos &&
      !equals_any(h, person_headers)) {
    return Category::date;
  }
  if (h.find("lieu de naissance") != std::string_view::npos) return Category::lieu;
  if (contains_any(h, telephone_keywords) || equals_any(h, telephone_headers)) {
    return Category::telephone;
  }
  if (contains_any(h, email_keywords)) return Category::email;
  if (contains_any(h, iban_keywords)) return Category::iban;
  if (contains_any(h, nir_keywords) || equals_any(h, nir_headers)) return Category::nir;
  if (contains_any(h, siret_keywords)) return Category::siret;
  if (contains_any(h, plate_keywords)) return Category::plaque;
  if (h.find("nationalite") != std::string_view::npos) return Category::nationalite;
  if (equals_any(h, place_headers)) return Category::lieu;
  if (equals_any(h, address_headers)) return Category::adresse;
  if (equals_any(h, person_headers)) return Category::personne;
  if (equals_any(h, identifier_headers)) return Category::identifiant;
  return std::nullopt;
}

std::vector<ColumnRule> build_column_rules(std::span<const XmlPart> parts,
                                           std::span<const Paragraph> paragraphs,
                                           std::span<const SheetInfo> sheets) {
  // Cells may refer to shared strings instead of holding their text, so the index is built once
  // and serves all sheets.
  const CellTextIndex index = read_shared_strings(parts, paragraphs);
  std::vector<ColumnRule> rules;
  for (std::uint64_t s = 0; s < sheets.size(); ++s) {
    if (!sheets[s].part) continue;
    const std::uint64_t part = *sheets[s].part;
    // The header is the first row that holds a text; only its texts are read.
    const std::vector<CellRecord> cells = sheet_cells(parts[part].events);
    std::optional<std::uint32_t> header_row;
    for (const CellRecord& cell : cells) {
      // Keeps the smallest row number, so the result does not depend on the order of the cells.
      // Rows above that hold only numbers are passed over.
      if ((!header_row || cell.row < *header_row) &&
          string_cell_paragraph(cell, part, index, paragraphs)) {
        header_row = cell.row;
      }
    }
    if (!header_row) continue;
    ColumnRule rule;
    // This position is used later to look the sheet up again, so the rules must be applied with
    // the same sheet list.
    rule.sheet = s;
    rule.header_row = *header_row;
    for (const CellRecord& cell : cells) {
      if (cell.row != rule.header_row) continue;
      const auto text = cell_text(cell, part, index, paragraphs);
      if (!text) continue;
      if (const auto category = classify_column_header(text->text)) {
        // If two cells of the row claim the same column, the later one replaces the earlier.
        rule.columns.insert_or_assign(
            cell.column, ColumnHeader{*category, std::string(text::trim_white_space(text->text))});
      }
    }
    // No further row is tried: a title in row 1 makes row 1 the header, and if it gets no category
    // the sheet has no rule, even with headings in row 3.
    if (!rule.columns.empty()) rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace zephane::office
