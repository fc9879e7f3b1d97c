// Real GTK windows on the X server named by DISPLAY (Xvfb with a window
// manager in the test command). Waits here are for the X server to answer,
// never for a timer of ours.
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/event_handler.h"
#include "engine/host/gtk/gtk_desktop.h"
#include "engine/host/gtk/gtk_loop.h"
#include "engine/host/gtk/gtk_window_host.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "engine/testing/test_page.h"

namespace engine::host {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ENGINE_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs GTK and our loop until `done`, or a minute of the X server not answering (a loaded machine).
bool pump_until(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void settle() {
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* in = static_cast<std::istringstream*>(closure);
  return in->read(reinterpret_cast<char*>(data), length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

Pixels decode(const std::string& png) {
  std::istringstream in(png);
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_bytes, &in);
  Pixels p;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, data + y * stride + x * 4, 4);
        p.argb.push_back(v | 0xff000000u);
      }
    }
  }
  cairo_surface_destroy(s);
  return p;
}

// Share of pixels whose colour differs by more than `tolerance` in a channel.
double differing_share(const Pixels& a, const Pixels& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.argb.empty()) return 1.0;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.argb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      int ca = (a.argb[i] >> shift) & 0xff, cb = (b.argb[i] >> shift) & 0xff;
      if (std::abs(ca - cb) > tolerance) {
        ++differ;
        break;
      }
    }
  }
  return static_cast<double>(differ) / a.argb.size();
}

struct Log : events::EventHandler {
  std::vector<std::string> lines;
  bool on_mouse(const dom::Element& self, events::MouseEvent& e) override {
    if (!e.sinking() && (e.cmd == events::kMouseDown || e.cmd == events::kMouseUp))
      lines.push_back(self.attribute("id") + (e.cmd == events::kMouseDown ? " down" : " up"));
    return false;
  }
  bool on_key(const dom::Element&, events::KeyEvent& e) override {
    if (!e.sinking() && e.cmd == events::kKeyChar) {
      gchar utf8[8] = {};
      g_unichar_to_utf8(e.key_code, utf8);
      typed += utf8;
    }
    return false;
  }
  std::string typed;
};

// The GLib source alone: a worker's post and send wake the main context,
// a window timer fires, and run returns the quit code.
TEST(GtkLoopTest, WorkersWakeTheMainContextAndTimersFire) {
  GtkLoop loop;
  std::vector<std::string> heard;
  WindowId w = loop.create_window([&](const loop::Message& m) -> std::intptr_t {
    if (m.message == loop::kTimerMessage) {
      heard.push_back("timer");
      loop.kill_timer(m.window, m.wparam);
      loop.quit(7);
      return 0;
    }
    heard.push_back("msg " + std::to_string(m.wparam));
    return 40 + static_cast<std::intptr_t>(m.wparam);
  });
  std::intptr_t answer = 0;
  std::thread worker([&] {
    loop.post({w, loop::kUserMessage, 1, 0});
    answer = loop.send({w, loop::kUserMessage, 2, 0});
    loop.post_task([&] { loop.set_timer(w, 3, 5); });
  });
  EXPECT_EQ(loop.run(), 7);
  worker.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(heard, (std::vector<std::string>{"msg 1", "msg 2", "timer"}));
}

class GtkHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // GDK's simulated input is sent as core X events, which only a GDK
    // that listens for core events (not XInput 2) receives.
    g_setenv("GDK_CORE_DEVICE_EVENTS", "1", TRUE);
    if (!init_gtk_on_x11()) GTEST_SKIP() << "no X display";
    testing::pin_test_fonts();
  }
  void SetUp() override {
    if (!gdk_display_get_default()) GTEST_SKIP() << "no X display";
  }
  void TearDown() override { settle(); }

  WindowId open_page(const std::string& html, layout::Rect rect,
                     std::vector<std::string>* messages = nullptr) {
    WindowParams params;
    params.title = "test";
    params.rect = rect;
    WindowId w = host_.create(params, [messages](const loop::Message& m) -> std::intptr_t {
      if (messages && m.message == kSizeMessage)
        messages->push_back(std::to_string(m.lparam & 0xffff) + "x" + std::to_string(m.lparam >> 16));
      return 0;
    });
    host_.page(w)->load_html(html);
    host_.show(w, ShowState::normal);
    EXPECT_TRUE(pump_until([&] { return framed_and_painted(w, rect); }))
        << "the window never had its frame of " << rect.width << "x" << rect.height
        << " and a page painted to fit it";
    settle();
    return w;
  }

  // The window manager frames a window after its first paint, and the client
  // area then shrinks so that the frame keeps the size asked for. A screenshot
  // taken before the page is painted again shows the first paint, cut. So a
  // page is open once the frame has its size, the client area as the X
  // server has it is the one GTK gave the page, and the page has been painted
  // since it was laid out there.
  bool framed_and_painted(WindowId w, layout::Rect rect) {
    GtkWidget* window = host_.gtk_window(w);
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (!gdk || !gtk_widget_get_mapped(window) || host_.paint_count(w) == 0) return false;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_geometry(gdk, &x, &y, &width, &height);  // asks the X server
    GtkAllocation area;
    gtk_widget_get_allocation(host_.drawing_area(w), &area);
    const layout::PageLayout& layout = host_.page(w)->layout();
    return frame.width == rect.width && frame.height == rect.height && area.width == width &&
           area.height == height && layout.viewport() == layout::Size{width, height} && !layout.needs_paint();
  }

  dom::Element by_id(WindowId w, const std::string& id) {
    return css::select_first(host_.page(w)->root(), "#" + id);
  }
  layout::Rect box_of(WindowId w, const char* id) {
    return host_.page(w)->layout().box(by_id(w, id)).value_or(layout::Rect{});
  }

  GdkWindow* area_window(WindowId w) { return gtk_widget_get_window(host_.drawing_area(w)); }
  void tap_key(WindowId w, guint key, GdkModifierType mods = GdkModifierType(0)) {
    ASSERT_TRUE(gdk_test_simulate_key(area_window(w), -1, -1, key, mods, GDK_KEY_PRESS));
    ASSERT_TRUE(gdk_test_simulate_key(area_window(w), -1, -1, key, mods, GDK_KEY_RELEASE));
  }
  void click_at(WindowId w, int x, int y, guint button = 1) {
    ASSERT_TRUE(gdk_test_simulate_button(area_window(w), x, y, button, GdkModifierType(0), GDK_BUTTON_PRESS));
    ASSERT_TRUE(
        gdk_test_simulate_button(area_window(w), x, y, button, GdkModifierType(0), GDK_BUTTON_RELEASE));
  }
  void click(WindowId w, const char* id) {
    layout::Rect box = box_of(w, id);
    click_at(w, box.x + box.width / 2, box.y + box.height / 2);
  }
  // Waits until what the input changed is on the screen: the window has
  // painted every change the page noticed since.
  bool shown(WindowId w) {
    bool painted = pump_until([&] { return !host_.page(w)->layout().needs_paint(); });
    settle();
    return painted;
  }
  // The window's pixels against the engine's own image of a page: the same
  // view, or a reference page made to the state the window should be in.
  // ENGINE_SHOT_DIR keeps the screenshots for a person to look at.
  double differs_from(WindowId w, page::PageView& reference) {
    layout::Size size = host_.page(w)->layout().viewport();
    std::string shot = capture_png(host_.drawing_area(w));
    if (const char* dir = std::getenv("ENGINE_SHOT_DIR")) {
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary) << shot;
    }
    return differing_share(decode(shot), decode(paint::render_to_png(reference, size.width, size.height)),
                           24);
  }

  GtkLoop loop_;
  dom::Resources resources_;
  GtkWindowHost host_{loop_, resources_};
};

TEST_F(GtkHostTest, TheWindowShowsWhatTheEnginePaints) {
  std::string page = fixture("paint/form.html");
  // The rectangle is the outer frame: the window manager's frame included.
  WindowId w = open_page(page, {40, 40, 420, 320});
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(host_.gtk_window(w)), &frame);
  EXPECT_EQ(frame.width, 420);
  EXPECT_EQ(frame.height, 320);
  std::string shot = capture_png(host_.drawing_area(w));
  ASSERT_FALSE(shot.empty());

  Pixels a = decode(shot);
  testing::TestPage reference;
  reference.load(page);
  Pixels b = decode(paint::render_to_png(reference.view(), a.width, a.height));
  EXPECT_GT(a.width, 400);
  EXPECT_GT(a.height, 280);
  EXPECT_LT(differing_share(a, b, 24), 0.005);
}

