// First run: no data folder. The library loads with empty settings and
// history and creates nothing; once the program made the folder, the
// shutdown saves what was changed before it existed.

#include <cstdio>
#include <filesystem>

#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/shutdown.h"
#include "tecore/platform/app_data.h"
#include "tecore/services/data_service.h"

int main() {
  const std::filesystem::path folder = TeCore::Platform::app_data_folder();
  if (std::filesystem::exists(folder)) return 2;
  if (TeCore::_setting.get_delta() != 0 || TeCore::_setting.is_auto_login() ||
      TeCore::_setting.getProxy().valid)
    return 3;
  TeCore::_setting.set_delta(7);  // the save fails: no folder yet
  if (std::filesystem::exists(folder)) return 4;
  TeCore::Svc::DataService().InitAsync().join();
  if (!TeCore::shutdown()) return 5;
  std::puts(std::filesystem::exists(folder / "settings.ini") ? "saved" : "not saved");
  return 0;
}
