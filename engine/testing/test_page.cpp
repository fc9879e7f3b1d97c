/*
 * Plays the user against a page under test: the helpers raise mouse, wheel, key and input-method
 * events on the view and then pump the loop, so queued work can run before the test looks at the
 * result. Lookups and style reads go straight to the element tree. The free function at the end
 * starts from a point in the view instead of an element, and leaves pumping to its caller.
 */
#include "engine/testing/test_page.h"

#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"

namespace engine::testing {
namespace {

// UTF-8 to code points, for typing.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow and which of its bits count. For E2 82 AC that is
    // two more bytes and a start of 2, which grows to 0x82 and then 0x20AC.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // A sequence cut off at the end of the text stops here instead of reading past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The virtual-key code of a typed character where one is obvious.
unsigned virtual_key_of(char32_t c) {
  // Both cases of a letter share the capital's code, so 'a' gives 65. Zero tells type() to send no
  // key down or up.
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<unsigned>(c);
  return 0;
}

}  // namespace

TestPage::TestPage(events::BehaviorRegistry& registry) : loop_(clock_), view_(loop_, resources_, registry) {}

void TestPage::add_resources(const std::map<std::string, std::string>& files) {
  for (const auto& [file, bytes] : files) {
    // Splits at the last dot: "a.b.css" becomes "a.b" with extension "css".
    auto dot = file.rfind('.');
    if (dot == std::string::npos) {
      resources_.add(file, "", bytes);
    } else {
      resources_.add(file.substr(0, dot), file.substr(dot + 1), bytes);
    }
  }
}

bool TestPage::load(std::string_view html) {
  bool loaded = view_.load_html(html);
  // Runs after a failed load too; the result is the load's own.
  pump();
  return loaded;
}

dom::Element TestPage::find(std::string_view selector) const {
  // The root is tried by itself first, a step find_all() does not have.
  if (css::matches(root(), selector)) return root();
  return css::select_first(root(), selector);
}

std::vector<dom::Element> TestPage::find_all(std::string_view selector) const {
  return css::select_all(root(), selector);
}

void TestPage::click(const dom::Element& target, unsigned modifiers) {
  // The move without a button comes first, as a real pointer has to arrive before it presses.
  view_.mouse(events::kMouseMove, target, 0, modifiers);
  view_.mouse(events::kMouseDown, target, events::kMainButton, modifiers);
  view_.mouse(events::kMouseUp, target, events::kMainButton, modifiers);
  pump();
}

void TestPage::double_click(const dom::Element& target) {
  click(target);
  // The second press arrives as a double-click command in place of another mouse down, with its
  // own release.
  view_.mouse(events::kMouseDoubleClick, target, events::kMainButton);
  view_.mouse(events::kMouseUp, target, events::kMainButton);
  pump();
}

void TestPage::wheel(const dom::Element& target, int delta) {
  view_.wheel(target, delta);
  pump();
}

void TestPage::hover(const dom::Element& target) {
  view_.mouse(events::kMouseMove, target, 0);
  pump();
}

void TestPage::focus(const dom::Element& target) {
  view_.set_focus(target);
  pump();
}

void TestPage::type(const dom::Element& target, std::string_view text) {
  // Keys go to the view and not to the target, so the focus has to be set first.
  view_.set_focus(target);
  for (char32_t c : code_points(text)) {
    unsigned vk = virtual_key_of(c);
    if (vk) view_.key(events::kKeyDown, vk);
    // Typing "a" sends key down 65, character 97 and key up 65; a letter such as "é" sends just
    // the character.
    view_.key(events::kKeyChar, static_cast<unsigned>(c));
    if (vk) view_.key(events::kKeyUp, vk);
  }
  pump();
}

// Sends no character event, so unlike type() it stands for the bare key.
void TestPage::key(const dom::Element& target, unsigned virtual_key, unsigned modifiers) {
  view_.set_focus(target);
  view_.key(events::kKeyDown, virtual_key, modifiers);
  view_.key(events::kKeyUp, virtual_key, modifiers);
  pump();
}

// Leaves the focus where it is, for tests about where it went.
void TestPage::press_key(unsigned virtual_key, unsigned modifiers) {
  view_.key(events::kKeyDown, virtual_key, modifiers);
  view_.key(events::kKeyUp, virtual_key, modifiers);
  pump();
}

void TestPage::context_click(const dom::Element& target) {
  view_.mouse(events::kMouseMove, target, 0);
  view_.mouse(events::kMouseDown, target, events::kPropButton);
  view_.mouse(events::kMouseUp, target, events::kPropButton);
  pump();
}

// Raises a single command, so a test that presses must also send the release.
void TestPage::mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons, int x,
                     int y) {
  view_.mouse(command, target, buttons, 0, x, y);
  pump();
}

// The text goes to whichever element has the focus, so a test sets that beforehand.
void TestPage::compose(std::string_view preedit) {
  events::MethodCall call{controls::kMethodImePreedit, {}, nullptr, std::string(preedit)};
  view_.call_method(view_.focus(), call);
  pump();
}

void TestPage::commit(std::string_view text) {
  events::MethodCall call{controls::kMethodImeCommit, {}, nullptr, std::string(text)};
  view_.call_method(view_.focus(), call);
  pump();
}

std::string TestPage::style(const dom::Element& element, std::string_view property) const {
  // A property without a value and one with an empty value read the same.
  return css::style_value(element, property).value_or("");
}

bool mouse_at(page::PageView& view, events::MouseCommand command, int x, int y, unsigned buttons) {
  dom::Element target = view.layout().hit_test({x, y});
  // While an element holds the capture, coordinates count from its box, although the element under
  // the point is still the one passed on.
  dom::Element aimed = view.capture() ? view.capture() : target;
  auto box = view.layout().box(aimed);
  if (!target || !box) return false;
  // For a box at 30, 40 the point 50, 45 becomes 20, 5.
  view.mouse(command, target, buttons, 0, x - box->x, y - box->y);
  return true;
}

}  // namespace engine::testing
