#pragma once
// Where the client keeps its files: the per-user configuration folder.

#include <filesystem>
#include <optional>
#include <string>

namespace TeCore::Platform {

// $XDG_CONFIG_HOME/Tevaro, or ~/.config/Tevaro when XDG_CONFIG_HOME is unset
// or not absolute. Nothing is created.
std::filesystem::path app_data_folder();

// $XDG_CONFIG_HOME (or ~/.config): the parent of app_data_folder().
std::filesystem::path config_home();

// The folder name of an account inside the data folder. An ordinary account
// (a phone number, an e-mail address) maps to itself. Characters that could
// lead out of the data folder or make a bad name ("/", "\", control
// characters and NUL, a run of dots, a lone "."), and "%" itself, are written
// as %XX of their UTF-8 bytes, so distinct accounts keep distinct folders.
// An empty account has no folder.
std::optional<std::string> account_folder_name(const std::u16string& account);

// The data folder joined with account_folder_name(account); empty when the
// account has no folder.
std::filesystem::path account_folder(const std::u16string& account);

}  // namespace TeCore::Platform
