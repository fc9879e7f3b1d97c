#pragma once
// The delete confirmation: a modal Yes/No warning box owned by a window.

#include <functional>
#include <string>

#include "engine/loop/message_loop.h"

namespace engine::page {
class PageView;
}

namespace TeGui {

struct question {
  engine::loop::WindowId owner = 0;
  std::u16string text;
  std::u16string caption;
  // The page that asks: without an owner, its window owns the box, so that
  // the box opens over it.
  const engine::page::PageView* page = nullptr;
};

// Shows a modal warning box with Yes and No; true for Yes. The desktop host
// provides it; tests script it.
using question_box = std::function<bool(const question&)>;
void set_question_box(question_box box);

// "确定删除 <name>?" under the caption "删除"; false when no box can be shown,
// so nothing is deleted unasked.
bool confirm_delete(engine::loop::WindowId owner, const std::u16string& name);
// The same, owned by the window of the page that asks.
bool confirm_delete(const engine::page::PageView* page, const std::u16string& name);

}  // namespace TeGui

namespace TeGui {

// Any Yes/No warning: true for Yes, false when no box can be shown.
bool ask_question(const question& asked);

}  // namespace TeGui
