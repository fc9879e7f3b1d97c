#pragma once
// "search-ctrl": the contact picker of the quick contact entry
// ("#panel-search"): a text box whose popup lists the first four contacts
// that match what was typed, 250 ms after the typing paused. Picking a row
// puts its name into the box, posts 287 with the contact's id and closes the
// popup. The matches are read on a worker; the rows show the newest
// search's answer when it comes. 281 opens the popup, 282 closes it (so do Escape, picking, and a
// click outside the picker); the clear button (btnid 6) empties the box.

#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "engine/dom/element.h"
#include "engine/events/behavior.h"
#include "tecore/model/contact.h"

namespace TeGui {

class search_ctrl : public engine::events::ElementHandler {
 public:
  static constexpr unsigned kPauseMs = 250;
  static constexpr std::size_t kShownRows = 4;
  static constexpr unsigned kFetched = 10;

  search_ctrl();

  void attached(const engine::dom::Element& self) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;
  bool on_focus(const engine::dom::Element& self, engine::events::FocusEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

 private:
  std::u16string text() const;
  void open();
  void close();
  void clear();
  void fill(const std::u16string& text);
  void show_found(const std::vector<TeCore::Mdl::Contact>& found);
  void pick();
  void show_clear_button(bool shown);
  void post(unsigned code, std::uintptr_t reason = 0) const;

  engine::dom::Element element_;
  engine::dom::Element input_;
  engine::dom::Element popup_;
  engine::dom::Element list_;
  engine::dom::Element clear_;
  std::string row_template_;
  bool shown_ = false;
  request_adapter<search_ctrl> requests_{*this};
};

}  // namespace TeGui
