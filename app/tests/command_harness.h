#pragma once

// Calls the document commands by name with JSON arguments, with a state of its own and
// the engine module built beside the test program.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/loaded_document.h"
#include "documents/open_documents.h"
#include "documents/opening.h"
#include "documents/output_name_proposal.h"
#include "documents/page_rendering.h"
#include "documents/reanalysis.h"
#include "documents/sheet_rows.h"
#include "zephane/document/analysis_json.h"
#include "zephane/guarded.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app::testing {

using Json = nlohmann::json;

struct Reply {
  bool ok = false;
  std::string text;
};

enum class Engine { loaded, missing };

inline std::filesystem::path app_fixture(std::string_view name) {
  return std::filesystem::path(ZEPHANE_APP_FIXTURES) / name;
}

class CommandHarness {
 public:
  explicit CommandHarness(
      Engine engine = Engine::loaded,
      std::optional<std::filesystem::path> documents_folder = std::nullopt,
      std::optional<std::filesystem::path> resources = std::filesystem::path(ZEPHANE_RESOURCES))
      : documents_folder_(std::move(documents_folder)), resources_(std::move(resources)) {
    // Without the engine, the loader is pointed at a folder that holds no module.
    const std::vector<std::filesystem::path> folders{
        engine == Engine::loaded ? pdf::reported_program_path()->parent_path() / "pdf"
                                 : std::filesystem::path(ZEPHANE_APP_FIXTURES)};
    pdf::load_pdf_engine_from(engine_, pdf::engine_load_error(), folders);
  }

  Reply call(std::string_view name, const Json& arguments = Json::object()) {
    const auto reply = [](Result<std::string> answer) {
      return answer ? Reply{true, std::move(*answer)} : Reply{false, std::move(answer.error())};
    };
    const auto terms = [&](std::string_view key) {
      std::vector<std::string> list;
      if (arguments.contains(key) && !arguments[key].is_null()) list = arguments[key];
      return list;
    };
    if (name == "ouvrir_document" || name == "ouvrir_exemple") {
      std::filesystem::path path;
      bool example = name == "ouvrir_exemple";
      if (example) {
        auto sample = sample_document_path(resources_);
        if (!sample) return {false, sample.error()};
        path = *sample;
      } else {
        path = arguments.at("path").get<std::string>();
      }
      auto opened = open_document(documents_, engine_, path, example, terms("termes"));
      if (!opened) return {false, opened.error()};
      return {true, opened_document_json(*opened)};
    }
    if (name == "definir_termes") {
      auto analysis = reanalyse_active_document(documents_, engine_, terms("terms"));
      if (!analysis) return {false, analysis.error()};
      return {true, document::analysis_json(*analysis)};
    }
    if (name == "rendu_page") {
      return reply(render_page(documents_, engine_, arguments.at("doc"), arguments.at("page"),
                               arguments.at("largeur")));
    }
    auto lease = documents_.lock();
    if (name == "activer_document") {
      auto done = activate_document(*lease, arguments.at("id"));
      return done ? Reply{true, "null"} : Reply{false, done.error()};
    }
    if (name == "fermer_document") {
      close_document(*lease, arguments.at("id"));
      return {true, "null"};
    }
    if (name == "nom_par_defaut") {
      auto proposal = propose_output_name(*lease,
                                          arguments.at("mode") == "masquer"
                                              ? document::ExportMode::masquer
                                              : document::ExportMode::pseudonymiser,
                                          documents_folder_);
      if (!proposal) return {false, proposal.error()};
      return {true, Json(*proposal).dump()};
    }
    if (name == "cellules_onglet") {
      return reply(
          sheet_rows(*lease, arguments.at("onglet"), arguments.at("debut"), arguments.at("fin")));
    }
    return {false, "commande inconnue"};
  }

  Guarded<DocumentSet>& documents() { return documents_; }
  pdf::EngineSlot& engine() { return engine_; }

 private:
  Guarded<DocumentSet> documents_;
  pdf::EngineSlot engine_;
  std::optional<std::filesystem::path> documents_folder_;
  std::optional<std::filesystem::path> resources_;
};

}  // namespace zephane::app::testing
