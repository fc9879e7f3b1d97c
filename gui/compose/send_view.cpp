#include "compose/send_view.h"

#include <atomic>
#include <map>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "base/messages_table.h"
#include "base/window_messages.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "tecore/model/message.h"
#include "tecore/util/utf.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace TeGui {
namespace {

// Compose views by window, GUI thread only: a send's outcome finds its
// window here, or finds it gone.
std::map<engine::loop::WindowId, send_view*>& live_views() {
  static std::map<engine::loop::WindowId, send_view*> views;
  return views;
}

// Numbers every send of the process, so that an outcome never matches a
// later send, in this window or a window opened since.
std::atomic<unsigned> next_generation{1};

class sent_task : public tvr_gui_task {
 public:
  sent_task(engine::loop::WindowId window, unsigned generation, unsigned id)
      : window_(window), generation_(generation), id_(id) {}
  void run() override {
    if (send_view* view = send_view::of(window_)) view->on_sent(generation_, id_);
  }

 private:
  engine::loop::WindowId window_;
  unsigned generation_;
  unsigned id_;
};

}  // namespace

send_view::send_view(const view_frame& frame) : frame_(frame) {
  frame_.set_title(TeCore::utf16_to_utf8(lookup_message(u"compose-title")));
  load_page(frame_.page(), PAGE_COMPOSE);
  root_ = frame_.page().root();
  if (root_.is_valid()) frame_.page().attach_handler(root_, this, engine::events::kAllGroups);
  live_views()[frame_.window()] = this;
  // A new message starts with its recipients: the caret waits in their box,
  // also when a forwarded text is put in afterwards.
  engine::dom::Element recipients = engine::css::select_first(root_, kRecipientInput);
  if (recipients.is_valid()) frame_.page().set_focus(recipients);
}

send_view::~send_view() {
  live_views().erase(frame_.window());
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

send_view* send_view::of(engine::loop::WindowId window) {
  auto found = live_views().find(window);
  return found == live_views().end() ? nullptr : found->second;
}

std::optional<std::intptr_t> send_view::handle(const engine::loop::Message& message) {
  engine::page::PageView& page = frame_.page();
  if (message.message == WM_COMPOSE) {
    engine::dom::Element text_box = engine::css::select_first(page.root(), "#msg-txt");
    if (text_box.is_valid()) page.set_focus(text_box);
    return 0;
  }
  if (message.message == WM_SET_COMPOSE_TEXT) {
    engine::dom::Element panel = engine::css::select_first(page.root(), "#message-input-panel");
    if (!panel.is_valid() || message.wparam == 0) return 0;
    // A forward into an open compose window keeps the user's draft: the
    // forwarded text goes below it.
    const auto* forwarded = reinterpret_cast<const std::u16string*>(message.wparam);
    engine::dom::Element text_box = engine::css::select_first(page.root(), "#msg-txt");
    std::u16string draft = text_box.is_valid() ? TeCore::utf8_to_utf16(engine::controls::value_text(text_box))
                                               : std::u16string();
    if (draft.empty()) {
      page.send_event(panel, EV_SET_COMPOSE_TEXT, message.wparam);
      return 0;
    }
    std::u16string text = draft + u"\n" + *forwarded;
    page.send_event(panel, EV_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text));
    return 0;
  }
  return std::nullopt;
}

bool send_view::on_event(const engine::dom::Element& /*self*/, engine::events::BehaviorEvent& event) {
  if (event.sinking()) return false;
  if (event.cmd == EV_SEND_MESSAGE && event.reason)
    return send(event.reason_as<TeCore::Mdl::Message>()->body);
  if (event.cmd == EV_COMPOSE_CANCELLED) {
    frame_.post_close();
    return true;
  }
  return false;
}

bool send_view::send(const std::u16string& text) {
  engine::page::PageView& page = frame_.page();
  std::vector<std::u16string> numbers;
  engine::dom::Element box = engine::css::select_first(page.root(), "#addr-edit-ctrl");
  if (box.is_valid())
    page.send_event(box, EV_GET_RECIPIENTS, reinterpret_cast<std::uintptr_t>(&numbers), box);
  if (numbers.empty()) {
    engine::controls::message_box(
        page.message_loop(), {frame_.window(), TeCore::utf16_to_utf8(lookup_message(u"no-recipient")),
                              TeCore::utf16_to_utf8(lookup_message(u"no-recipient-caption")),
                              engine::controls::MessageIcon::warning, engine::controls::MessageButtons::ok});
    return false;
  }
  auto service = core().make_message_service();
  if (!service) return false;
  const unsigned generation = next_generation++;
  const engine::loop::WindowId window = frame_.window();
  generation_ = generation;
  sent_text_ = text;
  // Called on the send's worker thread: it carries the window and the
  // send's number to the GUI thread, never the view.
  service->on_success = [window, generation](boost::any value) {
    const unsigned* id = boost::any_cast<unsigned>(&value);
    post_gui_task(new sent_task(window, generation, id ? *id : 0));
  };
  show_status(TeCore::utf16_to_utf8(lookup_message(u"sending")), false);
  service->sendMessageAsync(text, std::move(numbers)).detach();
  return true;
}

void send_view::on_sent(unsigned generation, unsigned accepted_id) {
  if (generation == 0 || generation != generation_) return;
  generation_ = 0;
  if (accepted_id != 0) {
    frame_.post_close();
    return;
  }
  show_status(TeCore::utf16_to_utf8(lookup_message(u"send-failed-retry")), true);
  // The composer let the text go when the send started: it comes back, so
  // that the user may try again.
  engine::page::PageView& page = frame_.page();
  engine::dom::Element panel = engine::css::select_first(page.root(), "#message-input-panel");
  std::u16string text = std::move(sent_text_);
  if (panel.is_valid() && !text.empty())
    page.send_event(panel, EV_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text), panel);
}

void send_view::show_status(const std::string& text, bool failed) {
  engine::dom::Element status = engine::css::select_first(frame_.page().root(), "#send-status");
  if (!status.is_valid()) return;
  status.set_text(text);
  if (failed)
    status.set_attribute("failed", "");
  else
    status.remove_attribute("failed");
}

}  // namespace TeGui
