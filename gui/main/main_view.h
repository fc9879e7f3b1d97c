#pragma once
// The main frame's client: the sign-in page (1000) and, once signed in, the
// main page (1001) live in the frame's window. The frame makes it when its
// window is made.

#include "engine/page/page_view.h"

namespace TeGui {

class main_view {
 public:
  explicit main_view(engine::page::PageView& page);
  main_view(const main_view&) = delete;
  main_view& operator=(const main_view&) = delete;

  // Loads the sign-in page; false when it could not be loaded.
  bool create();
  engine::page::PageView& page() const { return page_; }

 private:
  engine::page::PageView& page_;
};

}  // namespace TeGui
