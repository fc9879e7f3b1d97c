#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/css/style_engine.h"
#include "engine/dom/document.h"
#include "engine/dom/resources.h"
#include "engine/events/attachment.h"
#include "engine/events/behavior.h"
#include "engine/events/event_types.h"
#include "engine/loop/message_loop.h"

namespace engine::page {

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

  // Element timers, keyed by (element, id); period 0 stops; setting again
  // re-arms; they die with their element and reach its own handlers.
  void set_timer(const dom::Element& element, unsigned id, unsigned period_ms);

  // Input, already aimed at an element by hit testing (or by a test).
  bool mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons = events::kMainButton,
             unsigned modifiers = 0);
  bool wheel(const dom::Element& target, int delta, unsigned modifiers = 0);
  bool key(events::KeyCommand command, unsigned code, unsigned modifiers = 0);
  bool scroll(const dom::Element& target, events::ScrollCommand command, int position = 0,
              bool vertical = true);
  void set_focus(const dom::Element& element, bool by_mouse = false);
  dom::Element focus() const { return focus_; }

  // Brings style up to date, binds and unbinds behaviors whose names changed
  // and broadcasts visibility changes. Runs by itself after each event and
  // loop step; code may call it to see the effect of a change at once.
  void update();
  const css::StyleEngine* style_engine() const { return style_.get(); }

  // DocumentObserver.
  void style_invalidated() override;
  void subtree_inserted(dom::Node& top) override;
  void subtree_removing(dom::Node& top, bool deleting) override;
  void style_needed() override;
  // Code that gives an element the focus state moves the focus to it.
  void states_changed(dom::Node& node, unsigned before) override;

 private:
  void unload();
  void apply(const css::StyleEngine::Change& change);
  void sync_behaviors(dom::Node& node);
  void detach(dom::Node& node, const std::shared_ptr<events::Attachment>& attachment);
  void deliver_timer(const dom::Element& element, unsigned id);
  bool dispatch_behavior(events::BehaviorEvent& event);
  void set_hover(const dom::Element& target);
  void end_dispatch();

  loop::MessageLoop& loop_;
  const dom::Resources& resources_;
  events::BehaviorRegistry& registry_;
  std::string media_ = "screen";
  std::unique_ptr<dom::Document> document_;
  std::unique_ptr<css::StyleEngine> style_;
  events::AttachmentList window_handlers_;
  std::unordered_set<const dom::Node*> timer_owners_;
  dom::Element focus_;
  dom::Element hover_;
  dom::Element pressed_;
  int dispatch_depth_ = 0;
  bool changing_focus_ = false;
  bool updating_ = false;
  bool update_again_ = false;
  bool update_posted_ = false;
  std::shared_ptr<PageView*> self_;  // posted work checks that the view still exists
};

// The page an element belongs to, or null.
PageView* page_of(const dom::Element& element);

}  // namespace engine::page
