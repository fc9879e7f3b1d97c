#pragma once

#include <string>

#include "tecore/model/message.h"

namespace TeCore::Mdl {

// One conversation of the conversation list.
struct MessageThread {
  int id = 0;
  std::u16string number;  // the peer's number
  std::u16string name;    // the peer's display name
  int reserved = 0;       // never filled
  int message_count = 0;
  int aux_count = 0;     // a second counter of the service's row; carried, not interpreted
  Message last_message;  // the newest message

  bool operator==(const MessageThread&) const = default;
};

}  // namespace TeCore::Mdl
