// Web pages in a page window: failure is the transfer's status, the retry
// link loads again, and a web document binds none of the program's
// behaviors but "register-ctrl".
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "app/behavior_registration.h"
#include "app/program_resources.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/loop/clock.h"
#include "engine/loop/headless_loop.h"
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
  void settle() {
    web.dialog().view()->finish_loading();
    loop.pump();
  }
  engine::page::PageView& page() { return *host.page(window); }
  bool shows(std::string_view selector) {
    return engine::css::select_first(page().root(), selector).is_valid();
  }
  void click_retry() {
    page().send_event(engine::css::select_first(page().root(), "a[linkid]"), kHyperlinkClick);
  }

  engine::loop::VirtualClock clock;
  engine::loop::HeadlessLoop loop{clock};
  engine::dom::Resources resources = program_resources();
  BehaviorRegistry registry;
  std::unique_ptr<behavior_set> behaviors = register_behaviors(registry);
  std::unique_ptr<behavior_set> runtime = runtime_behaviors(registry);
  std::vector<std::string> bound;
  bind_probe settings{"settings-ctrl", registry, bound};
  bind_probe contacts{"contact-edit-control", registry, bound};
  bind_probe reg{"register-ctrl", registry, bound};
  std::vector<fetch_result> answers;
  std::vector<std::string> urls;
  engine::host::HeadlessWindowHost host{loop, resources, registry};
  html_window web{host, registry, "http://example.test/register",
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
  EXPECT_EQ(host.title(window), "注册");
}

TEST_F(HtmlView, FailureIsTheStatusAndTheRetryLinkLoadsAgain) {
  open({200, "<html><body><p #plain>no title here</p></body></html>"});
  EXPECT_TRUE(shows("#plain"));  // a page without a title is still a page
  EXPECT_EQ(host.title(window), "Kilvo");

  answers.push_back({404, "<html><head><title>Not here</title></head></html>"});
  answers.push_back({0, ""});
  answers.push_back({200, "<html><head><title>Back</title></head><body #back/></html>"});
  web.dialog().view()->load_url();
  settle();
  ASSERT_TRUE(shows("a[linkid]"));  // the page-not-found page
  EXPECT_EQ(host.title(window), "Kilvo");

  click_retry();
  settle();
  EXPECT_TRUE(shows("a[linkid]"));  // no answer at all
  click_retry();
  settle();
  EXPECT_TRUE(shows("#back"));
  EXPECT_EQ(host.title(window), "Back");
  EXPECT_EQ(urls.size(), 4u);
}

TEST_F(HtmlView, CloseWindowFromThePageClosesItsWindow) {
  open({200, "<html><head><title>t</title></head><body><p #done/></body></html>"});
  MethodCall call{engine::controls::kMethodNamed, "close-window", nullptr, {}};
  EXPECT_TRUE(page().call_method(engine::css::select_first(page().root(), "#done"), call));
  loop.pump();
  EXPECT_FALSE(host.exists(window));
  EXPECT_FALSE(loop.quit_requested());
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

}  // namespace
}  // namespace TeGui
