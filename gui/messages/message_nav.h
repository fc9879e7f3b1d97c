#pragma once
// The paging bar of the message list (".nav"): the range shown, the total,
// and the links to the newest, newer, older and oldest pages. It keeps the
// page number and the last page in its "page" and "last-page" attributes.

#include "engine/dom/element.h"

namespace TeGui {

// Messages a page when the settings name no page size.
inline constexpr int kDefaultPageSize = 10;

// What the bar shows for a page of `count` messages among `total`.
class nav_update {
 public:
  nav_update(int total, int count, int page_size, int page)
      : total_(total), count_(count), page_size_(page_size), page_(page) {}
  // Search results: all on one page, numbered from 1.
  static nav_update results(int results) { return nav_update(results, results, results, 1); }

  void apply(const engine::dom::Element& nav) const;

 private:
  int total_;
  int count_;
  int page_size_;
  int page_;
};

}  // namespace TeGui
