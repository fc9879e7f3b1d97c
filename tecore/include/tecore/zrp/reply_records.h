#pragma once
// Pushed records that the GUI copies out of signal payloads. Cmd comes from
// the frame header; the default constructors leave every number 0.

#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

enum SYNC_STATUS {
  SYNC_STARTED = 0,
  SYNC_IN_PROGRESS = 1,
  SYNC_FINISHED = 2,
};

// Cmd 29: message synchronisation progress.
class ZRPMsgSyncStatus : public ZRPMsg {
 public:
  ZRPMsgSyncStatus() = default;
  ZRPMsgSyncStatus(const ZRPMsgSyncStatus&) = default;
  ZRPMsgSyncStatus& operator=(const ZRPMsgSyncStatus&) = default;
  ~ZRPMsgSyncStatus() override;
  SYNC_STATUS status() const;

  int synced = 0;     // items in this report
  int remaining = 0;  // items still to come
};

// Cmd 28: contact synchronisation progress.
class ZRPContactSyncStatus : public ZRPMsg {
 public:
  ZRPContactSyncStatus() = default;
  ZRPContactSyncStatus(const ZRPContactSyncStatus&) = default;
  ZRPContactSyncStatus& operator=(const ZRPContactSyncStatus&) = default;
  ~ZRPContactSyncStatus() override;
  SYNC_STATUS status() const;

  int synced = 0;
  int remaining = 0;
  bool flag = false;
};

// Cmd 40: contacts were merged on the phone.
class ZRPContactMerged : public ZRPMsg {
 public:
  ZRPContactMerged() = default;
  ZRPContactMerged(const ZRPContactMerged&) = default;
  ZRPContactMerged& operator=(const ZRPContactMerged&) = default;
  ~ZRPContactMerged() override;

  int merged_count = 0;
};

// Cmd 4: a small notice about messages.
class ZRPMsgNotification : public ZRPMsg {
 public:
  ZRPMsgNotification() = default;
  ZRPMsgNotification(const ZRPMsgNotification&) = default;
  ZRPMsgNotification& operator=(const ZRPMsgNotification&) = default;
  ~ZRPMsgNotification() override;

  int value = 0;
};

// Cmd 52: the phone has sent an SMS.
class ZRPMsgSendAck : public ZRPMsg {
 public:
  ZRPMsgSendAck() = default;
  ZRPMsgSendAck(const ZRPMsgSendAck&) = default;
  ZRPMsgSendAck& operator=(const ZRPMsgSendAck&) = default;
  ~ZRPMsgSendAck() override;

  unsigned msg_id = 0;
  unsigned reserved = 0;  // second number of the push; not interpreted
};

}  // namespace TeCore::Zrp
