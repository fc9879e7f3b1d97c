#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/dom/resources.h"
#include "engine/events/behavior.h"
#include "engine/events/event_types.h"
#include "engine/loop/message_loop.h"
#include "engine/page/popup_placement.h"

namespace engine::events {
struct Attachment;
}
namespace engine::layout {
class PageLayout;
}

namespace engine::page {

// What changed on one element since the last notice, and what that needs
// from layout and painting: `what` holds dom::ChangeKind bits; `impact` is a
// relayout for text and children, and for style whatever its new computed
// values need (an attribute or state that no rule tests needs nothing).
struct ChangeNotice {
  dom::Element element;
  unsigned what = 0;
  css::Impact impact = css::Impact::none;
};
using ChangeListener = std::function<void(const ChangeNotice&)>;

// One loaded page and everything that lives with it: the document, its
// cascade, the behaviors bound by style, the handlers attached by code,
// element timers, focus and the input states. It is the part of a page
// window that needs no window system; the GTK window owns one and feeds it
// input, the headless test host does the same.
class PageView : public dom::DocumentObserver {
 public:
  PageView(loop::MessageLoop& loop, const dom::Resources& resources,
           events::BehaviorRegistry& registry = events::BehaviorRegistry::global());
  ~PageView() override;
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // Loading replaces the page: its behaviors are detached and its timers
  // stop first. The new page is parsed, styled for the current media type
  // and its behaviors are attached in document order before this returns.
  bool load_html(std::string_view html);
  bool load_page(int id);                    // the resource "<id>.html"
  bool load_resource(std::string_view url);  // "res:name.ext"
  void set_media_type(std::string media);    // "screen" or "contrast-screen"
  const std::string& media_type() const { return media_; }

  dom::Document* document() const { return document_.get(); }
  dom::Element root() const;
  const dom::Resources& resources() const { return resources_; }
  loop::MessageLoop& message_loop() const { return loop_; }

  // Handlers attached by code; `detach_handler` calls the handler's `detached`.
  void attach_handler(const dom::Element& element, events::EventHandler* handler, unsigned mask);
  void detach_handler(const dom::Element& element, events::EventHandler* handler);
  // Window handlers see every event of the page first and last, across loads.
  void attach_window_handler(events::EventHandler* handler, unsigned mask);
  void detach_window_handler(events::EventHandler* handler);

  // Behavior events: sent at once (they may nest), or posted and dropped
  // when the target is gone by the time the loop delivers them.
  bool send_event(const dom::Element& target, unsigned code, std::uintptr_t reason = 0,
                  const dom::Element& source = {});
  void post_event(const dom::Element& target, unsigned code, std::uintptr_t reason = 0,
                  const dom::Element& source = {});
  // A method call goes to the element's own handlers; the first that takes it ends it.
  bool call_method(const dom::Element& element, events::MethodCall& call);

  // Change notices, one per changed element, delivered in the order the
  // elements first changed when an update ends. Returns an id for removal.
  int add_change_listener(ChangeListener listener);
  void remove_change_listener(int id);

  // Element timers, keyed by (element, id); period 0 stops; setting again
  // re-arms; they die with their element and reach its own handlers.
  void set_timer(const dom::Element& element, unsigned id, unsigned period_ms);

  // Input, already aimed at an element by hit testing (or by a test); `x`
  // and `y` are the point relative to the target. While an element holds
  // the capture, mouse events go to it instead. A key-down of Tab that no
  // handler took moves the focus; one of Esc that no handler took hides the
  // topmost popup.
  bool mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons = events::kMainButton,
             unsigned modifiers = 0, int x = 0, int y = 0);
  bool wheel(const dom::Element& target, int delta, unsigned modifiers = 0);
  bool key(events::KeyCommand command, unsigned code, unsigned modifiers = 0);
  bool scroll(const dom::Element& target, events::ScrollCommand command, int position = 0,
              bool vertical = true);
  void set_focus(const dom::Element& element, bool by_mouse = false);
  // A size event to the element's own handlers, sent by layout when its box changed size.
  bool send_size(const dom::Element& element);
  // The layout of this view, made on first use; it lays out nothing until given a size.
  layout::PageLayout& layout();
  dom::Element focus() const { return focus_; }
  // Tab order: the enabled, shown, focusable elements in document order
  // (a negative `tabindex` leaves an element out). Wraps at either end.
  bool move_focus(bool backward);
  // The element the main button went down on, until it comes up.
  dom::Element pressed() const { return pressed_; }

  // Mouse capture: one element takes every mouse event until released or gone.
  void set_capture(const dom::Element& element) { capture_ = element; }
  void release_capture() { capture_ = dom::Element(); }
  dom::Element capture() const { return capture_.is_inside_document() ? capture_ : dom::Element(); }

