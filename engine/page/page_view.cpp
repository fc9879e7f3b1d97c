/*
 * Keeps one document, its styles and its event handlers in step. Mutations arrive from the
 * document through node_changed, subtree_inserted and subtree_removing and are passed to the style
 * engine; update() turns them into style changes, bound or unbound behaviors and, last, one merged
 * notice per node for the change listeners. schedule_update() puts that work off to a loop task,
 * so many mutations can share one pass. Several maps are keyed by raw node pointers, so unload()
 * and subtree_removing() have to clear them before the nodes go.
 */
#include "engine/page/page_view.h"

#include <algorithm>

#include "controls/buttons.h"
#include "dom/node.h"
#include "engine/controls/controls.h"
#include "engine/dom/states.h"
#include "engine/layout/page_layout.h"
#include "events/attachment.h"
#include "page/route.h"

namespace engine::page {
namespace {

// Restyles triggered by handlers that restyle again are cut off here, so a
// pair of rules and behaviors that keep undoing each other cannot hang the page.
constexpr int kMaxUpdateRounds = 16;

// An empty behavior name marks a handler attached by code and a filled one a handler bound by
// style; detach_handler, sync_behaviors and subtree_removing tell the two apart by it alone.
std::shared_ptr<events::Attachment> make_attachment(events::EventHandler* handler, unsigned mask,
                                                    std::string behavior, const dom::NodePtr& owner) {
  auto attachment = std::make_shared<events::Attachment>();
  attachment->handler = handler;
  attachment->mask = mask;
  attachment->behavior = std::move(behavior);
  attachment->owner = owner;
  return attachment;
}

// Sets a flag for the life of a scope, and clears it however the scope ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

PageView::PageView(loop::MessageLoop& loop, const dom::Resources& resources,
                   events::BehaviorRegistry& registry)
    : loop_(loop), resources_(resources), registry_(registry), self_(std::make_shared<PageView*>(this)) {}

PageView::~PageView() {
  unload();
  auto handlers = std::move(window_handlers_);
  for (auto& attachment : handlers) events::detach_attachment(attachment);
  *self_ = nullptr;
}

dom::Element PageView::root() const { return document_ ? document_->root() : dom::Element(); }

bool PageView::load_html(std::string_view html) {
  unload();
  auto resolver = [this](std::string_view url) -> std::optional<std::string> {
    const std::string* text = resources_.resolve(url);
    if (!text) return std::nullopt;
    return *text;
  };
  document_ = dom::Document::parse(html, resolver);
  style_ = std::make_unique<css::StyleEngine>(*document_);
  style_->set_media_type(media_);
  style_->load_sheets(resolver);
  // Set only after parsing and sheet loading, so those steps do not report mutations to a page
  // still being built.
  document_->set_observer(this);
  // The elements were parsed before the page observed them, so each is passed a made-up attribute
  // change that derives its disabled state from its markup.
  document_->root().visit([&](const dom::Element& e) {
    sync_control_states(e, {dom::kAttributeChanged, "disabled"});
  });
  update();
  return true;
}

bool PageView::load_page(int id) {
  // Id 12 is looked up as "12" with type html. A missing or empty page fails before load_html, so
  // the current page stays loaded.
  const std::string* html = resources_.find(std::to_string(id), "html");
  if (!html || html->empty()) return false;
  return load_html(*html);
}

bool PageView::load_resource(std::string_view url) {
  const std::string* html = resources_.resolve(url);
  if (!html || html->empty()) return false;
  return load_html(*html);
}

void PageView::set_media_type(std::string media) {
  media_ = std::move(media);
  if (!style_) return;
  style_->set_media_type(media_);
  schedule_update();
}

// Every handler of the old page hears `detached` before its elements go:
// those in the page in document order, then those that code gave to
// elements out of it. Handles to them then answer as deleted.
void PageView::unload() {
  if (!document_) return;
  document_->root().visit([&](const dom::Element& element) {
    for (auto& attachment : events::handlers_copy(*element.node())) events::detach_attachment(attachment);
  });
  // Moved out because detached() runs handler code that may attach again and change the map while
  // it is walked. The pointers are weak, so elements that have already died are skipped.
  auto owners = std::move(handler_owners_);
  handler_owners_.clear();
  for (auto& [raw, weak] : owners) {
    if (auto node = weak.lock()) {
      for (auto& attachment : events::handlers_copy(*node)) events::detach_attachment(attachment);
    }
  }
  for (const dom::Node* owner : timer_owners_) loop_.kill_callback_timers(owner);
  timer_owners_.clear();
  focus_ = hover_ = pressed_ = capture_ = dom::Element();
  drop_release_ = false;
  popups_.clear();
  scroll_positions_.clear();
  scroll_requests_.clear();
  pending_changes_.clear();
  notices_.clear();
  notice_index_.clear();
  // Observer, then style engine, then document: the teardown must not call back into the page, and
  // the engine was built on the document.
  document_->set_observer(nullptr);
  style_.reset();
  document_.reset();
}

void PageView::attach_handler(const dom::Element& element, events::EventHandler* handler, unsigned mask) {
  dom::Node* node = element.node();
  if (!node || !handler) return;
  node->data<events::NodeHandlers>().list.push_back(make_attachment(handler, mask, {}, element.node_ptr()));
  handler_owners_.emplace(node, element.node_ptr());
  handler->attached(element);
}

void PageView::detach_handler(const dom::Element& element, events::EventHandler* handler) {
  dom::Node* node = element.node();
  if (!node) return;
  for (auto& attachment : events::handlers_copy(*node)) {
    if (attachment->handler == handler && attachment->behavior.empty()) events::detach_attachment(attachment);
  }
}

// Window handlers have no owner element and unload() leaves them alone, so they serve whatever
// page is loaded next. With no document, root() is an empty element.
void PageView::attach_window_handler(events::EventHandler* handler, unsigned mask) {
  if (!handler) return;
  window_handlers_.push_back(make_attachment(handler, mask, {}, nullptr));
  handler->attached(root());
}

void PageView::detach_window_handler(events::EventHandler* handler) {
  auto it = std::find_if(window_handlers_.begin(), window_handlers_.end(),
                         [&](const auto& a) { return a->handler == handler; });
  if (it == window_handlers_.end()) return;
  auto attachment = *it;
  window_handlers_.erase(it);
  attachment->active = false;
  handler->detached(root());
}

int PageView::add_change_listener(ChangeListener listener) {
  listeners_.emplace_back(++next_listener_, std::move(listener));
  return next_listener_;
}

void PageView::remove_change_listener(int id) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; }),
      listeners_.end());
}

