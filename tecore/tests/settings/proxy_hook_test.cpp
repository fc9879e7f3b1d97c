// The stored proxy reaches the transport. The process-wide settings bind to
// their folder when the library loads, so the check runs in a fresh copy of
// this program started with a temporary config home.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "tecore/settings/globals.h"
#include "tecore/transport/transport_hooks.h"
#include "temp_config_home.h"

namespace TeCore {
namespace {

// Runs in the child: exits 0 when the transport saw what was stored.
[[noreturn]] void store_and_read_proxy() {
  int faults = 0;
  const auto expect = [&faults](bool ok, const char* what) {
    if (ok) return;
    std::cerr << "wrong: " << what << "\n";
    ++faults;
  };
  expect(!current_proxy().enabled, "no proxy before one is stored");

  _setting.setProxy(u"127.0.0.1", u"3128", u"someone", u"pa:ss");
  const proxy_record on = current_proxy();
  expect(on.enabled, "enabled");
  expect(on.host == "127.0.0.1", "host");
  expect(on.port == "3128", "port");
  expect(on.user == "someone", "user");
  expect(on.password == "pa:ss", "password in clear for the request");

  _setting.setProxy();
  const proxy_record off = current_proxy();
  expect(!off.enabled, "turned off");
  expect(off.host == "127.0.0.1", "the host is kept while off");
  std::exit(faults == 0 ? 0 : 1);
}

TEST(ProxyHookTest, TheStoredProxyIsUsedForRequests) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-executes the program: a fresh library load
  TeCoreTest::TempConfigHome home;
  EXPECT_EXIT(store_and_read_proxy(), ::testing::ExitedWithCode(0), "");
  // The child wrote into the temporary home, not into the one shared by the tests.
  EXPECT_TRUE(std::filesystem::exists(home.data_folder() / "settings.ini"));
}

}  // namespace
}  // namespace TeCore
