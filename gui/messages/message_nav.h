#pragma once
// The paging bar of the message list (".nav"): the range shown, the total,
// and the links to the newest, newer, older and oldest pages.

#include "engine/dom/element.h"
#include "messages/message_paging.h"

namespace TeGui {

// What the bar shows for a loaded page.
class nav_update {
 public:
  explicit nav_update(const message_paging& paging) : paging_(paging) {}

  void apply(const engine::dom::Element& nav) const;

 private:
  message_paging paging_;
};

}  // namespace TeGui
