/*
 * Holds contacts that await an acknowledgement in two maps, updates and inserts, until
 * take_acknowledged hands one out or its lifetime ends. There is no timer: adding, taking and
 * counting each drop expired entries first, under the one mutex.
 */
#include "tecore/services/pending_contacts.h"

#include <boost/thread/locks.hpp>

namespace TeCore {

// _trans is built with the other process-wide objects
// (lifecycle/process_objects.cpp), in its place among them.

void pending_contacts::drop_expired(Util::Clock::time_point now) {
  // An entry whose age equals kLifetime is already expired. The caller must hold mutex_.
  const auto expired = [now](const auto& item) { return now - item.second.added >= kLifetime; };
  std::erase_if(updates_, expired);
  std::erase_if(inserts_, expired);
}

void pending_contacts::add(space& where, unsigned key, const Mdl::Contact& contact) {
  const auto now = Util::core_clock().now();
  boost::lock_guard<boost::mutex> lock(mutex_);
  // Dropped before the insertion, because try_emplace keeps an existing entry: a live duplicate
  // key retains its first contact and time, while an expired one makes room.
  drop_expired(now);
  where.try_emplace(key, entry{contact, now});
}

void pending_contacts::add_update(unsigned trans_id, const Mdl::Contact& contact) {
  add(updates_, trans_id, contact);
}

void pending_contacts::add_insert(unsigned contact_id, const Mdl::Contact& contact) {
  add(inserts_, contact_id, contact);
}

std::optional<Mdl::Contact> pending_contacts::take_acknowledged(unsigned key) {
  const auto now = Util::core_clock().now();
  boost::lock_guard<boost::mutex> lock(mutex_);
  drop_expired(now);
  const auto update = updates_.find(key);
  const auto insert = inserts_.find(key);
  const bool in_updates = update != updates_.end();
  // True when the key is in neither map or in both. A key in both is ambiguous, so nothing is
  // returned and both entries stay.
  if (in_updates == (insert != inserts_.end())) return std::nullopt;
  space& where = in_updates ? updates_ : inserts_;
  const auto found = in_updates ? update : insert;
  Mdl::Contact contact = std::move(found->second.contact);
  where.erase(found);
  return contact;
}

std::size_t pending_contacts::size() {
  const auto now = Util::core_clock().now();
  boost::lock_guard<boost::mutex> lock(mutex_);
  drop_expired(now);
  return updates_.size() + inserts_.size();
}

}  // namespace TeCore
