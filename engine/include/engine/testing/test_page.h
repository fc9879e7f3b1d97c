#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dom/element.h"
#include "engine/dom/resources.h"
#include "engine/events/behavior.h"
#include "engine/loop/clock.h"
#include "engine/loop/headless_loop.h"
#include "engine/page/page_view.h"

namespace engine::layout {
class PageLayout;
}

namespace engine::testing {

// A page on the headless loop with a virtual clock: load markup from a
// string, aim input at elements, pump until idle and read back what the
// page shows. Every input call pumps afterwards.
class TestPage {
 public:
  explicit TestPage(events::BehaviorRegistry& registry = events::BehaviorRegistry::global());

  // Resources by file name ("notifier.htm", "core.css", "1000.html").
  void add_resources(const std::map<std::string, std::string>& files);
  dom::Resources& resources() { return resources_; }
  bool load(std::string_view html);
  void set_media_type(std::string media) { view_.set_media_type(std::move(media)); }

  void pump() { loop_.pump(); }
  void advance(int ms) { loop_.advance(loop::Millis{ms}); }
  loop::HeadlessLoop& loop() { return loop_; }
  loop::VirtualClock& clock() { return clock_; }
  page::PageView& view() { return view_; }
  dom::Element root() const { return view_.root(); }

  // The first element matching below the root, or the root itself when it matches.
  dom::Element find(std::string_view selector) const;
  std::vector<dom::Element> find_all(std::string_view selector) const;

  void click(const dom::Element& target, unsigned modifiers = 0);
  void double_click(const dom::Element& target);
  void wheel(const dom::Element& target, int delta);
  void hover(const dom::Element& target);
  void focus(const dom::Element& target);
  // Focuses the element, then sends down, char and up for each character.
  void type(const dom::Element& target, std::string_view text);
  void key(const dom::Element& target, unsigned virtual_key, unsigned modifiers = 0);
  // Down and up of one key at whatever has the focus now (the page when nothing has).
  void press_key(unsigned virtual_key, unsigned modifiers = 0);
  // A secondary-button press and release (what opens context menus).
  void context_click(const dom::Element& target);
  // One mouse event at a point relative to the target, for drags.
  void mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons, int x = 0,
             int y = 0);
  // Input-method text for the focused editor: composing, then committing.
  void compose(std::string_view preedit);
  void commit(std::string_view text);

  std::string style(const dom::Element& element, std::string_view property) const;
  std::string attr(const dom::Element& element, std::string_view name) const {
    return element.attribute(name);
  }
  unsigned states(const dom::Element& element) const { return element.states(); }
  std::string text(const dom::Element& element) const { return element.text(); }
  std::string html(const dom::Element& element) const { return element.outer_html(); }

 private:
  loop::VirtualClock clock_;
  loop::HeadlessLoop loop_;
  dom::Resources resources_;
  page::PageView view_;
};

// Text dumps for golden comparisons: one element per line, indented by
// depth, with its attributes in source order, its states (":checked") and,
// for `dump_style`, the asked properties of its computed style. Text runs
// show as quoted lines; blank ones are left out.
std::string dump_dom(const dom::Element& element);
std::string dump_style(const dom::Element& element, const std::vector<std::string>& properties);
// The boxes of a laid-out page, one element per line indented by depth:
// "tag#id.class x,y widthxheight" (border box, root coordinates) and, for a
// block holding text, "lines=N".
std::string dump_layout(layout::PageLayout& layout);
// Makes every page measure text with the Noto Sans CJK files only, so that
// boxes and images do not depend on the machine's fonts; false when the
// fonts are missing.
bool pin_test_fonts();

// One mouse event at a point of the view, as a window sends it: aimed by hit
// testing at what lies there (or at the element holding the capture), with
// the point relative to that element's border box. False when the view has
// nothing laid out there.
bool mouse_at(page::PageView& view, events::MouseCommand command, int x, int y, unsigned buttons = 0);

}  // namespace engine::testing
