#pragma once
// The payload type of every action, generated from the action table, so that
// a raiser's test can check what it raised: holds_payload<ACTION>(value).

#include <boost/any.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/message.h"
#include "tecore/model/status.h"
#include "tecore/session/actions.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"

namespace TeCore::Svc {

template <ACTION A>
struct action_payload;

#define TECORE_ACTION_PAYLOAD(value, name, kind, delivery, payload) \
  template <>                                                       \
  struct action_payload<name> {                                     \
    using type = payload;                                           \
  };
TECORE_ACTION_TABLE(TECORE_ACTION_PAYLOAD)
#undef TECORE_ACTION_PAYLOAD

template <ACTION A>
using action_payload_t = typename action_payload<A>::type;

// True when `value` holds exactly the payload type of action A.
template <ACTION A>
bool holds_payload(const boost::any& value) {
  return value.type() == typeid(action_payload_t<A>);
}

// The same check for an action known only at run time; false for a value
// that is not in the table.
inline bool holds_payload(int action, const boost::any& value) {
  switch (action) {
#define TECORE_ACTION_CASE(value_, name, kind, delivery, payload) \
  case name:                                                      \
    return holds_payload<name>(value);
    TECORE_ACTION_TABLE(TECORE_ACTION_CASE)
#undef TECORE_ACTION_CASE
  }
  return false;
}

}  // namespace TeCore::Svc
