#include "conversation/thread_ctrl.h"

#include <algorithm>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/core_links.h"
#include "base/gui_task_queue.h"
#include "base/messages_table.h"
#include "common/page_template.h"
#include "conversation/thread_merge.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "views/conversation_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Message;

namespace {

std::u16string wide(const std::string& text) { return TeCore::utf8_to_utf16(text); }

int int_attribute(const Element& element, std::string_view name) {
  try {
    return std::stoi(element.attribute(name));
  } catch (...) {
    return 0;
  }
}

// A bubble being sent shows its picture as the loading mark, titled so.
void show_sending(const Element& bubble) {
  Element picture = engine::css::select_first(bubble, "picture[btnid]");
  if (!picture) return;
  const bool sending = bubble.attribute("msg-status") == std::to_string(Message::STATUS_SENDING);
  picture.set_attribute("title",
                        TeCore::utf16_to_utf8(lookup_message(sending ? u"delete-while-sending" : u"delete")));
}

}  // namespace

thread_ctrl::thread_ctrl() = default;

thread_ctrl::~thread_ctrl() = default;

void thread_ctrl::attached(const Element& self) {
  self_ = self;
  const Element root = self.root();
  panel_ = engine::css::select_first(root, "#message-view-panel");
  if (Element bubble = engine::css::select_first(panel_, ".message")) {
    templates_.message = wide(bubble.outer_html());
    bubble.remove();
  }
  if (Element loading = engine::css::select_first(root, ".loading")) loading_ = wide(loading.outer_html());
  if (Element separator = engine::css::select_first(root, ".info-msg[time-separator]"))
    templates_.separator = wide(separator.outer_html());
  if (Element note = engine::css::select_first(root, ".rejected")) templates_.note = wide(note.outer_html());
  notifier_ = engine::css::select_first(root, "#notifier");
  watch_.watch(engine::css::select_first(root, "#thread-panel"), panel_);
  const monitor_token element = monitor_table::instance().watch(self);
  requests_.bind(element);
  source_ = std::make_unique<core_thread_source>(element);
  model_ = std::make_unique<thread_model>(*source_, model_listener());
  if (core().signals)
    session_ = core().signals->session_changed.connect(
        [this](int action, boost::any value) { on_session_signal(action, value); });
  post_signed_in();
}

void thread_ctrl::detached(const Element& self) {
  session_.disconnect();
  watch_.stop();
  // Replies still under way find no source (it goes with this handler); an
  // interrupt of a worker that may be ending is not worth its risk.
  self_ = panel_ = notifier_ = Element();
  ElementHandler::detached(self);  // deletes this
}

thread_model::listener thread_ctrl::model_listener() {
  thread_model::listener heard;
  heard.page_shown = [this](const thread_page_change& change) { show_page(change); };
  heard.load_failed = [this](const std::u16string& text) { show_fault(text); };
  heard.seeking = [this](bool column_empty) { seek_message(column_empty); };
  heard.bring_into_view = [this](int id) {
    watch_.leave();
    scroll_to_message(id);
  };
  heard.appended = [this](const Message& message) { add_message(message); };
  heard.updated = [this](std::size_t index, const shown_message& message) { update_message(index, message); };
  heard.removed = [this](std::size_t index) { remove_bubble(index); };
  heard.delete_finished = [this](bool ok) { delete_finished(ok); };
  return heard;
}

void thread_ctrl::post_signed_in() {
  const Element input = engine::css::select_first(self_.root(), "#message-input-panel");
  auto* page = engine::page::page_of(self_);
  if (!input || !page) return;
  const bool signed_in = core().sessions && core().sessions->is_logged_in();
  page->post_event(input, EV_SIGNED_IN, signed_in ? 1 : 0, self_);
}

void thread_ctrl::on_session_signal(int action, const boost::any& /*value*/) {
  if (action == TeCore::Svc::LOGIN_STATE_CHANGED) post_signed_in();
}

void thread_ctrl::post_work(gui_work work) const { requests_.post(std::move(work)); }

Element thread_ctrl::bubble_at(std::size_t index) const {
  std::size_t seen = 0;
  for (const Element& child : panel_.children()) {
    if (!engine::css::matches(child, ".message")) continue;
    if (seen++ == index) return child;
  }
  return {};
}

std::size_t thread_ctrl::index_of_bubble(const Element& bubble) const {
  std::size_t index = 0;
  for (const Element& child : panel_.children()) {
    if (child == bubble) return index;
    if (engine::css::matches(child, ".message")) ++index;
  }
  return model_ ? model_->messages().size() : index;
}