// Merges changes to one node until send_notices: notice_index_ maps the node to its place in
// notices_. A node noted for repaint and then for relayout keeps one notice with both sets of bits
// and impact relayout, so Impact values must rise with cost. The stored shared pointer keeps the
// node alive, and its address valid as a key, until the notices go out.
void PageView::note(dom::Node& node, unsigned what, css::Impact impact) {
  if (listeners_.empty()) return;
  auto [at, added] = notice_index_.emplace(&node, notices_.size());
  if (added) {
    notices_.emplace_back(node.shared_from_this(),
                          ChangeNotice{dom::Element(node.shared_from_this()), 0, impact});
  }
  ChangeNotice& notice = notices_[at->second].second;
  notice.what |= what;
  notice.impact = std::max(notice.impact, impact);
}

// Works on copies, since a listener may cause new notes or add and remove listeners; new notes
// wait for the next call. Elements that have left the document are dropped.
void PageView::send_notices() {
  auto notices = std::move(notices_);
  notices_.clear();
  notice_index_.clear();
  auto listeners = listeners_;
  for (auto& [node, notice] : notices) {
    if (!notice.element.is_inside_document()) continue;
    for (auto& [id, listener] : listeners) listener(notice);
  }
}

// A call made from inside an update only sets update_again_, which makes the running loop go
// another round instead of recursing.
void PageView::update() {
  if (!style_ || updating_) {
    update_again_ = true;
    return;
  }
  {
    FlagScope updating(updating_);
    for (int round = 0; round < kMaxUpdateRounds && style_; ++round) {
      update_again_ = false;
      auto changes = std::move(pending_changes_);
      pending_changes_.clear();
      for (auto& change : style_->update()) changes.push_back(std::move(change));
      for (auto& change : changes) apply(change);
      if (!style_ || (!update_again_ && !style_->is_dirty() && pending_changes_.empty())) break;
    }
  }
  // Sent after updating_ is cleared, so a change made by a listener can post a new update.
  send_notices();
}

