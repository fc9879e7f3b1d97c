/*
 * Checks the desktop services mostly through recorders that stand in for the real desktop: which
 * links may be opened, how the tray icon and its menu behave, and which media type high contrast
 * selects. The link opener is also run for real, against a script placed first on PATH. That test
 * changes the process environment and waits for a child process, while the others work in memory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host/desktop_services.h"
#include "engine/testing/desktop_recorders.h"

namespace engine::host {
namespace {

TEST(UrlOpener, OnlyWebLinksAreHandedOn) {
  struct Case {
    const char* url;
    bool web;
  };
  // The scheme is matched without regard to case and needs something after the slashes. A leading
  // blank or option text such as "-e" also rules a link out, since the link must begin with the
  // scheme.
  const Case cases[] = {
      {"http://example.test/a?b=c", true},
      {"https://example.test/", true},
      {"HTTPS://EXAMPLE.TEST/", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"-e http://x", false},
      {"", false},
      {" http://leading.blank", false},
      {"ftp://example.test/file", false},
      {"httpx://example.test", false},
  };
  testing::RecordingUrlOpener recorder;
  for (const Case& c : cases) {
    EXPECT_EQ(is_web_url(c.url), c.web) << c.url;
    EXPECT_EQ(recorder.open_url(c.url), c.web) << c.url;
  }
  // The three accepted rows are recorded; refused links leave no trace.
  EXPECT_EQ(recorder.opened().size(), 3u);
}

// The real opener runs whatever `xdg-open` is first on PATH; a stand-in
// script shows that the link arrives as one argument, untouched by a shell.
TEST(UrlOpener, XdgOpenGetsTheLinkAsItsOnlyArgument) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("kilvo-xdg-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "args";
  {
    std::ofstream script(dir / "xdg-open");
    // The script writes to a temporary name and renames it when done, so the wait below cannot
    // find a half-written file.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
           << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  // The old value is copied before PATH changes, and kept behind the new directory so that the
  // script still finds mv.
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);

  XdgUrlOpener opener;
  EXPECT_FALSE(opener.open_url("file:///etc/passwd"));
  // A shell would split this at the blank and the semicolon and run the part in $( ); the
  // comparison below needs it back character for character.
  std::string link = "https://example.test/a b;$(touch x)&c='d'";
  ASSERT_TRUE(opener.open_url(link));
  ::setenv("PATH", old_path.c_str(), 1);

  // Waits at most 500 times 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) ::usleep(10000);  // the child runs on its own
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, link);
  fs::remove_all(dir);
}

TEST(Tray, RightClickShowsTheMenuTheProgramPrepares) {
  testing::RecordingTray tray;
  bool signed_in = false;
  std::vector<unsigned> commands;
  int double_clicks = 0;
  EXPECT_TRUE(tray.right_click().empty()) << "no menu before the icon is installed";
  ASSERT_TRUE(tray.install({[&] { ++double_clicks; },
                            [&] {
                              // The menu is built anew for each right click, so the grayed state
                              // follows signed_in at that moment.
                              return std::vector<MenuItem>{{57601, "open", false, false, true},
                                                           {0, "", true},
                                                           {40001, "sign out", false, !signed_in},
                                                           {57665, "exit"}};
                            },
                            [&](unsigned id) { commands.push_back(id); },
                            {}}));
  auto menu = tray.right_click();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_TRUE(menu[0].is_default);
  EXPECT_TRUE(menu[2].grayed);
  // This item is grayed while signed out, so choosing it sends no command. Only 57665 and the
  // later 40001, chosen from a fresh menu after signing in, arrive.
  tray.choose(40001);
  tray.choose(57665);
  signed_in = true;
  EXPECT_FALSE(tray.right_click()[2].grayed);
  tray.choose(40001);
  tray.double_click();
  EXPECT_EQ(commands, (std::vector<unsigned>{57665, 40001}));
  EXPECT_EQ(double_clicks, 1);

  // Each frame must be recorded in turn, not just the last one.
  for (const char* frame : {"res:8193.png", "res:8194.png"}) tray.set_icon(frame, "signing in");
  EXPECT_EQ(tray.icons_shown(), (std::vector<std::string>{"res:8193.png", "res:8194.png"}));
  tray.remove();
  tray.set_icon("res:104.png", "offline");
  EXPECT_EQ(tray.icon(), "res:8194.png") << "a removed icon changes no more";
}

TEST(HighContrast, ChoosesTheMediaType) {
  testing::FixedHighContrast contrast;
  EXPECT_STREQ(media_type_for(contrast), "screen");
  contrast.set(true);
  EXPECT_STREQ(media_type_for(contrast), "contrast-screen");
}

}  // namespace
}  // namespace engine::host
