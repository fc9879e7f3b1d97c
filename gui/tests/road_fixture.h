#pragma once

// The main view in a headless window over the real sign-in road: the
// program's TLS sign-in, bind and long poll against the bench's simulator.
// Tests derive from it and add what they watch (the tray, a conversation).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include "base/core_links.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/scripted_message_boxes.h"
#include "signin/sign_in_slot.h"
#include "testing/gui_bench.h"
#include "testing/main_view_probe.h"

namespace TeGui::testing {

class road_fixture : public ::testing::Test {
 protected:
  road_fixture() : road(bench.core().open_road()) {
    TeGui::core().settings->delete_auto_login();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(&boxes);
  }
  ~road_fixture() override {
    for (auto& login : bench.core().road_logins()) login->join_worker();
    bench.pump();
    view.reset();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(nullptr);
  }

  // Opens the frame with the main view on its first page; the caller pumps.
  void open_main_view(engine::layout::Rect rect = {1520, 190, 350, 700}) {
    engine::host::WindowParams params;
    params.title = "Kilvo";
    params.rect = rect;
    frame = windows.create(params, [this](const engine::loop::Message& m) -> std::intptr_t {
      return view && view->handle(m) ? 1 : 0;
    });
    windows.show(frame, engine::host::ShowState::normal);
    main_view_seams seams = core_seams();
    seams.init_user_data = [](TeCore::Mdl::User&) {};  // no folder outside the bench's
    view = std::make_unique<main_view_probe>(windows, frame, bench.registry(), seams);
    view->create();
  }

  engine::page::PageView& page() { return *windows.page(frame); }
  engine::dom::Element find(std::string_view selector) {
    return engine::css::select_first(page().root(), selector);
  }
  int page_id() { return std::atoi(page().root().attribute("resource-id").c_str()); }

  // Pumps the loop until `done` holds; the core answers on its own threads.
  bool settle(const std::function<bool()>& done) { return bench.pump_until(done); }

  GuiBench bench;
  kilvo::dev::SessionRoad& road;
  engine::host::HeadlessWindowHost windows{bench.loop(), bench.page().resources(), bench.registry()};
  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  engine::loop::WindowId frame = 0;
  std::unique_ptr<main_view_probe> view;
};

}  // namespace TeGui::testing
