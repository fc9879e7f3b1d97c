#include <algorithm>

#include "dom/node.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "page/route.h"

namespace engine::page {
namespace {

bool within(const dom::Element& element, const dom::Element& ancestor) {
  if (!ancestor) return false;
  for (dom::Element e = element; e; e = e.parent()) {
    if (e == ancestor) return true;
  }
  return false;
}

// The text inside "name(...)", quotes taken off; empty when `value` is not that.
std::string argument_of(std::string_view value, std::string_view name) {
  if (value.substr(0, name.size()) != name || value.size() < name.size() + 2) return {};
  value.remove_prefix(name.size());
  if (value.front() != '(' || value.back() != ')') return {};
  value = value.substr(1, value.size() - 2);
  while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
    value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
    value.remove_suffix(1);
  return std::string(value);
}

// The item of a menu that a release over `target` chooses: the nearest
// "li" or "[role=menu-item]" inside the menu.
dom::Element menu_item(const dom::Element& target, const dom::Element& menu) {
  for (dom::Element e = target; e && e != menu; e = e.parent()) {
    if (e.tag() == "li" || e.attribute("role") == "menu-item") return e;
  }
  return {};
}

}  // namespace

void PageView::show_popup(const dom::Element& popup, const dom::Element& owner, int placement) {
  if (!popup.is_inside_document()) return;
  ShownPopup entry{popup, owner};
  entry.anchor = boxes_ && owner ? boxes_(owner) : Rect{};
  entry.placement = placement;
  show_entry(entry);
}

void PageView::show_popup_at(const dom::Element& popup, int x, int y, const dom::Element& owner) {
  if (!popup.is_inside_document()) return;
  ShownPopup entry{popup, owner};
  entry.anchor = Rect{x, y, 0, 0};
  show_entry(entry);
}

// The popup is measured once it shows (a hidden one has no box): layout
// lays it out of the flow and places it through `place_shown_popup`.
void PageView::show_entry(ShownPopup entry) {
  DispatchScope scope(*this);
  hide_popup(entry.popup);
  entry.rect = place_popup(entry.anchor, Rect{}, screen_, entry.placement);
  popups_.push_back(entry);
  mark_popup(entry.popup, true);
  entry.owner.set_state(dom::kStateOwnsPopup);
  if (boxes_) boxes_(entry.popup);
  send_event(entry.popup, events::kPopupReady, 0, entry.owner);
}

// A popup leaves or joins the flow whatever rules test `:popup`.
void PageView::mark_popup(const dom::Element& popup, bool shown) {
  dom::Element(popup).set_state(shown ? dom::kStatePopup : 0u, shown ? 0u : dom::kStatePopup);
  if (dom::Node* node = popup.node()) note(*node, dom::kStateChanged, css::Impact::relayout);
}

std::vector<dom::Element> PageView::shown_popups() const {
  std::vector<dom::Element> shown;
  for (const auto& entry : popups_) {
    if (entry.popup.is_inside_document()) shown.push_back(entry.popup);
  }
  return shown;
}

std::optional<Rect> PageView::place_shown_popup(const dom::Element& popup, Rect size) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  if (it == popups_.end()) return std::nullopt;
  it->rect = place_popup(it->anchor, size, screen_, it->placement);
  it->window.reset();
  if (!desktop_) return it->rect;
  Desktop desk = desktop_();
  if (desk.work_area.width <= 0 || desk.work_area.height <= 0) return it->rect;
  Rect anchor = it->anchor;
  anchor.x += desk.client.x;
  anchor.y += desk.client.y;
  Rect on_screen = place_popup(anchor, size, desk.work_area, it->placement);
  Rect in_view{on_screen.x - desk.client.x, on_screen.y - desk.client.y, on_screen.width, on_screen.height};
  bool fits = in_view.x >= screen_.x && in_view.y >= screen_.y && in_view.right() <= screen_.right() &&
              in_view.bottom() <= screen_.bottom();
  if (fits) return it->rect;
  it->window = on_screen;
  it->rect = in_view;
  return it->rect;
}

std::optional<Rect> PageView::popup_window_rect(const dom::Element& popup) const {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  return it == popups_.end() ? std::nullopt : it->window;
}

Rect PageView::popup_anchor(const dom::Element& popup) const {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  return it == popups_.end() ? Rect{} : it->anchor;
}

void PageView::hide_popup(const dom::Element& popup) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  if (it != popups_.end()) hide_entry(static_cast<std::size_t>(it - popups_.begin()));
}