void PageView::apply(const css::StyleEngine::Change& change) {
  dom::Node& node = *change.node;
  // Handlers run for an earlier change in the batch may have deleted this node or taken it out.
  if (!node.usable() || !dom::Element(change.node).is_inside_document()) return;
  note(node, dom::kStyleChanged, change.impact);
  if (change.behaviors_changed) sync_behaviors(node);
  if (!change.visibility_changed || !node.usable()) return;
  events::BehaviorEvent event;
  event.cmd = events::kVisualStatusChanged;
  event.target = event.source = dom::Element(change.node);
  event.reason = css::is_visible(event.target) ? 1 : 0;
  deliver_own(node, events::kBehaviorGroup, [&](events::EventHandler& handler, const dom::Element& self) {
    return handler.on_event(self, event);
  });
}

// Unbinds the behaviors whose names the style no longer gives, then binds
// the new ones in the order the style lists them.
void PageView::sync_behaviors(dom::Node& node) {
  auto style = css::style_of(dom::Element(node.shared_from_this()));
  auto wanted = style->behaviors();  // a handler may restyle the element while it attaches
  for (auto& attachment : events::handlers_copy(node)) {
    // Going from behaviors a, b to b, c detaches a, leaves b bound and binds c; handlers attached
    // by code are not touched.
    if (attachment->behavior.empty()) continue;
    if (std::find(wanted.begin(), wanted.end(), attachment->behavior) == wanted.end())
      events::detach_attachment(attachment);
  }
  for (const auto& name : wanted) {
    if (!node.usable()) return;
    bind(node, name);
  }
}

void PageView::bind(dom::Node& node, const std::string& name) {
  auto* list = events::handlers_of(node);
  if (list && std::any_of(list->begin(), list->end(), [&](const auto& a) { return a->behavior == name; }))
    return;
  events::Behavior* behavior = registry_.find(name);
  if (!behavior) behavior = controls::builtin_controls().find(name);
  if (!behavior) return;
  dom::Element element(node.shared_from_this());
  events::EventHandler* handler = behavior->create(element);
  if (!handler) return;
  auto attachment = make_attachment(handler, handler->subscription(), name, element.node_ptr());
  attachment->bound_by = behavior;
  // Listed before attached() runs, so a restyle made there finds the name already bound and does
  // not create a second handler.
  node.data<events::NodeHandlers>().list.push_back(attachment);
  behavior->track(attachment);
  handler->attached(element);
}

// A change made while an update runs is that update's to finish (it goes
// round while style is dirty); posting another would let two behaviors that
// undo each other keep the loop busy for ever.
void PageView::schedule_update() {
  if (update_posted_ || updating_ || !document_) return;
  update_posted_ = true;
  // The task holds self_ weakly, so it does nothing once the page is gone. The posted flag is
  // cleared before update() runs, so changes made by listeners can post again.
  loop_.post_task([weak = std::weak_ptr<PageView*>(self_)] {
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->update_posted_ = false;
    (*self)->update();
  });
}

void PageView::repaint(const dom::Element& element) {
  dom::Node* node = element.node();
  if (!node || !style_ || !element.is_inside_document()) return;
  note(*node, 0, css::Impact::repaint);
  schedule_update();
}

