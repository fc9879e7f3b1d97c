/*
 * Runs a conversation window: it loads the page, opens one conversation in it and carries traffic
 * between the core, the page and the window that opened it. The constructor prepares the column,
 * and the first set_target connects the core's signals and hands the target to the thread panel.
 * From then on, matching core messages go down to the panel as events, while the composer's and
 * column's events come up to on_event. What is learned on the way, such as the number to reply to
 * and the id to mark as read, is kept until send and destroyed use it.
 */
#include "conversation/thread_view.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/messages_table.h"
#include "base/shell_open.h"
#include "base/string_table.h"
#include "base/window_messages.h"
#include "common/page_template.h"
#include "conversation/thread_ctrl.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "tecore/model/number_key.h"
#include "tecore/session/actions.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Mdl::Message;

thread_view::thread_view(const view_frame& frame) : frame_(frame) {
  engine::page::PageView& page = frame_.page();
  load_page(page, PAGE_CONVERSATION);
  root_ = page.root();
  if (root_.is_valid()) page.attach_handler(root_, this, engine::events::kAllGroups);
  fill_panel();
  // Measured with the column's first content in place.
  int width = page.layout().min_width();
  frame_.set_min_track(conversation_min_size(width, page.layout().min_height(width)));
}

void thread_view::fill_panel() {
  Element panel = find("#message-view-panel");
  if (!panel) return;
  // Without a session manager the window counts as online. Once offline_ is set, set_target stores
  // its target but opens nothing.
  if (core().sessions && core().sessions->network_state() != TeCore::Svc::session_manager::NETWORK_ONLINE) {
    offline_ = true;
    panel.set_inner_html(TeCore::utf16_to_utf8(
        fill_template(std::u16string_view(u"<p .error-msg>%s</p>"), load_string(IDS_NO_NETWORK))));
    return;
  }
  if (Element loading = find(".loading")) panel.set_inner_html(loading.outer_html());
  frame_.page().update();
}

thread_view::~thread_view() {
  // The slots hold a bare `this`, so they must be cut before the object goes. destroyed() cuts
  // them too; disconnecting twice does no harm.
  thread_connection_.disconnect();
  message_connection_.disconnect();
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

Element thread_view::find(const char* selector) const {
  return root_.is_valid() ? engine::css::select_first(root_, selector) : Element();
}

std::optional<std::intptr_t> thread_view::handle(const engine::loop::Message& message) {
  if (message.message != engine::host::kActivateMessage) return std::nullopt;
  // Only the low word tells whether the window became active; the high word is masked off.
  // Deactivation is answered with 0 as well, but does nothing.
  if ((message.wparam & 0xffff) != 0) activated();
  return 0;
}

void thread_view::set_target(const thread_target& target) {
  target_ = target;
  // Only the first target opens the conversation, so the signals are connected once. A later one
  // just replaces target_, which show_message and send then use.
  if (!opened_ && !offline_) open_target();
}

void thread_view::open_target() {
  opened_ = true;
  // A window title is plain text: the name goes in as it is.
  const std::u16string title = target_.name.empty()
                                   ? target_.number
                                   : TeCore::format(lookup_message(u"conversation-title"), {target_.name});
  frame_.set_title(TeCore::utf16_to_utf8(title));
  if (Element header = find("#header>.name"))
    header.set_text(TeCore::utf16_to_utf8(target_.name + u"<" + target_.number + u">"));
  if (core().signals) {
    auto slot = [this](int action, boost::any value) { on_message_signal(action, value); };
    thread_connection_ = core().signals->thread_changed.connect(slot);
    message_connection_ = core().signals->message_changed.connect(slot);
  }
  Element panel = find("#thread-panel");
  if (target_.thread_id > 0 || !target_.key.empty()) {
    // The view copies the target during the send: no pointer outlives it.
    thread_target copy = target_;
    if (panel) frame_.page().send_event(panel, EV_SET_THREAD_TARGET, reinterpret_cast<std::uintptr_t>(&copy));
  } else if (Element column = find("#message-view-panel")) {
    // With neither an id nor a key no page will be asked for, so the loading mark must not stay.
    column.set_inner_html("");
  }
}

void thread_view::show_message() {
  // Unlike opening, this needs a known conversation id; a key alone is not enough.
  if (target_.thread_id < 1 || offline_) return;
  thread_target copy = target_;
  if (Element panel = find("#thread-panel"))
    frame_.page().send_event(panel, EV_SHOW_THREAD_MESSAGE, reinterpret_cast<std::uintptr_t>(&copy));
}

void thread_view::flash() {
  if (frame_.host().active_window() == frame_.window()) return;
  frame_.host().flash(frame_.window());
}

void thread_view::on_message_signal(int action, const boost::any& value) {
  if (action != TeCore::Svc::MESSAGE_NEW && action != TeCore::Svc::MESSAGE_STATUS) return;
  // The pointer form of any_cast gives null for an empty value or another type, where the
  // reference form would throw.
  const auto* given = boost::any_cast<Message>(&value);
  if (!given || TeCore::Mdl::number_key(given->number) != target_.key) return;
  // Another conversation under the same key has a window of its own.
  if (given->thread_id > 0 && target_.thread_id > 0 && given->thread_id != target_.thread_id) return;
  Message message = *given;
  Element panel = find("#thread-panel");
  if (action == TeCore::Svc::MESSAGE_NEW) {
    // Messages are matched by key, not by the number's text, so this number may be written
    // differently from the target's; send prefers it.
    if (message.direction == Message::DIRECTION_INCOMING) reply_number_ = message.number;
    // A window opened by key alone learns its conversation's id here, in time for destroyed() to
    // mark it read.
    if (message.thread_id > 0) read_thread_id_ = message.thread_id;
    if (panel)
      frame_.page().send_event(panel, EV_THREAD_MESSAGE_ADDED, reinterpret_cast<std::uintptr_t>(&message));
    flash();
  } else if (panel) {
    frame_.page().send_event(panel, EV_THREAD_MESSAGE_STATUS, reinterpret_cast<std::uintptr_t>(&message));
  }
}

bool thread_view::on_event(const engine::dom::Element& /*self*/, engine::events::BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case engine::events::kHyperlinkClick:
      if (!event.target.has_attribute("external")) return false;
      shell_open(event.target.attribute("href"));
      return true;
    case EV_SEND_MESSAGE:
      // Not taken when refused: the composer keeps the text.
      if (auto* message = event.reason_as<Message>()) return send(*message);
      return true;
    case EV_COMPOSE_TEXT:
      if (opener_ != 0 && event.reason != 0)
        frame_.host().message_loop().send({opener_, WM_COMPOSE, event.reason, 0});
      return true;
    case EV_MARK_READ:
      // Only noted here; the request goes out once, in destroyed(). A reason of 0 keeps the id
      // known so far.
      mark_read_ = true;
      if (event.reason != 0) read_thread_id_ = static_cast<int>(event.reason);
      return true;
    default:
      return false;
  }
}

