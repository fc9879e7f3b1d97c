// Web pages in a page window: failure is the transfer's status, the retry
// link loads again, and a web document binds none of the program's
// behaviors but "register-ctrl".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "painted_image.h"
#include "tecore/transport/service_settings.h"
#include "testing/gui_bench.h"
#include "views/html_window.h"
#include "views/page_loading.h"

namespace TeGui {
namespace {

using namespace engine::events;

class bind_probe : public Behavior {
 public:
  bind_probe(std::string name, BehaviorRegistry& registry, std::vector<std::string>& log)
      : Behavior(std::move(name), kBehaviorGroup, registry), log_(log) {}
  void attached(const engine::dom::Element&) override { log_.push_back(name()); }

 private:
  std::vector<std::string>& log_;
};

class HtmlView : public ::testing::Test {
 protected:
  void open(fetch_result answer) {
    answers.push_back(std::move(answer));
    window = web.dialog().create(0, {0, 0, 400, 500});
    settle();
  }
  void settle() { ASSERT_TRUE(bench.settle("the page's load")); }
  engine::page::PageView& page() { return bench.page(window); }
  bool shows(std::string_view selector) {
    return engine::css::select_first(page().root(), selector).is_valid();
  }
  void click_retry() {
    page().send_event(engine::css::select_first(page().root(), "a[linkid]"), kHyperlinkClick);
  }