void PageView::node_changed(dom::Node& node, const dom::Mutation& mutation) {
  if (!style_) return;
  style_->node_changed(node, mutation);
  unsigned layout_kinds = dom::kTextChanged | dom::kChildrenChanged;
  css::Impact impact = (mutation.kind & layout_kinds) ? css::Impact::relayout : css::Impact::none;
  // The painter draws these states itself (a check mark, a caret, a focus
  // ring, a disabled look), whether or not a rule tests them.
  constexpr unsigned kPaintedStates = dom::kStateChecked | dom::kStateFocus | dom::kStateFocusVisible |
                                      dom::kStateDisabled | dom::kStateReadOnly | dom::kStateCurrent |
                                      dom::kStateOwnsPopup;
  // The XOR leaves the flipped bits: with checked before and checked plus focus now, only focus is
  // left, which asks for a repaint.
  if ((mutation.kind & dom::kStateChanged) && ((mutation.states_before ^ node.states) & kPaintedStates))
    impact = std::max(impact, css::Impact::repaint);
  note(node, mutation.kind, impact);
  if (mutation.kind & dom::kStateChanged) focus_state_changed(node, mutation.states_before);
  sync_control_states(dom::Element(node.shared_from_this()), mutation);
  schedule_update();
}

// The `disabled` attribute and state follow each other both ways, and a
// radio checked by code unchecks the rest of its group.
void PageView::sync_control_states(const dom::Element& element, const dom::Mutation& mutation) {
  dom::Element e = element;
  if ((mutation.kind & dom::kAttributeChanged) && mutation.name == "disabled") {
    bool has = e.has_attribute("disabled");
    e.set_state(has ? dom::kStateDisabled : 0u, has ? 0u : dom::kStateDisabled);
  }
  if (!(mutation.kind & dom::kStateChanged)) return;
  unsigned flipped = mutation.states_before ^ e.states();
  if (flipped & dom::kStateDisabled) {
    // The attribute is written only when missing, so a state that came from the attribute does not
    // write it back.
    if (!e.has_state(dom::kStateDisabled)) {
      e.remove_attribute("disabled");
    } else if (!e.has_attribute("disabled")) {
      e.set_attribute("disabled", "");
    }
  }
  if ((flipped & dom::kStateChecked) && e.has_state(dom::kStateChecked)) controls::keep_radio_group(e);
}

void PageView::subtree_inserted(dom::Node& top) {
  if (!style_) return;
  style_->subtree_inserted(top);
  dom::Element(top.shared_from_this()).visit([&](const dom::Element& e) {
    sync_control_states(e, {dom::kAttributeChanged, "disabled"});
  });
  // Run at once, not posted, so the new elements have their behaviors when the insertion returns;
  // during an update it asks for another round.
  update();
}

void PageView::style_needed() {
  if (!style_ || !style_->is_dirty()) return;
  // The changes are parked, not applied, so a caller that just needs fresh style runs no handlers
  // here. A running update drains them itself.
  for (auto& change : style_->update()) pending_changes_.push_back(std::move(change));
  if (!pending_changes_.empty() && dispatch_depth_ == 0 && !updating_) schedule_update();
}

void PageView::subtree_removing(dom::Node& top, bool deleting) {
  drop_popups_in(dom::Element(top.shared_from_this()));
  dom::Element(top.shared_from_this()).visit([&](const dom::Element& element) {
    dom::Node& node = *element.node();
    for (auto& attachment : events::handlers_copy(node)) {
      // An element that is only taken out may come back, so it keeps handlers attached by code,
      // its scroll position and its timers; style-bound handlers go either way.
      if (deleting || !attachment->behavior.empty()) events::detach_attachment(attachment);
    }
    if (deleting) {
      scroll_positions_.erase(&node);
      handler_owners_.erase(&node);
      if (timer_owners_.erase(&node)) loop_.kill_callback_timers(&node);
    }
    if (focus_ == element) focus_.set_state(0, dom::kStateFocus), focus_ = dom::Element();
    if (hover_ == element) hover_ = dom::Element();
    if (pressed_ == element) pressed_ = dom::Element();
    if (capture_ == element) capture_ = dom::Element();
  });
  if (style_ && top.usable()) style_->subtree_removing(top);
}

// Finds the page through the document's observer. It gives null for an element without a document,
// after unload() has cleared the observer, or when the observer is no PageView.
PageView* page_of(const dom::Element& element) {
  dom::Document* document = element.document();
  return document ? dynamic_cast<PageView*>(document->observer()) : nullptr;
}

}  // namespace engine::page
