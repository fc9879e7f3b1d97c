// End to end against the simulator's store: each change, then the page that
// shows its effect.

#include "message_fixture.h"

namespace messages_test {
namespace {

using TeCore::Svc::page_message;
using TeCore::Svc::page_thread;
using bodies = std::vector<std::u16string>;

class StoreTest : public MessageTest {
 protected:
  page_thread threads() {
    Outcome outcome;
    recording(outcome)->getThreads(0, 50);
    return boost::any_cast<page_thread>(outcome.success);
  }

  page_message box_page(TeCore::Svc::VIEW_TYPES view) {
    Outcome outcome;
    recording(outcome)->loadMessages(view, 0, 50);
    return boost::any_cast<page_message>(outcome.success);
  }

  bodies box(TeCore::Svc::VIEW_TYPES view) {
    bodies found;
    for (const Message& each : box_page(view).data) found.push_back(each.body);
    return found;
  }

  bodies search(const std::u16string& keyword) {
    Outcome outcome;
    std::vector<Message> out;
    recording(outcome)->searchMessages(keyword, out, 0);
    bodies found;
    for (const Message& each : boost::any_cast<std::vector<Message>>(outcome.success))
      found.push_back(each.body);
    return found;
  }

  template <class Change>
  void change(Change apply) {
    Outcome outcome;
    apply(*recording(outcome));
    EXPECT_EQ(outcome.calls, std::vector<std::string>{"success"});
  }
};

TEST_F(StoreTest, ChangesShowInThePages) {
  // A send to a new number opens a conversation that the list shows first.
  boost::make_shared<MessageService>(signals)->sendMessage(u"new text", {u"15500000000"});
  page_thread list = threads();
  ASSERT_EQ(list.data.size(), 4u);
  EXPECT_EQ(list.data[0].number, u"15500000000");
  EXPECT_EQ(list.data[0].last_message.body, u"new text");
  EXPECT_EQ(box(TeCore::Svc::VIEW_OUTBOX), bodies{u"new text"});

  // Deleting Li Lei's conversation sends its messages to the trash.
  const int li = MessageService().FindThreadId(u"13800000002");
  ASSERT_NE(li, 0);
  change([&](MessageService& m) { m.delThreads({li}); });
  EXPECT_EQ(threads().data.size(), 3u);
  EXPECT_EQ(box(TeCore::Svc::VIEW_DELETED), (bodies{u"ok 👍", u"meeting at 3"}));

  // Restoring one brings its conversation back.
  const auto trashed = box_page(TeCore::Svc::VIEW_DELETED).data;
  change([&](MessageService& m) { m.restoreMessages({trashed[1].id}); });
  EXPECT_EQ(threads().data.size(), 4u);
  EXPECT_EQ(box(TeCore::Svc::VIEW_DELETED), bodies{u"ok 👍"});

  // Emptying the trash removes the rest for good.
  change([](MessageService& m) { m.clear_trash(); });
  EXPECT_TRUE(box(TeCore::Svc::VIEW_DELETED).empty());
  EXPECT_EQ(search(u"👍"), bodies{});

  // Spam leaves the conversation list and fills the spam box.
  const int stranger = MessageService().FindThreadId(u"10086");
  ASSERT_NE(stranger, 0);
  change([&](MessageService& m) { m.markAsSpamByThread({static_cast<unsigned>(stranger)}, true); });
  EXPECT_EQ(box(TeCore::Svc::VIEW_SPAM), bodies{u"话费余额 12.5 元"});
  EXPECT_EQ(search(u"find:spam"), bodies{u"话费余额 12.5 元"});
  for (const auto& row : threads().data) EXPECT_NE(row.id, stranger);

  // Search finds a word in a body and a Chinese substring.
  EXPECT_EQ(search(u"example.com"), bodies{u"see http://example.com"});
  EXPECT_EQ(search(u"晚上"), bodies{u"晚上见"});

  // Marking a conversation read clears its unread messages.
  MessageService().MarkThreadAsRead(MessageService().FindThreadId(u"+8613900000001"));
  Outcome unread;
  std::vector<Message> out;
  recording(unread)->getUnreadMessages(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].body, u"meeting at 3");
}

}  // namespace
}  // namespace messages_test
