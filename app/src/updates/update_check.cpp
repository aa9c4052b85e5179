#include "updates/update_check.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "common/identity.h"
#include "common/json_text.h"
#include "common/utc_date.h"
#include "updates/manifest_fetch.h"
#include "updates/version_order.h"

namespace zephane::app {

namespace {

constexpr std::string_view https_prefix = "https://";

// The member when it is a text.
std::optional<std::string> text_member(const nlohmann::json& manifest, const char* name) {
  const auto member = manifest.find(name);
  if (member == manifest.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

// The link for this system's build when the manifest names one, else the generic one; a
// system link that is not https gives none, even when the generic one would do.
OrderedJson download_link(const nlohmann::json& manifest) {
  std::optional<std::string> link = text_member(manifest, "telechargement_linux");
  if (!link) link = text_member(manifest, "telechargement");
  if (!link || !link->starts_with(https_prefix)) return nullptr;
  return *link;
}

void stamp_check(UserStateFile& file) {
  const Result<void> stamped = file.with_lock([](const std::filesystem::path& path) {
    StoredUserState state = read_user_state(path);
    state.derniere_verification = utc_date_text(utc_now_parts());
    return write_user_state(state, path);
  });
  static_cast<void>(stamped);  // a check that cannot be recorded still answers
}

}  // namespace

Result<std::string> verifier_mises_a_jour(const UpdateSettings& settings, UserStateFile& file) {
  const Result<std::string> reply = fetch_manifest(settings);
  if (!reply) return fail(reply.error());
  const nlohmann::json manifest = nlohmann::json::parse(*reply, nullptr, false);
  if (manifest.is_discarded()) return fail(unreadable_reply_message);
  const std::optional<std::string> offered =
      manifest.is_object() ? text_member(manifest, "version") : std::nullopt;
  if (!offered) return fail("Réponse du serveur incomplète.");

  const bool newer = is_newer_version(*offered);
  stamp_check(file);
  const std::string installed(version_text);
  OrderedJson info = OrderedJson::object();
  info["locale"] = installed;
  info["disponible"] = *offered;
  info["nouvelle"] = newer;
  info["date"] = text_or_null(text_member(manifest, "date"));
  info["notes"] = text_or_null(text_member(manifest, "notes"));
  info["telechargement"] = download_link(manifest);
  info["message"] =
      newer ? "La version " + *offered + " est disponible (vous avez la " + installed + ")."
            : "Vous avez la dernière version (" + installed + ").";
  return json_text(info);
}

}  // namespace zephane::app
