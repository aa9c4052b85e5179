#include "office/analysis/analysis_warnings.h"

#include <algorithm>

#include "zephane/text/french_number.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

// "{}" in `text` replaced by `count`.
std::string with_count(std::string_view text, std::size_t count) {
  const std::size_t at = text.find("{}");
  return std::string(text.substr(0, at)) + text::french_number(count) +
         std::string(text.substr(at + 2));
}

std::size_t count_members(std::span<const ZipEntry> entries, auto&& test) {
  return static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [&](const ZipEntry& entry) { return test(entry.name); }));
}

auto containing(std::string_view fragment) {
  return
      [fragment](std::string_view name) { return name.find(fragment) != std::string_view::npos; };
}

// Parts of a family ("xl/charts/chart…xml"), their relationship parts left out.
auto family(std::string_view prefix) {
  return [prefix](std::string_view name) {
    return name.starts_with(prefix) && name.ends_with(".xml") &&
           name.find("/_rels/") == std::string_view::npos;
  };
}

void add_counted(std::vector<std::string>& warnings, std::size_t count, std::string_view text) {
  if (count >= 1) warnings.push_back(with_count(text, count));
}

void package_warnings(const OfficeDocument& document, std::vector<std::string>& warnings) {
  const OfficePackage* package = document.package();
  if (!package) return;
  const std::span<const ZipEntry> entries = package->entries;
  add_counted(warnings, count_members(entries, containing("/media/")),
              "Le document contient {} image(s) : leur contenu (photo, signature, scan) n'est pas "
              "analysé. Vérifiez-les ou supprimez-les avant de diffuser.");
  add_counted(warnings, count_members(entries, containing("/embeddings/")),
              "Le document contient {} objet(s) incorporé(s) (autre fichier inséré) : ils ne sont "
              "pas analysés.");
  if (document.kind != document::DocumentKind::excel) return;
  warnings.emplace_back(
      "Les nombres ne sont analysés que dans les colonnes reconnues comme sensibles par leur "
      "en-tête (Téléphone, Date de naissance, Code postal…). Le texte affiché par les formules "
      "est analysé partout.");
  add_counted(warnings, count_members(entries, family("xl/pivotCache/pivotCacheDefinition")),
              "Le classeur contient {} tableau(x) croisé(s) dynamique(s) : la copie des données "
              "qu'ils gardent est traitée, et ils seront recalculés à l'ouverture du nouveau "
              "fichier.");
  add_counted(warnings, count_members(entries, family("xl/charts/chart")),
              "Le classeur contient {} graphique(s) : leurs étiquettes et leurs titres sont "
              "traités comme les cellules.");
  add_counted(warnings, count_members(entries, family("xl/externalLinks/externalLink")),
              "Le classeur est lié à {} autre(s) fichier(s) : leur chemin est remplacé par "
              "« classeur-lie.xlsx » dans le nouveau fichier, et les valeurs copiées sont "
              "traitées. Les liaisons ne pourront plus être mises à jour.");
  if (count_members(entries, [](std::string_view name) { return name == "xl/connections.xml"; })) {
    warnings.emplace_back(
        "Le classeur contient des connexions à des sources de données (base, requête, fichier) : "
        "elles ne sont pas modifiées. Vérifiez-les ou supprimez-les dans Excel avant de "
        "diffuser.");
  }
  if (count_members(entries, family("xl/revisions/"))) {
    warnings.emplace_back(
        "Le classeur garde l'historique des modifications d'un classeur partagé : il est "
        "analysé, mais il vaut mieux l'effacer dans Excel avant de diffuser.");
  }
}

}  // namespace

std::vector<std::string> office_warnings(const OfficeDocument& document,
                                         std::span<const document::TextBlock> blocks) {
  std::vector<std::string> warnings;
  package_warnings(document, warnings);
  const bool has_text = std::any_of(
      blocks.begin(), blocks.end(),
      [](const document::TextBlock& block) { return !text::trim_white_space(block.text).empty(); });
  if (!has_text) warnings.emplace_back("Aucun texte n'a été trouvé dans ce document.");
  return warnings;
}

std::optional<std::string> hidden_sheets_warning(std::span<const document::SheetView> sheets) {
  const auto hidden = static_cast<std::size_t>(std::count_if(
      sheets.begin(), sheets.end(), [](const document::SheetView& s) { return s.hidden; }));
  if (hidden == 0) return std::nullopt;
  return with_count(
      "Le classeur contient {} onglet(s) masqué(s) dans Excel : ils sont analysés et traités "
      "comme les autres.",
      hidden);
}

}  // namespace zephane::office::detail
