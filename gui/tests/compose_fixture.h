#pragma once
// The compose window (page 1003) on the GUI bench: typing into its boxes,
// a stand-in for the pick list under the recipients box (it answers the
// box's events with a scripted current contact), and a recorder of the
// events the composer and the box raise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/app_events.h"
#include "base/window_messages.h"
#include "compose/addr_edit_ctrl.h"
#include "compose/message_input.h"
#include "compose/send_view.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/testing/scripted_message_boxes.h"
#include "engine/testing/test_page.h"
#include "tecore/model/contact.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"
#include "testing/inert_behavior.h"
#include "views/dialog_wnd.h"

namespace compose_test {

using engine::dom::Element;
namespace ev = engine::events;

// Plays the contact search list: remembers the searches and hands out its
// current contact.
class pick_list : public ev::EventHandler {
 public:
  pick_list() : EventHandler(ev::kBehaviorGroup) {}
  bool on_event(const Element& /*self*/, ev::BehaviorEvent& event) override {
    if (event.sinking()) return false;
    if (event.cmd == TeGui::EV_RESULT_PICKED) {
      searches.push_back(*event.reason_as<std::u16string>());
      return true;
    }
    if (event.cmd == TeGui::EV_FILL_CONTACT) {
      *event.reason_as<TeCore::Mdl::Contact>() = current;
      return true;
    }
    if (event.cmd == TeGui::EV_MOVE_CURRENT) {
      moves.push_back(static_cast<int>(static_cast<std::intptr_t>(event.reason)));
      return true;
    }
    return false;
  }
  static TeCore::Mdl::Contact contact(int id, std::u16string last, std::u16string first,
                                      std::u16string number) {
    TeCore::Mdl::Contact c;
    c.id = id;
    c.last_name = std::move(last);
    c.first_name = std::move(first);
    TeCore::Zrp::ZRPContactField field;
    field.primary_type = TeCore::Zrp::VCARD_TEL;
    field.value = std::move(number);
    c.fields.emplace_back(id, field);
    return c;
  }
  TeCore::Mdl::Contact current;
  std::vector<std::u16string> searches;
  std::vector<int> moves;
};

// Records the composer's send events and answers them as the window does.
class panel_probe : public ev::EventHandler {
 public:
  panel_probe() : EventHandler(ev::kBehaviorGroup) {}
  bool on_event(const Element& /*self*/, ev::BehaviorEvent& event) override {
    if (!event.sinking()) return false;
    if (event.cmd == TeGui::EV_SIGNED_IN) signed_in.push_back(static_cast<int>(event.reason));
    return false;
  }
  std::vector<int> signed_in;
};

class ComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::pin_test_fonts();
    window = compose.create(0, {});
    bench.page(window).layout().set_viewport({420, 320});
    bench.page(window).attach_handler(list(), &picker, ev::kBehaviorGroup);
    bench.page(window).attach_handler(panel(), &probe, ev::kBehaviorGroup);
  }
  void TearDown() override {
    if (compose.exists()) {
      bench.page(window).detach_handler(list(), &picker);
      bench.page(window).detach_handler(panel(), &probe);
    }
  }

  engine::page::PageView& view() { return bench.page(window); }
  Element find(std::string_view selector) { return bench.find(window, selector); }
  Element input() { return find("#to-box > widget[type=text]"); }
  Element text_box() { return find("#msg-txt"); }
  Element list() { return find("#contact-editor"); }
  Element panel() { return find("#message-input-panel"); }
  Element send_button() { return find("[btnid=\"100\"]"); }
  bool send_enabled() { return !send_button().has_state(engine::dom::kStateDisabled); }

  // Types as a keyboard does: key-down for the keys that have one, then the
  // character.
  void type(const Element& target, std::string_view text) {
    view().set_focus(target);
    for (char16_t c : TeCore::utf8_to_utf16(text)) {
      const unsigned vk = c == u' '    ? static_cast<unsigned>(ev::kVkSpace)
                          : c == u'\n' ? static_cast<unsigned>(ev::kVkEnter)
                                       : 0u;
      if (vk) view().key(ev::kKeyDown, vk);
      if (!vk || c == u' ') view().key(ev::kKeyChar, c);
      if (vk) view().key(ev::kKeyUp, vk);
    }
    bench.settle();
  }
  void press(const Element& target, unsigned key, unsigned modifiers = 0) {
    view().set_focus(target);
    view().key(ev::kKeyDown, key, modifiers);
    view().key(ev::kKeyUp, key, modifiers);
    bench.settle();
  }
  // Puts a text into the composer as a paste would, and lets the counters follow.
  void write(const std::u16string& text) {
    engine::controls::set_value(text_box(), TeCore::utf16_to_utf8(text));
    view().post_event(text_box(), ev::kEditValueChanged, 0, text_box());
    bench.settle();
    bench.advance(TeGui::message_input::kCountDelayMs);
    bench.settle();
  }
  std::string composer_text() { return engine::controls::value_text(text_box()); }
  std::string input_text() { return engine::controls::value_text(input()); }
  std::vector<std::string> chips() {
    std::vector<std::string> texts;
    for (const Element& chip : engine::css::select_all(view().root(), "#to-box > .addr"))
      texts.push_back(chip.text());
    return texts;
  }
  std::vector<std::u16string> recipients() {
    std::vector<std::u16string> numbers;
    view().send_event(find("#addr-edit-ctrl"), TeGui::EV_GET_RECIPIENTS,
                      reinterpret_cast<std::uintptr_t>(&numbers));
    return numbers;
  }
  std::string count() { return find("#addr-count").text(); }

  TeGui::testing::GuiBench bench;
  // The stand-in answers for the pick list: the real one is not bound.
  TeGui::testing::inert_behavior no_pick_list{"contact-search-ctrl", 0, bench.registry()};
  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  TeGui::dialog_wnd<TeGui::send_view> compose{bench.windows()};
  engine::loop::WindowId window = 0;
  pick_list picker;
  panel_probe probe;
};

}  // namespace compose_test
