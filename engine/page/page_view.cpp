#include "engine/page/page_view.h"

#include <algorithm>

#include "engine/dom/states.h"

namespace engine::page {
namespace {

// Restyles triggered by handlers that restyle again are cut off here, so a
// pair of rules and behaviors that keep undoing each other cannot hang the page.
constexpr int kMaxUpdateRounds = 16;

}  // namespace

PageView::PageView(loop::MessageLoop& loop, const dom::Resources& resources,
                   events::BehaviorRegistry& registry)
    : loop_(loop), resources_(resources), registry_(registry), self_(std::make_shared<PageView*>(this)) {}

PageView::~PageView() {
  unload();
  auto handlers = std::move(window_handlers_);
  for (auto& attachment : handlers) {
    attachment->active = false;
    attachment->handler->detached(dom::Element());
  }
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
  document_->set_observer(this);
  update();
  return true;
}

bool PageView::load_page(int id) {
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
  style_invalidated();
}

// Every handler of the old page hears `detached`, in document order, before
// its elements go; handles to them then answer as deleted.
void PageView::unload() {
  if (!document_) return;
  document_->root().visit([&](const dom::Element& element) {
    dom::Node& node = *element.node();
    auto attachments = node.attachments;
    for (auto& attachment : attachments) detach(node, attachment);
  });
  for (const dom::Node* owner : timer_owners_) loop_.kill_callback_timers(owner);
  timer_owners_.clear();
  focus_ = hover_ = pressed_ = dom::Element();
  document_->set_observer(nullptr);
  style_.reset();
  document_.reset();
}

void PageView::attach_handler(const dom::Element& element, events::EventHandler* handler, unsigned mask) {
  dom::Node* node = element.node();
  if (!node || !handler) return;
  node->attachments.push_back(
      std::make_shared<events::Attachment>(events::Attachment{handler, mask, {}, true}));
  handler->attached(element);
}

void PageView::detach_handler(const dom::Element& element, events::EventHandler* handler) {
  dom::Node* node = element.node();
  if (!node) return;
  auto attachments = node->attachments;
  for (auto& attachment : attachments) {
    if (attachment->handler == handler && attachment->behavior.empty()) detach(*node, attachment);
  }
}

void PageView::attach_window_handler(events::EventHandler* handler, unsigned mask) {
  if (!handler) return;
  window_handlers_.push_back(
      std::make_shared<events::Attachment>(events::Attachment{handler, mask, {}, true}));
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

void PageView::detach(dom::Node& node, const std::shared_ptr<events::Attachment>& attachment) {
  auto& list = node.attachments;
  list.erase(std::remove(list.begin(), list.end(), attachment), list.end());
  if (!attachment->active) return;
  attachment->active = false;
  attachment->handler->detached(dom::Element(node.shared_from_this()));
}

void PageView::update() {
  if (!style_) return;
  if (updating_) {
    update_again_ = true;
    return;
  }
  updating_ = true;
  for (int round = 0; round < kMaxUpdateRounds; ++round) {
    update_again_ = false;
    for (auto& change : style_->update()) apply(change);
    if (!update_again_ && !style_->is_dirty()) break;
  }
  updating_ = false;
}

void PageView::apply(const css::StyleEngine::Change& change) {
  dom::Node& node = *change.node;
  if (!node.alive || !dom::Element(change.node).is_inside_document()) return;
  if (change.behaviors_changed) sync_behaviors(node);
  if (!change.visibility_changed || !node.alive) return;
  events::BehaviorEvent event;
  event.cmd = events::kVisualStatusChanged;
  event.target = event.source = dom::Element(change.node);
  event.reason = node.shown ? 1 : 0;
  auto attachments = node.attachments;
  for (auto& attachment : attachments) {
    if (attachment->active && (attachment->mask & events::kBehaviorGroup))
      attachment->handler->on_event(event.target, event);
  }
}

// Unbinds the behaviors whose names the style no longer gives, then binds
// the new ones in the order the style lists them.
void PageView::sync_behaviors(dom::Node& node) {
  static const std::vector<std::string> kNone;
  const auto& wanted = node.style ? node.style->behaviors() : kNone;
  auto current = node.attachments;
  for (auto& attachment : current) {
    if (attachment->behavior.empty()) continue;
    if (std::find(wanted.begin(), wanted.end(), attachment->behavior) == wanted.end())
      detach(node, attachment);
  }
  auto names = wanted;  // a handler may restyle the element while it attaches
  for (const auto& name : names) {
    if (!node.alive) return;
    bool bound = std::any_of(node.attachments.begin(), node.attachments.end(),
                             [&](const auto& a) { return a->behavior == name; });
    events::Behavior* behavior = bound ? nullptr : registry_.find(name);
    if (!behavior) continue;
    dom::Element element(node.shared_from_this());
    events::EventHandler* handler = behavior->create(element);
    if (!handler) continue;
    node.attachments.push_back(std::make_shared<events::Attachment>(
        events::Attachment{handler, handler->subscription(), name, true}));
    handler->attached(element);
  }
}

void PageView::style_invalidated() {
  if (update_posted_ || !document_) return;
  update_posted_ = true;
  loop_.post_task([weak = std::weak_ptr<PageView*>(self_)] {
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->update_posted_ = false;
    (*self)->update();
  });
}

void PageView::subtree_inserted(dom::Node& /*top*/) { update(); }

void PageView::style_needed() {
  if (!style_ || !style_->is_dirty()) return;
  if (!updating_) {
    update();
    return;
  }
  // Asked from inside an update (a handler reading style while it attaches):
  // restyle now and let the running update bind what changed.
  for (auto& change : style_->update()) apply(change);
}

void PageView::subtree_removing(dom::Node& top, bool deleting) {
  dom::Element(top.shared_from_this()).visit([&](const dom::Element& element) {
    dom::Node& node = *element.node();
    auto attachments = node.attachments;
    for (auto& attachment : attachments) {
      if (deleting || !attachment->behavior.empty()) detach(node, attachment);
    }
    if (deleting && timer_owners_.erase(&node)) loop_.kill_callback_timers(&node);
    if (focus_ == element) focus_.set_state(0, dom::kStateFocus), focus_ = dom::Element();
    if (hover_ == element) hover_ = dom::Element();
    if (pressed_ == element) pressed_ = dom::Element();
  });
}

PageView* page_of(const dom::Element& element) {
  dom::Document* document = element.document();
  return document ? dynamic_cast<PageView*>(document->observer()) : nullptr;
}

}  // namespace engine::page
