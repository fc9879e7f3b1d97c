#pragma once
// The folder that holds one account's own files.

#include <filesystem>
#include <optional>
#include <string_view>

namespace TeCore::Platform {

// data_folder / account (UTF-8). Empty optional when the account name cannot
// name exactly one folder below data_folder: empty, "." or "..", or holding a
// '/' or a NUL, so that no account name leads outside the data folder.
std::optional<std::filesystem::path> account_folder(const std::filesystem::path& data_folder,
                                                    std::u16string_view account);

}  // namespace TeCore::Platform
