#include "shell/dialogs.h"

#include <optional>
#include <string>
#include <vector>

#include "common/json_text.h"
#include "shell/gobject_ptr.h"

namespace zephane::app::shell {

namespace {

std::optional<std::string> text_option(const Json& options, const char* key) {
  if (!options.is_object()) return std::nullopt;
  const auto found = options.find(key);
  if (found == options.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool flag_option(const Json& options, const char* key) {
  if (!options.is_object()) return false;
  const auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// The answer names of the two buttons, first the one that accepts.
struct Buttons {
  const char* accept;
  const char* reject;  // null: one button only
  const char* accept_label;
  const char* reject_label;
};

Buttons buttons_of(const std::optional<std::string>& set) {
  if (set == "YesNo") return {"Yes", "No", "Oui", "Non"};
  if (set == "OkCancel") return {"Ok", "Cancel", "OK", "Annuler"};
  return {"Ok", nullptr, "OK", nullptr};
}

struct PendingMessage {
  Responder responder;
  Buttons buttons;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingMessage*>(data);
  const char* answer = response == GTK_RESPONSE_ACCEPT || pending->buttons.reject == nullptr
                           ? pending->buttons.accept
                           : pending->buttons.reject;
  pending->responder.send(Reply::answer(json_text(Json(answer))));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The patterns of one extension in both letter cases, since GTK compares them exactly.
void add_extension(GtkFileFilter* filter, const std::string& extension) {
  std::string lower;
  std::string upper;
  for (const char c : extension) {
    lower += static_cast<char>(g_ascii_tolower(c));
    upper += static_cast<char>(g_ascii_toupper(c));
  }
  gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
  if (upper != lower) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
}

void add_filters(GtkFileChooser* chooser, const Json& options) {
  if (!options.is_object() || !options.contains("filters") || !options["filters"].is_array()) {
    return;
  }
  for (const Json& entry : options["filters"]) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_option(entry, "name").value_or("").c_str());
    if (entry.contains("extensions") && entry["extensions"].is_array()) {
      for (const Json& extension : entry["extensions"]) {
        if (extension.is_string()) add_extension(filter, extension.get<std::string>());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void set_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  const GCharPtr folder(g_path_get_dirname(path.c_str()));
  const GCharPtr name(g_path_get_basename(path.c_str()));
  if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, folder.get());
  }
  if (saving) {
    gtk_file_chooser_set_current_name(chooser, name.get());
  } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

struct PendingChoice {
  Responder responder;
  bool multiple;
};

Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  Json paths = Json::array();
  for (GSList* file = files; file != nullptr; file = file->next) {
    const GCharPtr name(static_cast<gchar*>(file->data));
    const GCharPtr text(g_filename_to_utf8(name.get(), -1, nullptr, nullptr, nullptr));
    if (text) paths.push_back(text.get());
  }
  g_slist_free(files);
  if (multiple) return paths;
  return paths.empty() ? Json(nullptr) : paths[0];
}

void on_choice_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingChoice*>(data);
  const Json answer = response == GTK_RESPONSE_ACCEPT
                          ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple)
                          : Json(nullptr);
  pending->responder.send(Reply::answer(json_text(answer)));
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
}

}  // namespace

void Dialogs::serve(std::string_view command, const Json& arguments, Responder responder) {
  if (command == "message") {
    message(arguments, std::move(responder));
  } else {
    choose_file(command, arguments, std::move(responder));
  }
}

void Dialogs::message(const Json& arguments, Responder responder) {
  const Buttons buttons = buttons_of(text_option(arguments, "buttons"));
  GtkWidget* dialog = gtk_message_dialog_new(
      parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(text_option(arguments, "kind")), GTK_BUTTONS_NONE, "%s",
      text_option(arguments, "message").value_or("").c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), text_option(arguments, "title").value_or("").c_str());
  if (buttons.reject != nullptr) {
    gtk_dialog_add_button(
        GTK_DIALOG(dialog),
        text_option(arguments, "cancelLabel").value_or(buttons.reject_label).c_str(),
        GTK_RESPONSE_REJECT);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog),
                        text_option(arguments, "okLabel").value_or(buttons.accept_label).c_str(),
                        GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_message_response),
      new PendingMessage{std::move(responder), buttons},
      [](gpointer data, GClosure*) { delete static_cast<PendingMessage*>(data); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

void Dialogs::choose_file(std::string_view command, const Json& arguments, Responder responder) {
  const bool saving = command == "save";
  const bool folder = !saving && flag_option(arguments, "directory");
  const bool multiple = !saving && flag_option(arguments, "multiple");
  const GtkFileChooserAction action = saving   ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string default_title = saving   ? "Enregistrer"
                                    : folder ? "Choisir un dossier"
                                             : "Ouvrir";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(text_option(arguments, "title").value_or(default_title).c_str(),
                                  parent_, action, saving ? "_Enregistrer" : "_Ouvrir", "_Annuler");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
  add_filters(chooser, arguments);
  if (const auto path = text_option(arguments, "defaultPath")) {
    set_default_path(chooser, *path, saving);
  }
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_choice_response),
      new PendingChoice{std::move(responder), multiple},
      [](gpointer data, GClosure*) { delete static_cast<PendingChoice*>(data); },
      static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace zephane::app::shell
