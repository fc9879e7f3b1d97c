#pragma once
// Where the client keeps its files: the per-user configuration folder.

#include <filesystem>

namespace TeCore::Platform {

// $XDG_CONFIG_HOME/Tevaro, or ~/.config/Tevaro when XDG_CONFIG_HOME is unset
// or not absolute. Nothing is created.
std::filesystem::path app_data_folder();

// $XDG_CONFIG_HOME (or ~/.config): the parent of app_data_folder().
std::filesystem::path config_home();

}  // namespace TeCore::Platform
