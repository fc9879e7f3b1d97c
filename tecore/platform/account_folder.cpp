#include "tecore/platform/account_folder.h"

#include "tecore/util/utf.h"

namespace TeCore::Platform {

std::optional<std::filesystem::path> account_folder(const std::filesystem::path& data_folder,
                                                    std::u16string_view account) {
  if (account.empty() || account == u"." || account == u"..") return std::nullopt;
  if (account.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos) return std::nullopt;
  return data_folder / utf16_to_utf8(account);
}

}  // namespace TeCore::Platform
