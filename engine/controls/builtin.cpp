/*
 * Builds the process's one set of built-in behaviors and gives other code the registry they were
 * constructed with. Reading or writing a control's value goes through the page that holds the
 * element, as a method call that the element's behavior answers, so these helpers know nothing of
 * the control's kind. The clipboard is a replaceable one: until another is installed, text is kept
 * in a string inside the process.
 */
#include <memory>
#include <vector>

#include "controls/buttons.h"
#include "controls/edit.h"
#include "controls/htmlarea.h"
#include "controls/hyperlink.h"
#include "controls/panes.h"
#include "controls/range_controls.h"
#include "controls/select.h"
#include "engine/controls/controls.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

// The engine's behaviors live as long as the process, in their own registry.
struct BuiltinControls {
  // Declared before the behaviors, because each of them is constructed with a reference to it.
  events::BehaviorRegistry registry;
  std::vector<std::unique_ptr<events::Behavior>> behaviors;

  BuiltinControls() {
    add<ButtonBehavior>(registry, "button");
    add<CheckBehavior>(registry, "check");
    add<RadioBehavior>(registry);
    add<HyperlinkBehavior>(registry);
    // The last argument is the multi-line flag: one class serves both the single-line and the
    // multi-line box.
    add<EditBehavior>(registry, "edit", false);
    add<EditBehavior>(registry, "plaintext", true);
    add<ListSelectBehavior>(registry, "select");
    add<DropdownSelectBehavior>(registry);
    add<ProgressBehavior>(registry);
    add<ScrollBarBehavior>(registry);
    add<TabsBehavior>(registry);
    add<SplitterBehavior>(registry);
    add<HtmlAreaBehavior>(registry);
  }
  ~BuiltinControls() {
    // Newest first, so the registry never lists a behavior already gone.
    while (!behaviors.empty()) behaviors.pop_back();
  }

  // The vector only owns the behavior; the registry reaches it through its constructor arguments,
  // forwarded as a reference and not copied.
  template <typename T, typename... Args>
  void add(Args&&... args) {
    behaviors.push_back(std::make_unique<T>(std::forward<Args>(args)...));
  }
};

class LocalClipboard : public Clipboard {
 public:
  std::string text() const override { return text_; }
  void set_text(std::string_view text) override { text_ = text; }

 private:
  std::string text_;
};

LocalClipboard& local_clipboard() {
  static LocalClipboard clipboard;
  return clipboard;
}

// Not owned: whoever installs a clipboard must keep it alive until another, or null, takes its
// place.
Clipboard* installed_clipboard = nullptr;

}  // namespace

events::BehaviorRegistry& builtin_controls() {
  static BuiltinControls controls;
  return controls.registry;
}

// Chosen anew at each call, so setting null brings back the local clipboard with the text it held
// before.
Clipboard& clipboard() { return installed_clipboard ? *installed_clipboard : local_clipboard(); }

void set_clipboard(Clipboard* clipboard) { installed_clipboard = clipboard; }

events::Value get_value(const dom::Element& element) {
  page::PageView* view = page::page_of(element);
  events::MethodCall call{kMethodGetValue, {}, nullptr, {}};
  // An element without a page and one whose call nobody answers both give an empty value.
  if (!view || !view->call_method(element, call)) return {};
  return call.value;
}

bool set_value(const dom::Element& element, const events::Value& value) {
  page::PageView* view = page::page_of(element);
  events::MethodCall call{kMethodSetValue, {}, nullptr, value};
  return view && view->call_method(element, call);
}

std::string value_to_text(const events::Value& value) {
  if (auto* text = std::get_if<std::string>(&value)) return *text;
  if (auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  // Six decimals come out: 0.5 becomes "0.500000", while the integer 5 above becomes "5".
  if (auto* real = std::get_if<double>(&value)) return std::to_string(*real);
  if (auto* on = std::get_if<bool>(&value)) return *on ? "true" : "false";
  return {};
}

std::string value_text(const dom::Element& element) { return value_to_text(get_value(element)); }

}  // namespace engine::controls
