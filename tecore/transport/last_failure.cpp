/*
 * Keeps the latest request's outcome in one process-wide atomic, so any thread may note or read it
 * without a lock.
 */
#include "tecore/transport/last_failure.h"

#include <atomic>

namespace TeCore {
namespace {

std::atomic<EX_NET_CAUSE> latest{NET_CAUSE_UNKNOWN};

}  // namespace

EX_NET_CAUSE last_failure_cause() { return latest.load(std::memory_order_acquire); }

void note_request_outcome(EX_NET_CAUSE cause) { latest.store(cause, std::memory_order_release); }

}  // namespace TeCore
