// Fuzz target for the settings file: any bytes as "settings.ini", read as a
// start does (the proxy, the remembered sign-in with its protected password,
// the page size), then written back and read again. Beside the sanitizers'
// findings it traps when what was read does not come back the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "scratch_folder.h"
#include "tecore/model/user.h"
#include "tecore/settings/setting.h"

namespace {

struct Reading {
  tvr_proxy proxy;
  bool auto_login = false;
  TeCore::Mdl::User user;
  bool enable = false;
  unsigned delta = 0;

  explicit Reading(const TeCore::setting& settings)
      : proxy(settings.getProxy()), auto_login(settings.is_auto_login()), delta(settings.get_delta()) {
    settings.get_auto_login(user, enable);
  }

  bool operator==(const Reading& other) const {
    return proxy.host == other.proxy.host && proxy.port == other.proxy.port &&
           proxy.user == other.proxy.user && proxy.password == other.proxy.password &&
           proxy.enable == other.proxy.enable && auto_login == other.auto_login &&
           user.account == other.user.account && user.password == other.user.password &&
           enable == other.enable && delta == other.delta;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder scratch("settings-fuzz");
  const std::filesystem::path folder = scratch.fresh_data_folder();
  fuzz::write_file(folder / "settings.ini", data, size);

  std::optional<Reading> first;
  {
    TeCore::setting settings(folder);
    first.emplace(settings);
    // A change of one value makes the whole file be written again.
    settings.set_delta(first->delta + 1);
    settings.set_delta(first->delta);
    settings.save();
  }
  if (!scratch.holds_only_data_folder()) __builtin_trap();

  const TeCore::setting again(folder);
  if (!(Reading(again) == *first)) __builtin_trap();
  return 0;
}
