#pragma once
// The paging bar of the message list (".nav"): the range shown, the total,
// and the links to the newest, newer, older and oldest pages. It keeps the
// page number and the last page in its "page" and "last-page" attributes.

#include "app/gui_task.h"

namespace TeGui {

// Messages a page when the settings name no page size.
inline constexpr int kDefaultPageSize = 10;

class update_nav_task : public tvr_monitored_task {
 public:
  update_nav_task(int total, int count, int page_size, int page, monitor_token nav)
      : tvr_monitored_task(nav), total_(total), count_(count), page_size_(page_size), page_(page) {}

  // Applies the values to `nav` at once.
  void apply(const engine::dom::Element& nav) const;

 protected:
  void run_on_element(const engine::dom::Element& element) override { apply(element); }

 private:
  int total_;
  int count_;
  int page_size_;
  int page_;
};

// Search results: all on one page, numbered from 1.
class set_results_task : public update_nav_task {
 public:
  set_results_task(int results, monitor_token nav) : update_nav_task(results, results, results, 1, nav) {}
};

}  // namespace TeGui
