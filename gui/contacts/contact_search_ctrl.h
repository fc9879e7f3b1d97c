#pragma once
// "contact-search-ctrl": the pick list under the recipients box of the
// compose page ("#contact-editor"). It always shows search results, one row
// "name<number>" per telephone number of each matching contact, mobile
// numbers only unless the box asks for every number (285, reason 0). Each
// search with text posts 260 with the number of rows; the box reads the
// current row's contact (289), which carries just the number it stands for.

#include "contacts/contact_ctrl.h"

namespace TeGui {

class contact_search_ctrl : public contact_ctrl {
 public:
  using number_filter = contact_list_model::number_filter;
  static constexpr number_filter ALL_NUMBERS = contact_list_model::ALL_NUMBERS;
  static constexpr number_filter MOBILE_ONLY = contact_list_model::MOBILE_ONLY;

  contact_search_ctrl();

  number_filter filter() const { return model().filter(); }

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;
  void searched(std::size_t rows) override;
};

}  // namespace TeGui
