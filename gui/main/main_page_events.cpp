/*
 * Turns clicks and application events that bubble up the main page into calls on the window
 * openers. on_event() sorts them by command; buttons and links are then told apart by the numeric
 * id in their element's settings. A true result marks the event as handled, and false leaves it to
 * others.
 */
#include "main/main_page_events.h"

#include "base/app_events.h"
#include "base/element_settings.h"
#include "base/shell_open.h"
#include "base/window_messages.h"
#include "common/thread_target.h"
#include "engine/css/selection.h"
#include "main/frame_page.h"
#include "main/window_openers.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using engine::host::ShowState;
using namespace engine::events;

bool main_page_events::on_event(BehaviorEvent& event) {
  // An event passes on the way down and again on the way up; acting in one pass keeps a click from
  // opening two windows.
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      return on_button(event.target, event.reason);
    case kMenuItemClick:
      if (get_int_setting(event.target, "-id", 0) != kForwardMenuItem) return false;
      forward_menu_text();
      return true;
    case kHyperlinkClick:
      return on_link(event.target);
    case EV_OPEN_THREAD:
      // The reason carries a pointer to the target, so zero must be refused before it is
      // dereferenced. The sender's object has to live until this call is made.
      if (event.reason == 0) return false;
      openers_.open_thread_window(*event.reason_as<thread_target>(), ShowState::normal);
      return true;
    case EV_EDIT_CONTACT:
      openers_.show_contacts_manager(event.reason, 0);
      return true;
    case EV_COMPOSE_TEXT:
      if (event.reason == 0) return false;
      openers_.compose_text(*event.reason_as<std::u16string>());
      return true;
    default:
      return false;
  }
}

bool main_page_events::on_button(const Element& target, std::uintptr_t reason) {
  switch (get_int_setting(target, "-btnid", 0)) {
    case kManageContactsButton:
      openers_.show_contacts_manager(static_cast<std::uintptr_t>(-1), 0);
      return true;
    case kNewMessageButton:
      openers_.show_compose();
      return true;
    case kSettingsButton:
      openers_.show_settings();
      return true;
    case kNewConversationButton:
      openers_.open_thread_window({}, ShowState::normal);
      return true;
    case kIgnoredButton:
      // Handled without any action, so the click goes no further.
      return true;
    case kAddContactButton:
      openers_.show_contacts_manager(reason, 2);
      return true;
    default:
      return false;
  }
}

bool main_page_events::on_link(const Element& target) {
  // Tested before the ids: an external link opens its href in the shell even if it also carries a
  // button or link id.
  if (target.has_attribute("external")) {
    shell_open(target.attribute("href"));
    return true;
  }
  // The dashboard's "设置" is a link that carries a button id.
  if (get_int_setting(target, "-btnid", 0) == kSettingsButton) {
    openers_.show_settings();
    return true;
  }
  switch (get_int_setting(target, "-linkid", 0)) {
    case kSettingsLink:
      openers_.show_settings();
      return true;
    case kRegisterLink:
      openers_.show_register_page();
      return true;
    case kResetPasswordLink:
      openers_.show_reset_password_page();
      return true;
    case kContactsManagerLink:
      openers_.show_contacts_manager();
      return true;
    case kPhoneSettingsLink:
      openers_.show_phone_settings();
      return true;
    default:
      return false;
  }
}

// The row keeps the message's raw body beside its painted text, whose links
// the list has remade.
void main_page_events::forward_menu_text() {
  // The element that owns the open popup menu leads to the message the menu was opened on.
  Element owner = engine::css::select_first(page_.root(), ":owns-popup");
  Element text = owner.is_valid() ? engine::css::select_first(owner, "p.message-txt") : Element();
  // Without an owner or a message text the body stays empty, and compose_text() is still called
  // with it.
  std::u16string body = text.is_valid() ? TeCore::utf8_to_utf16(text.attribute("body")) : std::u16string();
  openers_.compose_text(body);
}

}  // namespace TeGui
