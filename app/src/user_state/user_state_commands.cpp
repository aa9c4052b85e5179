#include "user_state/user_state_commands.h"

#include <nlohmann/json.hpp>

#include "common/identity.h"
#include "common/json_text.h"
#include "common/utc_date.h"

namespace zephane::app {

namespace {

// UserStateInfo: the file's members with the installed version.
std::string user_state_info(const StoredUserState& state) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["derniere_verification"] = text_or_null(state.derniere_verification);
  info["version"] = version_text;
  info["cgu"] = text_or_null(state.cgu);
  info["cgu_acceptees_le"] = text_or_null(state.cgu_acceptees_le);
  return json_text(info);
}

}  // namespace

Result<std::string> accepter_cgu(const AccepterCguArguments& arguments, UserStateFile& file) {
  return file.with_lock([&](const std::filesystem::path& path) -> Result<std::string> {
    StoredUserState state = read_user_state(path);
    state.cgu = arguments.version;
    state.cgu_acceptees_le = utc_date_text(utc_now_parts());
    if (auto written = write_user_state(state, path); !written) {
      return fail("Enregistrement impossible : " + written.error());
    }
    return user_state_info(state);
  });
}

Result<std::string> etat_utilisateur(UserStateFile& file) {
  return file.with_lock([](const std::filesystem::path& path) -> Result<std::string> {
    return user_state_info(read_user_state(path));
  });
}

}  // namespace zephane::app
