// The conversation and message reads: what each asks for, what it reports,
// and the two maps of the conversation list.

#include "message_fixture.h"

namespace messages_test {
namespace {

using kilvo::dev::Reply;
using TeCore::Svc::page_message;
using TeCore::Svc::page_thread;
using TeCore::Svc::VIEW_TYPES;

// Writes each UTF-16 unit low byte first, the form in which search text is posted. 见 (U+89C1)
// becomes C1 89 and "x" becomes 78 00, so "见 x" takes six bytes.
std::string bytes_of(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

TEST_F(MessageTest, EveryReadAsksForItsPageWithEncodedValues) {
  // The space in the session id makes missing percent-encoding visible in every target. The
  // simulator's account gets the same id so that both sides agree on the session.
  session.session_id = "S 1";
  service.model().set_session(u"alice", "S 1");
  const struct {
    const char* what;
    std::function<void(MessageService&)> read;
    std::string target;
    // Only the two searches post a body; the other cases keep this default and so check that
    // nothing is sent.
    std::string body = "";
  } cases[] = {
      {"threads", [](MessageService& m) { m.getThreads(2, 30); },
       "/loadThreads.php?ssid=S%201&page=2&delta=30"},
      {"by thread, newer",
       [](MessageService& m) {
         std::vector<Message> out;
         // A positive thread id wins and the number is left out of the target. The last argument
         // selects the direction: false adds down=1, true adds nothing.
         m.getMessagesByThread(7, u"ignored", out, 12, false, false);
       },
       "/loadMessages.php?ssid=S%201&thread_id=7&message_id=12&down=1"},
      {"by number, older, search",
       [](MessageService& m) {
         std::vector<Message> out;
         // With thread id 0 the number is sent instead. Its "&" and "=" must be encoded, or "x=1"
         // would arrive as a parameter of its own.
         m.getMessagesByThread(0, u"+86 139&x=1", out, 0, true, true);
       },
       "/loadMessages.php?ssid=S%201&no=%2B86%20139%26x%3D1&message_id=0&is_search=1"},
      {"by negative thread",
       [](MessageService& m) {
         std::vector<Message> out;
         // A negative id counts as no id, just like 0, so the number is used.
         m.getMessagesByThread(-1, u"10086", out, 0, false, true);
       },
       "/loadMessages.php?ssid=S%201&no=10086&message_id=0"},
      {"inbox", [](MessageService& m) { m.loadMessages(TeCore::Svc::VIEW_INBOX, 0, 20); },
       "/messageBox.php?ssid=S%201&type=inbox&page=0&delta=20"},
      {"trash", [](MessageService& m) { m.loadMessages(TeCore::Svc::VIEW_DELETED, 1, 5); },
       "/messageBox.php?ssid=S%201&type=deleted&page=1&delta=5"},
      {"view 1", [](MessageService& m) { m.loadMessages(TeCore::Svc::VIEW_THREADS, 0, 5); },
       "/messageBox.php?ssid=S%201&type=&page=0&delta=5"},
      {"view 9", [](MessageService& m) { m.loadMessages(static_cast<VIEW_TYPES>(9), 0, 5); },
       "/messageBox.php?ssid=S%201&type=&page=0&delta=5"},
      {"thread by number",
       [](MessageService& m) {
         MessageThread out;
         m.getThreadByNo(out, u"张#1");
       },
       "/getThread.php?ssid=S%201&no=%E5%BC%A0%231"},
      {"thread by id",
       [](MessageService& m) {
         MessageThread out;
         m.getThreadById(out, 3);
       },
       "/getThread.php?ssid=S%201&id=3"},
      {"unread",
       [](MessageService& m) {
         std::vector<Message> out;
         m.getUnreadMessages(out);
       },
       "/getUnreadMessages.php?ssid=S%201"},
      {"search",
       [](MessageService& m) {
         std::vector<Message> out;
         m.searchMessages(u"见 x", out, 1);
       },
       "/searchMessages.php?ssid=S%201&page=1", bytes_of(u"见 x")},
      {"spam",
       [](MessageService& m) {
         std::vector<Message> out;
         // This exact text switches the search to the spam page, but it is still posted as the
         // body like an ordinary search.
         m.searchMessages(u"find:spam", out, 0);
       },
       "/spamMessages.php?ssid=S%201&page=0", bytes_of(u"find:spam")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome;
    auto messages = recording(outcome);
    // The count is taken first because a read may be followed by a contacts request for names.
    // Looking at the request with this index, not the last one, picks the read itself.
    const std::size_t before = service.request_count();
    c.read(*messages);
    const auto [target, body] = request_after(before);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(body, c.body);
    EXPECT_EQ(outcome.calls, std::vector<std::string>{"success"});
  }
}

// Runs one of the reads and returns what it reported.
using read_call = std::function<void(MessageService&)>;

// One read with the page it calls and the texts it must report. The texts are kept per read
// because they differ: a lost connection is "网络错误" for the mailbox but "networking error" for a
// single conversation.
struct read_case {
  const char* what;
  const char* path;
  read_call read;
  const char16_t* network_text;
  const char16_t* rejected_text;
  bool no_data_reads;  // false: {"data":null} is success without reading
};

// The output variables live only inside each lambda, so the callers judge a read by its callbacks
// alone. Both lookups of a single conversation share one path.
std::vector<read_case> all_reads() {
  return {
      {"threads", "/loadThreads.php", [](MessageService& m) { m.getThreads(0, 20); }, u"网络错误",
       u"invalid data", true},
      {"by thread", "/loadMessages.php",
       [](MessageService& m) {
         std::vector<Message> out;
         m.getMessagesByThread(1, u"", out, 0, false, true);
       },
       u"网络错误", u"无效数据", false},
      {"mailbox", "/messageBox.php", [](MessageService& m) { m.loadMessages(TeCore::Svc::VIEW_ALL, 0, 20); },
       u"网络错误", u"数据错误", false},
      {"thread by number", "/getThread.php",
       [](MessageService& m) {
         MessageThread out;
         m.getThreadByNo(out, u"10086");
       },
       u"networking error", u"invalid data", false},
      {"thread by id", "/getThread.php",
       [](MessageService& m) {
         MessageThread out;
         m.getThreadById(out, 1);
       },
       u"networking error", u"invalid data", false},
      {"unread", "/getUnreadMessages.php",
       [](MessageService& m) {
         std::vector<Message> out;
         m.getUnreadMessages(out);
       },
       u"networking error", u"invalid data", true},
      {"search", "/searchMessages.php",
       [](MessageService& m) {
         std::vector<Message> out;
         m.searchMessages(u"x", out, 0);
       },
       u"网络错误", u"invalid data", true},
  };
}

// Sends each read through three odd replies and then through a refused connection. What separates
// the two texts is whether an answer arrived at all, not whether it was usable.
TEST_F(MessageTest, FailuresReportTheirOperationsTexts) {
  for (const read_case& c : all_reads()) {
    SCOPED_TRACE(c.what);
    Outcome rejected;
    // Valid JSON, but an array where an object is expected, so it must be rejected by its shape
    // and not by the parser.
    service.push_path_reply(c.path, Reply::utf16(u"[1,2]"));
    c.read(*recording(rejected));
    EXPECT_EQ(rejected.calls, std::vector<std::string>{"failure"});
    EXPECT_EQ(rejected.failure, c.rejected_text);

    Outcome garbled;
    // A status 500 with an HTML page is still an answer, so the read reports its invalid-data
    // text, not the network text.
    Reply error_page = Reply::status_only(500);
    error_page.body = "<html>oops</html>";
    service.push_path_reply(c.path, error_page);
    c.read(*recording(garbled));
    EXPECT_EQ(garbled.failure, c.rejected_text);

    Outcome no_data;
    // A null "data" is not an error for any of these reads: it means there is nothing to report,
    // and success follows.
    service.push_path_reply(c.path, Reply::utf16(u"{\"data\":null}"));
    c.read(*recording(no_data));
    EXPECT_EQ(no_data.calls, std::vector<std::string>{"success"});
  }
  // Refusing starts only after the first loop, whose prepared replies need a working listener. It
  // then holds for the whole second loop.
  service.set_refusing(kilvo::dev::Listener::query, true);
  for (const read_case& c : all_reads()) {
    SCOPED_TRACE(c.what);
    Outcome failed;
    c.read(*recording(failed));
    EXPECT_EQ(failed.calls, std::vector<std::string>{"failure"});
    EXPECT_EQ(failed.failure, c.network_text);
  }
}

TEST_F(MessageTest, NoDataShortCutsLeaveTheirResultsAsTheyWere) {
  // These replies are set for the path, not queued for one request as in the test above.
  service.set_path_reply("/getThread.php", Reply::utf16(u"{\"data\":null}"));
  service.set_path_reply("/messageBox.php", Reply::utf16(u"{\"data\":null}"));
  service.set_path_reply("/loadThreads.php", Reply::utf16(u"{\"data\":null}"));
  Outcome thread;
  MessageThread kept;
  // A marker to recognise the caller's object by: with no data the read must hand back this same
  // content, not a blank conversation.
  kept.id = 42;
  recording(thread)->getThreadByNo(kept, u"10086");
  EXPECT_EQ(boost::any_cast<MessageThread>(thread.success).id, 42);
  Outcome box;
  recording(box)->loadMessages(TeCore::Svc::VIEW_ALL, 3, 20);
  // Page 3 was asked for, but the result equals a default page, so neither the page number nor the
  // size is copied into it.
  EXPECT_EQ(boost::any_cast<page_message>(box.success), page_message());
  // The map is static, so an entry written here is seen by every service object. It is planted to
  // show that a null list clears the map, where a failed read leaves it alone.
  MessageService::m_thread_map[u"x"] = 1;
  Outcome threads;
  recording(threads)->getThreads(0, 20);
  EXPECT_EQ(boost::any_cast<page_thread>(threads.success), page_thread());
  EXPECT_EQ(MessageService().FindThreadId(u"x"), 0);  // the maps became empty
}

TEST_F(MessageTest, ConversationListNamesRowsAndKeepsTheMaps) {
  Outcome outcome;
  recording(outcome)->getThreads(0, 20);
  const auto page = boost::any_cast<page_thread>(outcome.success);
  // The rows follow each conversation's latest message: 1050 for 王芳, 1040 for Li Lei, 1030 for
  // 10086. The size is asserted because the rows are indexed below.
  ASSERT_EQ(page.data.size(), 3u);
  EXPECT_EQ(page.total, 3);
  EXPECT_EQ(page.data[0].name, u"王芳");  // newest first
  EXPECT_EQ(page.data[0].message_count, 3);
  EXPECT_EQ(page.data[0].aux_count, 1);     // unread
  EXPECT_EQ(page.data[1].name, u"Li Lei");  // the address book's own text for the contact
  EXPECT_EQ(page.data[2].number, u"10086");
  EXPECT_EQ(page.data[2].name, u"");
  // A new object is enough for the lookups, because the list read stored its results in maps
  // shared by the whole class.
  MessageService lookups;
  EXPECT_EQ(lookups.FindThreadId(u"+8613900000001"), page.data[0].id);
  // The prefix is not normalised: the row is stored under +8613900000001, so the short form gives
  // 0, the value for an unknown number.
  EXPECT_EQ(lookups.FindThreadId(u"13900000001"), 0);  // exact numbers only
  std::map<int, TeCore::Mdl::contact_status> statistics;
  lookups.get_contact_status(statistics);
  // Three conversations but two entries: statistics are kept by contact id, and 10086 belongs to
  // no contact.
  ASSERT_EQ(statistics.size(), 2u);
  EXPECT_EQ(statistics.at(1).count, 3);
  EXPECT_EQ(statistics.at(1).last_time, 1050);
  EXPECT_EQ(statistics.at(2).count, 2);
}

TEST_F(MessageTest, StatisticsSumAContactsConversationsAndFollowTheNewest) {
  // Contact 3 has the numbers 13900000001 (shared with 1, which the index
  // gives to 1) and 139u00001234; two rows for one number, two for another.
  service.push_path_reply("/loadThreads.php", Reply::utf16(uR"({"total":4,"cur_page":0,"delta":20,"data":[
        [11,"13800000002","a",0,1,500,2,0],
        [12,"+8613800000002","b",0,1,900,3,0],
        [13,"13800000002","c",0,1,900,4,0],
        [14,"99999","d",0,1,100,1,0]]})"));
  Outcome outcome;
  recording(outcome)->getThreads(0, 20);
  MessageService lookups;
  // Rows 11 and 13 have the same number. Keeping the first means that row 13 does not replace id
  // 11.
  EXPECT_EQ(lookups.FindThreadId(u"13800000002"), 11);  // the first row wins a repeated number
  EXPECT_EQ(lookups.FindThreadId(u"+8613800000002"), 12);
  std::map<int, TeCore::Mdl::contact_status> statistics;
  lookups.get_contact_status(statistics);
  // Rows 11, 12 and 13 all belong to contact 2, and 99999 belongs to nobody, so one entry remains.
  ASSERT_EQ(statistics.size(), 1u);
  // 2 + 3 + 4 messages. Row 13 is counted although its number is already in the other map, so the
  // two maps treat repeats differently.
  EXPECT_EQ(statistics.at(2).count, 9);
  EXPECT_EQ(statistics.at(2).last_time, 900);
  TeCore::Mdl::Contact li;
  // The contact is read back to get the field id from the address book instead of fixing a number
  // here.
  boost::make_shared<ContactService>()->getContactById(li, 2);
  EXPECT_EQ(statistics.at(2).field_id, li.fields.at(0).id);  // the newer row; equal times keep the first
}

TEST_F(MessageTest, AFailedConversationListLeavesTheMaps) {
  Outcome first;
  recording(first)->getThreads(0, 20);
  // Queued after the first read, which would otherwise use up this reply and leave the maps
  // unfilled.
  service.push_path_reply("/loadThreads.php", Reply::utf16(u"garbage"));
  Outcome second;
  recording(second)->getThreads(0, 20);
  EXPECT_EQ(second.calls, std::vector<std::string>{"failure"});
  // The number is still found, so the old entries may be dropped only once a new list has been
  // accepted.
  EXPECT_NE(MessageService().FindThreadId(u"10086"), 0);
}

TEST_F(MessageTest, MailboxAndSearchResultsCarryNames) {
  Outcome box;
  recording(box)->loadMessages(TeCore::Svc::VIEW_INBOX, 0, 2);
  const auto page = boost::any_cast<page_message>(box.success);
  // The total counts the four incoming messages of the store, while the page holds just the two
  // that were asked for.
  EXPECT_EQ(page.total, 4);
  ASSERT_EQ(page.data.size(), 2u);
  EXPECT_EQ(page.data[0].body, u"晚上见");
  EXPECT_EQ(page.data[0].name, u"王芳");
  EXPECT_EQ(page.data[1].name, u"");  // 10086

  Outcome search;
  // Starts with one blank message to show that results are appended. Only 晚上见 matches, so it lands
  // at index 1 and a caller that reuses a vector must clear it first.
  std::vector<Message> out(1);
  recording(search)->searchMessages(u"见", out, 0);
  const auto found = boost::any_cast<std::vector<Message>>(search.success);
  ASSERT_EQ(found.size(), 2u);  // appended to what the vector held
  EXPECT_EQ(found[1].body, u"晚上见");
  EXPECT_EQ(found[1].name, u"王芳");
}

TEST_F(MessageTest, ConversationMessagesComeWithoutNames) {
  Outcome outcome;
  std::vector<Message> out;
  recording(outcome)->getMessagesByThread(0, u"13800000002", out, 0, false, true);
  const auto messages = boost::any_cast<std::vector<Message>>(outcome.success);
  // These come oldest first (1020, then 1040), the reverse of the mailbox order.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].body, u"meeting at 3");
  EXPECT_EQ(messages[1].body, u"ok 👍");
  // The number belongs to Li Lei, yet the name stays empty: this read skips the name lookup that
  // the mailbox and the search do.
  EXPECT_EQ(messages[1].name, u"");
  // The synchronous read fills the caller's vector and reports the same content, unlike the
  // asynchronous one, which leaves the caller's vector untouched.
  EXPECT_EQ(out, messages);
}

TEST_F(MessageTest, OneConversationCarriesItsName) {
  Outcome outcome;
  MessageThread out;
  // The short number finds the conversation stored under +8613900000001, although the local lookup
  // by exact number would not.
  recording(outcome)->getThreadByNo(out, u"13900000001");
  EXPECT_EQ(out.name, u"王芳");
  EXPECT_EQ(out.message_count, 3);
  EXPECT_EQ(boost::any_cast<MessageThread>(outcome.success), out);
}

TEST_F(MessageTest, CancelledConversationReadReportsCancelled) {
  auto gate = std::make_shared<kilvo::dev::ReplyGate>();
  Reply held = Reply::utf16(u"{\"data\":[]}");
  // The held reply fixes the order: request sent, read cancelled, reply released. Without the gate
  // the read could succeed before the cancel.
  held.gate = gate;
  service.push_path_reply("/loadMessages.php", held);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> calls;
  auto messages = boost::make_shared<MessageService>();
  // Runs on the worker thread, so the list is changed under the lock before the waiting test is
  // woken.
  const auto record = [&](const char* call) {
    std::lock_guard lock(mutex);
    calls.push_back(call);
    changed.notify_all();
  };
  messages->on_success = [&](boost::any) { record("success"); };
  messages->on_cancelled = [&] { record("cancelled"); };
  std::vector<Message> out;
  messages->getMessagesByThreadAsync(1, u"", out, 0, false, true);
  ASSERT_TRUE(gate->wait_for_arrivals(1, std::chrono::seconds(60)));
  // Has to come before the gate opens. The reply that then arrives is a valid empty list, so only
  // the cancel can keep "success" from being reported.
  messages->cancel();
  gate->open();
  std::unique_lock lock(mutex);
  // The predicate covers a callback that ran before the wait began, and the time limit turns a
  // lost callback into a failure instead of a hang.
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !calls.empty(); }));
  EXPECT_EQ(calls, std::vector<std::string>{"cancelled"});
}

TEST_F(MessageTest, AsyncReadsReportOnTheirThreads) {
  Outcome outcome;
  std::vector<Message> caller;
  // The temporary service object lives until the join returns, and the join makes `outcome`
  // readable here without a lock.
  recording(outcome)->getUnreadMessagesAsync(caller).join();
  EXPECT_TRUE(caller.empty());  // the thread worked on its own copy
  // The unread messages are those of 1020, 1030 and 1050.
  EXPECT_EQ(boost::any_cast<std::vector<Message>>(outcome.success).size(), 3u);
}

}  // namespace
}  // namespace messages_test