// What the X server shows of a new window before the page is painted in it:
// read at the window's first draw, before the painting reaches the screen.
// White, as the page is painted on, never the black of no background.
TEST_F(GtkHostTest, ANewWindowIsWhiteBeforeItsFirstPaint) {
  WindowParams params;
  params.title = "before paint";
  params.rect = {60, 60, 300, 200};
  WindowId w = host_.create(params, [](const loop::Message&) -> std::intptr_t { return 0; });
  host_.page(w)->load_html("<html><body><p>text</p></body></html>");
  struct FirstDraw {
    bool seen = false;
    int dark = 0, pixels = 0;
  } first;
  // The frame's own draw handlers run before its content is drawn.
  auto look = +[](GtkWidget* frame, cairo_t*, gpointer data) -> gboolean {
    auto* seen = static_cast<FirstDraw*>(data);
    if (seen->seen) return FALSE;
    seen->seen = true;
    GtkAllocation a;
    gtk_widget_get_allocation(frame, &a);
    GdkPixbuf* shown = gdk_pixbuf_get_from_window(gtk_widget_get_window(frame), 0, 0, a.width, a.height);
    if (!shown) return FALSE;
    const int channels = gdk_pixbuf_get_n_channels(shown), stride = gdk_pixbuf_get_rowstride(shown);
    const guchar* bytes = gdk_pixbuf_get_pixels(shown);
    for (int y = 0; y < a.height; y += 4)
      for (int x = 0; x < a.width; x += 4) {
        const guchar* p = bytes + y * stride + x * channels;
        ++seen->pixels;
        if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++seen->dark;
      }
    g_object_unref(shown);
    return FALSE;
  };
  g_signal_connect(host_.gtk_window(w), "draw", G_CALLBACK(look), &first);
  host_.show(w, ShowState::normal);
  ASSERT_TRUE(pump_until([&] { return first.seen; })) << "the window was never drawn";
  g_signal_handlers_disconnect_by_data(host_.gtk_window(w), &first);
  ASSERT_GT(first.pixels, 0) << "nothing could be read from the screen";
  EXPECT_LT(first.dark, first.pixels / 100)
      << first.dark << " of " << first.pixels << " dark before the paint";
  host_.destroy(w);
}

TEST_F(GtkHostTest, AClickAtAnElementReachesItsHandler) {
  WindowId w = open_page(
      "<body><div #pad style='height:80px'></div><div #target style='height:40px;width:120px'>x</div></body>",
      {60, 60, 300, 200});
  Log log;
  auto* view = host_.page(w);
  view->attach_handler(by_id(w, "target"), &log, events::kMouseGroup);
  layout::Rect box = box_of(w, "target");
  GdkWindow* window = gtk_widget_get_window(host_.drawing_area(w));
  int x = box.x + box.width / 2, y = box.y + box.height / 2;
  ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
  ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
  EXPECT_TRUE(pump_until([&] { return log.lines.size() >= 2; }));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"target down", "target up"}));
  view->detach_handler(by_id(w, "target"), &log);
}

TEST_F(GtkHostTest, TypedTextAndInputMethodCommitsReachTheFocusedEditor) {
  WindowId w = open_page("<body><input #edit type=text></body>", {80, 80, 300, 120});
  Log log;
  auto* view = host_.page(w);
  auto edit = by_id(w, "edit");
  view->attach_handler(edit, &log, events::kKeyGroup);
  host_.activate(w);
  gtk_widget_grab_focus(host_.drawing_area(w));
  view->set_focus(edit);
  GdkWindow* window = gtk_widget_get_window(host_.drawing_area(w));
  for (guint key : {GDK_KEY_H, GDK_KEY_i}) {
    GdkModifierType mods = key == GDK_KEY_H ? GDK_SHIFT_MASK : GdkModifierType(0);
    ASSERT_TRUE(gdk_test_simulate_key(window, -1, -1, key, mods, GDK_KEY_PRESS));
    ASSERT_TRUE(gdk_test_simulate_key(window, -1, -1, key, mods, GDK_KEY_RELEASE));
  }
  EXPECT_TRUE(pump_until([&] { return log.typed.size() >= 2; }));
  // What a Chinese input method hands over once the user picks the characters.
  g_signal_emit_by_name(host_.input_method(w), "commit", "中文");
  EXPECT_EQ(log.typed, "Hi中文");
  view->detach_handler(edit, &log);
}