// The entry leaves the list before anyone hears of it, so a handler that
// shows or hides popups meanwhile sees the list as it is.
void PageView::hide_entry(std::size_t index) {
  DispatchScope scope(*this);
  ShownPopup entry = popups_[index];
  popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(index));
  mark_popup(entry.popup, false);
  bool still_owns =
      std::any_of(popups_.begin(), popups_.end(), [&](const auto& p) { return p.owner == entry.owner; });
  if (!still_owns) entry.owner.set_state(0, dom::kStateOwnsPopup);
  send_event(entry.popup, events::kPopupDismissed, 0, entry.owner);
  if (entry.loaded) entry.popup.remove();
}

bool PageView::is_popup_shown(const dom::Element& popup) const {
  return std::any_of(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
}

dom::Element PageView::popup_owner(const dom::Element& popup) const {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  return it == popups_.end() ? dom::Element() : it->owner;
}

Rect PageView::popup_rect(const dom::Element& popup) const {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.popup == popup; });
  return it == popups_.end() ? Rect{} : it->rect;
}

// Hides, from the top, every popup that the press is outside of; a press
// on a popup's owner keeps it (the owner decides), except for a context menu.
bool PageView::dismiss_popups_for(const dom::Element& target) {
  bool hid = false;
  while (!popups_.empty()) {
    const ShownPopup& top = popups_.back();
    if (within(target, top.popup) || (!top.menu && within(target, top.owner))) break;
    hide_entry(popups_.size() - 1);
    hid = true;
  }
  return hid;
}

// The popups whose popup or owner lies in a subtree that is leaving: their
// states go at once; a menu made from a resource is deleted after the
// removal under way has finished.
void PageView::drop_popups_in(const dom::Element& top) {
  for (std::size_t i = popups_.size(); i-- > 0;) {
    ShownPopup entry = popups_[i];
    if (!within(entry.popup, top) && !within(entry.owner, top)) continue;
    popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
    mark_popup(entry.popup, false);
    entry.owner.set_state(0, dom::kStateOwnsPopup);
    if (!entry.loaded || within(entry.popup, top)) continue;
    loop_.post_task([weak = std::weak_ptr<PageView*>(self_), menu = entry.popup] {
      auto self = weak.lock();
      if (self && *self) dom::Element(menu).remove();
    });
  }
}

void PageView::open_context_menu(const dom::Element& target, int x, int y) {
  dom::Element owner;
  std::string value;
  for (dom::Element e = target; e && value.empty(); e = e.parent()) {
    value = css::style_value(e, "context-menu").value_or("");
    if (value == "none") value.clear();
    owner = e;
  }
  if (value.empty()) return;
  ShownPopup entry{{}, owner};
  entry.menu = true;
  if (std::string url = argument_of(value, "url"); !url.empty()) {
    const std::string* markup = resources_.resolve(url);
    if (!markup) return;
    auto parsed = dom::Document::parse(*markup);
    dom::Element menu = css::select_first(parsed->root(), "menu");
    if (!menu)
      menu = parsed->root().tag() == "html" ? css::select_first(parsed->root(), "body > *") : parsed->root();
    if (!menu) return;
    dom::Element holder = root();
    holder.append_html(menu.outer_html());
    entry.popup = holder.child(holder.child_count() - 1);
    entry.loaded = true;
  } else {
    entry.popup = css::select_first(root(), argument_of(value, "selector"));
  }
  if (!entry.popup || !owner.is_valid()) {
    if (entry.loaded) entry.popup.remove();
    return;
  }
  if (send_event(owner, events::kContextMenuRequest, 0, entry.popup) || !owner.is_valid()) {
    if (entry.loaded) entry.popup.remove();
    return;
  }
  // The point is relative to the element pressed; the menu opens at it in the view.
  Rect pressed = boxes_ ? boxes_(target) : Rect{};
  entry.anchor = Rect{pressed.x + x, pressed.y + y, 0, 0};
  show_entry(entry);
}

// A release over an item of a shown menu: the menu goes, then its owner's
// chain hears of the item while the owner still owns the popup.
bool PageView::choose_menu_item(const dom::Element& target) {
  auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) {
    return (p.menu || p.popup.tag() == "menu") && within(target, p.popup);
  });
  if (it == popups_.end()) return false;
  dom::Element item = menu_item(target, it->popup);
  if (!item || item.has_state(dom::kStateDisabled)) return false;
  DispatchScope scope(*this);
  ShownPopup entry = *it;
  popups_.erase(it);
  mark_popup(entry.popup, false);
  events::BehaviorEvent event;
  event.cmd = events::kMenuItemClick;
  event.target = item;
  event.source = entry.owner;
  route_from(entry.owner ? entry.owner : item, event, events::kBehaviorGroup,
             &events::EventHandler::on_event);
  bool still_owns =
      std::any_of(popups_.begin(), popups_.end(), [&](const auto& p) { return p.owner == entry.owner; });
  if (!still_owns) entry.owner.set_state(0, dom::kStateOwnsPopup);
  if (entry.loaded) entry.popup.remove();
  return true;
}

}  // namespace engine::page
