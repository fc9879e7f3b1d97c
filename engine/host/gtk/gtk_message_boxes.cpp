/*
 * Answers message box requests with a modal GTK dialog: it translates the request's icon and
 * buttons, waits in run_message_dialog() until the user has answered, and translates the answer
 * back.
 */
#include <gtk/gtk.h>

#include "engine/host/gtk/gtk_desktop.h"
#include "engine/host/gtk/gtk_window_host.h"

namespace engine::host {

controls::MessageAnswer GtkMessageBoxes::ask(const controls::MessageBoxRequest& request) {
  GtkWidget* owner = windows_.gtk_window(request.owner);
  // Icons other than warning and question are shown as information.
  DialogIcon icon = request.icon == controls::MessageIcon::warning    ? DialogIcon::warning
                    : request.icon == controls::MessageIcon::question ? DialogIcon::question
                                                                      : DialogIcon::information;
  DialogButtons buttons =
      request.buttons == controls::MessageButtons::yes_no ? DialogButtons::yes_no : DialogButtons::ok;
  // Without a window for the owner the dialog opens with no parent.
  switch (run_message_dialog(owner ? GTK_WINDOW(owner) : nullptr, request.text, request.caption, icon,
                             buttons, texts_)) {
    case DialogAnswer::yes:
      return controls::MessageAnswer::yes;
    case DialogAnswer::no:
      return controls::MessageAnswer::no;
    case DialogAnswer::ok:
      break;
  }
  return controls::MessageAnswer::ok;
}

}  // namespace engine::host
