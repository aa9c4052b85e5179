#include "shell/dialogs.h"

#include <memory>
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
  bool answered = false;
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

void answer_choice(PendingChoice& pending, const Json& answer) {
  if (pending.answered) return;
  pending.answered = true;
  pending.responder.send(Reply::answer(json_text(answer)));
}

// The open and save dialogs' handlers share their pending answer, each holding it for as long
// as it is connected: a button's handler may run after the dialog it belongs to has answered.
using SharedChoice = std::shared_ptr<PendingChoice>;

PendingChoice& choice_of(gpointer data) { return **static_cast<SharedChoice*>(data); }

template <typename Callback>
void connect_choice(gpointer instance, const char* signal, Callback callback,
                    const SharedChoice& pending) {
  g_signal_connect_data(
      instance, signal, G_CALLBACK(callback), new SharedChoice(pending),
      [](gpointer data, GClosure*) { delete static_cast<SharedChoice*>(data); },
      static_cast<GConnectFlags>(0));
}

void on_choice_response(GtkDialog* dialog, gint response, gpointer data) {
  PendingChoice& pending = choice_of(data);
  answer_choice(pending, response == GTK_RESPONSE_ACCEPT
                             ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending.multiple)
                             : Json(nullptr));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Whether files are chosen and every one of them exists: a folder to go into, or a name the
// dialog must check, is left to the dialog.
bool only_existing_files(GtkFileChooser* chooser) {
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  bool all = files != nullptr;
  for (GSList* file = files; file != nullptr; file = file->next) {
    all = all && g_file_test(static_cast<const gchar*>(file->data), G_FILE_TEST_IS_REGULAR);
    g_free(file->data);
  }
  g_slist_free(files);
  return all;
}

// Whether the name to save under is new, in a folder that exists: a file to replace, which
// the dialog asks about first, or a folder to go into, is left to the dialog.
bool new_file_in_a_folder(GtkFileChooser* chooser) {
  const GCharPtr file(gtk_file_chooser_get_filename(chooser));
  if (!file) return false;
  const GCharPtr folder(g_path_get_dirname(file.get()));
  return !g_file_test(file.get(), G_FILE_TEST_EXISTS) &&
         g_file_test(folder.get(), G_FILE_TEST_IS_DIR);
}

// GTK answers a Return, a double click or a typed name only once it has drawn the dialog's
// button pressed, a quarter of a second each time, up to half a second with the window stuck
// under the dialog: files chosen that need no question are answered at once instead.
bool answer_at_once(GtkDialog* dialog, PendingChoice& pending) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (pending.answered) return false;
  const GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
  const bool at_once = (action == GTK_FILE_CHOOSER_ACTION_OPEN && only_existing_files(chooser)) ||
                       (action == GTK_FILE_CHOOSER_ACTION_SAVE && new_file_in_a_folder(chooser));
  if (!at_once) return false;
  answer_choice(pending, chosen_paths(chooser, pending.multiple));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  return true;
}

void on_file_activated(GtkFileChooser* chooser, gpointer data) {
  answer_at_once(GTK_DIALOG(chooser), choice_of(data));
}

gboolean on_choice_key(GtkWidget* dialog, GdkEventKey* event, gpointer data) {
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                     event->keyval == GDK_KEY_ISO_Enter;
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  // Return on a button ("Annuler") or in the side bar means that, not the files chosen; in
  // the list of a save dialog it opens the folder or names the file to replace.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  const bool saving =
      gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)) == GTK_FILE_CHOOSER_ACTION_SAVE;
  const bool on_files = GTK_IS_ENTRY(focus) || (!saving && GTK_IS_TREE_VIEW(focus));
  if (!enter || modifiers != 0 || !on_files) return FALSE;
  return answer_at_once(GTK_DIALOG(dialog), choice_of(data));
}

// After the dialog's own handler, which may have answered and destroyed the dialog already.
void on_accept_clicked(GtkWidget* button, gpointer data) {
  PendingChoice& pending = choice_of(data);
  GtkWidget* dialog = gtk_widget_get_toplevel(button);
  if (!pending.answered && GTK_IS_DIALOG(dialog)) answer_at_once(GTK_DIALOG(dialog), pending);
}

// A file dialog modal to `parent` that answers `responder` once, at once where it can.
void show_choice(GtkWidget* dialog, GtkWindow* parent, Responder responder, bool multiple) {
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const auto pending = std::make_shared<PendingChoice>(std::move(responder), multiple);
  connect_choice(dialog, "response", on_choice_response, pending);
  connect_choice(dialog, "file-activated", on_file_activated, pending);
  connect_choice(dialog, "key-press-event", on_choice_key, pending);
  connect_choice(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT),
                 "clicked", on_accept_clicked, pending);
  gtk_widget_show(dialog);
}

}  // namespace

void Dialogs::serve(std::string_view command, const Json& arguments, Responder responder) {
  if (command == "message") {
    message(arguments, std::move(responder));
  } else if (command == "save") {
    save(arguments, std::move(responder));
  } else {
    open(arguments, std::move(responder));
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

void Dialogs::open(const Json& arguments, Responder responder) {
  const bool folder = flag_option(arguments, "directory");
  const bool multiple = flag_option(arguments, "multiple");
  const std::string title =
      text_option(arguments, "title").value_or(folder ? "Choisir un dossier" : "Ouvrir");
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), parent_,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Annuler",
      GTK_RESPONSE_CANCEL, "_Ouvrir", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  add_filters(chooser, arguments);
  if (const auto path = text_option(arguments, "defaultPath")) {
    set_default_path(chooser, *path, false);
  }
  show_choice(dialog, parent_, std::move(responder), multiple);
}

void Dialogs::save(const Json& arguments, Responder responder) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      text_option(arguments, "title").value_or("Enregistrer").c_str(), parent_,
      GTK_FILE_CHOOSER_ACTION_SAVE, "_Annuler", GTK_RESPONSE_CANCEL, "_Enregistrer",
      GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, arguments);
  if (const auto path = text_option(arguments, "defaultPath")) {
    set_default_path(chooser, *path, true);
  }
  show_choice(dialog, parent_, std::move(responder), false);
}

}  // namespace zephane::app::shell
