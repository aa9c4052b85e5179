/*
 * Turns the JSON arguments of each command into its typed record. The readers share one shape: a
 * fresh record, an ArgumentFields chain with one read per key, then finish, which returns the
 * record or the first error. Keys are read in the order written, so when several are wrong the
 * error names the earliest in the chain. A converter gets a null pointer for an absent key and
 * decides itself whether that is allowed. Fields are checked one at a time here, not against each
 * other.
 */
#include "command/command_arguments.h"

#include <limits>

namespace zephane::app {

namespace {

// The limit has to fit the field it fills, because ArgumentFields narrows the 64-bit result with a
// plain cast: in a 16-bit field 65537 would turn into 1.
Result<std::uint64_t> u16(const Json* value) {
  return read_unsigned(value, std::numeric_limits<std::uint16_t>::max());
}
Result<std::uint64_t> u32(const Json* value) {
  return read_unsigned(value, std::numeric_limits<std::uint32_t>::max());
}
Result<std::uint64_t> u64(const Json* value) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max());
}
// ArgumentFields calls a converter with the value alone, so the list reader is tied to its element
// reader here.
Result<std::vector<TabChoice>> tab_choices(const Json* value) {
  return read_list(value, read_tab_choice);
}
Result<std::vector<Correspondence>> correspondences(const Json* value) {
  return read_list(value, read_correspondence);
}

}  // namespace

Result<DocumentIdArguments> read_document_id_arguments(const ArgumentReader& reader) {
  DocumentIdArguments arguments;
  // The chain to the left of finish is evaluated before its argument, so the record is moved only
  // after the reads have filled it. The temporary ArgumentFields lives until the end of the
  // statement.
  return ArgumentFields(reader).read("id", arguments.id, u32).finish(std::move(arguments));
}

// `page` goes through the 16-bit limit, `doc` and `largeur` through the 32-bit one.
Result<RenduPageArguments> read_rendu_page_arguments(const ArgumentReader& reader) {
  RenduPageArguments arguments;
  return ArgumentFields(reader)
      .read("doc", arguments.doc, u32)
      .read("page", arguments.page, u16)
      .read("largeur", arguments.largeur, u32)
      .finish(std::move(arguments));
}

Result<NomParDefautArguments> read_nom_par_defaut_arguments(const ArgumentReader& reader) {
  NomParDefautArguments arguments;
  return ArgumentFields(reader)
      .read("mode", arguments.mode, read_export_mode)
      .finish(std::move(arguments));
}

// `debut` and `fin` are read separately and not compared, so code using the record must allow for
// an empty or reversed range.
Result<SelectionTexteArguments> read_selection_texte_arguments(const ArgumentReader& reader) {
  SelectionTexteArguments arguments;
  return ArgumentFields(reader)
      .read("bloc", arguments.bloc, u32)
      .read("debut", arguments.debut, u64)
      .read("fin", arguments.fin, u64)
      .finish(std::move(arguments));
}

Result<SelectionCellulesArguments> read_selection_cellules_arguments(const ArgumentReader& reader) {
  SelectionCellulesArguments arguments;
  return ArgumentFields(reader)
      .read("onglet", arguments.onglet, u32)
      .read("cellules", arguments.cellules, read_strings)
      .read("categorie", arguments.categorie, read_category)
      .read("regle", arguments.regle, read_optional_string)
      .finish(std::move(arguments));
}

// This id is a text, unlike the numeric one of read_document_id_arguments.
Result<RetirerSelectionArguments> read_retirer_selection_arguments(const ArgumentReader& reader) {
  RetirerSelectionArguments arguments;
  return ArgumentFields(reader).read("id", arguments.id, read_string).finish(std::move(arguments));
}

Result<ChercherTableArguments> read_chercher_table_arguments(const ArgumentReader& reader) {
  ChercherTableArguments arguments;
  return ArgumentFields(reader)
      .read("document", arguments.document, read_path)
      .finish(std::move(arguments));
}

// `document` is read here with read_string, while read_chercher_table_arguments passes the same
// key to read_path.
Result<UtiliserTableDocumentArguments> read_utiliser_table_document_arguments(
    const ArgumentReader& reader) {
  UtiliserTableDocumentArguments arguments;
  return ArgumentFields(reader)
      .read("document", arguments.document, read_string)
      .read("entries", arguments.entries, correspondences)
      .finish(std::move(arguments));
}

Result<RestaurerTexteArguments> read_restaurer_texte_arguments(const ArgumentReader& reader) {
  RestaurerTexteArguments arguments;
  return ArgumentFields(reader)
      .read("texte", arguments.texte, read_string)
      .finish(std::move(arguments));
}

Result<ListerLotArguments> read_lister_lot_arguments(const ArgumentReader& reader) {
  ListerLotArguments arguments;
  return ArgumentFields(reader)
      .read("chemins", arguments.chemins, read_paths)
      .finish(std::move(arguments));
}

// The summary comes from the caller, not from state kept since the batch. Its shape has to stay in
// step with what batch_summary_json writes: a member renamed there must be renamed in
// read_batch_summary too.
Result<EnregistrerRapportLotArguments> read_enregistrer_rapport_lot_arguments(
    const ArgumentReader& reader) {
  EnregistrerRapportLotArguments arguments;
  return ArgumentFields(reader)
      .read("destination", arguments.destination, read_path)
      .read("resume", arguments.resume, read_batch_summary)
      .finish(std::move(arguments));
}