// "abc", Left, "." and "," typed on the keyboard: punctuation comes with no
// key-down of ours and the arrow with no char, and none of it is lost. The
// window shows it at once: its pixels are those of a page holding "ab.,c"
// with the caret after the comma.
TEST_F(GtkHostTest, TypedTextShowsAtOnceWithNothingLostAfterAnArrow) {
  const std::string page = "<body style='margin:10px'><input #edit style='width:200px'></body>";
  WindowId w = open_page(page, {80, 80, 300, 80});
  auto* view = host_.page(w);
  host_.activate(w);
  gtk_widget_grab_focus(host_.drawing_area(w));
  click(w, "edit");
  for (guint key : {GDK_KEY_a, GDK_KEY_b, GDK_KEY_c, GDK_KEY_Left, GDK_KEY_period, GDK_KEY_comma})
    tap_key(w, key);
  EXPECT_TRUE(pump_until([&] { return controls::value_text(by_id(w, "edit")) == "ab.,c"; }))
      << controls::value_text(by_id(w, "edit"));
  ASSERT_TRUE(shown(w));

  testing::TestPage reference;
  reference.load(page);
  dom::Element edit = reference.find("#edit");
  controls::set_value(edit, std::string("ab.,c"));
  controls::TextRange caret{4, 4};
  events::MethodCall select{controls::kMethodSetSelection, {}, &caret, {}};
  reference.view().call_method(edit, select);
  reference.focus(edit);
  EXPECT_LT(differs_from(w, reference.view()), 0.003) << "the screen shows ab.,c";
  EXPECT_LT(differs_from(w, *view), 0.003);
}

TEST_F(GtkHostTest, AClickedCheckBoxShowsItsMark) {
  const std::string page =
      "<body style='margin:10px'><input type=checkbox #box><span>记住密码</span>"
      "<p><button type=checkbox #labelled>自动登录</button></p></body>";
  WindowId w = open_page(page, {80, 80, 240, 90});
  std::string before = capture_png(host_.drawing_area(w));
  click(w, "box");
  click(w, "labelled");
  EXPECT_TRUE(pump_until([&] { return by_id(w, "labelled").has_state(dom::kStateChecked); }));
  ASSERT_TRUE(shown(w));
  EXPECT_TRUE(by_id(w, "box").has_state(dom::kStateChecked));
  EXPECT_GT(differing_share(decode(before), decode(capture_png(host_.drawing_area(w))), 24), 0.001);
  EXPECT_LT(differs_from(w, *host_.page(w)), 0.003) << "the marks are on the screen";
}

// The sign-in page: a click into the account box, then one into the
// password box, and what is typed lands in the password box.
TEST_F(GtkHostTest, SignInPageTypesIntoThePasswordBoxClickedLast) {
  for (const char* sheet : {"core", "master", "override"})
    resources_.add(sheet, "css", fixture(std::string("../../../gui/resources/css/") + sheet + ".css"));
  WindowId w = open_page(fixture("../../../gui/resources/pages/1000.html"), {60, 60, 340, 460});
  host_.activate(w);
  gtk_widget_grab_focus(host_.drawing_area(w));
  click(w, "text-phone");
  tap_key(w, GDK_KEY_1);
  EXPECT_TRUE(pump_until([&] { return controls::value_text(by_id(w, "text-phone")) == "1"; }));
  click(w, "text-password");
  EXPECT_TRUE(pump_until([&] { return host_.page(w)->focus() == by_id(w, "text-password"); }));
  for (guint key : {GDK_KEY_p, GDK_KEY_w}) tap_key(w, key);
  EXPECT_TRUE(pump_until([&] { return controls::value_text(by_id(w, "text-password")) == "pw"; }))
      << controls::value_text(by_id(w, "text-password"));
  EXPECT_EQ(controls::value_text(by_id(w, "text-phone")), "1") << "nothing typed in clear";
  ASSERT_TRUE(shown(w));
  EXPECT_LT(differs_from(w, *host_.page(w)), 0.003);
}