  // Popups. A shown popup carries `:popup` and its owner `:owns-popup`; the
  // popup hears the popup-ready event when shown and popup-dismissed when
  // hidden. A press outside every popup and its owner hides the popups and
  // does nothing else; its release is dropped too. A context menu (the
  // `context-menu` style property: "url(res:...)" or "selector(...)") opens
  // on a secondary-button press; choosing one of its items hides it and
  // sends the menu-item event with the item as target and the owner as
  // source up the owner's chain, while the owner still owns the popup.
  void show_popup(const dom::Element& popup, const dom::Element& owner, int placement = kBelow);
  void show_popup_at(const dom::Element& popup, int x, int y, const dom::Element& owner = {});
  void hide_popup(const dom::Element& popup);
  bool is_popup_shown(const dom::Element& popup) const;
  dom::Element popup_owner(const dom::Element& popup) const;
  Rect popup_rect(const dom::Element& popup) const;
  // The shown popups, the topmost last: layout places them out of the flow
  // and paints them over everything, and hit testing tries them first.
  std::vector<dom::Element> shown_popups() const;
  // Layout measures a shown popup and asks here where it goes: the rule of
  // `place_popup` against its anchor and the room; none for an element that
  // is not a shown popup.
  std::optional<Rect> place_shown_popup(const dom::Element& popup, Rect size);
  Rect popup_anchor(const dom::Element& popup) const;
  // Where the page's client area lies on the screen and the work area
  // there, asked for at each placement (a window host gives it). With it, a
  // popup that does not fit at its place inside the page goes where the
  // work area lets it: its rectangle (view coordinates) then reaches beyond
  // the page, and the host shows it in a popup window of its own at
  // `popup_window_rect` (screen coordinates); null for one inside the page.
  struct Desktop {
    Rect client;  // the page's client area, screen coordinates
    Rect work_area;
  };
  void set_desktop_source(std::function<Desktop()> source) { desktop_ = std::move(source); }
  std::optional<Rect> popup_window_rect(const dom::Element& popup) const;
  // Layout tells boxes (in view coordinates) through this, and the host or
  // layout the room popups have; until then every box is empty.
  using BoxSource = std::function<Rect(const dom::Element&)>;
  void set_box_source(BoxSource boxes) { boxes_ = std::move(boxes); }
  void set_popup_room(Rect room) { screen_ = room; }

  // Draw events: the element's own draw handlers in attach order until one
  // reports it drew; the painter then leaves out the element's default content.
  bool draw(const dom::Element& element, events::DrawEvent& event);

  // Tooltips: resting the pointer on an element with a `title` (or inside
  // one) shows that text after kTooltipDelayMs, at the pointer; leaving the
  // element, a press, the wheel, a key or a scroll hides it, and it stays
  // hidden until the pointer comes to another titled element.
  static constexpr unsigned kTooltipDelayMs = 500;
  struct Tooltip {
    dom::Element element;
    std::string text;
    Rect at;  // the pointer, view coordinates
  };
  const Tooltip* tooltip() const;

  // Scrolling: positions kept per element (layout bounds them); the wheel
  // scrolls the nearest `overflow: auto` or `scroll` element when no handler
  // took it. Scroll-into-view requests wait for layout to carry them out.
  struct ScrollPoint {
    int x = 0, y = 0;
    bool operator==(const ScrollPoint&) const = default;
  };
  ScrollPoint scroll_position(const dom::Element& element) const;
  void set_scroll_position(const dom::Element& element, ScrollPoint point);
  struct ScrollRequest {
    dom::Element element;
    bool to_top = false;
  };
  void scroll_into_view(const dom::Element& element, bool to_top = false);
  std::vector<ScrollRequest> take_scroll_requests();
  // Layout carries scrolling out once it exists: it keeps the positions
  // (bounded by the content) and scrolls into view at once. Until then, or
  // after an empty scroller is set, the view keeps positions unbounded and
  // records the requests.
  struct Scroller {
    std::function<ScrollPoint(const dom::Element&)> position;
    std::function<void(const dom::Element&, ScrollPoint)> set_position;
    std::function<void(const dom::Element&, bool)> into_view;
  };
  void set_scroller(Scroller scroller) { scroller_ = std::move(scroller); }

  // Brings style up to date, binds and unbinds behaviors whose names changed,
  // broadcasts visibility changes and sends the change notices. Runs by
  // itself after each event and loop step; code may call it to see the
  // effect of a change at once.
  void update();
  const css::StyleEngine* style_engine() const { return style_.get(); }
  // A control changed what painting reads of it outside the DOM (an
  // editor's text, caret or selection, a bar's value): the element gets a
  // repaint notice at the end of the current update.
  void repaint(const dom::Element& element);

  // DocumentObserver. Code that gives an element the focus state moves the focus to it.
  void node_changed(dom::Node& node, const dom::Mutation& mutation) override;
  void subtree_inserted(dom::Node& top) override;
  void subtree_removing(dom::Node& top, bool deleting) override;
  // Computes style only; what the restyle means for behaviors waits for the
  // end of the current dispatch, or the next loop step.
  void style_needed() override;

