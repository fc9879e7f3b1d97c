// Five sign-in cycles over the big mailbox in one process: the main view in
// a headless frame, the real core on the whole road (TLS sign-in, bind, push
// channel), against a service simulator in a process of its own started by
// scripts/bench.sh with `make_demo.py --big`'s data and its simulated phone
// (the KILVO_* variables name it), so that the memory read here is the
// client's alone. Per cycle: Enter on the password to the first painted
// conversation list and to the first row painted with a contact's name (the
// address book read), the resident memory and malloc's figures once the
// phone's synchronisation reports are over, after the contacts manager has
// been opened and closed twice, and again after the sign-out.
#include <cairo.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/core_links.h"
#include "base/heap_limits.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "engine/testing/scripted_message_boxes.h"
#include "main/main_view.h"
#include "signin/sign_in_slot.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/service_settings.h"
#include "testing/gui_bench.h"
#include "testing/main_view_probe.h"
#include "views/page_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
using TeCore::Svc::session_manager;

constexpr int kCycles = 5;
constexpr int kWidth = 350;
constexpr int kHeight = 700;
// The simulated phone reports its synchronisation in six steps of 0.7 s.
constexpr auto kSyncOver = std::chrono::seconds(6);

long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = 0;
  while (status >> name) {
    if (name == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void print_memory(const char* when, int cycle) {
  const struct mallinfo2 info = mallinfo2();
  std::printf("cycle %d %-10s VmRSS %6.1f MB  VmHWM %6.1f MB  malloc held %6.1f MB, in use %6.1f MB\n", cycle,
              when, status_kb("VmRSS:") / 1024.0, status_kb("VmHWM:") / 1024.0,
              static_cast<double>(info.arena + info.hblkhd) / (1 << 20),
              static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20));
  std::fflush(stdout);
}

class SignInCycles {
 public:
  SignInCycles() {
    bench_.core().open_road();
    // The road's own simulator stays idle: every request goes to the big one.
    TeCore::service_settings settings = TeCore::service_settings_from_environment();
    settings.query_timeout = std::chrono::seconds(30);
    TeCore::set_service_settings(settings);
    TeGui::core().settings->delete_auto_login();
    TeGui::sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(&boxes_);
    engine::host::WindowParams params;
    params.title = "Kilvo";
    params.rect = {1520, 190, kWidth, kHeight};
    frame_ = windows_.create(params, [this](const engine::loop::Message& m) -> std::intptr_t {
      return view_ && view_->handle(m) ? 1 : 0;
    });
    windows_.show(frame_, engine::host::ShowState::normal);
    TeGui::main_view_seams seams = TeGui::core_seams();
    seams.init_user_data = [](TeCore::Mdl::User&) {};
    view_ = std::make_unique<TeGui::testing::main_view_probe>(windows_, frame_, bench_.registry(), seams);
    view_->create();
    bench_.pump();
  }
  ~SignInCycles() {
    for (auto& login : bench_.core().road_logins()) login->join_worker();
    bench_.pump();
    view_.reset();
    TeGui::sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(nullptr);
  }

  struct shown_times {
    double rows = -1;   // Enter to the first list row painted, in milliseconds
    double names = -1;  // Enter to a row painted with a contact's name
  };

  // Negative times when the list or the names did not come.
  shown_times sign_in() {
    type("#text-phone", "demo");
    type("#text-password", "demo123");
    page().set_focus(find("#text-password"));
    const auto start = Clock::now();
    const auto since_start = [&] {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    page().key(engine::events::kKeyDown, 13);
    page().key(engine::events::kKeyUp, 13);
    shown_times shown;
    if (!pump_until([this] { return page_id() == TeGui::PAGE_MAIN && first_row_filled(); })) return shown;
    paint();
    shown.rows = since_start();
    if (!pump_until([this] { return a_row_named(); })) return shown;
    paint();
    shown.names = since_start();
    return shown;
  }

  void let_run(Clock::duration how_long) {
    const auto until = Clock::now() + how_long;
    while (Clock::now() < until) {
      bench_.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // On a loaded machine the address book may still be on its way when the
  // phone's reports are over: the figures are taken once it is in (or, after
  // a sign-out, once the refresh that no longer installs anything has ended).
  bool book_settled() {
    return pump_until([] { return !TeCore::Svc::ContactService::refresh_under_way(); });
  }

  // Opens the contacts manager, lets it read and paint its lists, and closes
  // it again.
  bool open_and_close_contacts_manager() {
    view_->show_contacts_manager();
    if (!view_->contacts_manager().exists()) return false;
    let_run(std::chrono::seconds(1));
    paint(view_->contacts_manager().window(), 600, 600);
    windows_.close(view_->contacts_manager().window());
    bench_.pump();
    return !view_->contacts_manager().exists();
  }

  bool sign_out() {
    bench_.sessions().logoff();
    return pump_until([this] {
      return page_id() == TeGui::PAGE_SIGN_IN &&
             bench_.sessions().login_state() == session_manager::LOGGED_OUT;
    });
  }

 private:
  engine::page::PageView& page() { return *windows_.page(frame_); }
  engine::dom::Element find(std::string_view selector) {
    return engine::css::select_first(page().root(), selector);
  }
  int page_id() { return std::atoi(page().root().attribute("resource-id").c_str()); }
  bool first_row_filled() {
    const engine::dom::Element row = find("#message-list [role=option] .from-title");
    return row.is_valid() && !row.text().empty();
  }

  // A row whose title shows a name rather than its number (the number is
  // the title's tooltip either way).
  bool a_row_named() {
    for (const engine::dom::Element& title :
         engine::css::select_all(page().root(), "#message-list .from-title"))
      if (!title.text().empty() && title.text() != title.attribute("title")) return true;
    return false;
  }

  void type(std::string_view selector, std::string_view typed) {
    engine::controls::set_value(find(selector), std::string());
    page().set_focus(find(selector));
    for (char c : typed) {
      page().key(engine::events::kKeyDown, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyUp, static_cast<unsigned char>(c));
    }
    bench_.pump();
  }

  bool pump_until(const std::function<bool()>& done) {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < limit) {
      bench_.pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  void paint() { paint(frame_, kWidth, kHeight); }
  void paint(engine::loop::WindowId window, int width, int height) {
    engine::page::PageView& shown = *windows_.page(window);
    shown.layout().update();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    engine::paint::paint_page(shown.layout(), cr, {0, 0, width, height});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  TeGui::testing::GuiBench bench_;
  engine::host::HeadlessWindowHost windows_{bench_.loop(), bench_.page().resources(), bench_.registry()};
  engine::testing::ScriptedMessageBoxes boxes_{bench_.loop()};
  engine::loop::WindowId frame_ = 0;
  std::unique_ptr<TeGui::testing::main_view_probe> view_;
};

}  // namespace

int main() {
  if (!std::getenv("KILVO_QUERY_PORT")) {
    std::fprintf(stderr,
                 "sign_in_cycle_bench: start the simulator with the big mailbox first (scripts/bench.sh)\n");
    return 2;
  }
  TeGui::bound_heap_arenas();  // as the program does
  engine::testing::pin_test_fonts();
  SignInCycles cycles;
  print_memory("start", 0);
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    const auto shown = cycles.sign_in();
    if (shown.rows < 0 || shown.names < 0) {
      std::fprintf(stderr, "cycle %d: the conversation list or its names never showed\n", cycle);
      return 1;
    }
    std::printf("cycle %d Enter to painted list: %.0f ms, to named rows: %.0f ms\n", cycle, shown.rows,
                shown.names);
    cycles.let_run(kSyncOver);
    if (!cycles.book_settled()) {
      std::fprintf(stderr, "cycle %d: the address book never came\n", cycle);
      return 1;
    }
    print_memory("signed in", cycle);
    for (int round = 0; round < 2; ++round) {
      if (!cycles.open_and_close_contacts_manager()) {
        std::fprintf(stderr, "cycle %d: the contacts manager did not open and close\n", cycle);
        return 1;
      }
    }
    cycles.let_run(std::chrono::seconds(1));  // what closing gives back is given off the GUI thread
    print_memory("manager x2", cycle);
    if (!cycles.sign_out()) {
      std::fprintf(stderr, "cycle %d: the sign-out never finished\n", cycle);
      return 1;
    }
    cycles.let_run(std::chrono::seconds(1));
    if (!cycles.book_settled()) {
      std::fprintf(stderr, "cycle %d: the address book's refresh never ended\n", cycle);
      return 1;
    }
    print_memory("signed out", cycle);
  }
  return 0;
}
