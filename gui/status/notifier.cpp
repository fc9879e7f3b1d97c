#include "status/notifier.h"

#include <charconv>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "base/messages_table.h"
#include "common/network_cause_text.h"
#include "common/page_template.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "tecore/session/actions.h"
#include "tecore/transport/last_failure.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Svc::session_manager;

namespace {

constexpr const char* kItemIds[] = {
    "#connection-interrupted", "#connection-connecting", "#loading",   "#mobile_disconnect",
    "#error_load_threads",     "#error_delete_threads",  "#spam_recv", "#msg_notify",
    "#contact-sync",
};

// The kinds of a received message the phone does not pass on.
enum other_message_kind : int { kMmsMessage = 2, kBluetoothMessage = 3, kInfraredMessage = 4 };

// The engine has no generated content, so the kind's name is written here.
std::u16string_view message_kind_key(int kind) {
  switch (kind) {
    case kMmsMessage:
      return u"message-kind-mms";
    case kBluetoothMessage:
      return u"message-kind-bluetooth";
    case kInfraredMessage:
      return u"message-kind-infrared";
    default:
      return u"message-kind-unknown";
  }
}

}  // namespace

notifier::notifier() : ElementHandler(kAllGroups) {}

void notifier::attached(const Element& self) {
  element_ = self;
  bar_ = engine::css::select_first(self, "#notifier");
  for (int i = 0; i < kLineCount; ++i) {
    Element item = engine::css::select_first(self, kItemIds[i]);
    if (item.is_valid()) templates_[i] = item.outer_html();
  }
  session_ = core().signals->session_changed.connect(
      [this](int action, const boost::any& value) { on_signal(action, value); });
}

void notifier::detached(const Element& self) {
  session_.disconnect();
  ElementHandler::detached(self);
}

bool notifier::on_event(const Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case EV_NOTIFY:
      on_notify(event.reason);
      return true;
    case EV_NOTIFY_TEXT:
      if (auto* text = event.reason_as<const std::u16string>())
        show(fill_template(std::string_view("<p>%s</p>"), *text), kOther);
      return true;
    case EV_NOTIFY_OTHER_MESSAGE: {
      const int kind = static_cast<int>(event.reason);
      show(fill_template(std::string_view(templates_[kMessageNotify]), kind), kMessageNotify);
      Element span = engine::css::select_first(bar_, "span[type]");
      if (span.is_valid()) span.set_text(TeCore::utf16_to_utf8(lookup_message(message_kind_key(kind))));
      return true;
    }
    case EV_NOTIFY_HIDE:
      end_passing_line();
      return true;
    case kHyperlinkClick:
      return on_link(event.target);
    case kButtonClick:
      if (get_int_setting(event.target, "-btnid", -1) != kCloseHelpButton) return false;
      show_help(false);
      return true;
    default:
      return false;
  }
}

void notifier::on_notify(std::uintptr_t reason) {
  switch (reason) {
    case NOTIFY_LOADING:
      return show_line(kLoading);
    case NOTIFY_LOADING_FAILED:
      show_line(kErrorLoad);
      return name_cause(cause_place::after);
    case NOTIFY_DELETING_FAILED:
      show_line(kErrorDelete);
      return name_cause(cause_place::after);
    case NOTIFY_SPAM_RECEIVED:
      show_line(kSpam);
      return set_timer(kSpamTimer, kSpamLineMs);
    case NOTIFY_SYNCING_CONTACTS:
      return show_line(kContactSync);
    default:
      return;  // an unknown reason leaves the bar as it is
  }
}

bool notifier::on_link(const Element& link) {
  switch (get_int_setting(link, "-linkid", -1)) {
    case kConnectNowLink:
      core().sessions->cancel_timer();
      set_timer(kCountdownTimer, 0);
      show_line(kConnecting);
      return true;
    case kShowHelpLink:
      show_help(true);
      return true;
    case kCloseNoticeLink:
      end_passing_line();
      return true;
    default:
      return false;
  }
}

