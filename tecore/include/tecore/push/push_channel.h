#pragma once
// The push channel as the program and the tests assemble it: the poll client
// on an I/O service, its messages handed to one dispatcher, and the session
// manager's start_push/stop_push hooks connected to it.

#include <boost/asio/io_context.hpp>

#include "tecore/push/push_dispatcher.h"
#include "tecore/push/zrp_poll_client.h"
#include "tecore/session/session_hooks.h"

class push_channel {
 public:
  push_channel(boost::asio::io_context& io, const push_context& context,
               TeCore::Util::Clock* clock = nullptr);
  // Stops polling first, then ends the dispatch.
  ~push_channel();
  push_channel(const push_channel&) = delete;
  push_channel& operator=(const push_channel&) = delete;

  zrp_poll_client& client() { return m_client; }
  push_dispatcher& dispatcher() { return m_dispatcher; }

 private:
  push_dispatcher m_dispatcher;
  zrp_poll_client m_client;
};

// Returns `hooks` with start_push and stop_push served by `channel`; the
// other hooks are kept. The channel must outlive the session manager's use.
TeCore::Svc::session_hooks with_push_hooks(TeCore::Svc::session_hooks hooks, push_channel& channel);
