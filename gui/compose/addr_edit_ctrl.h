#pragma once
// The recipients box of the compose page: "addr-edit-ctrl" on
// "#addr-edit-ctrl" keeps the distinct numbers (a chip each, typed or picked
// from the contact list under the box), shows their count, tells the
// composer when the box becomes empty or not, and hands the numbers out
// (event 293). "addr-editbox" turns the keys of the box's text input into
// the box's events.
//
// The pick list is "#contact-editor" (the contact search control); the box
// only talks to it by events, so any list that answers them will do.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/behavior.h"

namespace TeGui {

// Events of the text input toward the box.
inline constexpr unsigned EV_COMMIT_RECIPIENT = 312;  // take the typed text
inline constexpr unsigned EV_REMOVE_LAST_CHIP = 313;  // Backspace in an empty input
// Reason of EV_COMMIT_RECIPIENT when the focus left the box: the input is not
// given the focus back.
inline constexpr std::uintptr_t kCommitQuietly = 1;

// The numbers in `text`: tokens between the separators that are digits, the
// first of them maybe "+". Anything else is dropped.
std::vector<std::u16string> typed_numbers(std::u16string_view text);

class addr_edit_ctrl : public engine::events::ElementHandler {
 public:
  static constexpr unsigned kSearchTimer = 0;
  static constexpr unsigned kSearchDelayMs = 250;

  addr_edit_ctrl();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
  bool on_focus(const engine::dom::Element& self, engine::events::FocusEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  const std::set<std::u16string>& numbers() const { return numbers_; }

 private:
  bool on_button(const engine::dom::Element& button);
  void commit(bool refocus);
  void search(bool hide);
  void search_all();
  void show_popup();
  void hide_popup(bool clear);
  // Makes the popup as high as `matches` rows, at most its "-most-rows",
  // each "-row-height" pixels high (both from its style).
  void fit_popup(std::size_t matches);
  bool popup_shown() const;
  bool add_current_contact();
  void add_typed_numbers(std::u16string_view text);
  void add_chip(const std::u16string& number, const std::u16string& name);
  void remove_chip(const engine::dom::Element& chip);
  void update_count();
  std::u16string input_text() const;
  void set_input_text(std::string_view text);
  void focus_input();
  bool send_to_list(unsigned code, std::uintptr_t reason);

  engine::dom::Element self_, count_, to_box_, list_, popup_, input_;
  std::u16string chip_template_;
  std::set<std::u16string> numbers_;
};

class addr_editbox : public engine::events::Behavior {
 public:
  explicit addr_editbox(engine::events::BehaviorRegistry& registry);
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;
  bool on_focus(const engine::dom::Element& self, engine::events::FocusEvent& event) override;
};

}  // namespace TeGui
