#include "tecore/services/contact_book.h"

#include <algorithm>
#include <utility>

namespace TeCore::Svc {
namespace {

using contact_refs = std::vector<const Mdl::Contact*>;

// Builds one book: the contacts and their pinyin order first, then the groups.
//
// Every order is that of ContactService::contacts_pinyin_comp, reached by the
// same std::sort from the same starting order as when the contacts themselves
// are sorted, so ties come out as they would there. Within the groups each
// contact's pinyin is stood for by its rank among the distinct pinyin texts:
// the ranks compare as the texts do, so the sort makes the same moves, and
// comparing numbers is cheaper than comparing texts.
class book_builder {
 public:
  explicit book_builder(contact_book& book) : book_(book) {}

  void add_contacts(const std::map<int, Mdl::Contact>& contacts) {
    ids_.reserve(contacts.size());
    book_.contacts.reserve(contacts.size());
    for (const auto& [id, contact] : contacts) {
      ids_.push_back(id);
      book_.contacts.push_back(contact);
    }
    book_.by_pinyin.reserve(book_.contacts.size());
    for (const Mdl::Contact& contact : book_.contacts) book_.by_pinyin.push_back(&contact);
    std::sort(book_.by_pinyin.begin(), book_.by_pinyin.end(),
              [](const Mdl::Contact* a, const Mdl::Contact* b) { return a->pinyin < b->pinyin; });
    rank_contacts();
  }

  void add_groups(const std::map<int, std::set<int>>& group_contact,
                  const std::map<int, Mdl::Group>& groups) {
    // The index is the list of members: the members the groups reply puts in
    // its rows (often every one again) are neither copied nor listed.
    for (const auto& [id, members] : group_contact) {
      contact_book::group& group = book_.groups[id];
      group.indexed = true;
      group.members = members_of(members);
      if (const auto found = groups.find(id); found != groups.end()) {
        group.header.id = found->second.id;
        group.header.name = found->second.name;
      }
      group.header.contact_count = static_cast<int>(group.members.size());
    }
    for (const auto& [id, header] : groups) {
      contact_book::group& group = book_.groups[id];
      if (group.indexed) continue;
      group.header = header;
      for (const Mdl::Contact& member : group.header.contacts) group.members.push_back(&member);
    }
  }

 private:
  using ranked = std::pair<unsigned, const Mdl::Contact*>;

  // Ranks from 1; the stand-in for a missing member has an empty pinyin,
  // which comes before any other text.
  void rank_contacts() {
    ranks_.resize(book_.contacts.size());
    unsigned rank = 0;
    const std::u16string* previous = nullptr;
    for (const Mdl::Contact* contact : book_.by_pinyin) {
      if (!previous || *previous != contact->pinyin) ++rank;
      previous = &contact->pinyin;
      ranks_[static_cast<std::size_t>(contact - book_.contacts.data())] = rank;
    }
    const bool empty_first = !book_.by_pinyin.empty() && book_.by_pinyin.front()->pinyin.empty();
    missing_rank_ = empty_first ? 1 : 0;
  }

  // The members of an indexed group, taken in ascending id (as the grouped
  // read takes them), then put in pinyin order.
  contact_refs members_of(const std::set<int>& members) const {
    std::vector<ranked> keyed;
    keyed.reserve(members.size());
    auto from = ids_.begin();
    for (const int member : members) {
      from = std::lower_bound(from, ids_.end(), member);
      if (from != ids_.end() && *from == member) {
        const auto at = static_cast<std::size_t>(from - ids_.begin());
        keyed.emplace_back(ranks_[at], &book_.contacts[at]);
      } else {
        keyed.emplace_back(missing_rank_, &book_.missing);
      }
    }
    std::sort(keyed.begin(), keyed.end(), [](const ranked& a, const ranked& b) { return a.first < b.first; });
    contact_refs refs;
    refs.reserve(keyed.size());
    for (const ranked& each : keyed) refs.push_back(each.second);
    return refs;
  }

  contact_book& book_;
  std::vector<int> ids_;         // the cache's keys, beside book_.contacts
  std::vector<unsigned> ranks_;  // beside book_.contacts
  unsigned missing_rank_ = 0;
};

}  // namespace

std::shared_ptr<const contact_book> make_contact_book(const std::map<int, Mdl::Contact>& contacts,
                                                      const std::map<int, std::set<int>>& group_contact,
                                                      const std::map<int, Mdl::Group>& groups) {
  auto book = std::make_shared<contact_book>();
  book_builder builder(*book);
  builder.add_contacts(contacts);
  builder.add_groups(group_contact, groups);
  return book;
}

}  // namespace TeCore::Svc