// The reader leaves the newest bubble for the message asked for; a column
// without bubbles shows the loading mark until its page comes.
void thread_ctrl::seek_message(bool column_empty) {
  watch_.leave();
  if (column_empty) panel_.set_inner_html(TeCore::utf16_to_utf8(loading_));
}

void thread_ctrl::scroll_to_message(int id) {
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  if (Element shown = engine::css::select_first(panel_, "[msg-id=\"" + std::to_string(id) + "\"]"))
    view->scroll_into_view(shown);
}

void thread_ctrl::show_fault(const std::u16string& text) {
  panel_.set_inner_html(
      TeCore::utf16_to_utf8(fill_template(std::u16string_view(u"<p .error-msg>%s</p>"), text)));
}

void thread_ctrl::show_page(const thread_page_change& change) {
  // The window marks read by the conversation's id, which a window opened
  // by number learns only from the messages.
  auto* view = engine::page::page_of(self_);
  if (change.unread && view)
    view->post_event(panel_, EV_MARK_READ, static_cast<std::uintptr_t>(std::max(change.thread_id, 0)), self_);
  if (change.where == thread_page_change::placement::join)
    join_page(change);
  else
    lay_page(change);
}

// The newest page or an earlier one goes above the column; a page around a
// message takes the column that showed no bubble.
void thread_ctrl::lay_page(const thread_page_change& change) {
  std::string carried;
  Element keep;
  if (Element first = panel_.child_count() > 0 ? panel_.children().front() : Element()) {
    if (engine::css::matches(first, ".history-ctrl") || engine::css::matches(first, ".loading")) {
      if (change.earlier) carried = earlier_link_html();
      first.remove();
    }
  }
  if (panel_.child_count() > 0) keep = panel_.children().front();
  if (change.added.empty()) return;
  const std::string html = TeCore::utf16_to_utf8(render_page(templates_, change.added));
  if (change.where == thread_page_change::placement::replace) {
    panel_.set_inner_html((change.earlier ? earlier_link_html() : "") + html +
                          (change.later ? later_link_html() : ""));
  } else {
    panel_.prepend_html(carried + html);
  }
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  if (change.anchor != 0) {
    watch_.leave();
    scroll_to_message(change.anchor);
  } else if (keep) {
    // The reader stays where the page was: the last bubble just inserted
    // sits at the top.
    watch_.leave();
    if (Element above = keep.previous_sibling()) view->scroll_into_view(above, true);
  } else if (panel_.child_count() > 0) {
    watch_.follow_newest();
    // Once more when the window has settled to its size.
    view->set_timer(self_, kScrollTimer, kScrollPeriodMs);
  }
}

// The later link that was followed gives way to the page; the page's
// bubbles join the column by time (a message that arrived meanwhile stays
// below them), and the first of them comes to the top of the view.
void thread_ctrl::join_page(const thread_page_change& change) {
  Element followed = engine::css::select_first(panel_, ".history-ctrl[next]:busy");
  if (change.anchor == 0 && !followed) followed = engine::css::select_first(panel_, ".history-ctrl[next]");
  if (followed) followed.remove();
  watch_.leave();
  const merged_bubbles joined = merge_page(panel_, templates_, change);
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  if (change.anchor != 0)
    scroll_to_message(change.anchor);
  else if (joined.first)
    view->scroll_into_view(joined.first, true);
}

void thread_ctrl::add_message(const Message& message) {
  panel_.append_html(TeCore::utf16_to_utf8(render_message(templates_, message, false)));
  if (panel_.child_count() > 0) show_sending(panel_.children().back());
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  if (!message.read && message.direction == Message::DIRECTION_INCOMING)
    view->post_event(panel_, EV_MARK_READ, static_cast<std::uintptr_t>(std::max(message.thread_id, 0)),
                     self_);
  view->update();
  watch_.follow_newest();
}

void thread_ctrl::update_message(std::size_t index, const shown_message& message) {
  Element bubble = bubble_at(index);
  if (!bubble) return;
  const int status = send_failed(message.status) ? int{Message::STATUS_FAILED} : message.status;
  bubble.set_attribute("msg-type", std::to_string(message.type));
  bubble.set_attribute("msg-status", std::to_string(status));
  if (message.id != 0) bubble.set_attribute("msg-id", std::to_string(message.id));
  show_sending(bubble);
  Element text_box = engine::css::select_first(bubble, "div");
  if (send_failed(message.status) && text_box && !engine::css::select_first(bubble, ".rejected"))
    text_box.append_html(TeCore::utf16_to_utf8(templates_.note));
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  view->update();
  // The newest bubble grew by its note: all of it stays in sight.
  if (watch_.following() && panel_.children().back() == bubble) watch_.follow_newest();
}

void thread_ctrl::remove_bubble(std::size_t index) {
  if (Element bubble = bubble_at(index)) bubble.remove();
}