  testing::GuiBench bench;
  std::vector<std::string> bound;
  bind_probe settings{"settings-ctrl", bench.registry(), bound};
  bind_probe contacts{"contact-edit-control", bench.registry(), bound};
  bind_probe reg{"register-ctrl", bench.registry(), bound};
  std::vector<fetch_result> answers;
  std::vector<std::string> urls;
  // The simulator serves no web pages to this bench: the fetch is answered
  // here, with the signature of the real one.
  html_window web{bench.windows(), bench.registry(), "http://example.test/register",
                  [this](const std::string& url, const std::atomic<bool>&) {
                    urls.push_back(url);
                    return answers.at(urls.size() - 1);
                  }};
  engine::loop::WindowId window = 0;
};

TEST_F(HtmlView, WebDocumentBindsOnlyTheRegistrationControl) {
  open({200, R"(<html><head><title>注册</title>
                <style>#a { behavior: settings-ctrl; } #b { behavior: contact-edit-control; }
                       #c { behavior: register-ctrl settings-ctrl; }</style></head>
                <body><div #a/><div #b/><form #c/></body></html>)"});
  EXPECT_TRUE(shows("#c"));
  EXPECT_EQ(bound, (std::vector<std::string>{"register-ctrl"}));
  EXPECT_EQ(bench.windows().title(window), "注册");
}

// The window's title is the shown page's: the web page's, the not-found
// page's when the address fails; a page without a title keeps the last.
TEST_F(HtmlView, FailureIsTheStatusAndTheRetryLinkLoadsAgain) {
  open({200, "<html><head><title>注册</title></head><body #first/></html>"});
  EXPECT_EQ(bench.windows().title(window), "注册");
  answers.push_back({200, "<html><body><p #plain>no title here</p></body></html>"});
  answers.push_back({404, "<html><head><title>Not here</title></head></html>"});
  answers.push_back({0, ""});
  answers.push_back({200, "<html><head><title>Back</title></head><body #back/></html>"});
  web.dialog().view()->load_url();
  settle();
  EXPECT_TRUE(shows("#plain"));  // a page without a title is still a page
  EXPECT_EQ(bench.windows().title(window), "注册");

  web.dialog().view()->load_url();
  settle();
  ASSERT_TRUE(shows("a[linkid]"));  // the page-not-found page
  EXPECT_EQ(bench.windows().title(window), "Page not found");

  click_retry();
  settle();
  EXPECT_TRUE(shows("a[linkid]"));  // no answer at all
  EXPECT_EQ(bench.windows().title(window), "Page not found");
  click_retry();
  settle();
  EXPECT_TRUE(shows("#back"));
  EXPECT_EQ(bench.windows().title(window), "Back");
  EXPECT_EQ(urls.size(), 5u);
}

TEST_F(HtmlView, CloseWindowFromThePageClosesItsWindow) {
  open({200, "<html><head><title>t</title></head><body><p #done/></body></html>"});
  MethodCall call{engine::controls::kMethodNamed, "close-window", nullptr, {}};
  EXPECT_TRUE(page().call_method(engine::css::select_first(page().root(), "#done"), call));
  bench.pump();
  EXPECT_FALSE(bench.windows().exists(window));
  EXPECT_FALSE(bench.loop().quit_requested());
}

// A fetch that hangs (a server that never answers, a fetch deaf to the
// stop) never holds the window: it closes at once, and the late answer
// finds nothing to show.
TEST(HtmlViewWaits, ClosingTheWindowNeverWaitsForTheFetch) {
  testing::GuiBench bench;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  std::atomic<bool> fetching{false};
  html_window web{bench.windows(), bench.registry(), "http://example.test/register",
                  [&](const std::string&, const std::atomic<bool>&) {
                    fetching = true;
                    answered.wait_for(std::chrono::seconds(60));
                    fetching = false;
                    return fetch_result{200, "<html><body #late/></html>"};
                  }};
  const engine::loop::WindowId window = web.dialog().create(0, {0, 0, 400, 500});
  ASSERT_TRUE(bench.pump_until([&] { return fetching.load(); }));
  web.dialog().destroy();
  EXPECT_FALSE(bench.windows().exists(window));
  EXPECT_TRUE(fetching) << "the window waited for the fetch";
  answer.set_value();
  EXPECT_TRUE(bench.settle("the late answer"));
}

TEST(MediaType, HighContrastThemesByName) {
  for (const char* theme : {"HighContrast", "HighContrastInverse", "Adwaita:highcontrast"})
    EXPECT_TRUE(is_high_contrast_theme(theme)) << theme;
  for (const char* theme : {"", "Adwaita", "Adwaita-dark", "Contrast"})
    EXPECT_FALSE(is_high_contrast_theme(theme)) << theme;
}

TEST(MediaType, FollowsTheThemeAtEachLoad) {
  set_theme_source([] { return std::string("HighContrast"); });
  unsetenv("GTK_THEME");
  EXPECT_EQ(current_media_type(), "contrast-screen");
  setenv("GTK_THEME", "Adwaita", 1);
  EXPECT_EQ(current_media_type(), "screen");
  unsetenv("GTK_THEME");
  set_theme_source({});
  EXPECT_EQ(current_media_type(), "screen");
}

// The registration page as the simulator's web port serves it, fetched for
// real at the address the core's web-page rule gives: its form binds the
// registration control.
TEST(HtmlViewOnTheSimulator, TheRegistrationPageLoadsFromTheWebPort) {
  testing::GuiBench bench;
  std::vector<std::string> bound;
  bind_probe reg{"register-ctrl", bench.registry(), bound};
  html_window web{bench.windows(), bench.registry(), TeCore::web_page_url("/register.php")};
  engine::loop::WindowId window = web.dialog().create(0, {0, 0, 400, 500});
  ASSERT_TRUE(bench.settle("the registration page"));
  EXPECT_EQ(bound, std::vector<std::string>{"register-ctrl"});
  EXPECT_FALSE(engine::css::select_first(bench.page(window).root(), "a[linkid=50]").is_valid())
      << "the page, not the failure page";
}

// The simulator's registration and password pages draw their buttons as
// buttons: framed and filled, not bare text on the page.
TEST(HtmlViewOnTheSimulator, TheWebPagesButtonsArePaintedAsButtons) {
  testing::GuiBench bench;
  for (const auto& [path, selector] : {std::pair<std::string, std::string>{"/register.php", "#finish"},
                                       {"/register.php", "#retry"},
                                       {"/reset_password.php", "#send"}}) {
    SCOPED_TRACE(path + " " + selector);
    html_window web{bench.windows(), bench.registry(), TeCore::web_page_url(path)};
    engine::loop::WindowId window = web.dialog().create(0, {0, 0, 400, 500});
    ASSERT_TRUE(bench.settle("the page's load"));
    engine::page::PageView& page = bench.page(window);
    engine::dom::Element button = engine::css::select_first(page.root(), selector);
    ASSERT_TRUE(button.is_valid());
    button.remove_attribute("collapsed");
    page.layout().set_viewport({400, 500});
    const auto box = page.layout().box(button, engine::layout::BoxArea::border, engine::layout::Origin::root);
    ASSERT_TRUE(box);
    testing::painted_image image(engine::paint::render_to_png(page, 400, 500));
    ASSERT_TRUE(image.ok());
    // Its frame on the left, its fill beside it: neither is the page's white.
    EXPECT_FALSE(image.shows(box->x, box->y + box->height / 2, 0xffffff)) << "no frame";
    EXPECT_FALSE(image.shows(box->x + 3, box->y + 2, 0xffffff)) << "no fill";
    EXPECT_GT(box->height, 18);
    web.dialog().destroy();
  }
}

}  // namespace
}  // namespace TeGui
