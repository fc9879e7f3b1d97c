// The contact cache refresh: one contacts page at a time, fetched and read
// off the contact lock, swapped in under it.
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>
#include <memory>
#include <string>
#include <utility>

#include "services/contact_page.h"
#include "services/query_page.h"
#include "tecore/services/contact_service.h"
#include "tecore/transport/network_exception.h"
#include "tecore/util/gui_thread.h"
#include "tecore/util/worker_count.h"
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

// Ends the refresh under way however run_turn leaves, and wakes the readers
// that wait for it.
class ContactService::refresh_turn {
 public:
  refresh_turn() = default;
  refresh_turn(const refresh_turn&) = delete;
  refresh_turn& operator=(const refresh_turn&) = delete;
  // Declared before the page and the lock in run_turn, so that it ends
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
  // The window must not wait for the network: it answers from the caches as
  // they are, and a worker brings the book.
  if (Util::on_gui_thread()) return refresh_in_background();
  refresh_claim claim;
  {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    while (stale_bits() != 0 && m_refreshing) {
      Util::check_gui_may_wait("the contacts refresh under way");
      m_refresh_done.wait(lock);
    }
    if (!claim_turn(claim)) return;
  }
  after_turn(run_turn(claim));
}

void ContactService::refresh_in_background() {
  refresh_claim claim;
  {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    if (m_refreshing) {
      // The turn under way answers the request unless something made its
      // page out of date meanwhile.
      if (m_invalidations != m_turn_invalidations) m_refresh_again = true;
      return;
    }
    if (!claim_turn(claim)) return;
  }
  // Counted from before the thread is made, so that shutdown cannot miss it.
  auto counted = std::make_unique<Util::worker_scope>();
  boost::thread([claim, counted = std::move(counted)]() mutable {
    const std::unique_ptr<Util::worker_scope> running = std::move(counted);
    after_turn(run_turn(claim));
  }).detach();
}

bool ContactService::claim_turn(refresh_claim& claim) {
  claim.flags = stale_bits();
  if (claim.flags == 0) return false;
  // Whatever made a part out of date may have changed the caches too.
  m_book.reset();
  m_refreshing = true;
  claim.invalidations = m_turn_invalidations = m_invalidations;
  claim.forgets = m_forgets;
  return true;
}

ContactService::turn_result ContactService::run_turn(const refresh_claim& claim) {
  const refresh_turn turn;
  Util::check_gui_may_wait("the contacts page");
  contact_page page;
  const page_outcome outcome = fetch_contact_page(claim.flags, page);
  // The page (holding the replaced caches after the swap) goes after the lock.
  boost::lock_guard<boost::mutex> lock(m_mutex);
  // Signed out meanwhile: the page is the leaving account's, and nothing is
  // to be asked again for it.
  if (claim.forgets != m_forgets) return turn_result::failed;
  switch (outcome) {
    case page_outcome::read: {
      const bool current = claim.invalidations == m_invalidations;
      install(page, claim.flags, current);
      return current ? turn_result::current : turn_result::not_current;
    }
    case page_outcome::network_failure:
    case page_outcome::unreadable:
      // No news about the address book: the last good one stays, out of
      // date, so that the next read asks again.
      return turn_result::failed;
  }
  return turn_result::failed;
}

void ContactService::after_turn(turn_result result) {
  {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    const bool again = m_refresh_again && result == turn_result::not_current;
    m_refresh_again = false;
    if (!again) return;
  }
  refresh_in_background();
}

void ContactService::install(contact_page& page, int flags, bool up_to_date) {
  m_book.reset();
  // Swapped, so that the old caches are freed with the page, off the lock.
  if (flags & CONTACTS_BIT) {
    m_contacts.swap(page.contacts);
    m_no_contact_id.swap(page.phone_index);
    m_contacts_is_valid = up_to_date;
  }
  if (flags & GROUP_CONTACTS_BIT) {
    m_group_contact.swap(page.members);
    m_group_contact_is_valid = up_to_date;
  }
  if (flags & GROUPS_BIT) {
    m_groups.swap(page.groups);
    m_groups_is_valid = up_to_date;
  }
}

}  // namespace TeCore::Svc
