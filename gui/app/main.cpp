// The desktop program: one copy per desktop session, the behaviors, the main
// frame on its stored or computed rectangle with the tray icon, the data
// folder, the message loop, then the core's orderly end before anything
// static goes.
#include <cstdio>
#include <cstdlib>

#include "app/behavior_registration.h"
#include "app/main_frame.h"
#include "app/single_instance.h"
#include "app/tray_wnd.h"
#include "base/confirm_delete.h"
#include "base/core_links.h"
#include "base/frame_rect.h"
#include "base/gui_dispatch.h"
#include "base/heap_limits.h"
#include "base/messages_table.h"
#include "base/program_resources.h"
#include "base/window_messages.h"
#include "engine/controls/message_box.h"
#include "engine/host/fallback_tray_icon.h"
#include "engine/host/gtk/gtk_desktop.h"
#include "engine/host/gtk/gtk_loop.h"
#include "engine/host/gtk/gtk_window_host.h"
#include "engine/host/gtk/status_notifier_icon.h"
#include "tecore/lifecycle/shutdown.h"
#include "tecore/services/data_service.h"
#include "tecore/util/gui_thread.h"
#include "tecore/util/utf.h"
#include "views/about_dialog.h"
#include "views/page_loading.h"

namespace {

using namespace TeGui;

std::optional<rect> stored_frame_rect() {
  long left = 0, top = 0, right = 0, bottom = 0;
  if (!core().history->get_main_rect(left, top, right, bottom)) return std::nullopt;
  return rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
              static_cast<int>(bottom)};
}

rect work_area(const engine::host::WindowHost& windows) {
  engine::layout::Rect area = windows.work_area(0);
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// The desktop's dialogs, clipboard and theme stand behind the engine's and
// the program's small interfaces.
void link_desktop(engine::loop::MessageLoop& loop, const engine::host::WindowHost& windows) {
  set_theme_source(&engine::host::gtk_theme_name);
  set_question_box([&loop, &windows](const question& q) {
    engine::controls::MessageBoxRequest request{
        q.owner ? q.owner : windows.window_of(q.page), TeCore::utf16_to_utf8(q.text),
        TeCore::utf16_to_utf8(q.caption), engine::controls::MessageIcon::warning,
        engine::controls::MessageButtons::yes_no};
    return engine::controls::message_box(loop, request) == engine::controls::MessageAnswer::yes;
  });
}

int run(single_instance& instance) {
  if (!engine::host::init_gtk_on_x11()) {
    std::fputs("tegui: no X display to open (set DISPLAY)\n", stderr);
    return 1;
  }
  engine::host::GtkLoop loop;
  engine::host::GtkWindowHost windows(loop, program_resources());
  // The program's texts are Chinese whatever the desktop's language; its
  // message boxes' buttons are too.
  engine::host::GtkMessageBoxes boxes(windows, {.yes = TeCore::utf16_to_utf8(lookup_message(u"box-yes")),
                                                .no = TeCore::utf16_to_utf8(lookup_message(u"box-no")),
                                                .ok = TeCore::utf16_to_utf8(lookup_message(u"box-ok"))});
  engine::host::GtkClipboardText clipboard;
  engine::controls::set_message_box_host(&boxes);
  engine::controls::set_clipboard(&clipboard);
  link_desktop(loop, windows);

  auto behaviors = register_behaviors();
  auto runtime = runtime_behaviors();
  core() = process_core_links();
  // The core keeps this thread from waiting on the network.
  TeCore::Util::mark_gui_thread();

  gui_dispatch dispatch(loop, *core().signals);
  // A status notifier item where a host shows one, else the XEmbed icon.
  engine::host::StatusNotifierIcon notifier_icon(program_resources(), "Kilvo");
  engine::host::GtkTrayIcon xembed_icon(program_resources());
  engine::host::FallbackTrayIcon tray_icon(notifier_icon, xembed_icon);
  tray_wnd tray(tray_icon, loop);
  about_dialog about(windows);
  engine::loop::WindowId frame_window = 0;
  frame_parts parts;
  parts.show_about = [&about, &frame_window] { about.open(frame_window); };
  parts.tray_state = [&tray](int action, const boost::any& value) { tray.update_state(action, value); };
  parts.close_tray = [&tray] { tray.close(); };
  parts.tray_shown = [&tray] { return tray.shown(); };
  parts.tray_area = [&tray_icon] { return tray_icon.screen_area(); };
  {
    TeCore::Svc::DataService data;
    data.InitAsync().join();  // the data folder exists before the sign-in starts
  }
  main_frame frame(windows, dispatch, parts);
  if (!frame.create(frame_rect(stored_frame_rect(), work_area(windows)))) return 1;
  frame_window = frame.window();
  tray.create(frame.window());
  frame.show();
  if (!instance.listen([&loop, frame_window] { loop.post({frame_window, WM_SHOW_FRAME, 0, 0}); }))
    std::fprintf(stderr, "tegui: %s; a later start will not find this copy\n", instance.error().c_str());
  int code = loop.run();
  instance.stop_listening();
  dispatch.shutdown();
  engine::controls::set_clipboard(nullptr);
  engine::controls::set_message_box_host(nullptr);
  set_question_box({});
  set_theme_source({});
  return code;
}

}  // namespace

int main() {
  TeGui::bound_heap_arenas();
  single_instance instance(instance_folder(), instance_base_name());
  if (!instance.acquire()) {
    if (instance.ask_running_copy_to_show()) return 0;
    std::fprintf(stderr, "tegui: %s\n", instance.error().c_str());
    return 1;
  }
  int code = run(instance);
  // A sign-out request may still run on its own thread: the core ends it
  // before static objects are destroyed, or the process leaves without them.
  if (!TeCore::shutdown()) std::quick_exit(code);
  return code;
}
