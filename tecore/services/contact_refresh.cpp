// The contact cache refresh: one contacts page at a time, fetched and read
// off the contact lock, swapped in under it.
#include <boost/thread/locks.hpp>
#include <string>
#include <utility>

#include "services/contact_page.h"
#include "services/query_page.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/network_exception.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Svc {
namespace {

enum class page_outcome { read, network_failure, unreadable };

// Fetches and reads the page for `flags` into `page`.
page_outcome fetch_contact_page(int flags, contact_page& page) {
  std::string body;
  try {
    body = fetch_query_bytes(query_path("/fetch_data.php", {{"ssid", Zrp::session_source().get_session_id()},
                                                            {"flag", std::to_string(flags)}}));
  } catch (const network_exception&) {
    return page_outcome::network_failure;
  }
  return read_contact_page(std::string_view(body), flags, page) ? page_outcome::read
                                                                : page_outcome::unreadable;
}

}  // namespace

// Ends the refresh under way however fetch_data leaves, and wakes the readers
// that wait for it.
class ContactService::refresh_turn {
 public:
  refresh_turn() = default;
  refresh_turn(const refresh_turn&) = delete;
  refresh_turn& operator=(const refresh_turn&) = delete;
  // Declared before the page and the lock in fetch_data, so that it ends
  // after both are gone.
  ~refresh_turn() {
    {
      boost::lock_guard<boost::mutex> lock(m_mutex);
      m_refreshing = false;
      m_refresh_done.notify_all();
    }
    if (void (*after)() = m_after_refresh) after();
  }
};

void ContactService::fetch_data() {
  int flags = 0;
  unsigned long invalidations = 0;
  unsigned long forgets = 0;
  {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    while ((flags = stale_bits()) != 0 && m_refreshing) m_refresh_done.wait(lock);
    if (flags == 0) return;
    // Whatever made a part out of date may have changed the caches too.
    m_book.reset();
    m_refreshing = true;
    invalidations = m_invalidations;
    forgets = m_forgets;
  }
  const refresh_turn turn;
  contact_page page;
  const page_outcome outcome = fetch_contact_page(flags, page);
  boost::lock_guard<boost::mutex> lock(m_mutex);
  // Signed out meanwhile: the page is the leaving account's.
  if (forgets != m_forgets) return;
  switch (outcome) {
    case page_outcome::read:
      return install(std::move(page), flags, invalidations == m_invalidations);
    case page_outcome::network_failure:
      // The requested parts are emptied and stay out of date.
      return install(contact_page(), flags, false);
    case page_outcome::unreadable:
      // An error page or a garbled body is no news about the address book:
      // the caches stay as they were, out of date, so the next read asks again.
      return;
  }
}

void ContactService::install(contact_page page, int flags, bool up_to_date) {
  m_book.reset();
  if (flags & CONTACTS_BIT) {
    m_contacts = std::move(page.contacts);
    m_no_contact_id = std::move(page.phone_index);
    m_contacts_is_valid = up_to_date;
  }
  if (flags & GROUP_CONTACTS_BIT) {
    m_group_contact = std::move(page.members);
    m_group_contact_is_valid = up_to_date;
  }
  if (flags & GROUPS_BIT) {
    m_groups = std::move(page.groups);
    m_groups_is_valid = up_to_date;
  }
}

}  // namespace TeCore::Svc
