#pragma once
// The text table key that says why a request failed, for the causes a user
// can act on (a certificate that does not verify, a proxy that is down or
// refuses the credentials); empty for every other failure, which keeps its
// general text.

#include <string_view>

#include "tecore/transport/network_exception.h"

namespace TeGui {

std::u16string_view network_cause_key(EX_NET_CAUSE cause);

}  // namespace TeGui
