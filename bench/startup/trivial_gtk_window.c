/* The reference of the start-up benchmark: a GTK window that closes as soon as it is shown. */
#include <gtk/gtk.h>

static gboolean quit_when_drawn(GtkWidget *widget, cairo_t *cairo, gpointer data) {
  (void)widget;
  (void)cairo;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

int main(int argc, char **argv) {
  if (!gtk_init_check(&argc, &argv)) return 101;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1320, 860);
  g_signal_connect(window, "draw", G_CALLBACK(quit_when_drawn), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
