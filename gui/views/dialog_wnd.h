#pragma once
// The frame that gives a page view a top-level window of its own: titled
// "Kilvo" until the view sets another, held to the view's minimum tracking
// size. The view is made when the window is created and released when it is
// destroyed; closing the window never ends the program, and the same frame
// object can create its window again afterwards.
//
// What a View may offer, each optional:
// - `static constexpr min_size kMinTrack`: its frame's minimum tracking size;
// - `std::optional<std::intptr_t> handle(const engine::loop::Message&)`: the
//   window's messages other than creation, close and destruction, answered
//   when it takes them;
// - `void destroyed()`: called while the window and its page still exist,
//   just before the view is released.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

#include "engine/host/window_host.h"
#include "views/view_frame.h"

namespace TeGui {

template <typename View>
class dialog_wnd {
 public:
  using view_factory = std::function<std::unique_ptr<View>(const view_frame&)>;

  dialog_wnd(engine::host::WindowHost& host, view_factory make) : host_(host), make_(std::move(make)) {
    if constexpr (requires { View::kMinTrack; }) min_track_ = View::kMinTrack;
  }
  explicit dialog_wnd(
      engine::host::WindowHost& host) requires std::constructible_from<View, const view_frame&>
      : dialog_wnd(host, [](const view_frame& frame) { return std::make_unique<View>(frame); }) {}
  // The host must outlive the frame.
  ~dialog_wnd() { destroy(); }
  dialog_wnd(const dialog_wnd&) = delete;
  dialog_wnd& operator=(const dialog_wnd&) = delete;

  // Creates the window, hidden, with its view; the opener shows it. While
  // the window exists this only returns it.
  engine::loop::WindowId create(engine::loop::WindowId owner, engine::layout::Rect rect) {
    if (exists()) return window_;
    engine::host::WindowParams params;
    params.owner = owner;
    params.title = default_frame_title();
    params.rect = rect;
    params.icon = "res:app.png";
    params.min_track = {min_track_.width, min_track_.height};
    params.registry = registry_;
    return host_.create(params, [this](const engine::loop::Message& m) { return proc(m); });
  }
  void destroy() {
    if (exists()) host_.destroy(window_);
  }

  bool exists() const { return window_ != 0; }
  engine::loop::WindowId window() const { return window_; }
  View* view() const { return view_.get(); }

  // For the next creation, and for the window now open.
  void set_min_track(min_size size) {
    min_track_ = size;
    if (exists()) host_.set_min_track_size(window_, {size.width, size.height});
  }
  min_size min_track() const { return min_track_; }
  // Where the next window's page finds its behaviors (null: the host's); it
  // must outlive the window.
  void set_registry(engine::events::BehaviorRegistry* registry) { registry_ = registry; }
  // Called each time the window is gone, after its view is released.
  void set_on_destroyed(std::function<void()> destroyed) { on_destroyed_ = std::move(destroyed); }

 private:
  std::intptr_t proc(const engine::loop::Message& m) {
    switch (m.message) {
      case engine::host::kCreateMessage:
        window_ = m.window;
        view_ = make_(view_frame(host_, m.window));
        return 0;
      case engine::host::kDestroyMessage:
        release_view();
        return 0;
      case engine::loop::kCloseMessage:
        return 0;  // the host destroys the window
      default:
        return forward(m);
    }
  }

  // The frame has no handling of its own for the other messages.
  std::intptr_t forward(const engine::loop::Message& m) {
    if constexpr (requires(View & v) { v.handle(m); }) {
      if (view_) return view_->handle(m).value_or(0);
    }
    return 0;
  }

  void release_view() {
    if constexpr (requires(View & v) { v.destroyed(); }) {
      if (view_) view_->destroyed();
    }
    view_.reset();
    window_ = 0;
    if (on_destroyed_) on_destroyed_();
  }

  engine::host::WindowHost& host_;
  view_factory make_;
  min_size min_track_{};
  engine::events::BehaviorRegistry* registry_ = nullptr;
  engine::loop::WindowId window_ = 0;
  std::unique_ptr<View> view_;
  std::function<void()> on_destroyed_;
};

}  // namespace TeGui
