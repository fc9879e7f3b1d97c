// The conversation's model over a recording source that answers when the
// test says, in any order or never: which pages are asked for, which
// replies are dropped, where a page's messages go and which links it
// leaves, and what the core's reports do to the messages shown.
#include "conversation/thread_model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tecore/model/number_key.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

using TeCore::Mdl::Message;

constexpr int kPeerThread = 5;
constexpr char16_t kPeerNumber[] = u"+8613800138000";
constexpr int kBaseTime = 1700000000;

Message conv_message(int id, int minute, int direction = Message::DIRECTION_INCOMING) {
  Message message;
  message.id = id;
  message.thread_id = kPeerThread;
  message.number = kPeerNumber;
  message.body = u"m" + TeCore::utf8_to_utf16(std::to_string(id));
  message.direction = direction;
  message.status = Message::STATUS_DELIVERED;
  message.read = true;
  message.time = kBaseTime + minute * 60;
  return message;
}

// Messages ids first..last, one a minute, given newest first as the service does.
std::vector<Message> conv_page(int first, int last) {
  std::vector<Message> page;
  for (int id = last; id >= first; --id) page.push_back(conv_message(id, id));
  return page;
}

// The user's own send as the core announces it.
Message conv_send(std::uint64_t token, int minute) {
  Message message = conv_message(0, minute, Message::DIRECTION_OUTGOING);
  message.status = Message::STATUS_SENDING;
  message.send_token = token;
  return message;
}

thread_target conv_target(int message_id = 0) {
  return {kPeerThread, TeCore::Mdl::number_key(kPeerNumber), kPeerNumber, u"", message_id, false};
}

class recording_thread_source : public thread_source {
 public:
  struct asked_page {
    thread_request request;
    page_done done;
    load_failed failed;
  };
  struct asked_removal {
    int id = 0;
    std::function<void()> done;
    std::function<void()> failed;
  };

  bool online() const override { return is_online; }
  void load_page(const thread_request& request, page_done done, load_failed failed) override {
    pages.push_back({request, done, std::move(failed)});
    if (at_once) done(at_once(request));
  }
  void remove_message(int id, std::function<void()> done, std::function<void()> failed) override {
    removals.push_back({id, std::move(done), std::move(failed)});
  }

  bool is_online = true;
  // Set: answers each page before the call that asked returns.
  std::function<std::vector<Message>(const thread_request&)> at_once;
  std::vector<asked_page> pages;
  std::vector<asked_removal> removals;
};

// What the view was told, in order.
class thread_view_log final : public thread_model::listener {
 public:
  void page_shown(const thread_page_change& change) override { pages.push_back(change); }
  void load_failed(const std::u16string& text) override { faults.push_back(text); }
  void seeking(bool empty) override { seeks.push_back(empty); }
  void bring_into_view(int id) override { brought.push_back(id); }
  void appended(const Message& message) override { appends.push_back(message.id); }
  void updated(std::size_t index, const shown_message&) override { updates.push_back(index); }
  void removed(std::size_t index) override { removals.push_back(index); }
  void delete_finished(bool ok) override { deletes.push_back(ok); }

  std::vector<thread_page_change> pages;
  std::vector<std::u16string> faults;
  std::vector<bool> seeks;
  std::vector<int> brought;
  std::vector<int> appends;  // by id
  std::vector<std::size_t> updates;
  std::vector<std::size_t> removals;
  std::vector<bool> deletes;
};

// A model of its own for one row of a table, with its source and log.
struct fresh_column {
  recording_thread_source source;
  thread_view_log log;
  thread_model model{source, log};
};

class ThreadModelTest : public ::testing::Test {
 protected:
  std::vector<int> shown_ids() const {
    std::vector<int> ids;
    for (const shown_message& message : model.messages()) ids.push_back(message.id);
    return ids;
  }
  static std::vector<int> ids_of(const std::vector<Message>& messages) {
    std::vector<int> ids;
    for (const Message& message : messages) ids.push_back(message.id);
    return ids;
  }
  // The conversation opened on its newest page, messages first..last.
  void open_with(int first, int last) {
    model.open(conv_target());
    ASSERT_FALSE(source.pages.empty());
    source.pages.back().done(conv_page(first, last));
  }