Result<AccepterCguArguments> read_accepter_cgu_arguments(const ArgumentReader& reader) {
  AccepterCguArguments arguments;
  return ArgumentFields(reader)
      .read("version", arguments.version, read_string)
      .finish(std::move(arguments));
}

Result<OuvrirLienArguments> read_ouvrir_lien_arguments(const ArgumentReader& reader) {
  OuvrirLienArguments arguments;
  return ArgumentFields(reader)
      .read("url", arguments.url, read_string)
      .finish(std::move(arguments));
}

// `termes` goes through the optional reader here and in read_ouvrir_exemple_arguments, but through
// read_strings in read_lancer_lot_arguments.
Result<OuvrirDocumentArguments> read_ouvrir_document_arguments(const ArgumentReader& reader) {
  OuvrirDocumentArguments arguments;
  return ArgumentFields(reader)
      .read("path", arguments.path, read_path)
      .read("termes", arguments.termes, read_optional_strings)
      .finish(std::move(arguments));
}

Result<OuvrirExempleArguments> read_ouvrir_exemple_arguments(const ArgumentReader& reader) {
  OuvrirExempleArguments arguments;
  return ArgumentFields(reader)
      .read("termes", arguments.termes, read_optional_strings)
      .finish(std::move(arguments));
}

// The key is "terms" here, not the "termes" of the other readers; the page has to send this exact
// spelling.
Result<DefinirTermesArguments> read_definir_termes_arguments(const ArgumentReader& reader) {
  DefinirTermesArguments arguments;
  return ArgumentFields(reader)
      .read("terms", arguments.terms, read_strings)
      .finish(std::move(arguments));
}

// The four numbers are read before the two points, so a bad `h` is the one reported even when
// `depart` is bad as well. Nothing here compares the values with the size of the page.
Result<SelectionManuelleArguments> read_selection_manuelle_arguments(const ArgumentReader& reader) {
  SelectionManuelleArguments arguments;
  return ArgumentFields(reader)
      .read("page", arguments.page, u16)
      .read("x", arguments.x, read_f32)
      .read("y", arguments.y, read_f32)
      .read("w", arguments.w, read_f32)
      .read("h", arguments.h, read_f32)
      .read("depart", arguments.depart, read_optional_point)
      .read("arrivee", arguments.arrivee, read_optional_point)
      .finish(std::move(arguments));
}

Result<MotsPageArguments> read_mots_page_arguments(const ArgumentReader& reader) {
  MotsPageArguments arguments;
  return ArgumentFields(reader).read("page", arguments.page, u16).finish(std::move(arguments));
}

Result<CellulesOngletArguments> read_cellules_onglet_arguments(const ArgumentReader& reader) {
  CellulesOngletArguments arguments;
  return ArgumentFields(reader)
      .read("onglet", arguments.onglet, u32)
      .read("debut", arguments.debut, u32)
      .read("fin", arguments.fin, u32)
      .finish(std::move(arguments));
}

// If `mode` and `destination` are both wrong, the error names "mode" and the path is never
// converted.
Result<ExporterArguments> read_exporter_arguments(const ArgumentReader& reader) {
  ExporterArguments arguments;
  return ArgumentFields(reader)
      .read("ids", arguments.ids, read_strings)
      .read("mode", arguments.mode, read_export_mode)
      .read("destination", arguments.destination, read_path)
      .read("forcer", arguments.forcer, read_optional_flag)
      .finish(std::move(arguments));
}

Result<ExporterTousArguments> read_exporter_tous_arguments(const ArgumentReader& reader) {
  ExporterTousArguments arguments;
  return ArgumentFields(reader)
      .read("choix", arguments.choix, tab_choices)
      .read("mode", arguments.mode, read_export_mode)
      .read("dossier", arguments.dossier, read_path)
      .read("tables", arguments.tables, read_optional_tables_choice)
      .read("forcer", arguments.forcer, read_optional_flag)
      .finish(std::move(arguments));
}

// The JSON key is "motDePasse" while the field is mot_de_passe; the page depends on the key. It
// goes through the optional reader here and through read_secret in read_ouvrir_table_arguments.
Result<EnregistrerTableArguments> read_enregistrer_table_arguments(const ArgumentReader& reader) {
  EnregistrerTableArguments arguments;
  return ArgumentFields(reader)
      .read("destination", arguments.destination, read_path)
      .read("motDePasse", arguments.mot_de_passe, read_optional_secret)
      .finish(std::move(arguments));
}

Result<OuvrirTableArguments> read_ouvrir_table_arguments(const ArgumentReader& reader) {
  OuvrirTableArguments arguments;
  return ArgumentFields(reader)
      .read("path", arguments.path, read_path)
      .read("motDePasse", arguments.mot_de_passe, read_secret)
      .finish(std::move(arguments));
}

Result<RestaurerFichierArguments> read_restaurer_fichier_arguments(const ArgumentReader& reader) {
  RestaurerFichierArguments arguments;
  return ArgumentFields(reader)
      .read("source", arguments.source, read_path)
      .read("destination", arguments.destination, read_path)
      .finish(std::move(arguments));
}

// Folders are not expanded on this route: lister_lot does that beforehand, and each path here
// becomes one item of the batch.
Result<LancerLotArguments> read_lancer_lot_arguments(const ArgumentReader& reader) {
  LancerLotArguments arguments;
  return ArgumentFields(reader)
      .read("fichiers", arguments.fichiers, read_paths)
      .read("dossier", arguments.dossier, read_path)
      .read("mode", arguments.mode, read_export_mode)
      .read("termes", arguments.termes, read_strings)
      .finish(std::move(arguments));
}

}  // namespace zephane::app