constexpr std::string_view kListPage = R"(<html><head><style>
body { margin: 8px; font-size: 13px }
select { width: 120px; height: 22px }
popup { background: white; border: 1px solid #666 }
option { display: block; padding: 2px 6px }
.row { height: 22px; border-bottom: 1px solid #ddd; context-menu: selector(#menu) }
menu { background: #ffe; border: 1px solid #888 } li { display: block; padding: 3px 10px }
</style></head><body>
<select #kind><option>Mobile</option><option #home>Home</option><option>Office</option></select>
<div .row #r1>first</div><div .row #r2>second</div><div .row #r3>third</div>
<menu .context #menu><li #open>Open</li><li>Delete</li></menu>
</body></html>)";

TEST_F(GtkHostTest, ASelectOpensOnAClickAndAnOptionIsChosen) {
  WindowId w = open_page(std::string(kListPage), {60, 60, 260, 200});
  auto* view = host_.page(w);
  dom::Element list = css::select_first(by_id(w, "kind"), "popup");
  click(w, "kind");
  EXPECT_TRUE(pump_until([&] { return view->is_popup_shown(list); }));
  ASSERT_TRUE(shown(w));
  EXPECT_LT(differs_from(w, *view), 0.003) << "the open list is on the screen";
  layout::Rect home = box_of(w, "home");
  EXPECT_GT(home.y, box_of(w, "kind").bottom());
  click(w, "home");
  EXPECT_TRUE(pump_until([&] { return controls::value_text(by_id(w, "kind")) == "Home"; }));
  EXPECT_FALSE(view->is_popup_shown(list));
}

TEST_F(GtkHostTest, AContextMenuOpensAtThePointer) {
  WindowId w = open_page(std::string(kListPage), {60, 60, 260, 200});
  auto* view = host_.page(w);
  layout::Rect r1 = box_of(w, "r1"), r2 = box_of(w, "r2");
  click_at(w, r2.x + 50, r2.y + 8, 3);
  EXPECT_TRUE(pump_until([&] { return view->is_popup_shown(by_id(w, "menu")); }));
  ASSERT_TRUE(shown(w));
  layout::Rect menu = box_of(w, "menu");
  EXPECT_EQ(menu.x, r2.x + 50);
  EXPECT_EQ(menu.y, r2.y + 8);
  EXPECT_EQ(box_of(w, "r1"), r1);
  EXPECT_EQ(box_of(w, "r2"), r2) << "the rows did not move";
  EXPECT_LT(differs_from(w, *view), 0.003);
}

TEST_F(GtkHostTest, TheCursorFollowsWhatIsUnderTheMouse) {
  WindowId w = open_page(
      "<body><p #plain style='height:30px'>text</p><a #link href='http://example.test/' "
      "style='display:block;height:30px'>link</a><input #field type=text "
      "style='display:block;height:30px'></body>",
      {120, 120, 300, 200});
  GdkWindow* window = gtk_widget_get_window(host_.drawing_area(w));
  for (auto [id, cursor] : {std::pair{"link", "pointer"}, {"field", "text"}, {"plain", "default"}}) {
    layout::Rect box = box_of(w, id);
    GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
    motion->motion.window = GDK_WINDOW(g_object_ref(window));
    motion->motion.x = box.x + 3;
    motion->motion.y = box.y + box.height / 2;
    gdk_event_set_device(motion,
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(motion);
    gdk_event_free(motion);
    EXPECT_EQ(host_.cursor(w), cursor) << id;
  }
}

TEST_F(GtkHostTest, TheClipboardCarriesText) {
  set_clipboard_text("复制 copy");
  EXPECT_EQ(clipboard_text(), "复制 copy");
}

TEST_F(GtkHostTest, AResizeLaysOutAgainAndSendsASizeEvent) {
  std::vector<std::string> sizes;
  WindowId w = open_page("<body><p>resize</p></body>", {100, 100, 300, 200}, &sizes);
  sizes.clear();
  gtk_window_resize(GTK_WINDOW(host_.gtk_window(w)), 360, 240);
  EXPECT_TRUE(pump_until([&] { return !sizes.empty() && sizes.back() == "360x240"; }));
  EXPECT_EQ(host_.page(w)->layout().viewport(), (layout::Size{360, 240}));
}

TEST_F(GtkHostTest, TheTrayMenuHoldsTheItemsTheProgramGives) {
  GtkTrayIcon tray(resources_);
  ASSERT_TRUE(tray.install({{},
                            [] {
                              return std::vector<MenuItem>{{57601, "打开主窗口", false, false, true},
                                                           {0, "", true},
                                                           {40001, "登出", false, true},
                                                           {57665, "退出"}};
                            },
                            {},
                            {}}));
  GtkWidget* menu = tray.build_menu();
  ASSERT_NE(menu, nullptr);
  auto items = GtkTrayIcon::items_of(menu);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], (MenuItem{57601, "打开主窗口", false, false, true}));
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2], (MenuItem{40001, "登出", false, true, false}));
  EXPECT_EQ(items[3], (MenuItem{57665, "退出"}));
}

