#include "tecore/platform/app_data.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace TeCore::Platform {
namespace {

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

}  // namespace

std::filesystem::path config_home() {
  // The base directory rules say a relative value is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  return home_folder() / ".config";
}

std::filesystem::path app_data_folder() { return config_home() / "Tevaro"; }

}  // namespace TeCore::Platform
