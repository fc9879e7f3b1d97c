/*
 * Small desktop services on top of GTK: the theme's name and a high-contrast test, clipboard text,
 * modal message dialogs and PNG pictures of widgets. The functions keep no state between calls.
 * What GTK allocates for them is copied into a std::string and freed before they return, and
 * missing data comes back as an empty string.
 */
#include "engine/host/gtk/gtk_desktop.h"

#include <gtk/gtk.h>

namespace engine::host {

std::string gtk_theme_name() {
  // Null when there is no default screen.
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return {};
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-theme-name", &theme, nullptr);
  std::string name = theme ? theme : "";
  g_free(theme);
  return name;
}

bool GtkHighContrast::enabled() const { return is_high_contrast_theme(gtk_theme_name()); }

std::string clipboard_text() {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // Runs the main loop until the clipboard's owner answers, so other handlers may run before this
  // returns. Null when there is no text.
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

void set_clipboard_text(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
}

namespace {

// A button of `label`, or of the toolkit's own label when it is empty.
void add_dialog_button(GtkWidget* dialog, const std::string& label, const char* own_label, gint response) {
  // GTK takes an underscore in the label as the mark of the mnemonic letter.
  gtk_dialog_add_button(GTK_DIALOG(dialog), label.empty() ? own_label : label.c_str(), response);
}

void show_warning_image(GtkMessageDialog* dialog) {
  GtkWidget* message_area = gtk_message_dialog_get_message_area(dialog);
  // The picture belongs beside the text, in the box that holds the message area; without such a
  // box the dialog stays as it is.
  GtkWidget* row = message_area ? gtk_widget_get_parent(message_area) : nullptr;
  if (!row || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(kWarningIconName, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Packing appends the image after the text; this moves it to the front.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  // gtk_dialog_run shows the dialog but not children added to it, so the image needs its own call.
  gtk_widget_show(image);
}

}  // namespace

DialogAnswer run_message_dialog(GtkWindow* parent, const std::string& text, const std::string& caption,
                                DialogIcon icon, DialogButtons buttons, const DialogButtonTexts& texts) {
  GtkMessageType type = icon == DialogIcon::warning    ? GTK_MESSAGE_WARNING
                        : icon == DialogIcon::question ? GTK_MESSAGE_QUESTION
                                                       : GTK_MESSAGE_INFO;
  bool question = buttons == DialogButtons::yes_no;
  // The text goes through "%s", so a percent sign in it is not read as a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  // GTK 3 message dialogs show no picture for their type; a warning carries one.
  if (icon == DialogIcon::warning) show_warning_image(GTK_MESSAGE_DIALOG(dialog));
  if (question) {
    add_dialog_button(dialog, texts.no, g_dgettext("gtk30", "_No"), GTK_RESPONSE_NO);
    add_dialog_button(dialog, texts.yes, g_dgettext("gtk30", "_Yes"), GTK_RESPONSE_YES);
  } else {
    add_dialog_button(dialog, texts.ok, g_dgettext("gtk30", "_OK"), GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), question ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  // Runs a nested main loop: timers, drawing and other sources go on while the dialog is open.
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (!question) return DialogAnswer::ok;
  // Closing the dialog without a button gives another response code, which counts as no here and
  // as ok for a dialog with one button.
  return response == GTK_RESPONSE_YES ? DialogAnswer::yes : DialogAnswer::no;
}

std::string capture_png(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window || !gtk_widget_get_mapped(widget)) return {};
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, a.x, a.y, a.width, a.height);
  if (!pixbuf) return {};
  gchar* buffer = nullptr;
  gsize size = 0;
  std::string png;
  // The size is passed along because PNG data contains zero bytes, at which a plain C string would
  // end.
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) png.assign(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

}  // namespace engine::host