// The test display runs a window manager and no notification area; a window
// that claims the area's selection stands for one that starts and ends.
TEST_F(GtkHostTest, TheTrayIconCountsAsShownOnlyWhileANotificationAreaRuns) {
  GtkTrayIcon tray(resources_);
  ASSERT_TRUE(tray.install({}));
  ASSERT_FALSE(tray.shown()) << "a notification area already runs on this display";

  const std::string name = "_NET_SYSTEM_TRAY_S0";  // the test display has one screen
  GtkWidget* area = gtk_invisible_new();
  gtk_widget_realize(area);
  ASSERT_TRUE(gdk_selection_owner_set(gtk_widget_get_window(area), gdk_atom_intern(name.c_str(), FALSE),
                                      GDK_CURRENT_TIME, FALSE));
  gdk_display_sync(gdk_display_get_default());
  EXPECT_TRUE(tray.shown());

  gtk_widget_destroy(area);
  gdk_display_sync(gdk_display_get_default());
  EXPECT_FALSE(tray.shown());
}

TEST_F(GtkHostTest, AToastSitsAtTheBottomRightOfTheWorkArea) {
  layout::Rect work = host_.work_area(0);
  ASSERT_GT(work.width, 0);
  WindowParams params;
  params.rect = {work.right() - 200 - 5, work.bottom() - 80 - 5, 200, 80};
  params.style = {false, false, true, true};
  WindowId toast = host_.create(params);
  host_.page(toast)->load_html("<body>toast</body>");
  host_.show(toast, ShowState::shown_no_activate);
  GtkWindow* gw = GTK_WINDOW(host_.gtk_window(toast));
  EXPECT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gw)); }));
  settle();
  GdkRectangle frame;
  EXPECT_TRUE(pump_until([&] {
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(gw)), &frame);
    return frame.x == params.rect.x && frame.y == params.rect.y;
  })) << frame.x
      << "," << frame.y;
  EXPECT_EQ(frame.x + frame.width, work.right() - 5);
  EXPECT_EQ(frame.y + frame.height, work.bottom() - 5);
  EXPECT_FALSE(gtk_window_get_decorated(gw));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(gw));
  EXPECT_NE(host_.active_window(), toast);
}

// A window mapped minimised must not take the focus from the one the user is in.
TEST_F(GtkHostTest, AWindowMappedMinimisedLeavesTheFocusWhereItWas) {
  WindowId front = open_page("<body>front</body>", {40, 40, 240, 160});
  GtkWindow* front_window = GTK_WINDOW(host_.gtk_window(front));
  gtk_window_present(front_window);
  ASSERT_TRUE(pump_until([&] { return gtk_window_is_active(front_window); }));
  int focus_lost = 0;
  gulong watch =
      g_signal_connect_swapped(front_window, "focus-out-event", G_CALLBACK(+[](int* lost) -> gboolean {
                                 ++*lost;
                                 return FALSE;
                               }),
                               &focus_lost);
  WindowParams params;
  params.title = "later";
  params.rect = {80, 80, 240, 160};
  WindowId later = host_.create(params);
  host_.page(later)->load_html("<body>later</body>");
  host_.show(later, ShowState::minimized);
  GtkWidget* later_widget = host_.gtk_window(later);
  EXPECT_TRUE(pump_until([&] {
    GdkWindow* w = gtk_widget_get_window(later_widget);
    return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED);
  }));
  settle();
  g_signal_handler_disconnect(front_window, watch);
  EXPECT_EQ(focus_lost, 0) << "not even for a moment";
  EXPECT_TRUE(gtk_window_is_active(front_window));
  EXPECT_FALSE(gtk_window_is_active(GTK_WINDOW(later_widget)));
  EXPECT_EQ(host_.active_window(), front);
}

