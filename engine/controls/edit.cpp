/*
 * Runs single-line and multi-line text boxes on a text model kept with each element, so that one
 * behavior serves many boxes. Keys, the context menu and method calls all end in changes to that
 * model, and the box is repainted afterwards because the text no longer lives in the DOM. Edits by
 * the user raise a changing event before the model is touched and a changed event after it; the
 * plain text-setting methods raise neither. The model is filled on first use, whichever entry
 * point comes first.
 */
#include "controls/edit.h"

#include <algorithm>
#include <optional>

#include "controls/control_util.h"
#include "controls/edit_commands.h"
#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

constexpr unsigned kEditEvents = events::kKeyGroup | events::kMethodGroup | events::kBehaviorGroup;

bool read_only(const dom::Element& self) { return self.has_state(dom::kStateReadOnly) || is_disabled(self); }

std::string as_text(const events::Value& value) { return value_to_text(value); }

}  // namespace

EditBehavior::EditBehavior(events::BehaviorRegistry& registry, const char* name, bool multiline)
    : Behavior(name, kEditEvents, registry), multiline_(multiline) {}

// The first attach takes the starting text: the `value` attribute, else the
// element's content, which the editor owns from then on.
EditState* EditBehavior::state(const dom::Element& self) {
  EditState* edit = state_of<EditState>(self);
  if (!edit || edit->ready) return edit;
  // Marked before the DOM is changed below, so that a nested call gets this state and does not
  // fill it again.
  edit->ready = true;
  edit->model = TextModel(multiline_);
  edit->password = self.attribute("type") == "password";
  auto value = self.get_attribute("value");
  // A `value` attribute wins even when it is empty: the content is then dropped, not used instead.
  edit->model.set_text(value ? *value : self.text());
  // Must follow the copy into the model, or the starting text would be lost.
  if (!self.text().empty()) dom::Element(self).set_text("");
  return edit;
}

void EditBehavior::attached(const dom::Element& self) {
  if (self.has_attribute("readonly")) dom::Element(self).set_state(dom::kStateReadOnly);
  state(self);
}

bool EditBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.sinking() || event.target != self) return false;
  EditState* edit = state(self);
  if (!edit) return false;
  if (event.cmd == events::kKeyDown) {
    bool taken = key_down(self, *edit, event);
    // Remembers that Backspace was taken, so that the character 8 which follows it is taken as
    // well. Without this, typing would refuse the character as a control code and report it as not
    // handled.
    edit->own_char = taken && event.key_code == events::kVkBackspace ? 8 : 0;
    if (taken) repaint(self);
    return taken;
  }
  if (event.cmd == events::kKeyUp) {
    // A mark left over from a press without a character must not swallow a later one.
    edit->own_char = 0;
    return false;
  }
  if (event.cmd != events::kKeyChar) return false;
  bool own = edit->own_char != 0 && event.key_code == edit->own_char;
  // Cleared by whichever character comes next, so one key press swallows one character at most.
  edit->own_char = 0;
  if (own) return true;
  bool taken = typed(self, *edit, event);
  if (taken) repaint(self);
  return taken;
}

bool EditBehavior::key_down(const dom::Element& self, EditState& edit, const events::KeyEvent& event) {
  bool shift = (event.alt_state & events::kShiftKey) != 0;
  if (event.alt_state & events::kAltKey) return false;
  if (event.alt_state & events::kCtrlKey) return control_key(self, edit, event.key_code, shift);
  using Move = TextModel::Move;
  switch (event.key_code) {
    case events::kVkBackspace:
    case events::kVkDelete: {
      bool backward = event.key_code == events::kVkBackspace;
      // With nothing to erase, such as Backspace at caret 0 without a selection, the key is left
      // untaken and no changing event is raised.
      if (read_only(self) ||
          (!edit.model.has_selection() &&
           (backward ? edit.model.caret() == 0 : edit.model.caret() >= edit.model.length())))
        return false;
      changing_by_user(self);
      bool changed = backward ? edit.model.erase_backward() : edit.model.erase_forward();
      if (changed) changed_by_user(self);
      return changed;
    }
    case events::kVkLeft:
      return edit.model.move(Move::left, shift);
    case events::kVkRight:
      return edit.model.move(Move::right, shift);
    case events::kVkHome:
      return edit.model.move(Move::line_start, shift);
    case events::kVkEnd:
      return edit.model.move(Move::line_end, shift);
    case events::kVkUp:
    case events::kVkDown:
      // In a single-line box the short circuit leaves Up and Down untaken.
      return multiline_ && line_key(self, edit, event.key_code == events::kVkDown, shift);
    default:
      return false;
  }
}

// Up and Down go to the line drawn above or below, as laid out at the
// editor's width; without a layout, to the text's line above or below.
bool EditBehavior::line_key(const dom::Element& self, EditState& edit, bool down, bool shift) {
  page::PageView* view = page::page_of(self);
  std::optional<std::size_t> to;
  if (view) to = view->layout().editor_line_move(self, edit.model.caret(), down);
  // Without a page or a target line the caret stays and the key is not taken.
  return to && edit.model.move_to(*to, shift);
}

