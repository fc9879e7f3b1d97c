#pragma once
// The text that tells the user why a remembered password was not read or
// cannot be kept, from the message table.

#include <string>
#include <string_view>

#include "tecore/settings/secret_notice.h"

namespace TeGui {

// `lost_key` names the text for a value that was forgotten; empty for `none`.
std::u16string secret_notice_text(const TeCore::secret_notice& notice, std::u16string_view lost_key);

}  // namespace TeGui
