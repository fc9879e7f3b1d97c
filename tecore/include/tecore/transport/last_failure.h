#pragma once
// The cause of the latest request that failed, for the texts the GUI shows:
// the sign-in page and the notification bar read it when a failure reaches
// them. A request that succeeds clears it, so a cause never outlives the
// trouble it describes. Requests on several threads share the one record:
// the latest outcome wins.

#include "tecore/transport/network_exception.h"

namespace TeCore {

EX_NET_CAUSE last_failure_cause();

// Called by the transport at the end of every request: the cause of its
// failure, or NET_CAUSE_UNKNOWN after a success.
void note_request_outcome(EX_NET_CAUSE cause);

}  // namespace TeCore
