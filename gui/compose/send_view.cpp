/*
 * Runs the compose window: it loads the page, listens at the page's root and joins the composer
 * panel, the recipients box and the message service. Window messages come in through handle, which
 * moves the focus or puts text into the composer. A send event goes through on_event to send,
 * which collects the numbers, registers the outcome callbacks and only then starts the request.
 * The outcome arrives later in on_sent, which closes the window or gives the text back from
 * sent_text_.
 */
#include "compose/send_view.h"

#include "base/app_events.h"
#include "base/core_links.h"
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

// The root exists only once the page is loaded, hence the order. It is kept in root_ so that the
// destructor detaches from the same element.
send_view::send_view(const view_frame& frame) : frame_(frame) {
  frame_.set_title(TeCore::utf16_to_utf8(lookup_message(u"compose-title")));
  load_page(frame_.page(), PAGE_COMPOSE);
  root_ = frame_.page().root();
  if (root_.is_valid()) frame_.page().attach_handler(root_, this, engine::events::kAllGroups);
  // A new message starts with its recipients: the caret waits in their box,
  // also when a forwarded text is put in afterwards.
  engine::dom::Element recipients = engine::css::select_first(root_, kRecipientInput);
  if (recipients.is_valid()) frame_.page().set_focus(recipients);
}

// The page was given a plain pointer to this view, so it must let go of it before the view is
// gone.
send_view::~send_view() {
  if (root_.is_valid()) frame_.page().detach_handler(root_, this);
}

// An answer of 0 means the message was dealt with, even when the element it needs is absent;
// nullopt tells the caller that the message is not one of this view's.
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
    // With no draft the caller's own pointer is passed on. Otherwise the two texts are joined:
    // draft "Hi" and forwarded "See you" give "Hi", a line break, "See you".
    if (draft.empty()) {
      page.send_event(panel, EV_SET_COMPOSE_TEXT, message.wparam);
      return 0;
    }
    std::u16string text = draft + u"\n" + *forwarded;
    // The reason points to a local string, so the event has to be sent, not posted: a posted one
    // would be read after the string is gone.
    page.send_event(panel, EV_SET_COMPOSE_TEXT, reinterpret_cast<std::uintptr_t>(&text));
    return 0;
  }
  return std::nullopt;
}

// Events are taken on their way up only, so one event is not handled twice. The result of send is
// the answer to the composer: false makes it keep its text.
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

// False means that nothing was started. True means only that the request went out; whether the
// service took it is known in on_sent.
bool send_view::send(const std::u16string& text) {
  engine::page::PageView& page = frame_.page();
  std::vector<std::u16string> numbers;
  // The box writes the numbers into the local vector while send_event runs. A page without the box
  // leaves the vector empty and ends in the same warning as a box without recipients.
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
  // The composer clears its text once this method returns true, so a copy is kept here for on_sent
  // to give back after a failure.
  sent_text_ = text;
  // The outcome reaches this view only while it lives, and only the newest
  // send's: a failure of the core's worker counts as a refused send.
  requests_.start(*service, sends::payload<unsigned>([](send_view& view, unsigned id) { view.on_sent(id); }),
                  sends::ignoring_value([](send_view& view) { view.on_sent(0); }));
  show_status(TeCore::utf16_to_utf8(lookup_message(u"sending")), false);
  // Comes after requests_.start, so the callbacks are in place before an answer can arrive. The
  // numbers are moved away and must not be read below.
  service->sendMessageAsync(text, std::move(numbers)).detach();
  return true;
}

// An id of 0 covers both a worker that failed and a service that answered 0; any other id closes
// the window.
void send_view::on_sent(unsigned accepted_id) {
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

// The mark is the presence of the attribute, not its value, so it is removed for a plain status;
// otherwise a retry would still show "sending" as failed.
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
