#pragma once
// The bind request over the transport: the default of session_hooks::send_bind.

#include <optional>

#include "tecore/zrp/replies.h"

namespace TeCore::Svc {

// Posts a bind request (Cmd 1) with transaction number `trans_id` and the
// session of the installed session source to the service's ZRP port, path
// "/zrp/msg/". Returns the bind reply; nullopt for a network failure, no
// readable reply or a reply of another kind.
std::optional<Zrp::ZRPBindResponse> send_bind_over_transport(unsigned trans_id);

}  // namespace TeCore::Svc
