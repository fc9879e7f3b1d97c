#pragma once
// One page of conversations or of messages, as the query pages deliver it.

#include <vector>

#include "tecore/model/message.h"
#include "tecore/model/message_thread.h"

namespace TeCore::Svc {

// Member names are the keys of the reply.
struct page_thread {
  int total = 0;
  int cur_page = 0;
  int delta = 0;  // page size
  std::vector<Mdl::MessageThread> data;
  // The rows were named without waiting for the address book, which was
  // being fetched: names may be missing until it is in.
  bool names_pending = false;

  bool operator==(const page_thread&) const = default;
};

struct page_message {
  int total = 0;
  int cur_page = 0;
  int delta = 0;  // page size
  std::vector<Mdl::Message> data;

  bool operator==(const page_message&) const = default;
};

}  // namespace TeCore::Svc
