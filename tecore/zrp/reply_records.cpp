/*
 * Derives the sync state of message and contact replies from their two counters, and defines the
 * reply records' destructors.
 */
#include "tecore/zrp/reply_records.h"

namespace TeCore::Zrp {
namespace {

// Counters 0 and 5 mean started, 3 and 2 in progress; nothing remaining means finished, even at 0
// and 0.
SYNC_STATUS sync_status(int synced, int remaining) {
  if (synced == 0 && remaining != 0) return SYNC_STARTED;
  if (remaining != 0) return SYNC_IN_PROGRESS;
  return SYNC_FINISHED;
}

}  // namespace

ZRPMsgSyncStatus::~ZRPMsgSyncStatus() = default;
SYNC_STATUS ZRPMsgSyncStatus::status() const { return sync_status(synced, remaining); }

ZRPContactSyncStatus::~ZRPContactSyncStatus() = default;
SYNC_STATUS ZRPContactSyncStatus::status() const { return sync_status(synced, remaining); }

ZRPContactMerged::~ZRPContactMerged() = default;
ZRPMsgNotification::~ZRPMsgNotification() = default;
ZRPMsgSendAck::~ZRPMsgSendAck() = default;

}  // namespace TeCore::Zrp
