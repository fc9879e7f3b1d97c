#pragma once
// Where the contact lists' models read the address book. Calls answer
// through their callbacks, on the GUI thread; a call may answer later, after
// a newer one, or never (the list went, or a newer load ended it).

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
