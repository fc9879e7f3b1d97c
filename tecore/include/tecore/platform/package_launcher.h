#pragma once
// Starts a downloaded update package. The one way the core starts a program;
// tests replace it with a recorder so that nothing is run.

#include <filesystem>
#include <functional>

namespace TeCore::Platform {

// Starts `package` and returns at once; true when it was started.
using package_launcher = std::function<bool(const std::filesystem::path& package)>;

// Installs `launcher`; an empty function restores spawn_package.
void set_package_launcher(package_launcher launcher);

// Runs the launcher in force.
bool launch_package(const std::filesystem::path& package);

// The default launcher: gives the owner the right to execute the file, then
// starts it with posix_spawn in a session of its own (so that it outlives
// this program), with the package's path as its only argument and this
// process's environment. Does not wait for it.
bool spawn_package(const std::filesystem::path& package);

}  // namespace TeCore::Platform
