#include "conversation/thread_ctrl.h"

#include <algorithm>
#include <boost/make_shared.hpp>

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

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Message;
using TeCore::Svc::MessageService;

namespace {

constexpr unsigned kDeleteButton = 105;
constexpr int kForwardItem = 9;
constexpr int kEarlierLinkId = 60;
constexpr int kLaterLinkId = 61;
constexpr int kResendLinkId = 65;

std::u16string wide(const std::string& text) { return TeCore::utf8_to_utf16(text); }

int int_attribute(const Element& element, std::string_view name) {
  try {
    return std::stoi(element.attribute(name));
  } catch (...) {
    return 0;
  }
}

std::string selector_for(int id, int direction) {
  return "[msg-id=" + std::to_string(id) + "][msg-dir=" + std::to_string(direction) + "]";
}

std::uintptr_t thread_id_of(const std::vector<Message>& page) {
  for (const Message& message : page)
    if (message.thread_id > 0) return static_cast<std::uintptr_t>(message.thread_id);
  return 0;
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
  requests_.bind(monitor_table::instance().watch(self));
  if (core().signals)
    session_ = core().signals->session_changed.connect(
        [this](int action, boost::any value) { on_session_signal(action, value); });
  post_signed_in();
}

void thread_ctrl::detached(const Element& self) {
  session_.disconnect();
  watch_.stop();
  // Replies still under way find no view (the adapter goes with it); an
  // interrupt of a worker that may be ending is not worth its risk.
  self_ = panel_ = notifier_ = Element();
  ElementHandler::detached(self);  // deletes this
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

thread_ctrl::service_ptr thread_ctrl::make_service(requests::reply_reader success, failure_work failure) {
  auto service =
      core().make_message_service ? core().make_message_service() : boost::make_shared<MessageService>();
  requests_.start(*service, std::move(success), failure ? requests::payload<std::u16string>(std::move(failure)) : requests::reply_reader(),
                  requests::policy::every);
  return service;
}

// The request in flight is replaced here; the one it replaces runs on, but
// its reply lands in a task that checks the view is still there.
void thread_ctrl::load_page(bool is_search, bool older) {
  if (core().sessions && core().sessions->network_state() != TeCore::Svc::session_manager::NETWORK_ONLINE)
    return;
  if (target_.thread_id <= 0 && target_.key.empty()) return;
  request_page(is_search, older);
}

// A message the column shows already is only brought into view; one it
// does not show comes with its page, which joins the column in time order.
void thread_ctrl::reload_at_message() {
  if (target_.message_id <= 0) return;
  const std::string selector = "[msg-id=\"" + std::to_string(target_.message_id) + "\"]";
  watch_.leave();
  if (Element shown = engine::css::select_first(panel_, selector)) {
    if (auto* view = engine::page::page_of(self_)) view->scroll_into_view(shown);
    return;
  }
  if (!engine::css::select_first(panel_, ".message")) panel_.set_inner_html(TeCore::utf16_to_utf8(loading_));
  request_page(true, true);
}

void thread_ctrl::request_page(bool is_search, bool older) {
  const int anchor = is_search ? target_.message_id : 0;
  service_ptr service = make_service(
      [anchor, older, is_search](boost::any value) -> gui_work {
        std::vector<Message> page;
        if (auto* given = boost::any_cast<std::vector<Message>>(&value)) page = std::move(*given);
        return [page = std::move(page), anchor, older, is_search](thread_ctrl& view) mutable {
          view.show_page(std::move(page), anchor, older, is_search);
        };
      },
      [](thread_ctrl& view, const std::u16string& text) { view.show_fault(text); });
  std::vector<Message> scratch;
  service->getMessagesByThreadAsync(target_.thread_id, target_.key, scratch, target_.message_id, is_search,
                                    older);
}

void thread_ctrl::show_fault(const std::u16string& text) {
  panel_.set_inner_html(
      TeCore::utf16_to_utf8(fill_template(std::u16string_view(u"<p .error-msg>%s</p>"), text)));
}

void thread_ctrl::show_page(std::vector<Message> page, int anchor, bool prepend, bool fresh) {
  // Newest first whatever order the reply used, so that the column reads
  // oldest to newest.
  std::stable_sort(page.begin(), page.end(), [](const Message& a, const Message& b) {
    return static_cast<std::uint32_t>(a.time) > static_cast<std::uint32_t>(b.time);
  });
  // The window opened for an arriving message has its bubble already: that
  // message, the newest of the first page, is not shown twice.
  const bool shown_already =
      first_page_ && target_.flag && !page.empty() &&
      engine::css::select_first(panel_, selector_for(page.front().id, page.front().direction));
  first_page_ = false;
  const thread_page_html built = render_page(templates_, page, anchor, shown_already);
  auto* view = engine::page::page_of(self_);
  // The window marks read by the conversation's id, which a window opened
  // by number learns only from the messages.
  if (built.unread && view) view->post_event(panel_, EV_MARK_READ, thread_id_of(page), self_);
  // A later page, and a page around a message in a column that shows
  // others, join what is there.
  if (!prepend || (fresh && engine::css::select_first(panel_, ".message"))) {
    join_page(page, anchor, built);
    return;
  }

  std::string carried;
  Element keep;
  if (Element first = panel_.child_count() > 0 ? panel_.children().front() : Element()) {
    if (engine::css::matches(first, ".history-ctrl") || engine::css::matches(first, ".loading")) {
      if (built.earlier) carried = kEarlierLink;
      first.remove();
    }
  }
  if (panel_.child_count() > 0) keep = panel_.children().front();
  if (built.html.empty()) return;
  const std::string html = TeCore::utf16_to_utf8(built.html);
  if (fresh) {
    panel_.set_inner_html((built.earlier ? std::string(kEarlierLink) : "") + html +
                          (built.later ? std::string(kLaterLink) : ""));
  } else {
    panel_.prepend_html(carried + html);
  }
  if (!view) return;
  if (anchor != 0) {
    watch_.leave();
    if (Element shown = engine::css::select_first(panel_, "[msg-id=\"" + std::to_string(anchor) + "\"]"))
      view->scroll_into_view(shown);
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
void thread_ctrl::join_page(const std::vector<Message>& page, int anchor, const thread_page_html& built) {
  Element followed = engine::css::select_first(panel_, ".history-ctrl[next]:busy");
  if (anchor == 0 && !followed) followed = engine::css::select_first(panel_, ".history-ctrl[next]");
  if (followed) followed.remove();
  watch_.leave();
  const merged_bubbles joined = merge_page(panel_, templates_, page, anchor != 0 && built.earlier, built.later);
  auto* view = engine::page::page_of(self_);
  if (!view) return;
  if (anchor != 0) {
    if (Element shown = engine::css::select_first(panel_, "[msg-id=\"" + std::to_string(anchor) + "\"]"))
      view->scroll_into_view(shown);
  } else if (joined.first) {
    view->scroll_into_view(joined.first, true);
  }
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

// A send's own reports carry its token; the phone's later reports (1
// delivered, 2 returned) carry the id that the acceptance gave.
Element thread_ctrl::bubble_for(const Message& message) const {
  const std::vector<Element> bubbles = panel_.children();
  const std::string token = std::to_string(message.send_token);
  for (auto it = bubbles.rbegin(); it != bubbles.rend(); ++it) {
    if (!engine::css::matches(*it, ".message") || it->attribute("msg-dir") != "1") continue;
    if (message.send_token != 0 && it->attribute("send-token") == token) return *it;
    if (message.send_token == 0 && message.id != 0 && int_attribute(*it, "msg-id") == message.id) return *it;
  }
  return {};
}

void thread_ctrl::update_message(const Message& message) {
  Element bubble = bubble_for(message);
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
      if (int_attribute(event.target, "btnid") == static_cast<int>(kDeleteButton))
        delete_bubble(event.target);
      return false;
    case kMenuItemClick:
      if (int_attribute(event.target, "id") != kForwardItem) return false;
      return forward();
    case kHyperlinkClick:
      return on_link(event.target);
    case EV_SET_THREAD_TARGET:
      if (auto* target = event.reason_as<thread_target>()) target_ = *target;
      load_page(target_.message_id > 0, true);
      return true;
    case EV_SHOW_THREAD_MESSAGE:
      if (auto* target = event.reason_as<thread_target>()) target_ = *target;
      reload_at_message();
      return true;
    case EV_THREAD_MESSAGE_ADDED:
      if (auto* message = event.reason_as<Message>()) {
        // In queue order with the page tasks before it.
        post_work([copy = *message](thread_ctrl& view) { view.add_message(copy); });
        if (auto* view = engine::page::page_of(self)) view->set_timer(self, kScrollTimer, kScrollPeriodMs);
      }
      return false;
    case EV_THREAD_MESSAGE_STATUS:
      // Behind the add of its bubble, which is queued too: a quick refusal
      // reported in the same turn as the send would find no bubble yet.
      if (auto* message = event.reason_as<Message>())
        post_work([copy = *message](thread_ctrl& view) { view.update_message(copy); });
      return false;
    default:
      return false;
  }
}

bool thread_ctrl::on_link(const Element& link) {
  const int link_id = int_attribute(link, "linkid");
  if (link_id == kResendLinkId) {
    resend(link);
    return true;
  }
  if (link_id != kEarlierLinkId && link_id != kLaterLinkId) return false;
  Element paragraph = link.parent();
  Element bubble;
  if (link_id == kEarlierLinkId) {
    Element separator = paragraph.next_sibling();
    if (separator) bubble = separator.next_sibling();
  } else {
    bubble = paragraph.previous_sibling();
  }
  if (!bubble || !engine::css::matches(bubble, ".message")) return true;
  paragraph.set_state(engine::dom::kStateBusy);
  watch_.leave();
  target_.message_id = int_attribute(bubble, "msg-id");
  load_page(false, link_id == kEarlierLinkId);
  return true;
}

// A resend sends the text as the user wrote it, not the shown markup.
void thread_ctrl::resend(const Element& link) {
  Element bubble = engine::css::closest(link, ".message");
  if (!bubble) return;
  Message message;
  message.body = wide(bubble.attribute("raw-body"));
  message.type = int_attribute(bubble, "msg-type");
  message.reserved = int_attribute(bubble, "msg-id");
  bubble.remove();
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
  Element bubble = engine::css::closest(inside, ".message");
  if (!bubble) return;
  const int id = int_attribute(bubble, "msg-id");
  if (id == 0) {
    bubble.remove();
    return;
  }
  if (!confirm_delete(0, lookup_message(u"this-message"))) return;
  auto* view = engine::page::page_of(self_);
  if (view && notifier_) view->post_event(notifier_, EV_NOTIFY, NOTIFY_LOADING, self_);
  const std::string selector = selector_for(id, int_attribute(bubble, "msg-dir"));
  service_ptr service = make_service(
      [selector](boost::any) -> gui_work {
        return [selector](thread_ctrl& ctrl) {
          if (Element gone = engine::css::select_first(ctrl.panel_, selector)) gone.remove();
          auto* page = engine::page::page_of(ctrl.self_);
          if (page && ctrl.notifier_) page->post_event(ctrl.notifier_, EV_NOTIFY_HIDE, 0, ctrl.self_);
        };
      },
      [](thread_ctrl& ctrl, const std::u16string&) {
        auto* page = engine::page::page_of(ctrl.self_);
        if (page && ctrl.notifier_)
          page->post_event(ctrl.notifier_, EV_NOTIFY, NOTIFY_DELETING_FAILED, ctrl.self_);
      });
  service->removeMessagesAsync({id}).detach();
}

}  // namespace TeGui