 private:
  class DispatchScope;
  void unload();
  void schedule_update();
  void apply(const css::StyleEngine::Change& change);
  void sync_behaviors(dom::Node& node);
  void bind(dom::Node& node, const std::string& name);
  void focus_state_changed(dom::Node& node, unsigned before);
  void note(dom::Node& node, unsigned what, css::Impact impact);
  void send_notices();
  // Calls the element's own handlers of `group` in attach order until one takes it.
  template <typename Call>
  bool deliver_own(dom::Node& node, unsigned group, Call&& call);
  void deliver_timer(const dom::Element& element, unsigned id);
  bool dispatch_behavior(events::BehaviorEvent& event);
  // Takes one event along its way (window, root down to the target and back)
  // to the handlers of `group` through `method`, then updates when the
  // outermost dispatch ends. Defined in page/route.h.
  template <typename Event>
  bool route(Event& event, unsigned group, bool stop_when_handled,
             bool (events::EventHandler::*method)(const dom::Element&, Event&));
  void set_hover(const dom::Element& target);
  struct ShownPopup {
    dom::Element popup;
    dom::Element owner;
    Rect anchor{};  // the owner's box, or the point asked for
    int placement = kBelowLeft;
    Rect rect{};                   // where it went
    bool menu = false;             // a context menu: a press on its owner hides it too
    bool loaded = false;           // made from a resource for this showing; deleted when hidden
    std::optional<Rect> window{};  // on the screen, when it stands outside the page
  };
  void show_entry(ShownPopup entry);
  void mark_popup(const dom::Element& popup, bool shown);
  void hide_entry(std::size_t index);
  void drop_popups_in(const dom::Element& top);
  bool dismiss_popups_for(const dom::Element& target);
  void open_context_menu(const dom::Element& target, int x, int y);
  bool choose_menu_item(const dom::Element& target);
  bool wheel_scroll(const dom::Element& target, int delta);
  // The thumb and track of scrolling boxes (page_scroll.cpp): a press on
  // them, the drag after it, and the scrolling keys where the focus is.
  bool scroller_mouse(events::MouseCommand command, const dom::Element& aimed, unsigned buttons, int x,
                      int y);
  bool scroller_key(const dom::Element& focus, unsigned code, unsigned modifiers);
  void scroll_box_to(const dom::Element& scroller, int y);
  static dom::Element scrolling_ancestor(const dom::Element& element);
  void track_tooltip(events::MouseCommand command, const dom::Element& target, int x, int y);
  void hide_tooltip(bool until_left);
  void tooltip_due();
  void sync_control_states(const dom::Element& element, const dom::Mutation& mutation);
  // A menu item's click from `start` (the menu's owner) up: every handler
  // hears it, taken or not, as editors take their own menus' items and the
  // page still acts on them.
  template <typename Event>
  bool route_from(const dom::Element& start, Event& event, unsigned group,
                  bool (events::EventHandler::*method)(const dom::Element&, Event&));

  loop::MessageLoop& loop_;
  const dom::Resources& resources_;
  events::BehaviorRegistry& registry_;
  std::string media_ = "screen";
  std::unique_ptr<dom::Document> document_;
  std::unique_ptr<css::StyleEngine> style_;
  std::vector<std::shared_ptr<events::Attachment>> window_handlers_;
  std::unordered_set<const dom::Node*> timer_owners_;
  // Elements that code gave handlers, in the page or not: all are detached when the page goes.
  std::unordered_map<const dom::Node*, std::weak_ptr<dom::Node>> handler_owners_;
  std::vector<css::StyleEngine::Change> pending_changes_;  // restyled while reading style
  std::vector<std::pair<dom::NodePtr, ChangeNotice>> notices_;
  std::unordered_map<const dom::Node*, std::size_t> notice_index_;
  std::vector<std::pair<int, ChangeListener>> listeners_;
  int next_listener_ = 0;
  dom::Element focus_;
  dom::Element hover_;
  dom::Element pressed_;
  dom::Element capture_;
  bool drop_release_ = false;  // the press hid popups: its release acts on nothing
  struct ThumbDrag {
    dom::Element scroller;  // empty while no thumb is dragged
    int from_y = 0;         // the pointer then, in view coordinates
    int from_scroll = 0;
  } thumb_drag_;
  std::vector<ShownPopup> popups_;
  BoxSource boxes_;
  std::function<Desktop()> desktop_;
  Rect screen_{0, 0, 1 << 16, 1 << 16};
  // Keyed by node; the weak owner tells a live node from a new one at the same address.
  std::unordered_map<const dom::Node*, std::pair<std::weak_ptr<dom::Node>, ScrollPoint>> scroll_positions_;
  std::vector<ScrollRequest> scroll_requests_;
  Scroller scroller_;
  int dispatch_depth_ = 0;
  bool changing_focus_ = false;
  bool updating_ = false;
  bool update_again_ = false;
  bool update_posted_ = false;
  struct TooltipTrack {
    dom::Element candidate;  // the titled element under the pointer
    Tooltip shown;           // element empty while none shows
    bool suppressed = false;
  } tooltip_;
  std::unique_ptr<layout::PageLayout> layout_;
  std::shared_ptr<PageView*> self_;  // posted work checks that the view still exists
};

// The page an element belongs to, or null.
PageView* page_of(const dom::Element& element);

}  // namespace engine::page
