/*
 * Four GTK drag handlers on the web view share one DropState and turn a drag from outside into
 * page events. Motion announces the drag and accepts it as a copy, the drop asks for the URI list,
 * and the data that arrives becomes the paths of "drag-drop". Drags whose source is the view
 * itself are passed over, so WebKit's own handlers still serve them.
 */
#include "shell/file_drops.h"

#include "common/json_kinds.h"
#include "common/json_text.h"
#include "shell/gobject_ptr.h"

namespace zephane::app::shell {

namespace {

struct DropState {
  EventSink& events;
  bool inside = false;
};

bool from_outside(GtkWidget* view, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != view;
}

gboolean on_motion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                   gpointer data) {
  if (!from_outside(view, context)) return FALSE;
  auto* state = static_cast<DropState*>(data);
  // Motion repeats while the pointer moves, so the flag lets a single "drag-enter" through per
  // visit.
  if (!state->inside) {
    state->inside = true;
    state->events.emit("drag-enter", R"({"paths":[]})");
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!from_outside(view, context) || !state->inside) return;
  state->inside = false;
  state->events.emit("drag-leave", "{}");
  g_signal_stop_emission_by_name(view, "drag-leave");
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!from_outside(view, context)) return FALSE;
  gtk_drag_get_data(view, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_data(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
  if (!from_outside(view, context)) return;
  // Stopped before the view's own handler runs, which would otherwise take the dropped URIs
  // itself.
  g_signal_stop_emission_by_name(view, "drag-data-received");
  auto* state = static_cast<DropState*>(data);
  Json paths = Json::array();
  const GStrvPtr uris(gtk_selection_data_get_uris(selection));
  for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
    // Null for a URI that is not a local file, such as an https link, which is skipped.
    const GCharPtr file(g_filename_from_uri(*uri, nullptr, nullptr));
    if (!file) continue;
    // JSON text needs UTF-8, so a name that cannot be converted is left out.
    const GCharPtr text(g_filename_to_utf8(file.get(), -1, nullptr, nullptr, nullptr));
    if (text) paths.push_back(text.get());
  }
  state->inside = false;
  state->events.emit("drag-drop", json_text(Json{{"paths", std::move(paths)}}));
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void deliver_file_drops(WebKitWebView* view, EventSink& events) {
  auto* state = new DropState{events};
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  // This last connection owns the state: its destroy notify deletes it when the handler is
  // disconnected, at the latest with the view.
  g_signal_connect_data(
      view, "drag-data-received", G_CALLBACK(on_data), state,
      [](gpointer data, GClosure*) { delete static_cast<DropState*>(data); },
      static_cast<GConnectFlags>(0));
}

}  // namespace zephane::app::shell