void thread_view::notify_text(const std::u16string& text) {
  std::u16string copy = text;
  if (Element notifier = find("#notifier"))
    frame_.page().send_event(notifier, EV_NOTIFY_TEXT, reinterpret_cast<std::uintptr_t>(&copy));
}

bool thread_view::send(const Message& given) {
  // Built afresh: only the body, type and reserved value come from the composer, while the
  // conversation and the number are the view's own.
  Message message;
  message.thread_id = target_.thread_id;
  message.reserved = given.reserved;
  message.body = given.body;
  message.type = given.type;
  message.number = reply_number_.empty() ? target_.number : reply_number_;
  if (message.number.empty()) {
    notify_text(lookup_message(u"no-reply-number"));
    return false;
  }
  auto service = new_message_service();
  service->sendMessageAsync(message).detach();
  // True means handed to the service, not delivered: the detached task is not waited for, and
  // later states come in through on_message_signal.
  return true;
}

void thread_view::destroyed() {
  thread_connection_.disconnect();
  message_connection_.disconnect();
  // An id learned while the window was open wins over the target's. With target id 0 and a message
  // that carried 12, conversation 12 is marked; with both 0, nothing is.
  const int thread_id = read_thread_id_ > 0 ? read_thread_id_ : target_.thread_id;
  if (mark_read_ && thread_id > 0) {
    auto service = new_message_service();
    service->MarkThreadAsReadAsync(thread_id).detach();
  }
  // This return must stay below the read mark, which is due even when no window waits for the
  // news.
  if (opener_ == 0) return;
  frame_.host().message_loop().post(
      {opener_, WM_CONVERSATION_CLOSED, 0, static_cast<std::intptr_t>(frame_.window())});
}

// The user comes back to write: the composer's text box takes the focus; a
// window opened for an arriving message scrolls to it now.
void thread_view::activated() {
  engine::page::PageView& page = frame_.page();
  Element text_box = find("#message-input-panel > plaintext");
  if (text_box.is_valid()) page.set_focus(text_box);
  if (!scroll_on_activate_) return;
  // Cleared at the first activation, so that coming back later does not pull a reader away from
  // older messages.
  scroll_on_activate_ = false;
  if (Element body = find("body"))
    page.set_timer(body, thread_ctrl::kScrollTimer, thread_ctrl::kScrollPeriodMs);
}

}  // namespace TeGui
