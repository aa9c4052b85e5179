/*
 * Formats a batch summary as semicolon-separated text in memory, then hands the whole of it to
 * write_output_file. Texts pass through append_quoted, which handles quotes and formula starts;
 * counts are written bare. The header and the row loop of batch_report must keep the same six
 * columns in the same order.
 */
#include "batch/batch_report.h"

#include <string_view>

#include "zephane/export/output_file.h"

namespace zephane::app {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view header =
    "Fichier;Résultat;Données détectées;Données traitées;Fichier produit;Message\r\n";

std::string_view status_label(BatchStatus status) {
  switch (status) {
    case BatchStatus::ok:
      return "Vérifié";
    case BatchStatus::a_relire:
      return "Vérifié, à relire (OCR)";
    case BatchStatus::refuse:
      return "Refusé";
    case BatchStatus::erreur:
      return "Erreur";
    case BatchStatus::annule:
      return "Annulé";
  }
  return "Erreur";
}

// A cell starting with one of these is run as a formula by spreadsheet programs.
bool starts_like_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// The text =A"1 becomes "'=A""1": the inner quote is doubled and the apostrophe goes inside the
// cell. A ";" or line break in the text stays within the quotes and starts no new field.
void append_quoted(std::string& line, std::string_view text) {
  line += '"';
  if (starts_like_formula(text)) line += '\'';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// The produced file's name: the last component of the output path, a trailing "/" aside.
std::string_view produced_name(const std::optional<std::string>& output) {
  // An absent output gives an empty cell. Otherwise the result points into the item's own text:
  // "/x/out/a.pdf" gives "a.pdf", and "/" gives nothing.
  if (!output) return {};
  std::string_view path = *output;
  while (path.ends_with('/')) path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name == "." || name == ".." ? std::string_view() : name;
}

}  // namespace

std::string batch_report(const BatchSummary& summary) {
  std::string report(byte_order_mark);
  report += header;
  for (const BatchItem& item : summary.items) {
    append_quoted(report, item.name);
    report += ';';
    append_quoted(report, status_label(item.status));
    report += ';';
    report += std::to_string(item.detections);
    report += ';';
    report += std::to_string(item.treated);
    report += ';';
    append_quoted(report, produced_name(item.output));
    report += ';';
    append_quoted(report, item.message);
    report += "\r\n";
  }
  return report;
}

Result<std::string> enregistrer_rapport_lot(const EnregistrerRapportLotArguments& arguments) {
  if (auto written =
          exporting::write_output_file(arguments.destination, batch_report(arguments.resume));
      !written) {
    return fail(written.error());
  }
  // The command has no value to give back, so its JSON answer is null.
  return "null";
}

}  // namespace zephane::app