// A context menu opened near the window's right edge does not fit in the
// window: it shows whole in a popup window beside it, inside the work area,
// and choosing an item there reaches the page.
TEST_F(GtkHostTest, AMenuNearTheRightEdgeShowsWholeInAPopupWindow) {
  layout::Rect work = host_.work_area(0);
  layout::Rect frame{work.right() - 420, work.y + 100, 300, 160};
  WindowId w = open_page(R"(<html><head><style>
#spot { context-menu: selector(#menu); margin-left: 260px; width: 30px; height: 30px; background: #ddd }
menu.context { width: 180px; background: #3060c0; color: white; padding: 4px }
</style></head><body><div #spot></div>
<menu .context #menu><li #first>第一项</li><li #second>第二项</li><li #third>第三项</li></menu></body></html>)",
                         frame);
  struct Items : events::EventHandler {
    Items() : EventHandler(events::kBehaviorGroup) {}
    bool on_event(const dom::Element&, events::BehaviorEvent& e) override {
      if (!e.sinking() && e.cmd == events::kMenuItemClick) chosen = e.target.attribute("id");
      return false;
    }
    std::string chosen;
  } items;
  auto* view = host_.page(w);
  view->attach_handler(view->root(), &items, events::kBehaviorGroup);
  layout::Rect spot = box_of(w, "spot");
  GdkWindow* window = gtk_widget_get_window(host_.drawing_area(w));
  int x = spot.x + spot.width - 2, y = spot.y + 10;
  ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 3, GdkModifierType(0), GDK_BUTTON_PRESS));
  ASSERT_TRUE(gdk_test_simulate_button(window, x, y, 3, GdkModifierType(0), GDK_BUTTON_RELEASE));
  ASSERT_TRUE(pump_until([&] {
    auto popups = host_.popup_windows(w);
    return popups.size() == 1 && gtk_widget_get_mapped(popups[0]);
  }));
  settle();
  GtkWidget* popup = host_.popup_windows(w)[0];
  int px = 0, py = 0;
  gdk_window_get_origin(gtk_widget_get_window(popup), &px, &py);
  int width = gtk_widget_get_allocated_width(popup);
  int client_x = 0, client_y = 0;
  gdk_window_get_origin(window, &client_x, &client_y);
  EXPECT_GT(px + width, client_x + frame.width) << "it reaches past the window's right edge";
  EXPECT_LE(px + width, work.right()) << "and stays inside the work area";
  EXPECT_EQ(width, 188);

  // What the popup window shows is the menu, whole: its colour from edge to
  // edge, once the popup has painted (until then the X server shows its
  // background).
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(popup));
  Pixels shot;
  EXPECT_TRUE(pump_until([&] {
    shot = decode(capture_png(area));
    if (shot.width != width) return false;
    for (int at : {1, width / 2, width - 2})
      if ((shot.argb[static_cast<std::size_t>(at)] & 0xffffff) != 0x3060c0u) return false;
    return true;
  })) << "the popup window never showed the menu's colour from edge to edge";
  ASSERT_EQ(shot.width, width);
  if (const char* dir = std::getenv("ENGINE_SHOT_DIR")) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* all =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    gdk_pixbuf_save(all, (std::string(dir) + "/menu_near_right_edge.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(all);
  }

  GdkWindow* popup_window = gtk_widget_get_window(area);
  int item_y = 4 + 8;  // inside the first line of the menu
  ASSERT_TRUE(
      gdk_test_simulate_button(popup_window, 20, item_y + 20, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
  ASSERT_TRUE(
      gdk_test_simulate_button(popup_window, 20, item_y + 20, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
  EXPECT_TRUE(pump_until([&] { return !items.chosen.empty() && host_.popup_windows(w).empty(); }));
  EXPECT_EQ(items.chosen, "second");
  view->detach_handler(view->root(), &items);
}

// A dialog runs GTK's nested loop: the engine's queue keeps running inside
// it, with posts to windows other than the modal one held until it ends.
TEST_F(GtkHostTest, AMessageDialogKeepsTheOwnersMessagesFlowingAndHoldsTheOthers) {
  std::vector<std::string> heard;
  auto record = [&heard](const std::string& name) {
    return [&heard, name](const loop::Message& m) -> std::intptr_t {
      if (m.message == loop::kUserMessage) heard.push_back(name);
      return 0;
    };
  };
  WindowId owner = host_.create({0, "owner", {50, 50, 200, 120}, {}, {}, {}, nullptr}, record("owner"));
  WindowId other = host_.create({0, "other", {300, 50, 200, 120}, {}, {}, {}, nullptr}, record("other"));
  host_.show(owner, ShowState::normal);
  struct Answer {
    std::vector<std::string>* heard;
    std::vector<std::string> seen;
  } answer{&heard, {}};
  // Answers "yes" once the owner's message has arrived inside the dialog's loop.
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* a = static_cast<Answer*>(data);
        if (a->heard->empty()) return G_SOURCE_CONTINUE;
        a->seen = *a->heard;
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
          if (GTK_IS_MESSAGE_DIALOG(l->data)) gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_YES);
        }
        g_list_free(windows);
        return G_SOURCE_REMOVE;
      },
      &answer);

  loop_.enter_modal(owner);
  loop_.post({other, loop::kUserMessage, 0, 0});
  loop_.post({owner, loop::kUserMessage, 0, 0});
  DialogAnswer got = run_message_dialog(GTK_WINDOW(host_.gtk_window(owner)), "确定删除 x?", "删除",
                                        DialogIcon::warning, DialogButtons::yes_no);
  loop_.leave_modal();
  EXPECT_EQ(got, DialogAnswer::yes);
  EXPECT_EQ(answer.seen, (std::vector<std::string>{"owner"}));
  EXPECT_TRUE(pump_until([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"owner", "other"}));
}