bool thread_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kScrollTimer) return false;
  auto* view = engine::page::page_of(self);
  if (!view) return false;
  view->set_timer(self, kScrollTimer, 0);
  watch_.follow_newest();
  return true;
}

bool thread_ctrl::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      if (int_attribute(event.target, "btnid") == kDeleteBubbleButton) delete_bubble(event.target);
      return false;
    case kMenuItemClick:
      if (int_attribute(event.target, "id") != kForwardBubbleItem) return false;
      return forward();
    case kHyperlinkClick:
      return on_link(event.target);
    case EV_SET_THREAD_TARGET: {
      const auto* given = event.reason_as<thread_target>();
      model_->open(given ? *given : thread_target(model_->target()));
      return true;
    }
    case EV_SHOW_THREAD_MESSAGE: {
      const auto* given = event.reason_as<thread_target>();
      model_->show_message(given ? *given : thread_target(model_->target()));
      return true;
    }
    case EV_THREAD_MESSAGE_ADDED:
      if (auto* message = event.reason_as<Message>()) {
        // In queue order with the page tasks before it.
        post_work([copy = *message](thread_ctrl& view) { view.model_->on_message_added(copy); });
        if (auto* view = engine::page::page_of(self)) view->set_timer(self, kScrollTimer, kScrollPeriodMs);
      }
      return false;
    case EV_THREAD_MESSAGE_STATUS:
      // Behind the add of its bubble, which is queued too: a quick refusal
      // reported in the same turn as the send would find no bubble yet.
      if (auto* message = event.reason_as<Message>())
        post_work([copy = *message](thread_ctrl& view) { view.model_->on_message_status(copy); });
      return false;
    default:
      return false;
  }
}

bool thread_ctrl::on_link(const Element& link) {
  const int link_id = int_attribute(link, "linkid");
  if (link_id == kResendLink) {
    resend(link);
    return true;
  }
  if (link_id != kEarlierMessagesLink && link_id != kLaterMessagesLink) return false;
  Element paragraph = link.parent();
  Element bubble;
  if (link_id == kEarlierMessagesLink) {
    Element separator = paragraph.next_sibling();
    if (separator) bubble = separator.next_sibling();
  } else {
    bubble = paragraph.previous_sibling();
  }
  if (!bubble || !engine::css::matches(bubble, ".message")) return true;
  paragraph.set_state(engine::dom::kStateBusy);
  watch_.leave();
  model_->load_next_to(int_attribute(bubble, "msg-id"), link_id == kEarlierMessagesLink);
  return true;
}

// A resend sends the text as the user wrote it, not the shown markup.
void thread_ctrl::resend(const Element& link) {
  const Element bubble = engine::css::closest(link, ".message");
  const std::size_t index = index_of_bubble(bubble);
  if (index >= model_->messages().size()) return;
  const shown_message& failed = model_->messages()[index];
  Message message;
  message.body = wide(bubble.attribute("raw-body"));
  message.type = failed.type;
  message.reserved = failed.id;
  model_->drop(index);
  if (auto* view = engine::page::page_of(self_))
    view->send_event(self_, EV_SEND_MESSAGE, reinterpret_cast<std::uintptr_t>(&message), self_);
}

bool thread_ctrl::forward() {
  Element owner = engine::css::select_first(panel_, ":owns-popup");
  Element bubble = owner ? engine::css::closest(owner, ".message") : Element();
  if (!bubble) return true;
  std::u16string text = wide(bubble.attribute("raw-body"));
  if (auto* view = engine::page::page_of(self_))
    view->send_event(self_, EV_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), self_);
  return true;
}

// A bubble still being sent or failed has no stored message: it just goes.
// A stored one goes after the user's yes, once the service removed it; a
// failed delete leaves the conversation as it is and says so in the
// notifier.
void thread_ctrl::delete_bubble(const Element& inside) {
  const std::size_t index = index_of_bubble(engine::css::closest(inside, ".message"));
  if (index >= model_->messages().size()) return;
  if (model_->stored(index)) {
    if (!confirm_delete(0, lookup_message(u"this-message"))) return;
    auto* view = engine::page::page_of(self_);
    if (view && notifier_) view->post_event(notifier_, EV_NOTIFY, NOTIFY_LOADING, self_);
  }
  model_->remove(index);
}

void thread_ctrl::delete_finished(bool ok) {
  auto* view = engine::page::page_of(self_);
  if (!view || !notifier_) return;
  if (ok)
    view->post_event(notifier_, EV_NOTIFY_HIDE, 0, self_);
  else
    view->post_event(notifier_, EV_NOTIFY, NOTIFY_DELETING_FAILED, self_);
}

}  // namespace TeGui
