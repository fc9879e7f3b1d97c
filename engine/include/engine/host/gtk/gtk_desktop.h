#pragma once

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/dom/resources.h"
#include "engine/host/desktop_services.h"
#include "engine/host/tray_icon.h"

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace engine::host {

// The tray icon as a GtkStatusIcon (the XEmbed notification area; GNOME
// shows it only with an extension that hosts such icons). Icons are the
// program's PNG images.
class GtkTrayIcon : public TrayIcon {
 public:
  explicit GtkTrayIcon(const dom::Resources& resources) : resources_(resources) {}
  ~GtkTrayIcon() override;

  bool install(Handlers handlers) override;
  bool shown() const override;
  void set_icon(const std::string& image_url, const std::string& tooltip) override;
  void remove() override;
  std::optional<layout::Rect> screen_area() const override;

  // The menu a right click builds, as GTK holds it; the menu stays until the next.
  GtkWidget* build_menu();
  // The items of a built GTK menu, read back from its widgets.
  static std::vector<MenuItem> items_of(GtkWidget* menu);
  void double_clicked();
  // The notification area took or dropped the icon.
  void embedding_changed();

 private:
  const dom::Resources& resources_;
  Handlers handlers_;
  GtkStatusIcon* icon_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

// The GTK theme in use, as GTK's settings name it.
std::string gtk_theme_name();

// The desktop's high-contrast setting: a theme whose name says so.
class GtkHighContrast : public HighContrast {
 public:
  bool enabled() const override;
};

// The system clipboard's text.
std::string clipboard_text();
void set_clipboard_text(const std::string& text);

enum class DialogIcon { warning, question, information };
// The themed icon a warning dialog shows beside its text.
inline constexpr const char* kWarningIconName = "dialog-warning-symbolic";
enum class DialogButtons { ok, yes_no };
enum class DialogAnswer { ok, yes, no };
// The buttons' labels ("_" marks the mnemonic). Empty: the toolkit's own,
// in the desktop's language; a program with texts in one language of its own
// names them in that language.
struct DialogButtonTexts {
  std::string yes;
  std::string no;
  std::string ok;
};
// A modal GTK message dialog over `parent` (may be null); closing it answers
// "no" to a question and "ok" to a notice. "Yes" (or "OK") is the default.
DialogAnswer run_message_dialog(GtkWindow* parent, const std::string& text, const std::string& caption,
                                DialogIcon icon, DialogButtons buttons, const DialogButtonTexts& texts = {});

// The content of a widget's window as the X server shows it, as PNG bytes;
// empty when it is not on screen.
std::string capture_png(GtkWidget* widget);

class GtkWindowHost;

// The engine's message boxes as GTK dialogs over the owner's window.
class GtkMessageBoxes : public controls::MessageBoxHost {
 public:
  explicit GtkMessageBoxes(const GtkWindowHost& windows, DialogButtonTexts texts = {})
      : windows_(windows), texts_(std::move(texts)) {}
  controls::MessageAnswer ask(const controls::MessageBoxRequest& request) override;

 private:
  const GtkWindowHost& windows_;
  DialogButtonTexts texts_;
};

// The engine's editors copy to and paste from the system clipboard.
class GtkClipboardText : public controls::Clipboard {
 public:
  std::string text() const override { return clipboard_text(); }
  void set_text(std::string_view text) override { set_clipboard_text(std::string(text)); }
};

}  // namespace engine::host