  recording_thread_source source;
  thread_view_log log;
  thread_model model{source, log};
};

// What each way of opening and paging asks the source for.
TEST_F(ThreadModelTest, AsksForThePageEachStepNeeds) {
  struct row {
    const char* name;
    std::function<void(thread_model&, recording_thread_source&)> step;
    std::optional<thread_request> asked;  // none: nothing is asked
  };
  const std::u16string key = TeCore::Mdl::number_key(kPeerNumber);
  const row rows[] = {
      {"the newest page", [](thread_model& m, recording_thread_source&) { m.open(conv_target()); },
       thread_request{kPeerThread, key, 0, false, true}},
      {"around a search hit", [](thread_model& m, recording_thread_source&) { m.open(conv_target(77)); },
       thread_request{kPeerThread, key, 77, true, true}},
      {"by number alone",
       [](thread_model& m, recording_thread_source&) {
         thread_target target = conv_target();
         target.thread_id = 0;
         m.open(target);
       },
       thread_request{0, key, 0, false, true}},
      {"no conversation", [](thread_model& m, recording_thread_source&) { m.open({}); }, std::nullopt},
      {"offline",
       [](thread_model& m, recording_thread_source& s) {
         s.is_online = false;
         m.open(conv_target());
       },
       std::nullopt},
      {"the earlier link",
       [](thread_model& m, recording_thread_source&) {
         m.open(conv_target());
         m.load_next_to(40, true);
       },
       thread_request{kPeerThread, key, 40, false, true}},
      {"the later link",
       [](thread_model& m, recording_thread_source&) {
         m.open(conv_target());
         m.load_next_to(40, false);
       },
       thread_request{kPeerThread, key, 40, false, false}},
      {"a message not shown",
       [](thread_model& m, recording_thread_source&) { m.show_message(conv_target(12)); },
       thread_request{kPeerThread, key, 12, true, true}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_column column;
    r.step(column.model, column.source);
    if (!r.asked) {
      EXPECT_TRUE(column.source.pages.empty());
      continue;
    }
    ASSERT_FALSE(column.source.pages.empty());
    EXPECT_EQ(column.source.pages.back().request, *r.asked);
  }
}

// Only the reply of the newest page asked for reaches the column, whatever
// order the replies come in; a superseded failure says nothing either.
TEST_F(ThreadModelTest, RepliesOfSupersededLoadsAreDropped) {
  struct row {
    const char* name;
    std::vector<std::size_t> answer_order;  // of the two links' requests (0: earlier, 1: later)
    bool earlier_fails;
  };
  const row rows[] = {
      {"the slow earlier page comes after the later one", {1, 0}, false},
      {"the earlier page comes first", {0, 1}, false},
      {"the earlier page fails late", {1, 0}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_column column;
    column.model.open(conv_target());
    column.source.pages[0].done(conv_page(21, 40));
    column.model.load_next_to(21, true);
    column.model.load_next_to(40, false);
    ASSERT_EQ(column.source.pages.size(), 3u);
    for (std::size_t which : r.answer_order) {
      auto& asked = column.source.pages[1 + which];
      if (which == 0 && r.earlier_fails)
        asked.failed(u"网络错误");
      else
        asked.done(which == 0 ? conv_page(1, 20) : conv_page(41, 45));
    }
    ASSERT_EQ(column.log.pages.size(), 2u);
    EXPECT_EQ(ids_of(column.log.pages[1].added), (std::vector<int>{41, 42, 43, 44, 45}));
    EXPECT_TRUE(column.log.faults.empty());
    EXPECT_EQ(column.model.messages().size(), 25u);
    EXPECT_EQ(column.model.messages().front().id, 21);
  }
}

// A failure of the newest load empties the column and says why.
TEST_F(ThreadModelTest, TheNewestLoadsFailureEmptiesTheColumn) {
  open_with(1, 20);
  model.load_next_to(1, true);
  source.pages.back().failed(u"网络错误");
  EXPECT_EQ(log.faults, std::vector<std::u16string>{u"网络错误"});
  EXPECT_TRUE(model.messages().empty());
}

// Whether a page offers the earlier and later links: a full page of twenty,
// or ten on a side of the message asked around. No older link when the
// service has no more.
TEST_F(ThreadModelTest, APageOffersItsNeighboursOnlyWhenItCameFull) {
  struct row {
    const char* name;
    int anchor;
    int first, last;  // the page's messages
    bool earlier, later;
  };
  const row rows[] = {
      {"a full newest page", 0, 1, 20, true, true},
      {"the whole conversation in one page", 0, 1, 19, false, false},
      {"an empty conversation", 0, 1, 0, false, false},
      {"ten on each side of the hit", 50, 40, 59, true, true},
      {"nine before the hit", 50, 41, 60, false, true},
      {"nine after the hit", 50, 40, 58, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_column column;
    column.model.open(conv_target(r.anchor));
    column.source.pages.back().done(conv_page(r.first, r.last));
    ASSERT_EQ(column.log.pages.size(), 1u);
    const thread_page_change& change = column.log.pages[0];
    EXPECT_EQ(change.earlier, r.earlier);
    EXPECT_EQ(change.later, r.later);
    EXPECT_EQ(change.anchor, r.anchor);
    EXPECT_EQ(change.where, r.anchor != 0 ? thread_page_change::placement::replace
                                          : thread_page_change::placement::prepend);
  }
}

// Pages in order: the newest page, an earlier page above it (oldest
// first, whatever order the reply used), and a later page that joins by time
// above a message that arrived meanwhile.
TEST_F(ThreadModelTest, PagesTakeTheirPlaceInTheColumn) {
  open_with(21, 40);
  model.load_next_to(21, true);
  std::vector<Message> earlier = conv_page(1, 20);
  std::swap(earlier[0], earlier[7]);  // a reply out of order
  source.pages.back().done(earlier);
  ASSERT_EQ(log.pages.size(), 2u);
  EXPECT_EQ(log.pages[1].where, thread_page_change::placement::prepend);
  EXPECT_EQ(log.pages[1].added.front().id, 1);
  EXPECT_EQ(log.pages[1].added.back().id, 20);
  EXPECT_EQ(model.messages().front().id, 1);
  EXPECT_EQ(model.messages().size(), 40u);

  model.on_message_added(conv_message(99, 500));
  model.load_next_to(40, false);
  source.pages.back().done(conv_page(38, 43));  // three shown already
  ASSERT_EQ(log.pages.size(), 3u);
  const thread_page_change& later = log.pages[2];
  EXPECT_EQ(later.where, thread_page_change::placement::join);
  EXPECT_EQ(ids_of(later.added), (std::vector<int>{41, 42, 43}));
  EXPECT_EQ(later.positions, (std::vector<std::size_t>{40, 41, 42}));
  EXPECT_FALSE(later.later_link);
  EXPECT_EQ(later.before, thread_page_change::before_mark::none);
  EXPECT_EQ(model.messages().back().id, 99);
  EXPECT_EQ(model.messages()[42].id, 43);
}

// A page around a message in a column that shows others joins it by time;
// the sides that met no shown message get their links.
TEST_F(ThreadModelTest, APageAroundAMessageJoinsWithTheLinksItsGapsNeed) {
  struct row {
    const char* name;
    int shown_first, shown_last;  // the column before
    int arrived;                  // a message that came after the column's page; 0 none
    int page_first, page_last, hit;
    bool later_link;
    thread_page_change::before_mark before;
  };
  const row rows[] = {
      {"older than everything shown", 60, 79, 0, 20, 39, 30, true,
       thread_page_change::before_mark::earlier_link},
      {"touching the shown ones", 30, 49, 0, 10, 30, 20, false,
       thread_page_change::before_mark::earlier_link},
      {"between shown ones", 1, 19, 90, 40, 59, 50, true, thread_page_change::before_mark::gap_link},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_column column;
    column.model.open(conv_target());
    column.source.pages.back().done(conv_page(r.shown_first, r.shown_last));
    if (r.arrived != 0) column.model.on_message_added(conv_message(r.arrived, r.arrived));
    column.model.show_message(conv_target(r.hit));
    EXPECT_EQ(column.log.seeks, std::vector<bool>{false});
    column.source.pages.back().done(conv_page(r.page_first, r.page_last));
    ASSERT_EQ(column.log.pages.size(), 2u);
    const thread_page_change& change = column.log.pages[1];
    EXPECT_EQ(change.where, thread_page_change::placement::join);
    EXPECT_EQ(change.later_link, r.later_link);
    EXPECT_EQ(change.before, r.before);
    int last_time = 0;
    for (const shown_message& message : column.model.messages()) {
      EXPECT_GE(message.time, last_time) << message.id;
      last_time = message.time;
    }
  }
}

// Asked for a message it shows, the model only brings it into view.
TEST_F(ThreadModelTest, AMessageShownAlreadyIsBroughtIntoViewWithoutALoad) {
  open_with(1, 20);
  model.show_message(conv_target(7));
  EXPECT_EQ(log.brought, std::vector<int>{7});
  EXPECT_EQ(source.pages.size(), 1u);
  EXPECT_TRUE(log.seeks.empty());
}

// A window opened for an arriving message shows it before its first page:
// the page leaves it out once; a later page is whole.
TEST_F(ThreadModelTest, TheArrivingMessageIsNotShownTwice) {
  thread_target target = conv_target();
  target.flag = true;
  model.open(target);
  model.on_message_added(conv_message(40, 40));
  source.pages.back().done(conv_page(21, 40));
  ASSERT_EQ(log.pages.size(), 1u);
  EXPECT_EQ(log.pages[0].added.size(), 19u);
  EXPECT_TRUE(log.pages[0].earlier) << "the left-out message still counts for the link";
  EXPECT_EQ(model.messages().size(), 20u);
  EXPECT_EQ(model.messages().back().id, 40);
  model.load_next_to(21, true);
  source.pages.back().done(conv_page(1, 20));
  EXPECT_EQ(log.pages[1].added.size(), 20u);
}

// New messages of this conversation are appended in the order they come;
// those of another conversation or another number are ignored.
TEST_F(ThreadModelTest, NewMessagesOfThisConversationAreAppendedInOrder) {
  Message other_thread = conv_message(102, 102);
  other_thread.thread_id = kPeerThread + 1;
  Message other_number = conv_message(103, 103);
  other_number.number = u"13912345678";
  Message not_yet_threaded = conv_message(104, 104);
  not_yet_threaded.thread_id = 0;
  Message older_time = conv_message(105, 3);  // an old time still goes last
  open_with(1, 20);
  for (const Message& message :
       {conv_message(101, 101), other_thread, other_number, not_yet_threaded, older_time})
    model.on_message_added(message);
  EXPECT_EQ(log.appends, (std::vector<int>{101, 104, 105}));
  const std::vector<int> ids = shown_ids();
  EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{101, 104, 105}));
}

// Each state report finds its own message: a send's by its token (its
// first report gives the id), the phone's later ones by that id; an
// incoming message of the same id, another conversation's report and an
// unknown send change nothing.
TEST_F(ThreadModelTest, AStateReportReachesItsOwnMessage) {
  struct row {
    const char* name;
    Message report;
    std::optional<std::size_t> updated;  // index in the column
    int status_after;
    int id_after;
  };
  // The column: 20 stored messages, then sends 7 and 8 and an incoming 4242.
  const auto report = [](std::uint64_t token, int id, int status) {
    Message message = conv_send(token, 200);
    message.id = id;
    message.status = status;
    return message;
  };
  Message other_thread = report(7, 0, Message::STATUS_FAILED);
  other_thread.thread_id = kPeerThread + 1;
  const row rows[] = {
      {"the first send accepted", report(7, 555, Message::STATUS_ACCEPTED), 20, Message::STATUS_ACCEPTED,
       555},
      {"the second refused", report(8, 0, Message::STATUS_FAILED), 21, Message::STATUS_FAILED, 0},
      {"delivered by the id the acceptance gave", report(0, 4343, Message::STATUS_DELIVERED), 22,
       Message::STATUS_DELIVERED, 4343},
      {"an id only an incoming message has", report(0, 4242, Message::STATUS_DELIVERED), std::nullopt, 0, 0},
      {"an unknown send", report(9, 0, Message::STATUS_FAILED), std::nullopt, 0, 0},
      {"another conversation", other_thread, std::nullopt, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_column column;
    column.model.open(conv_target());
    column.source.pages.back().done(conv_page(1, 20));
    column.model.on_message_added(conv_send(7, 100));
    column.model.on_message_added(conv_send(8, 101));
    Message accepted_before = conv_send(3, 102);  // accepted earlier in the window: its id is known
    column.model.on_message_added(accepted_before);
    column.model.on_message_status(report(3, 4343, Message::STATUS_ACCEPTED));
    column.model.on_message_added(conv_message(4242, 103));
    column.log.updates.clear();

    column.model.on_message_status(r.report);
    if (!r.updated) {
      EXPECT_TRUE(column.log.updates.empty());
      continue;
    }
    EXPECT_EQ(column.log.updates, std::vector<std::size_t>{*r.updated});
    const shown_message& now = column.model.messages()[*r.updated];
    EXPECT_EQ(now.status, r.status_after);
    EXPECT_EQ(now.id, r.id_after);
    EXPECT_EQ(now.direction, Message::DIRECTION_OUTGOING);
  }
}

// A message being sent or failed goes at once; a stored one once the
// service removed it, and stays when the removal failed.
TEST_F(ThreadModelTest, RemovalAsksTheServiceOnlyForStoredMessages) {
  open_with(11, 30);
  model.on_message_added(conv_send(7, 100));
  ASSERT_FALSE(model.stored(20));
  model.remove(20);
  EXPECT_TRUE(source.removals.empty());
  EXPECT_EQ(log.removals, std::vector<std::size_t>{20});
  EXPECT_EQ(model.messages().size(), 20u);

  ASSERT_TRUE(model.stored(4));
  model.remove(4);
  ASSERT_EQ(source.removals.size(), 1u);
  EXPECT_EQ(source.removals[0].id, 15);
  source.removals[0].failed();
  EXPECT_EQ(log.deletes, std::vector<bool>{false});
  EXPECT_EQ(model.messages().size(), 20u);

  model.remove(4);
  model.on_message_added(conv_message(101, 101));  // the column changes meanwhile
  model.load_next_to(11, true);
  source.pages.back().done(conv_page(10, 10));  // one more above: the removed message moves down
  source.removals[1].done();
  EXPECT_EQ(log.deletes, (std::vector<bool>{false, true}));
  EXPECT_EQ(log.removals.back(), 5u);
  for (const shown_message& message : model.messages()) EXPECT_NE(message.id, 15);
}

// A source may answer before its call returns: the page is taken as a
// later one would be, and a page asked next to it joins the column.
TEST(ThreadModelAtOnce, APageAnsweredBeforeTheCallReturnsIsTakenLikeALateOne) {
  fresh_column column;
  column.source.at_once = [](const thread_request& asked) {
    return asked.message_id == 0 ? conv_page(11, 30) : conv_page(1, 10);
  };
  column.model.open(conv_target());
  ASSERT_EQ(column.log.pages.size(), 1u);
  EXPECT_EQ(column.log.pages[0].where, thread_page_change::placement::prepend);
  EXPECT_TRUE(column.log.pages[0].earlier);
  column.model.load_next_to(11, true);
  ASSERT_EQ(column.log.pages.size(), 2u);
  std::vector<int> shown;
  for (const shown_message& message : column.model.messages()) shown.push_back(message.id);
  std::vector<int> all;
  for (int id = 1; id <= 30; ++id) all.push_back(id);
  EXPECT_EQ(shown, all);
}

}  // namespace
}  // namespace TeGui
