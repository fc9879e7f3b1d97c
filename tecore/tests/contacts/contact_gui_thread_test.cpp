// The thread that paints the windows never waits for the address book: its
// reads answer from the caches as they are (the last good book, or nothing
// yet) while a worker brings the new one.

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "contact_fixture.h"
#include "tecore/util/gui_thread.h"

namespace contacts_test {
namespace {

using namespace std::chrono_literals;
using kilvo::dev::ReplyGate;
using TeCore::Mdl::Contact;

std::atomic<int> gui_waits{0};
void count_gui_wait(const char*) { ++gui_waits; }

// Polls `done` until it holds or a deadline a loaded machine meets passes.
bool eventually(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// What the window's reads answer, each on a thread marked as the GUI's.
struct gui_answers {
  int by_id = -1;
  std::u16string by_number;
  std::size_t matches = 0;
};

class ContactGuiThreadTest : public ContactCacheTest {
 protected:
  void SetUp() override {
    ContactCacheTest::SetUp();
    gui_waits = 0;
    TeCore::Util::set_gui_wait_handler(count_gui_wait);
  }
  void TearDown() override {
    EXPECT_TRUE(eventually([] { return !ContactService::refresh_under_way(); }));
    TeCore::Util::set_gui_wait_handler(nullptr);
    TeCore::Util::mark_gui_thread(std::thread::id());
    ContactCacheTest::TearDown();
  }

  // Runs the reads on a new GUI thread; false when they have not come back
  // within the deadline (they wait for the page).
  bool read_on_gui_thread(gui_answers& out) {
    std::atomic<bool> done{false};
    std::thread gui([&] {
      TeCore::Util::mark_gui_thread();
      auto service = boost::make_shared<ContactService>();
      Contact by_id;
      service->getContactById(by_id, 3);
      Contact by_number;
      service->getContactByFieldContent(by_number, u"13900000001");
      std::vector<Contact> found;
      service->getMatchedContacts(found, u"*", 0, 0);
      out = {by_id.id, by_number.display_name, found.size()};
      done = true;
    });
    const bool answered = eventually([&] { return done.load(); });
    if (!answered) open_every_gate();
    gui.join();
    return answered;
  }

  std::shared_ptr<ReplyGate> hold_next_page() {
    auto gate = std::make_shared<ReplyGate>();
    gates_.push_back(gate);
    service.hold_model_replies(gate);
    return gate;
  }
  void open_every_gate() {
    service.hold_model_replies(nullptr);
    for (auto& gate : gates_) gate->open();
  }

  std::vector<std::shared_ptr<ReplyGate>> gates_;
};

TEST_F(ContactGuiThreadTest, WithNoBookYetTheWindowHearsNothingYetAndAWorkerFetchesIt) {
  auto gate = hold_next_page();
  gui_answers answers;
  ASSERT_TRUE(read_on_gui_thread(answers)) << "a read on the GUI thread waited for the contacts page";
  EXPECT_EQ(answers.by_id, 0);
  EXPECT_EQ(answers.matches, 0u);
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s)) << "no worker asked for the book";
  EXPECT_TRUE(ContactService::refresh_under_way());
  open_every_gate();
  ASSERT_TRUE(eventually([] { return flags_valid(); }));
  EXPECT_EQ(cached_contacts(), 3u);
  EXPECT_EQ(page_requests().size(), 1u);
  EXPECT_EQ(gui_waits.load(), 0);
}

TEST_F(ContactGuiThreadTest, AnOutOfDateBookAnswersTheWindowWhileTheNewOneComes) {
  Contact warm;
  boost::make_shared<ContactService>()->getContactById(warm, 3);
  ASSERT_TRUE(flags_valid());
  ContactService::invalid_data();
  auto gate = hold_next_page();
  gui_answers answers;
  ASSERT_TRUE(read_on_gui_thread(answers)) << "a read on the GUI thread waited for the contacts page";
  EXPECT_EQ(answers.by_id, 3);
  EXPECT_EQ(answers.by_number, u"王芳");  // the lower id of a shared number
  EXPECT_EQ(answers.matches, 3u);
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s)) << "no worker asked for the book";
  open_every_gate();
  ASSERT_TRUE(eventually([] { return flags_valid(); }));
  EXPECT_EQ(gui_waits.load(), 0);
}

// The phone's synchronisation ends while the sign-in's book is on its way:
// that book is out of date when it comes, and another is fetched after it.
TEST_F(ContactGuiThreadTest, ABackgroundRefreshAskedDuringAnOutdatedTurnFollowsIt) {
  auto gate = hold_next_page();
  boost::thread sign_in = ContactService::init_data();
  ASSERT_TRUE(gate->wait_for_arrivals(1, 60s));
  service.hold_model_replies(nullptr);
  service.model().change(u"alice", [](model::Account& account) {
    account.address_book.put_contact({4, u"赵", u"六", u"赵六", u"zhao liu", {phone(u"13700000004")}});
  });
  ContactService::invalid_data();
  ContactService::refresh_in_background();
  gate->open();
  sign_in.join();
  ASSERT_TRUE(eventually([] { return flags_valid() && !ContactService::refresh_under_way(); }));
  EXPECT_EQ(cached_contacts(), 4u);
  EXPECT_EQ(page_requests().size(), 2u);
}

}  // namespace
}  // namespace contacts_test
