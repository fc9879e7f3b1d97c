#pragma once

#include <cstdint>
#include <string>

namespace TeCore::Mdl {

// One SMS.
struct Message {
  // Delivery states of `status`.
  enum Status {
    STATUS_ACCEPTED = 0,       // the service took it
    STATUS_DELIVERED = 1,      // the phone sent it; also every incoming message
    STATUS_FAILED = 2,         // failed or returned
    STATUS_NETWORK_ERROR = 3,  // the request did not reach the service
    STATUS_SENDING = 4,
  };
  enum Direction { DIRECTION_INCOMING = 0, DIRECTION_OUTGOING = 1 };

  int id = 0;         // the service's identifier; 0 until assigned
  int thread_id = 0;  // the conversation
  int reserved = 0;   // in a resend: the failed message's id (the send request's reserved number)
  int type = 0;       // send mode
  int status = STATUS_SENDING;
  std::u16string aux_text;  // an extra text of the service's row; carried, not shown
  std::u16string body;
  std::u16string number;  // the peer's number
  std::u16string name;    // the peer's name from the address book, where known
  int direction = DIRECTION_INCOMING;
  bool read = false;
  int time = 0;          // seconds since 1970; the time shown
  int time2 = 0;         // a second time of the service's row; sends set it to `time`
  int notice_value = 0;  // 16-bit value of a pushed notice
  // The sender's own mark of one send, never sent to the service: a send
  // keeps the caller's mark or takes a new one, and its announcement and
  // the report of its acceptance or failure carry it, so that each report
  // finds its own bubble. 0: not a send of this process.
  std::uint64_t send_token = 0;

  bool operator==(const Message&) const = default;
};

}  // namespace TeCore::Mdl
