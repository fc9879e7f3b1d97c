#pragma once
// Messages against the service simulator's store: the account of the contact
// fixture gains conversations with contacts 1 to 3 and with strangers.

#include <boost/make_shared.hpp>
#include <condition_variable>
#include <mutex>

#include "../contacts/contact_fixture.h"
#include "tecore/services/message_service.h"
#include "tecore/session/signal_manager.h"

namespace messages_test {

using namespace contacts_test;
using TeCore::Mdl::Message;
using TeCore::Mdl::MessageThread;
using TeCore::Svc::MessageService;

// What a service object reported, in order.
struct Outcome {
  std::vector<std::string> calls;  // "success", "failure", "cancelled"
  boost::any success;
  std::u16string failure;
};

class MessageTest : public ContactCacheTest {
 protected:
  void SetUp() override {
    ContactCacheTest::SetUp();
    reset_maps();
    service.model().change(u"alice", [](model::Account& account) { fill_messages(account.messages); });
  }

  void TearDown() override {
    reset_maps();
    ContactCacheTest::TearDown();
  }

  static void reset_maps() { MessageService::forget_data(); }

  static model::StoredMessage stored(std::u16string number, std::u16string body, int direction,
                                     std::int32_t time, bool read = true) {
    model::StoredMessage message;
    message.number = std::move(number);
    message.body = std::move(body);
    message.direction = direction;
    message.time = message.time2 = time;
    message.read = read;
    return message;
  }

  // Conversation 1 with 王芳 (+8613900000001), 2 with Li Lei, 3 with a
  // stranger; ids 1 to 6 in time order.
  static void fill_messages(model::MessageStore& store) {
    store.put(stored(u"+8613900000001", u"你好", 0, 1000));
    store.put(stored(u"+8613900000001", u"see http://example.com", 1, 1010));
    store.put(stored(u"13800000002", u"meeting at 3", 0, 1020, false));
    store.put(stored(u"10086", u"话费余额 12.5 元", 0, 1030, false));
    store.put(stored(u"13800000002", u"ok 👍", 1, 1040));
    store.put(stored(u"+8613900000001", u"晚上见", 0, 1050, false));
  }

  // A service object whose callbacks record into `outcome`.
  boost::shared_ptr<MessageService> recording(Outcome& outcome) {
    auto messages = boost::make_shared<MessageService>(signals);
    messages->on_success = [&outcome](boost::any value) {
      outcome.calls.push_back("success");
      outcome.success = value;
    };
    messages->on_failure = [&outcome](boost::any value) {
      outcome.calls.push_back("failure");
      outcome.failure = boost::any_cast<std::u16string>(value);
    };
    messages->on_cancelled = [&outcome] { outcome.calls.push_back("cancelled"); };
    return messages;
  }

  // Target and body of the first request after the first `count` (a name
  // lookup may fetch the contacts page after it).
  std::pair<std::string, std::string> request_after(std::size_t count) const {
    const auto all = service.requests();
    if (all.size() <= count) return {};
    return {all[count].target, all[count].body};
  }

  TeCore::Svc::SignalManager signals;
};

}  // namespace messages_test
