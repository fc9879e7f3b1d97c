#include "tecore/platform/package_launcher.h"

#include <spawn.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

extern char** environ;

namespace TeCore::Platform {
namespace {

struct launcher_holder {
  std::mutex mutex;
  package_launcher launcher;
};

launcher_holder& holder() {
  static launcher_holder instance;
  return instance;
}

class spawn_attributes {
 public:
  spawn_attributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  ~spawn_attributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
  }
  spawn_attributes(const spawn_attributes&) = delete;
  spawn_attributes& operator=(const spawn_attributes&) = delete;

  // A session of its own, so that the package goes on when this program and
  // its terminal go away.
  bool detach() { return ok_ && posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID) == 0; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool ok_ = false;
};

}  // namespace

void set_package_launcher(package_launcher launcher) {
  std::lock_guard<std::mutex> lock(holder().mutex);
  holder().launcher = std::move(launcher);
}

bool launch_package(const std::filesystem::path& package) {
  package_launcher launcher;
  {
    std::lock_guard<std::mutex> lock(holder().mutex);
    launcher = holder().launcher;
  }
  return launcher ? launcher(package) : spawn_package(package);
}

bool spawn_package(const std::filesystem::path& package) {
  // The package was written without any execute right; only the owner gets it.
  if (::chmod(package.c_str(), S_IRUSR | S_IWUSR | S_IXUSR) != 0) return false;
  spawn_attributes attributes;
  if (!attributes.detach()) return false;
  std::string program = package.string();
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, program.c_str(), nullptr, attributes.get(), argv, environ) == 0;
}

}  // namespace TeCore::Platform
