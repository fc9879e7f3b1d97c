#include "settings/settings_ctrl.h"

#include <string>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "base/messages_table.h"
#include "common/control_text.h"
#include "common/secret_notice_text.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "views/settings_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {

constexpr unsigned kShownDefaultDelta = 10;

bool is_checked(const Element& box) { return box.is_valid() && box.has_state(engine::dom::kStateChecked); }

void set_checked(const Element& box, bool checked) {
  if (!box.is_valid()) return;
  const unsigned mark = engine::dom::kStateChecked;
  Element(box).set_state(checked ? mark : 0u, checked ? 0u : mark);
}

void set_text(const Element& input, const std::string& text) {
  if (input.is_valid()) engine::controls::set_value(input, text);
}

void set_disabled(const Element& fields, bool disabled) {
  if (!fields.is_valid()) return;
  Element set = fields;
  if (disabled)
    set.set_attribute("disabled", "");
  else
    set.remove_attribute("disabled");
}

// The note under the automatic sign-in box: shown with a text, hidden without.
void set_note(const Element& note, std::string_view text) {
  if (!note.is_valid()) return;
  Element shown = note;
  shown.set_text(text);
  if (text.empty())
    shown.remove_attribute("shown");
  else
    shown.set_attribute("shown", "");
}

}  // namespace

settings_ctrl::settings_ctrl() : ElementHandler(kBehaviorGroup) {}

unsigned settings_ctrl::parse_page_delta(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  unsigned value = 0;
  // The leading digits only: "1a2" is 1, as a decimal number is read.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + static_cast<unsigned>(text[at] - '0');
    // Saturate early so that a long run of digits cannot wrap around.
    if (value > kMaxPageDelta) value = kMaxPageDelta + 1;
  }
  return value > kMaxPageDelta ? kMaxPageDelta : value;
}

void settings_ctrl::attached(const Element& self) {
  element_ = self;
  session_ = core().signals->session_changed.connect(
      [this](int action, const boost::any& value) { on_session(action, value); });
  show_signed_in();
  // Posted, so that the page's inputs exist when they are filled.
  if (auto* page = engine::page::page_of(self)) page->post_event(self, EV_PAGE_READY);
}

void settings_ctrl::detached(const Element& self) {
  session_.disconnect();
  ElementHandler::detached(self);
}

Element settings_ctrl::find(const char* id) const {
  return engine::css::select_first(element_, std::string("#") + id);
}

void settings_ctrl::fill() {
  TeCore::setting& settings = *core().settings;
  set_checked(find("f-auto-start"), settings.is_auto_start());
  set_checked(find("f-auto-signin"), settings.is_auto_login());
  tvr_proxy proxy = settings.getProxy();
  Element mode = find(proxy.enable ? "f-use-proxy" : "f-auto-proxy");
  set_checked(mode, true);
  set_text(find("f-proxy-host"), proxy.host);
  set_text(find("f-proxy-port"), proxy.port);
  if (!proxy.user.empty()) {
    set_checked(find("f-proxy-auth"), true);
    set_text(find("f-proxy-user"), proxy.user);
    set_text(find("f-proxy-pass"), proxy.password);
  }
  unsigned delta = settings.get_delta();
  set_text(find("f-page-delta"), std::to_string(delta == 0 ? kShownDefaultDelta : delta));
  update_fields();
  const std::u16string notice = secret_notice_text(
      settings.take_secret_notice(TeCore::setting::secret::proxy_password), u"proxy-password-lost");
  if (!notice.empty()) show_proxy_error_text(notice);
}

void settings_ctrl::show_proxy_error(std::u16string_view key) { show_proxy_error_text(lookup_message(key)); }

void settings_ctrl::show_proxy_error_text(std::u16string_view text) {
  Element line = find("proxy-error");
  if (!line.is_valid()) return;
  line.set_text(TeCore::utf16_to_utf8(text));
  line.remove_attribute("collapsed");
}

bool settings_ctrl::on_event(const Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking()) return false;
  if (event.cmd == EV_PAGE_READY && event.target == element_) {
    fill();
    return true;
  }
  if (event.cmd == kButtonStateChanged) {
    update_fields();
    return false;
  }
  if (event.cmd != kButtonClick) return false;
  return on_button(event.target);
}

