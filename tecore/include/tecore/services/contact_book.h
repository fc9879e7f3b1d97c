#pragma once
// The address book as the contact lists show it: one copy of every cached
// contact, in pinyin order, and every group with its members in the order
// getGroupedContacts lists them. It is taken from the caches once per change
// of them and shared, read-only, by every reader until the next change, so a
// list that asks again (another filter mode, a reload) costs nothing and
// carries pointers instead of a copy of each member.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/model/group.h"

namespace TeCore::Svc {

struct contact_book {
  contact_book() = default;
  // The members point into the book itself.
  contact_book(const contact_book&) = delete;
  contact_book& operator=(const contact_book&) = delete;

  struct group {
    // The group as getGroupedContacts gives it, except that the contacts of
    // a group the group index lists are in `members` only.
    Mdl::Group header;
    // Point into `contacts`, `missing` or header.contacts.
    std::vector<const Mdl::Contact*> members;
    bool indexed = false;  // the members are the group index's
  };

  std::vector<Mdl::Contact> contacts;          // every cached contact, identifier order
  std::vector<const Mdl::Contact*> by_pinyin;  // the same, in getContacts's order
  std::map<int, group> groups;                 // by group id
  Mdl::Contact missing;                        // stands for a member the contact cache does not hold
};

// The book of these caches.
std::shared_ptr<const contact_book> make_contact_book(const std::map<int, Mdl::Contact>& contacts,
                                                      const std::map<int, std::set<int>>& group_contact,
                                                      const std::map<int, Mdl::Group>& groups);

}  // namespace TeCore::Svc