bool notifier::on_timer(const Element& /*self*/, unsigned id) {
  if (id == kSpamTimer) {
    set_timer(kSpamTimer, 0);
    // Only the spam line goes: a later line (the countdown) stays.
    if (showing_ == kSpam) end_passing_line();
    return true;
  }
  if (id == kCountdownTimer) {
    countdown();
    return true;
  }
  return false;
}

void notifier::countdown() {
  set_timer(kCountdownTimer, 0);
  Element retry = engine::css::select_first(element_, "#retry_time");
  int seconds = 0;
  if (retry.is_valid()) {
    std::string text = retry.text();
    std::from_chars(text.data(), text.data() + text.size(), seconds);
  }
  if (seconds - 1 < 0) {
    show_line(kConnecting);
    return;
  }
  retry.set_text(std::to_string(seconds - 1));
  set_timer(kCountdownTimer, 1000);
}

void notifier::on_signal(int action, const boost::any& value) {
  switch (action) {
    case TeCore::Svc::MOBILE_BIND_CHANGED:
      phone_offline_ = !core().sessions->is_mobile_online();
      if (phone_offline_)
        show_line(kMobileDisconnect);
      else
        hide();
      return;
    case TeCore::Svc::NETWORK_CHANGED:
      if (const auto* state = boost::any_cast<session_manager::NETWORK_STATE>(&value)) on_network(*state);
      return;
    default:
      return;
  }
}

void notifier::on_network(int state) {
  // The phone's state is told anew after the next sign-in.
  phone_offline_ = false;
  if (state != session_manager::NETWORK_OFFLINE) {
    set_timer(kCountdownTimer, 0);
    hide();
    return;
  }
  const int delay = static_cast<int>(core().sessions->get_delay());
  show(fill_template(std::string_view(templates_[kInterrupted]), delay), kInterrupted);
  name_cause(cause_place::before);
  set_timer(kCountdownTimer, 1000);
}

// A network failure with a cause the user can act on (the proxy, the
// service's certificate) names it on the line it made: after a failed load
// or delete, before the lost connection's countdown. The core keeps the cause
// of the latest failure, which is the one that made this line.
void notifier::name_cause(cause_place place) {
  const std::u16string_view key = network_cause_key(TeCore::last_failure_cause());
  if (key.empty()) return;
  Element item = engine::css::select_first(bar_, "p");
  if (!item.is_valid()) return;
  const std::u16string& text = lookup_message(key);
  if (place == cause_place::after)
    item.append_html(fill_template(std::string_view("<span .cause>: %s</span>"), text));
  else
    item.prepend_html(fill_template(std::string_view("<span .cause>%s. </span>"), text));
}

void notifier::end_passing_line() {
  // An offline phone outlasts the lines that pass over it (a load, a spam
  // notice): the bar goes back to it instead of going blank.
  if (phone_offline_)
    show_line(kMobileDisconnect);
  else
    hide();
}

void notifier::show_line(line which) { show(templates_[which], which); }

void notifier::show(const std::string& html, line which) {
  if (!bar_.is_valid()) return;
  bar_.set_inner_html(html);
  bar_.set_style_attribute("visibility", "visible");
  showing_ = which;
}

void notifier::hide() {
  if (!bar_.is_valid()) return;
  bar_.set_style_attribute("visibility", "collapse");
  showing_ = kNone;
}

void notifier::set_timer(unsigned id, unsigned period_ms) {
  if (auto* page = engine::page::page_of(element_)) page->set_timer(element_, id, period_ms);
}

void notifier::show_help(bool visible) {
  Element help = engine::css::select_first(element_, "#phone-disconnected");
  if (help.is_valid()) help.set_style_attribute("visibility", visible ? "visible" : "collapse");
}

}  // namespace TeGui
