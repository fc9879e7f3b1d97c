// Refreshes racing reads and invalidations; run again under ThreadSanitizer.

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include "contact_fixture.h"

namespace contacts_test {
namespace {

TEST_F(ContactCacheTest, RefreshesRaceReadsAndInvalidations) {
  constexpr int kReaders = 4;
  constexpr int kRounds = 25;
  std::vector<boost::thread> threads;
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([r] {
      auto reads = boost::make_shared<ContactService>();
      for (int round = 0; round < kRounds; ++round) {
        TeCore::Mdl::Contact contact;
        reads->getContactByFieldContent(contact, u"13800000002");
        // The page always holds contact 2; a read after a failed or racing
        // refresh may find the caches empty, never half-built.
        EXPECT_TRUE(contact.id == 0 || contact.id == 2);
        std::map<int, TeCore::Mdl::Group> grouped;
        reads->getGroupedContacts(grouped);
        EXPECT_TRUE(grouped.empty() || grouped.size() == 2u);
        if ((round + r) % 5 == 0) ContactService::invalid_data();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ContactService::invalid_data();
  TeCore::Mdl::Contact contact;
  boost::make_shared<ContactService>()->getContactById(contact, 2);
  EXPECT_EQ(contact.first_name, u"Lei");
  EXPECT_TRUE(flags_valid());
}

}  // namespace
}  // namespace contacts_test
