// The reads of the contact cache, answered from the simulator's address book.

#include <algorithm>
#include <boost/make_shared.hpp>

#include "contact_fixture.h"
#include "devservice/model/model_file.h"
#include "tecore/model/address_fields.h"
#include "tecore/util/utf.h"

namespace contacts_test {
namespace {

using kilvo::dev::Reply;
using TeCore::Mdl::Contact;
using TeCore::Mdl::Group;

boost::shared_ptr<ContactService> make_service() { return boost::make_shared<ContactService>(); }

// Keeps the order of the contacts, so comparing the result checks the sorting and not just which
// contacts are there.
std::vector<int> ids_of(const std::vector<Contact>& contacts) {
  std::vector<int> ids;
  for (const Contact& each : contacts) ids.push_back(each.id);
  return ids;
}

TEST_F(ContactCacheTest, ContactsComeSortedByPinyin) {
  auto reads = make_service();
  // The vector starts with one blank contact to show that the read replaces the old contents
  // instead of adding to them.
  std::vector<Contact> out(1);
  int called = 0;
  // The callback has already run when getContacts() returns, so a plain int is enough for the
  // count. any_cast needs the exact type and throws on any other.
  reads->on_success = [&](boost::any value) {
    ++called;
    EXPECT_EQ(ids_of(boost::any_cast<std::vector<Contact>>(value)), (std::vector<int>{2, 1, 3}));
  };
  reads->getContacts(out, 99);
  EXPECT_EQ(ids_of(out), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(called, 1);
}

TEST_F(ContactCacheTest, ASharedNumberNamesTheLowerIdentifier) {
  auto reads = make_service();
  // Contact 1 stores the number with +86 and contact 3 without it. The forms with +86, 0086 and no
  // prefix are taken as the same number, and id 1 wins over 3. The last case shows that the end of
  // a number, 1234 of 1391234, is no match.
  const struct {
    std::u16string number;
    int id;
  } cases[] = {
      {u"13900000001", 1}, {u"+8613900000001", 1}, {u"008613900000001", 1},
      {u"13800000002", 2}, {u"1391234", 3},  // stored as "139u00001234"
      {u"1234", 0},
  };
  for (const auto& c : cases) {
    Contact out;
    reads->getContactByFieldContent(out, c.number);
    EXPECT_EQ(out.id, c.id) << std::string(c.number.begin(), c.number.end());
  }
}

TEST_F(ContactCacheTest, FillerIsRemovedFromPhonesButPackedValuesKeepTheirEscapes) {
  auto reads = make_service();
  Contact zhang;
  reads->getContactById(zhang, 3);
  // The four fields are two telephones, one address and one company.
  ASSERT_EQ(zhang.fields.size(), 4u);
  // sort_fields: company first, then the telephones, then the address.
  EXPECT_EQ(zhang.fields[0].data.primary_type, TeCore::Zrp::VCARD_ORG);
  EXPECT_EQ(zhang.fields[1].data.value, u"13900000001");
  EXPECT_EQ(zhang.fields[2].data.value, u"1391234");
  // The literal is six characters, a backslash and "u0000", not a null character. In an address
  // this text separates the parts, so removing it as is done for telephones would run street and
  // city together and GetAddrFields() could not split them.
  EXPECT_NE(zhang.fields[3].data.value.find(u"\\u0000"), std::u16string::npos);
  std::vector<TeCore::Mdl::AddressFields> addresses;
  zhang.GetAddrFields(addresses);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].street, u"长安街1号");
  EXPECT_EQ(addresses[0].city, u"北京");
  EXPECT_EQ(addresses[0].country, u"中国");
  // The title comes first here, although the value was packed with the company first.
  EXPECT_EQ(zhang.GetCompanyTitle(), u"工程师, Acme");
}

// The reads treat an unknown id in two ways. By contact or group id the output is reset to a new
// object, so the id set beforehand is gone; by field id the output is left as it was. The final
// size of 3 shows that no lookup inserted an empty entry into the cache.
TEST_F(ContactCacheTest, LookupsOfUnknownIdentifiersAddNothing) {
  auto reads = make_service();
  Contact contact;
  contact.id = 77;
  reads->getContactById(contact, 77);
  EXPECT_EQ(contact, Contact());
  Group group;
  group.id = 5;
  reads->getGroupById(group, 99);
  EXPECT_EQ(group, Group());
  Contact untouched;
  untouched.id = 5;
  reads->getContactByFieldId(untouched, 9999);
  EXPECT_EQ(untouched.id, 5);
  std::vector<Contact> all;
  reads->getContacts(all, 0);
  EXPECT_EQ(all.size(), 3u);
}

TEST_F(ContactCacheTest, ByFieldIdFindsTheOwner) {
  auto reads = make_service();
  Contact li;
  reads->getContactById(li, 2);
  Contact out;
  int called = 0;
  // Adding up ids checks the count and the contact together: 2 means one call with contact 2,
  // while two calls would give 4.
  reads->on_contact = [&](boost::any value) { called += boost::any_cast<Contact>(value).id; };
  // The field's id is taken from the loaded contact, so the test does not depend on how the
  // simulator numbers fields.
  reads->getContactByFieldId(out, li.fields.at(0).id);
  EXPECT_EQ(out.id, 2);
  EXPECT_EQ(called, 2);
}

TEST_F(ContactCacheTest, GroupsTheirMembersAndGroupedContacts) {
  auto reads = make_service();
  // The 42 must disappear, because the read replaces the list. A group without members gives an
  // empty list, and its callback still runs, which makes two calls in total.
  std::vector<int> members{42};
  int member_calls = 0;
  reads->on_group_contacts = [&](boost::any) { ++member_calls; };
  reads->getGroupContacts(members, 10);
  EXPECT_EQ(members, (std::vector<int>{1, 3}));
  reads->getGroupContacts(members, 11);  // no members: not in the index
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(member_calls, 2);

  Group family;
  reads->getGroupById(family, 10);
  EXPECT_EQ(family.name, u"家人");
  EXPECT_EQ(family.contact_count, 2);

  std::map<int, Group> grouped;
  int grouped_calls = 0;
  reads->on_grouped_contacts = [&](boost::any) { ++grouped_calls; };
  reads->getGroupedContacts(grouped);
  EXPECT_EQ(grouped_calls, 1);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(ids_of(grouped.at(10).contacts), (std::vector<int>{1, 3}));
  EXPECT_EQ(grouped.at(11).contact_count, 0);
}

TEST_F(ContactCacheTest, AGroupOnlyInTheIndexIsListedAsANewGroupWithItsMembers) {
  // Group 5 appears in the membership index but has no row, and group 6 has a row with the count 4
  // but no index entry. Both must be listed. In the contact rows the last column is the pinyin, so
  // contact 2 ("a") sorts before contact 1 ("b").
  service.push_path_reply(
      "/fetch_data.php", Reply::utf16(uR"({"contacts":[[1,"","","","","","B","b"],[2,"","","","","","A","a"]],
                                          "group_contacts":{"5":[1,2,9]},"groups":[[6,"g",4,[]]]})"));
  auto reads = make_service();
  std::map<int, Group> grouped;
  reads->getGroupedContacts(grouped);
  ASSERT_EQ(grouped.size(), 2u);
  const Group& only_indexed = grouped.at(5);
  EXPECT_EQ(only_indexed.id, 0);
  EXPECT_EQ(only_indexed.name, u"");
  // The count includes member 9, although the page has no such contact.
  EXPECT_EQ(only_indexed.contact_count, 3);
  // Sorted by pinyin; the unknown member 9 is a new contact with an empty pinyin.
  EXPECT_EQ(ids_of(only_indexed.contacts), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(grouped.at(6).contact_count, 4);  // not in the index: the service's count
  EXPECT_TRUE(grouped.at(6).contacts.empty());
}

TEST_F(ContactCacheTest, UpdateAndDeleteDataChangeTheCachesDirectly) {
  auto reads = make_service();
  Contact first;
  reads->getContactById(first, 1);
  Contact changed = first;
  // A copy of contact 1 under a new id keeps its number. The number then leads to 8, so the latest
  // update takes it even from a lower id, and the new contact is listed under group 0.
  changed.id = 8;
  ContactService::update_data(changed);
  Contact found;
  reads->getContactByFieldContent(found, u"13900000001");
  EXPECT_EQ(found.id, 8);
  std::vector<int> members;
  reads->getGroupContacts(members, 0);
  EXPECT_EQ(members, std::vector<int>{8});
  // Deleting 8 drops the number's entry and does not give it back to contact 1, which has the same
  // number and stays in group 10. Neither change marks the caches as out of date, so the page is
  // asked for only once.
  ContactService::delete_data({8, 3});
  Contact none;
  reads->getContactByFieldContent(none, u"13900000001");
  EXPECT_EQ(none.id, 0);
  reads->getGroupContacts(members, 10);
  EXPECT_EQ(members, std::vector<int>{1});
  EXPECT_EQ(page_requests().size(), 1u);
}

std::vector<int> ids_of(const std::vector<const Contact*>& contacts) {
  std::vector<int> ids;
  for (const Contact* each : contacts) ids.push_back(each->id);
  return ids;
}

TEST_F(ContactCacheTest, TheListsBookIsSharedUntilTheCachesChange) {
  using book_ptr = std::shared_ptr<const TeCore::Svc::contact_book>;
  auto reads = make_service();
  book_ptr first;
  book_ptr again;
  int delivered = 0;
  // The pointer form of any_cast gives null for another type instead of throwing, so a count of 2
  // means that both callbacks carried the shared book itself and not a copied list.
  reads->on_success = [&](boost::any value) { delivered += boost::any_cast<book_ptr>(&value) != nullptr; };
  reads->getContactBook(first);
  reads->getContactBook(again);
  EXPECT_EQ(delivered, 2);
  ASSERT_TRUE(first);
  // This compares the pointers: with no change between the reads, both get the same book object.
  EXPECT_EQ(first, again);
  EXPECT_EQ(ids_of(first->by_pinyin), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(ids_of(first->groups.at(10).members), (std::vector<int>{1, 3}));
  // The group row's own copy of the members is not kept beside the index's.
  EXPECT_EQ(first->groups.at(10).header, (Group{10, u"家人", 2, {}}));
  EXPECT_TRUE(first->groups.at(11).members.empty());

  // Each change of the caches makes the next read take a new book; a book
  // already handed out stays as it was.
  Contact changed;
  reads->getContactById(changed, 1);
  changed.id = 8;
  ContactService::update_data(changed);
  reads->getContactBook(again);
  EXPECT_NE(again, first);
  // Contact 8 has the same pinyin as contact 1 and comes right after it. The first book must not
  // change, since a list may still be using its pointers.
  EXPECT_EQ(ids_of(again->by_pinyin), (std::vector<int>{2, 1, 8, 3}));
  EXPECT_EQ(ids_of(again->groups.at(0).members), (std::vector<int>{8}));
  EXPECT_EQ(ids_of(first->by_pinyin), (std::vector<int>{2, 1, 3}));

  ContactService::delete_data({1});
  reads->getContactBook(again);
  EXPECT_EQ(ids_of(again->by_pinyin), (std::vector<int>{2, 8, 3}));
  EXPECT_EQ(ids_of(again->groups.at(10).members), (std::vector<int>{3}));

  // The next read loads the service's page again, so the local changes are gone: 8 disappears and
  // 1 is back. This is the second and last request of the test.
  ContactService::invalid_data();
  reads->getContactBook(again);
  EXPECT_EQ(ids_of(again->by_pinyin), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(page_requests().size(), 2u);
}

// The lists read the book; the copying reads are made from it. Equal pinyin
// texts must come out as sorting the contacts themselves leaves them, in the
// lists and in both copying reads.
TEST_F(ContactCacheTest, EqualPinyinKeepsTheOrderOfSortingTheContacts) {
  // Three of the seven entries are "a". As 5 and 7 have no common factor, (id * 5) % 7 passes
  // through all seven entries, for example 5, 3, 1, 6, 4, 2, 0 for ids 1 to 7, so equal texts are
  // spread over the 60 contacts.
  const char16_t* const sounds[] = {u"b", u"a", u"", u"c", u"a", u"b b", u"a"};
  std::vector<Contact> by_id;
  std::u16string rows;
  std::u16string members;
  for (int id = 1; id <= 60; ++id) {
    Contact contact;
    contact.id = id;
    contact.pinyin = sounds[(id * 5) % 7];
    by_id.push_back(contact);
    const std::u16string number = TeCore::utf8_to_utf16(std::to_string(id));
    // For id 1 this adds the row [1,"","","","","","N","b b"].
    rows += (rows.empty() ? u"[" : u",[") + number + uR"(,"","","","","","N",")" + contact.pinyin + u"\"]";
    // Leaving out the multiples of 3 gives the group 40 known members, so its ties differ from
    // those of the whole list.
    if (id % 3 != 0) members += (members.empty() ? u"" : u",") + number;
  }
  service.push_path_reply(
      "/fetch_data.php", Reply::utf16(u"{\"contacts\":[" + rows + u"],\"group_contacts\":{\"5\":[" + members +
                                      u",99]},\"groups\":[]}"));
  const auto by_pinyin = [](const Contact& a, const Contact& b) { return a.pinyin < b.pinyin; };
  std::vector<Contact> all = by_id;
  // std::sort is not stable, so the order of equal texts depends on the starting order and the
  // length. The expected lists must therefore start in the page's order and use the same sort;
  // std::stable_sort could give another result.
  std::sort(all.begin(), all.end(), by_pinyin);
  std::vector<Contact> group;
  for (const Contact& each : by_id)
    if (each.id % 3 != 0) group.push_back(each);
  // It is added last, as 99 is last in the index, because its empty pinyin ties with other
  // contacts and its starting place can affect the result.
  group.push_back(Contact());  // 99 is not in the cache
  std::sort(group.begin(), group.end(), by_pinyin);

  auto reads = make_service();
  std::vector<Contact> listed;
  reads->getContacts(listed, 0);
  EXPECT_EQ(ids_of(listed), ids_of(all));
  std::map<int, Group> grouped;
  reads->getGroupedContacts(grouped);
  EXPECT_EQ(ids_of(grouped.at(5).contacts), ids_of(group));
  std::shared_ptr<const TeCore::Svc::contact_book> book;
  reads->getContactBook(book);
  EXPECT_EQ(ids_of(book->by_pinyin), ids_of(all));
  EXPECT_EQ(ids_of(book->groups.at(5).members), ids_of(group));
}

TEST_F(ContactCacheTest, AsyncFormsReportThroughTheirCallbacks) {
  auto reads = make_service();
  // The callbacks run on the threads of the async calls, hence the mutex. Joining each thread
  // before the next call fixes the order of the entries and lets the last check read them without
  // the lock.
  std::vector<int> seen;
  boost::mutex mutex;
  reads->on_contact = [&](boost::any value) {
    boost::lock_guard<boost::mutex> lock(mutex);
    seen.push_back(boost::any_cast<Contact>(value).id);
  };
  reads->on_group_contacts = [&](boost::any value) {
    boost::lock_guard<boost::mutex> lock(mutex);
    // The factors keep the kinds of result apart: two members give 200 and two groups give 2000,
    // which cannot be taken for a contact's id.
    seen.push_back(static_cast<int>(boost::any_cast<std::vector<int>>(value).size()) * 100);
  };
  reads->on_grouped_contacts = [&](boost::any value) {
    boost::lock_guard<boost::mutex> lock(mutex);
    seen.push_back(static_cast<int>(boost::any_cast<std::map<int, Group>>(value).size()) * 1000);
  };
  reads->getContactByIdAsync(2).join();
  reads->getContactByFieldIdAsync(-1).join();  // unchanged new contact
  reads->getGroupContactsAsync(10).join();
  reads->getGroupedContactsAsync().join();
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 200, 2000}));
}

}  // namespace
}  // namespace contacts_test

namespace contacts_test {
namespace {

TEST_F(ContactCacheTest, TheDemoAddressBookReadsWhole) {
  kilvo::dev::model::load_model_file(service.model(), KILVO_DEMO_DATA);
  // The reads keep asking with session S1, which the fixture gave to alice, so it has to be moved
  // to the demo account after the file is loaded.
  service.model().set_session(u"demo", "S1");
  std::vector<Contact> all;
  make_service()->getContacts(all, 0);
  ASSERT_EQ(all.size(), 200u);
  int addresses = 0;
  for (const Contact& contact : all) {
    std::vector<TeCore::Mdl::AddressFields> found;
    contact.GetAddrFields(found);
    for (const auto& address : found) {
      EXPECT_EQ(address.country, u"中国") << contact.id;
      ++addresses;
    }
  }
  // Without this the country check above would pass even if no address had been read.
  EXPECT_GT(addresses, 50);
}

}  // namespace
}  // namespace contacts_test
