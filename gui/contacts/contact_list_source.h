#pragma once
// Where the contact lists' models read the address book. A call answers
// once through its callback, on the GUI thread, or never (the list went, a
// newer load ended it, or the load failed and said so). A call may answer
// before it returns (the program's source matches the core's copy of the
// book at once) or later, after a newer one (the program's loads run on a
// worker); which answer is still wanted is the model's call.

#include <functional>
#include <string>
#include <vector>

#include "tecore/model/contact.h"

namespace TeGui {

class contact_list_source {
 public:
  using contacts = std::vector<TeCore::Mdl::Contact>;

  virtual ~contact_list_source() = default;

  // Every contact in pinyin order.
  virtual void load_all(std::function<void(contacts)> done, std::function<void()> failed) = 0;
  // The contacts that match `text` in pinyin order; "*" matches every one.
  virtual void find(const std::u16string& text, std::function<void(contacts)> done) = 0;
};

}  // namespace TeGui
