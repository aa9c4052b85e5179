#pragma once

// The arguments of each command, as the page sends them, and their readers. Each reader
// reads the keys in the order listed; the first that fails is the one the error names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command/argument_reader.h"
#include "command/command_records.h"
#include "common/json_kinds.h"
#include "common/library_types.h"
#include "zephane/result.h"

namespace zephane::app {

// activer_document, fermer_document
struct DocumentIdArguments {
  std::uint32_t id = 0;
};
struct RenduPageArguments {
  std::uint32_t doc = 0;
  std::uint16_t page = 0;
  std::uint32_t largeur = 0;
};
struct NomParDefautArguments {
  ExportMode mode{};
};
struct SelectionTexteArguments {
  std::uint32_t bloc = 0;
  std::uint64_t debut = 0;
  std::uint64_t fin = 0;
};
struct SelectionCellulesArguments {
  std::uint32_t onglet = 0;
  std::vector<std::string> cellules;
  Category categorie{};
  std::optional<std::string> regle;
};
struct RetirerSelectionArguments {
  std::string id;
};
struct ChercherTableArguments {
  std::string document;
};
struct UtiliserTableDocumentArguments {
  std::string document;
  std::vector<Correspondence> entries;
};
struct RestaurerTexteArguments {
  std::string texte;
};
struct ListerLotArguments {
  std::vector<std::string> chemins;
};
struct EnregistrerRapportLotArguments {
  std::string destination;
  BatchSummary resume;
};
struct AccepterCguArguments {
  std::string version;
};
struct OuvrirLienArguments {
  std::string url;
};
struct OuvrirDocumentArguments {
  std::string path;
  std::vector<std::string> termes;  // empty when absent or null
};
struct OuvrirExempleArguments {
  std::vector<std::string> termes;  // empty when absent or null
};
struct DefinirTermesArguments {
  std::vector<std::string> terms;
};
struct SelectionManuelleArguments {
  std::uint16_t page = 0;
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  std::optional<Point> depart;
  std::optional<Point> arrivee;
};
struct MotsPageArguments {
  std::uint16_t page = 0;
};
struct CellulesOngletArguments {
  std::uint32_t onglet = 0;
  std::uint32_t debut = 0;
  std::uint32_t fin = 0;
};
struct ExporterArguments {
  std::vector<std::string> ids;
  ExportMode mode{};
  std::string destination;
  bool forcer = false;  // true only when the page sent true
};
struct ExporterTousArguments {
  std::vector<TabChoice> choix;
  ExportMode mode{};
  std::string dossier;
  std::optional<TablesChoice> tables;
  bool forcer = false;
};
struct EnregistrerTableArguments {
  std::string destination;
  std::optional<SecretText> mot_de_passe;  // key motDePasse
};
struct OuvrirTableArguments {
  std::string path;
  SecretText mot_de_passe;  // key motDePasse
};
struct RestaurerFichierArguments {
  std::string source;
  std::string destination;
};
struct LancerLotArguments {
  std::vector<std::string> fichiers;
  std::string dossier;
  ExportMode mode{};
  std::vector<std::string> termes;
};

Result<DocumentIdArguments> read_document_id_arguments(const ArgumentReader& reader);
Result<RenduPageArguments> read_rendu_page_arguments(const ArgumentReader& reader);
Result<NomParDefautArguments> read_nom_par_defaut_arguments(const ArgumentReader& reader);
Result<SelectionTexteArguments> read_selection_texte_arguments(const ArgumentReader& reader);
Result<SelectionCellulesArguments> read_selection_cellules_arguments(const ArgumentReader& reader);
Result<RetirerSelectionArguments> read_retirer_selection_arguments(const ArgumentReader& reader);
Result<ChercherTableArguments> read_chercher_table_arguments(const ArgumentReader& reader);
Result<UtiliserTableDocumentArguments> read_utiliser_table_document_arguments(
    const ArgumentReader& reader);
Result<RestaurerTexteArguments> read_restaurer_texte_arguments(const ArgumentReader& reader);
Result<ListerLotArguments> read_lister_lot_arguments(const ArgumentReader& reader);
Result<EnregistrerRapportLotArguments> read_enregistrer_rapport_lot_arguments(
    const ArgumentReader& reader);
Result<AccepterCguArguments> read_accepter_cgu_arguments(const ArgumentReader& reader);
Result<OuvrirLienArguments> read_ouvrir_lien_arguments(const ArgumentReader& reader);
Result<OuvrirDocumentArguments> read_ouvrir_document_arguments(const ArgumentReader& reader);
Result<OuvrirExempleArguments> read_ouvrir_exemple_arguments(const ArgumentReader& reader);
Result<DefinirTermesArguments> read_definir_termes_arguments(const ArgumentReader& reader);
Result<SelectionManuelleArguments> read_selection_manuelle_arguments(const ArgumentReader& reader);
Result<MotsPageArguments> read_mots_page_arguments(const ArgumentReader& reader);
Result<CellulesOngletArguments> read_cellules_onglet_arguments(const ArgumentReader& reader);
Result<ExporterArguments> read_exporter_arguments(const ArgumentReader& reader);
Result<ExporterTousArguments> read_exporter_tous_arguments(const ArgumentReader& reader);
Result<EnregistrerTableArguments> read_enregistrer_table_arguments(const ArgumentReader& reader);
Result<OuvrirTableArguments> read_ouvrir_table_arguments(const ArgumentReader& reader);
Result<RestaurerFichierArguments> read_restaurer_fichier_arguments(const ArgumentReader& reader);
Result<LancerLotArguments> read_lancer_lot_arguments(const ArgumentReader& reader);

}  // namespace zephane::app