// The icon names of the images inside a widget, depth first.
void collect_icons(GtkWidget* widget, std::vector<std::string>& icons) {
  if (GTK_IS_IMAGE(widget) && gtk_widget_get_visible(widget)) {
    const gchar* name = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
    if (name) icons.push_back(name);
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l; l = l->next) collect_icons(GTK_WIDGET(l->data), icons);
  g_list_free(children);
}

// A program names the buttons in its own language; without names the
// toolkit's own stand, "yes" on the right and the default either way. A
// warning shows the warning icon.
TEST_F(GtkHostTest, AMessageDialogNamesItsButtonsAsTheProgramAsks) {
  struct Seen {
    std::vector<std::string> labels;
    int default_response = 0;
    std::vector<std::string> icons;
  } seen;
  g_timeout_add(
      10,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Seen*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
          if (!GTK_IS_MESSAGE_DIALOG(l->data)) continue;
          GtkDialog* dialog = GTK_DIALOG(l->data);
          for (gint response : {GTK_RESPONSE_NO, GTK_RESPONSE_YES}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
            s->labels.push_back(button ? gtk_button_get_label(GTK_BUTTON(button)) : "");
          }
          collect_icons(GTK_WIDGET(dialog), s->icons);
          GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
          s->default_response = focus ? gtk_dialog_get_response_for_widget(dialog, focus) : 0;
          gtk_dialog_response(dialog, GTK_RESPONSE_NO);
        }
        g_list_free(windows);
        return s->labels.empty() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      &seen);
  DialogAnswer got =
      run_message_dialog(nullptr, "确定删除 x?", "删除", DialogIcon::warning, DialogButtons::yes_no,
                         {.yes = "是(_Y)", .no = "否(_N)", .ok = "确定"});
  EXPECT_EQ(got, DialogAnswer::no);
  EXPECT_EQ(seen.labels, (std::vector<std::string>{"否(_N)", "是(_Y)"}));
  EXPECT_EQ(seen.default_response, GTK_RESPONSE_YES);
  EXPECT_EQ(seen.icons, (std::vector<std::string>{kWarningIconName}));
}

}  // namespace
}  // namespace engine::host