// Select all, copy, cut and paste. A password box never gives its text away.
bool EditBehavior::control_key(const dom::Element& self, EditState& edit, unsigned key, bool shift) {
  switch (key) {
    case events::kVkLeft:
      return edit.model.move(TextModel::Move::word_left, shift);
    case events::kVkRight:
      return edit.model.move(TextModel::Move::word_right, shift);
    case events::kVkA:
      return edit.model.select_all();
    case events::kVkC:
      // Returning before the clipboard is touched keeps its earlier text when nothing is selected.
      if (edit.password || !edit.model.has_selection()) return false;
      clipboard().set_text(edit.model.selected_text());
      return true;
    case events::kVkX:
      if (edit.password || !edit.model.has_selection() || read_only(self)) return false;
      // The text must be copied before the erase, which ends the selection.
      clipboard().set_text(edit.model.selected_text());
      changing_by_user(self);
      edit.model.erase_selection();
      changed_by_user(self);
      return true;
    case events::kVkV: {
      std::string text = clipboard().text();
      // Tested before the changing event, so that an empty clipboard or a read-only box raises
      // nothing.
      if (text.empty() || read_only(self)) return false;
      changing_by_user(self);
      if (!edit.model.insert(text)) return false;
      changed_by_user(self);
      return true;
    }
    default:
      return false;
  }
}

// Printable characters go in; Enter makes a line break only in a multi-line
// box and only without Ctrl (Ctrl+Enter belongs to the page).
bool EditBehavior::typed(const dom::Element& self, EditState& edit, const events::KeyEvent& event) {
  if (read_only(self) || (event.alt_state & (events::kCtrlKey | events::kAltKey))) return false;
  char32_t c = event.key_code;
  bool line_break = c == U'\r' && multiline_;
  // Enter arrives as 13, below 0x20, and passes only as a line break, stored as 10. Tab, 9, and
  // Delete, 0x7F, are refused.
  if (!line_break && (c < 0x20 || c == 0x7F)) return false;
  std::u32string typed_char(1, line_break ? U'\n' : c);
  changing_by_user(self);
  edit.model.insert(code_points_to_utf8(typed_char));
  changed_by_user(self);
  return true;
}

// The context menu's cut, copy, paste and select all act as the Ctrl keys do.
bool EditBehavior::on_event(const dom::Element& self, events::BehaviorEvent& event) {
  if (!is_own_menu_click(self, event)) return false;
  unsigned key = edit_menu_key(event.target);
  // Key 0 means the clicked item is not one of the edit commands, and the event is left to others.
  EditState* edit = key ? state(self) : nullptr;
  if (!edit) return false;
  if (control_key(self, *edit, key, false)) repaint(self);
  // Taken even if the command did nothing, such as a copy without a selection.
  return true;
}

bool EditBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  EditState* edit = state(self);
  if (!edit || !text_method(self, *edit, call)) return false;
  // The four reading methods change nothing on show, so they skip the repaint.
  if (call.method != kMethodGetText && call.method != kMethodGetValue && call.method != kMethodGetCaret &&
      call.method != kMethodGetSelection)
    repaint(self);
  return true;
}

bool EditBehavior::text_method(const dom::Element& self, EditState& edit, events::MethodCall& call) {
  // Only the two selection methods use this pointer, and their caller must pass a TextRange; with
  // null they report the call as not handled.
  auto* range = static_cast<TextRange*>(call.params);
  switch (call.method) {
    case kMethodGetText:
    case kMethodGetValue:
      call.value = edit.model.text();
      return true;
    case kMethodSetText:
    case kMethodSetValue:
      // A change by code: it goes in even when the box is read-only, and no user-edit events are
      // raised.
      edit.model.set_text(as_text(call.value));
      return true;
    case kMethodGetCaret:
      call.value = static_cast<std::int64_t>(edit.model.caret());
      return true;
    case kMethodGetSelection:
      // Start is the anchor and end the caret, so a selection from 5 back to 2 is reported as {5,
      // 2}.
      if (range) *range = {static_cast<int>(edit.model.anchor()), static_cast<int>(edit.model.caret())};
      return range != nullptr;
    case kMethodSetSelection:
      // Negative ends are raised to 0, so {-1, 3} selects 0 to 3; cast directly, -1 would become a
      // huge position.
      if (range)
        edit.model.select(static_cast<std::size_t>(std::max(range->start, 0)),
                          static_cast<std::size_t>(std::max(range->end, 0)));
      return range != nullptr;
    case kMethodReplaceSelection:
      edit.model.insert(as_text(call.value));
      return true;
    case kMethodImePreedit:
      edit.model.set_preedit(as_text(call.value));
      return true;
    case kMethodImeCommit:
      // A read-only box answers the commit but drops its text.
      if (read_only(self)) return true;
      changing_by_user(self);
      if (edit.model.insert(as_text(call.value))) changed_by_user(self);
      return true;
    default:
      return false;
  }
}

const TextModel* text_model(const dom::Element& element) {
  // Looks the state up without creating it, so asking about an element that is no editor leaves
  // its record alone. The pointer refers into that state and must not be kept beyond it.
  const EditState* edit = find_state<EditState>(element);
  return edit && edit->ready ? &edit->model : nullptr;
}

// Handlers run before the model changes, so they still read the old text.
void EditBehavior::changing_by_user(const dom::Element& self) { raise(self, events::kEditValueChanging); }

void EditBehavior::changed_by_user(const dom::Element& self) { raise(self, events::kEditValueChanged); }

}  // namespace engine::controls
