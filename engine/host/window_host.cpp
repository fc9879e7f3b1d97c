/*
 * Keeps the table of windows, each with its parameters, show state and page, and ties it to the
 * message loop and the platform hooks. Calls from the program update the record, then the
 * platform, then send a message to the window's procedure; client_resized, client_moved and
 * focus_changed record a size, position or activation without calling a platform hook. A procedure
 * may destroy windows while it handles a message, so ids are looked up again after such sends in
 * create and destroy. The table, order_ and active_ must agree.
 */
#include "engine/host/window_host.h"

#include <algorithm>

#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::host {

WindowHost::WindowHost(loop::MessageLoop& loop, const dom::Resources& resources,
                       events::BehaviorRegistry& registry)
    : loop_(loop), resources_(resources), registry_(registry) {}

// A derived host has already torn down its platform windows; what is left
// here only needs its pages and loop windows released.
WindowHost::~WindowHost() {
  for (auto& [id, record] : windows_) loop_.destroy_window(id);
}

WindowHost::Record* WindowHost::find(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const WindowHost::Record* WindowHost::record(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

WindowId WindowHost::create(const WindowParams& params, loop::WindowProc proc) {
  // Owner 0 means no owner; an id that names no window fails here, before anything is allocated.
  if (params.owner && !exists(params.owner)) return 0;
  // The default handling of a close, sent or posted: destroy unless the procedure keeps the window.
  WindowId id = loop_.create_window([this, proc = std::move(proc)](const loop::Message& m) -> std::intptr_t {
    std::intptr_t result = proc ? proc(m) : 0;
    // The procedure runs first, so it can veto the close by returning kKeepWindow.
    if (m.message == loop::kCloseMessage && result != kKeepWindow) destroy(m.window);
    return result;
  });
  Record& record = windows_[id];
  record.params = params;
  // The minimum wins over the requested size: a width of 100 with a minimum of 160 gives 160.
  record.params.rect.width = std::max(params.rect.width, params.min_track.width);
  record.params.rect.height = std::max(params.rect.height, params.min_track.height);
  record.page =
      std::make_unique<page::PageView>(loop_, resources_, params.registry ? *params.registry : registry_);
  // Popups that do not fit in the page go where the screen lets them.
  record.page->set_desktop_source([this, id] {
    // Read at each call rather than captured, so the page gets the position and work area of that
    // moment.
    layout::Rect r = rect(id), work = work_area(id);
    layout::Point origin = client_origin(id);
    return page::PageView::Desktop{{origin.x, origin.y, r.width, r.height},
                                   {work.x, work.y, work.width, work.height}};
  });
  order_.push_back(id);
  // The record and its page are complete by now, so lookups by id work in the platform code and in
  // the procedure's handling of kCreateMessage.
  platform_create(id, record);
  loop_.send({id, kCreateMessage, 0, 0});
  // The procedure may have destroyed the window during kCreateMessage, which would leave record
  // dangling. Creating other windows does not invalidate it, because map nodes stay in place.
  if (exists(id)) client_resized(id, {record.params.rect.width, record.params.rect.height});
  return id;
}

layout::Point WindowHost::client_origin(WindowId window) const {
  layout::Rect r = rect(window);
  return {r.x, r.y};
}

void WindowHost::destroy(WindowId window) {
  if (!exists(window)) return;
  auto owned = owned_windows(window);
  // Owned windows go before their owner, newest first. The list is a copy, so changes to order_
  // during the loop do no harm, and an id that is already gone returns at the check above.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) destroy(*it);
  if (!exists(window)) return;  // an owned window's procedure may have destroyed its owner
  // Sent while the record still exists, so the procedure can still read the title, rectangle and
  // page.
  loop_.send({window, kDestroyMessage, 0, 0});
  if (active_ == window) active_ = 0;
  platform_destroy(window);
  loop_.destroy_window(window);
  auto node = windows_.extract(window);
  // Has to happen before the page unloads: owned_windows looks up each id of order_ with
  // windows_.at, which throws for an id missing from the table.
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  node.mapped().page.reset();  // the page unloads after the window left the table
}

void WindowHost::close(WindowId window) {
  if (exists(window)) loop_.send({window, loop::kCloseMessage, 0, 0});
}

void WindowHost::set_state(WindowId window, ShowState state, bool activate) {
  Record* record = find(window);
  if (!record) return;
  bool was_visible = record->state != ShowState::hidden;
  // Stored before the platform call and the messages, so code that runs during them reads the new
  // state; record is not used after the first send.
  record->state = state;
  platform_show(window, state, activate);
  bool visible = state != ShowState::hidden;
  // Sent only when visibility flips: going from minimized to normal sends nothing, from hidden to
  // minimized sends 1.
  if (visible != was_visible) loop_.send({window, kShowMessage, visible ? 1u : 0u, 0});
  if (activate) focus_changed(window, true);
  // A hidden or minimized window cannot stay active, so it is told that it lost activation.
  bool passive = state == ShowState::hidden || state == ShowState::minimized;
  if (passive && active_ == window) focus_changed(window, false);
}

void WindowHost::show(WindowId window, ShowState state) {
  set_state(window, state, state == ShowState::normal);
}

ShowState WindowHost::show_state(WindowId window) const {
  const Record* r = record(window);
  return r ? r->state : ShowState::hidden;
}

bool WindowHost::is_visible(WindowId window) const { return show_state(window) != ShowState::hidden; }

void WindowHost::activate(WindowId window) {
  if (!exists(window)) return;
  ShowState state = show_state(window);
  // Keeps shown_no_activate as it is; a hidden or minimized window comes back as normal.
  set_state(window, state == ShowState::shown_no_activate ? state : ShowState::normal, true);
}

void WindowHost::focus_changed(WindowId window, bool active) {
  // Drops reports that change nothing, so a repeated activation sends no second message. With
  // window 3 active, a loss reported for window 5 compares false with false and returns, leaving 3
  // active.
  if (active == (active_ == window)) return;
  if (active) {
    WindowId previous = active_;
    // Changed before either message goes out, so the procedure losing activation already sees the
    // new active window.
    active_ = window;
    if (previous) loop_.send({previous, kActivateMessage, 0, 0});
    loop_.send({window, kActivateMessage, 1, 0});
    return;
  }
  active_ = 0;
  loop_.send({window, kActivateMessage, 0, 0});
}

void WindowHost::set_title(WindowId window, const std::string& title) {
  Record* record = find(window);
  if (!record) return;
  record->params.title = title;
  platform_set_title(window, title);
}

std::string WindowHost::title(WindowId window) const {
  const Record* r = record(window);
  return r ? r->params.title : std::string();
}

WindowId WindowHost::owner(WindowId window) const {
  const Record* r = record(window);
  return r ? r->params.owner : 0;
}

// Follows order_, so the result is in creation order; owner 0 yields the windows without an owner.
std::vector<WindowId> WindowHost::owned_windows(WindowId window) const {
  std::vector<WindowId> owned;
  for (WindowId id : order_) {
    if (windows_.at(id).params.owner == window) owned.push_back(id);
  }
  return owned;
}

void WindowHost::move(WindowId window, layout::Rect rect) {
  Record* record = find(window);
  if (!record) return;
  rect.width = std::max(rect.width, record->params.min_track.width);
  rect.height = std::max(rect.height, record->params.min_track.height);
  // Compared after clamping and before the stored rectangle is overwritten. A change of position
  // alone, or a size clamped back to the current one, sends no kSizeMessage.
  bool resized = rect.width != record->params.rect.width || rect.height != record->params.rect.height;
  record->params.rect = rect;
  platform_move(window, rect);
  if (resized) client_resized(window, {rect.width, rect.height});
}

layout::Rect WindowHost::rect(WindowId window) const {
  const Record* r = record(window);
  return r ? r->params.rect : layout::Rect{};
}

void WindowHost::set_min_track_size(WindowId window, layout::Size size) {
  Record* record = find(window);
  if (!record) return;
  record->params.min_track = size;
  platform_set_min_track(window, size);
  layout::Rect r = record->params.rect;
  // Passing the old rectangle is enough, since move applies the new minimum: 300 by 200 with a
  // minimum of 400 by 100 becomes 400 by 200.
  if (r.width < size.width || r.height < size.height) move(window, r);
}

layout::Size WindowHost::min_track_size(WindowId window) const {
  const Record* r = record(window);
  return r ? r->params.min_track : layout::Size{};
}

page::PageView* WindowHost::page(WindowId window) const {
  const Record* r = record(window);
  return r ? r->page.get() : nullptr;
}

WindowId WindowHost::window_of(const page::PageView* page) const {
  if (!page) return 0;
  for (const auto& [id, record] : windows_)
    if (record.page.get() == page) return id;
  return 0;
}

void WindowHost::client_resized(WindowId window, layout::Size client) {
  Record* record = find(window);
  if (!record) return;
  record->params.rect.width = client.width;
  record->params.rect.height = client.height;
  // The layout gets the new viewport before kSizeMessage, so the procedure can already work with
  // the resized page.
  record->page->layout().set_viewport(client);
  loop_.send({window, kSizeMessage, 0, pack_size(client)});
}

void WindowHost::client_moved(WindowId window, layout::Point position) {
  Record* record = find(window);
  if (!record) return;
  record->params.rect.x = position.x;
  record->params.rect.y = position.y;
}

}  // namespace engine::host
