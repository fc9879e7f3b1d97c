#pragma once
// Contact writes that wait for the service's acknowledgement (Cmd 50 with
// code 2), which the push channel turns into CONTACT_ADDED with the stored
// contact.
//
// Two key spaces, kept apart: an update waits under the transaction number
// of its request, an accepted insert under the contact identifier the service
// gave it. The acknowledgement names one number; it takes the entry of the
// space that holds that number. When both spaces hold it, the acknowledgement
// is ambiguous and takes nothing, rather than announce a contact it may not
// mean. An entry leaves when its acknowledgement came, or after kLifetime on
// the core clock, so that entries no acknowledgement names do not stay for
// ever. Every operation runs under the table's own lock; any thread may call.

#include <boost/thread/mutex.hpp>
#include <chrono>
#include <map>
#include <optional>

#include "tecore/model/contact.h"
#include "tecore/util/clock.h"

namespace TeCore {

class pending_contacts {
 public:
  static constexpr std::chrono::minutes kLifetime{10};

  // An entry already held under the key stays unchanged.
  void add_update(unsigned trans_id, const Mdl::Contact& contact);
  void add_insert(unsigned contact_id, const Mdl::Contact& contact);

  // The contact an acknowledgement names, taken out; nothing when no space,
  // or both, hold the key.
  std::optional<Mdl::Contact> take_acknowledged(unsigned key);

  // Entries held now, expired ones dropped first (for tests and diagnostics).
  std::size_t size();

 private:
  struct entry {
    Mdl::Contact contact;
    Util::Clock::time_point added;
  };
  using space = std::map<unsigned, entry>;

  void drop_expired(Util::Clock::time_point now);
  void add(space& where, unsigned key, const Mdl::Contact& contact);

  boost::mutex mutex_;
  space updates_;  // by transaction number
  space inserts_;  // by contact identifier
};

// The process-wide table of contact writes.
extern pending_contacts _trans;

}  // namespace TeCore
