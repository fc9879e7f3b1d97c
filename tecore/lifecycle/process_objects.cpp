// Every process-wide object of the core, in the order in which they must be
// built: one translation unit, because the order of objects in different
// units is not defined. They are destroyed in the reverse order at unload.
// The shared I/O service and a few helpers' holders are built on first use
// instead (see docs/architecture.md).

#include "tecore/lifecycle/process_objects.h"

#include <curl/curl.h>

#include "lifecycle/session_wiring.h"
#include "tecore/lifecycle/push_services.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/services/pending_sends.h"
#include "tecore/transport/io_service.h"
#include "tecore/transport/transport_hooks.h"

namespace TeCore {
namespace {

// The session manager's neighbours on the shared I/O service (the push
// channel, reconnect timers) must find it built, and it must go after them:
// built here, between objects 1 and 2, it is destroyed after object 2 and
// everything that follows.
struct io_service_first_use {
  io_service_first_use() { io_service_instance(); }
};

proxy_record stored_proxy();

// Connects the stored proxy to the transport and the update download, which
// read it anew for every request, so a change on the settings page applies
// to the next one.
struct proxy_installer {
  proxy_installer() { set_proxy_source(stored_proxy); }
  ~proxy_installer() { set_proxy_source({}); }
  proxy_installer(const proxy_installer&) = delete;
  proxy_installer& operator=(const proxy_installer&) = delete;
};

// libcurl's global state, set up once before any download thread exists.
struct curl_library {
  curl_library() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~curl_library() { curl_global_cleanup(); }
  curl_library(const curl_library&) = delete;
  curl_library& operator=(const curl_library&) = delete;
};

}  // namespace
}  // namespace TeCore

// 1. The signal queue: no records, no slots.
TeCore::Svc::SignalManager TeCore::Svc::_signal_mgr;

namespace TeCore {
namespace {
const io_service_first_use io_service_built;
}  // namespace
}  // namespace TeCore

// 2. The session manager: connects its handler to the signals first.
TeCore::Svc::session_manager TeCore::Svc::_session_mgr(TeCore::Svc::_signal_mgr);

namespace TeCore {

// 3. Contact writes awaiting their acknowledgement, with their lock.
pending_contacts _trans;

// 4 and 5. History, then settings: each reads its file (a first run starts
// empty and creates no folder).
history _history;
setting _setting;

namespace {

proxy_record stored_proxy() {
  const tvr_proxy stored = _setting.getProxy();
  proxy_record proxy;
  proxy.enabled = stored.enable;
  proxy.host = stored.host;
  proxy.port = stored.port;
  proxy.user = stored.user;
  proxy.password = stored.password;
  return proxy;
}

const proxy_installer install_proxy;

// 6. The push channel: its zrp_poll_client bound to io_service_instance(),
// and the dispatch of what it receives. Its threads start with the first poll.
push_channel channel(io_service_instance(), push_context{Svc::_session_mgr, Svc::_signal_mgr,
                                                         with_core_services({}, Svc::_signal_mgr)});

// The transport's start-up objects follow the push channel.
const curl_library curl_started;

}  // namespace

// 7 to 12. ContactService's caches, then its lock (11, the "u0000" pattern,
// has no object: the page reader removes it in a plain pass), and the
// condition its refreshes wait on. The contact lists' shared view of the
// caches goes with them, under the same lock.
std::map<int, Mdl::Contact> Svc::ContactService::m_contacts;
std::map<std::u16string, int> Svc::ContactService::m_no_contact_id;
std::map<int, Mdl::Group> Svc::ContactService::m_groups;
std::map<int, std::set<int>> Svc::ContactService::m_group_contact;
std::shared_ptr<const Svc::contact_book> Svc::ContactService::m_book;
boost::mutex Svc::ContactService::m_mutex;
boost::condition_variable Svc::ContactService::m_refresh_done;

// 13 to 15. MessageService's contact states, its lock and its map of
// conversations by number.
std::map<int, Mdl::contact_status> Svc::MessageService::m_contact_status;
boost::mutex Svc::MessageService::m_mutex;
std::map<std::u16string, int> Svc::MessageService::m_thread_map;

// 16 and 17. The SMS send's pending-send lock and table, with the times of
// its entries.
boost::mutex Svc::pending_sends_mutex;
std::map<unsigned, std::u16string> Svc::pending_sends;
std::map<unsigned, Util::Clock::time_point> Svc::pending_send_times;

namespace {

// 18. The base64 alphabet is OpenSSL's; 19. StringUtil::codes is a constant
// (util/string_util.h): neither needs a construction step.

// The session manager's hooks, last, because they use everything above.
session_wiring wiring(Svc::_session_mgr, Svc::_signal_mgr, &channel);

}  // namespace

session_wiring& process_wiring() { return wiring; }

void forget_service_caches() {
  Svc::ContactService::forget_data();
  Svc::MessageService::forget_data();
}

}  // namespace TeCore