bool settings_ctrl::on_button(const Element& target) {
  switch (get_int_setting(target, "-btnid", -1)) {
    case kSaveSettingsButton:
      save();
      return true;
    case kCancelSettingsButton:
      if (auto* page = engine::page::page_of(element_)) page->post_event(element_, EV_CLOSE_SETTINGS);
      return true;
    case kInertSettingsButton:
      return true;
    default:
      // The radio buttons and the check box switch the field sets.
      update_fields();
      return false;
  }
}

// The proxy's fields follow the radio buttons, its user and password the
// authentication box.
void settings_ctrl::update_fields() {
  const bool use_proxy = is_checked(find("f-use-proxy"));
  set_disabled(find("proxy-fields"), !use_proxy);
  set_disabled(find("auth-fields"), !use_proxy || !is_checked(find("f-proxy-auth")));
}

void settings_ctrl::save() {
  TeCore::setting& settings = *core().settings;
  const bool auto_signin_stored = save_auto_signin(is_checked(find("f-auto-signin")));
  settings.set_auto_start(is_checked(find("f-auto-start")));
  if (is_checked(find("f-use-proxy"))) {
    std::u16string host = control_text(find("f-proxy-host"));
    std::u16string port = control_text(find("f-proxy-port"));
    if (is_checked(find("f-proxy-auth"))) {
      // The page stays open with the error, so the user can change it or untick the box.
      if (!settings.setProxy(host, port, control_text(find("f-proxy-user")),
                             control_text(find("f-proxy-pass")))) {
        // The key file's trouble, when that is the cause, names the file.
        const std::u16string why = secret_notice_text(settings.why_not_remembered(), {});
        if (why.empty())
          show_proxy_error(u"proxy-password-failed");
        else
          show_proxy_error_text(why);
        return;
      }
    } else {
      settings.setProxy(host, port);  // drops a stored user and password
    }
  } else {
    settings.setProxy();
  }
  settings.set_delta(parse_page_delta(TeCore::utf16_to_utf8(control_text(find("f-page-delta")))));
  settings.save();
  // The window stays open to say why automatic sign-in is off; the box is
  // unticked, so the next "close" saves what is stored and closes.
  if (!auto_signin_stored) return;
  if (auto* page = engine::page::page_of(element_)) page->post_event(element_, EV_CLOSE_SETTINGS);
}

// Signed in, ticking the box remembers the current sign-in with it; signed
// out it can only switch on a sign-in remembered earlier. Unticking keeps a
// remembered password (the user may have asked for that at sign-in) and
// turns only the automatic sign-in off. False, with the reason on the page,
// when a ticked box could not be stored.
bool settings_ctrl::save_auto_signin(bool wanted) {
  TeCore::setting& settings = *core().settings;
  Element note = find("auto-signin-note");
  if (!wanted) {
    settings.set_auto_login_enabled(false);
    set_note(note, {});
    return true;
  }
  const bool signed_in = core().sessions->is_logged_in();
  const TeCore::Mdl::User current = core().sessions->get_current_user();
  if (signed_in)
    settings.set_auto_login(current, true);
  else
    settings.set_auto_login_enabled(true);
  // Read back: a sign-in remembered earlier for another account does not count.
  TeCore::Mdl::User remembered;
  bool enabled = false;
  settings.get_auto_login(remembered, enabled);
  if (enabled && (!signed_in || remembered.account == current.account)) {
    set_note(note, {});
    return true;
  }
  set_checked(find("f-auto-signin"), false);
  set_note(note, TeCore::utf16_to_utf8(
                     lookup_message(signed_in ? u"cannot-store-sign-in" : u"no-sign-in-to-remember")));
  return false;
}

void settings_ctrl::on_session(int action, const boost::any& /*value*/) {
  if (action != TeCore::Svc::LOGIN_STATE_CHANGED) return;
  show_signed_in();
}

void settings_ctrl::show_signed_in() {
  if (core().sessions->is_logged_in()) {
    element_.set_attribute("loggedin", "");
    return;
  }
  element_.remove_attribute("loggedin");
  if (!engine::css::select_first(element_.root(), "[panel][user-dependent][selected]").is_valid()) return;
  Element general = engine::css::select_first(element_.root(), "[panel=panel-general]");
  auto* page = engine::page::page_of(element_);
  if (general.is_valid() && page) page->post_event(general, engine::controls::kActivateChild);
}

}  // namespace TeGui
