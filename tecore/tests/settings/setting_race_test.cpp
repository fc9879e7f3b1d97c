// Readers of the proxy race the settings page writing it; every read must see
// one whole write, never host and credentials of different writes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tecore/settings/setting.h"
#include "temp_config_home.h"

namespace {

TEST(SettingRace, GetProxySeesWholeWrites) {
  TeCoreTest::TempConfigHome home;
  TeCore::setting settings(home.data_folder());
  settings.setProxy(u"with-auth", u"1", u"user", u"password");
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};

  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done) {
        const tvr_proxy proxy = settings.getProxy();
        const bool whole = proxy.host == "with-auth" ? proxy.user == "user" && proxy.password == "password"
                                                     : proxy.host == "no-auth" && proxy.user.empty();
        if (!whole || proxy.valid != 1) ++torn;
      }
    });
  }
  std::thread writer([&] {
    for (int i = 0; i < 60; ++i) {
      settings.setProxy(u"no-auth", u"2");
      settings.setProxy();
      settings.setProxy(u"with-auth", u"1", u"user", u"password");
    }
    done = true;
  });
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
