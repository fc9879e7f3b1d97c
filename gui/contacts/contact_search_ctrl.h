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
  enum number_filter : int { ALL_NUMBERS = 0, MOBILE_ONLY = 1 };

  int filter() const { return filter_; }

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  void attach_hook(const engine::dom::Element& list) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;
  void reload() override;
  void search(const std::u16string& text) override;

 private:
  bool passes(const TeCore::Mdl::ContactField& field) const;

  int filter_ = MOBILE_ONLY;
};

}  // namespace TeGui
