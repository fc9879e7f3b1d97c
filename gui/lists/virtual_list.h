#pragma once
// The windowed list every long list derives from. Whatever the number of
// items, the page holds only as many row elements as fit in the visible
// height plus one; the list fills them from the first shown item, moves that
// index on scrolling, drives the "[type=vscrollbar]" widget, moves the
// current item on the arrow keys and marks the list `empty`. The derived
// behavior owns the items and which one is current (its model keeps both):
// it gives their number, renders one into a row and takes the current one
// the keys chose.
//
// The list element holds "[role=container]" (its children are the rows; the
// first "[role]" child is the template row) and "[type=vscrollbar]"; the
// container's parent gives the visible height. Derived behaviors post event
// 304 when new items are in place.
//
// Each list element gets a handler of its own (registered through
// `InstanceBehavior`), which lives from the element's binding to its
// release: the rows, the page and the selection of one list are never
// another's.

#include <memory>

#include "engine/dom/element.h"
#include "engine/events/behavior.h"

namespace TeGui {

class virtual_list : public engine::events::EventHandler {
 public:
  explicit virtual_list(unsigned subscription);

  void attached(const engine::dom::Element& self) override;
  // Runs `detach_hook`, then deletes the handler.
  void detached(const engine::dom::Element& self) final;
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;
  bool on_scroll(const engine::dom::Element& self, engine::events::ScrollEvent& event) override;
  bool on_size(const engine::dom::Element& self) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  // Clears the busy state, sets or removes `empty`, then redraws.
  void show(const engine::dom::Element& list, bool remeasure);
  // Renders rows + 1 row elements from the first shown item and updates the
  // scroll bar; with `remeasure` the row elements are counted again first.
  void redraw(const engine::dom::Element& list, bool remeasure);
  // Moves the current item by `step` (-1 up, 1 down) and keeps it in sight.
  void move_current(int step, const engine::dom::Element& list);

  bool loaded() const { return loaded_; }
  int first_shown() const { return first_shown_; }
  int rows() const { return rows_; }
  const engine::dom::Element& container() const { return container_; }
  // The current item, as the derived list's model keeps it; -1: none (also
  // for a list without one, which leaves the arrow keys to the page).
  virtual int current() const { return -1; }

 protected:
  // Fills `row` for item `index` and gives it a `role` other than "none".
  virtual void render_item(const engine::dom::Element& list, engine::dom::Element row, int index,
                           int count) = 0;
  virtual unsigned item_count() const = 0;
  virtual void attach_hook(const engine::dom::Element& /*list*/) {}
  // The element lets the list go (or is gone: `list` may be empty).
  virtual void detach_hook(const engine::dom::Element& /*list*/) {}
  virtual bool mouse_hook(const engine::dom::Element& /*list*/, engine::events::MouseEvent& /*event*/) {
    return false;
  }
  virtual bool event_hook(const engine::dom::Element& /*list*/, engine::events::BehaviorEvent& /*event*/) {
    return false;
  }
  virtual void key_hook(const engine::dom::Element& /*list*/, engine::events::KeyEvent& /*event*/) {}
  // The arrow keys chose item `index`: the model takes it as current before
  // the rows are drawn again; `current_changed` follows the drawing.
  virtual void set_current(int /*index*/) {}
  virtual void current_changed() {}

  // Shows the items from the first again (a new search).
  void show_from_first() { first_shown_ = 0; }
  // Moves the first shown item so that item `index` is in sight.
  void ensure_visible(int index);

 private:
  int count() const { return static_cast<int>(item_count()); }
  void measure_rows();
  void ensure_rows();
  void update_scrollbar();
  void scroll_to(const engine::dom::Element& list, int command, int position);
  bool rotate_rows(const engine::dom::Element& list, int shift);
  void fill_row(const engine::dom::Element& list, int i, int items);
  void remeasure_later(const engine::dom::Element& list);

  bool loaded_ = false;
  int first_shown_ = 0;
  int rows_ = 0;
  bool pending_ = false;
  bool rows_current_ = false;  // row i shows item first_shown_ + i
  engine::dom::Element scroll_bar_;
  engine::dom::Element container_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted work checks it
};

}  // namespace TeGui
