// The desktop program: one copy per desktop session, the behaviors, the main
// frame on its stored or computed rectangle, the data folder, the message
// loop, then the core's orderly end before anything static goes.
#include <boost/make_shared.hpp>
#include <cstdlib>

#include "app/behavior_registration.h"
#include "app/core_links.h"
#include "app/frame_rect.h"
#include "app/gui_dispatch.h"
#include "app/main_frame.h"
#include "app/program_resources.h"
#include "app/single_instance.h"
#include "app/window_messages.h"
#include "engine/loop/clock.h"
#include "engine/loop/headless_loop.h"
#include "engine/page/page_view.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"
#include "tecore/services/data_service.h"
#include "tecore/settings/globals.h"
#include "views/about_dialog.h"
#include "views/page_ids.h"
#include "views/page_loading.h"

namespace {

using namespace TeGui;

// Until the desktop host places windows, the frame has no window of its own
// on screen and its page runs in the loop alone.
class offscreen_surface : public frame_surface {
 public:
  void show_normal() override {}
  void hide() override {}
  void bring_to_front() override {}
};

std::optional<rect> stored_frame_rect() {
  long left = 0, top = 0, right = 0, bottom = 0;
  if (!TeCore::_history.get_main_rect(left, top, right, bottom)) return std::nullopt;
  return rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
              static_cast<int>(bottom)};
}

void link_core() {
  core() = core_links{&TeCore::Svc::_signal_mgr, &TeCore::Svc::_session_mgr, [] {
                        return boost::make_shared<TeCore::Svc::LoginService>(TeCore::Svc::_session_mgr,
                                                                             TeCore::Svc::_signal_mgr);
                      }};
}

int run(single_instance& instance) {
  engine::loop::SteadyClock clock;
  engine::loop::HeadlessLoop loop(clock);
  auto behaviors = register_behaviors();
  auto runtime = runtime_behaviors();
  link_core();

  offscreen_surface surface;
  gui_dispatch dispatch(loop, TeCore::Svc::_signal_mgr);
  about_dialog about(loop, program_resources(), engine::events::BehaviorRegistry::global());
  frame_parts parts;
  parts.show_about = [&about] { about.open(); };
  main_frame frame(loop, dispatch, TeCore::Svc::_signal_mgr, TeCore::Svc::_session_mgr, surface, parts);
  frame.create();
  engine::page::PageView view(loop, program_resources());
  if (!load_page(view, PAGE_SIGN_IN)) return 1;
  // The desktop host gives the real work area and moves the frame there.
  [[maybe_unused]] rect placed = frame_rect(stored_frame_rect(), rect{0, 0, 1920, 1080});
  surface.show_normal();
  instance.listen([&loop, window = frame.window()] { loop.post({window, WM_SHOW_FRAME, 0, 0}); });

  {
    TeCore::Svc::DataService data;
    data.InitAsync().join();  // the data folder exists before the loop runs
  }
  int code = loop.run();
  instance.stop_listening();
  dispatch.shutdown();
  return code;
}

}  // namespace

int main() {
  single_instance instance(instance_folder(), instance_base_name());
  if (!instance.acquire()) {
    instance.ask_running_copy_to_show();
    return 0;
  }
  int code = run(instance);
  // A sign-out request may still run on its own thread: the core ends it
  // before static objects are destroyed, or the process leaves without them.
  if (!TeCore::shutdown()) std::quick_exit(code);
  return code;
}
