#include <ctime>

#include "devservice/session_road.h"
#include "push_mailbox.h"
#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

// Cmd of the pushes, as the client reads them.
constexpr std::uint16_t kPhoneStatus = 3;
constexpr std::uint16_t kSmsReceived = 6;
constexpr std::uint16_t kContactUpdated = 20;
constexpr std::uint16_t kContactSync = 28;
constexpr std::uint16_t kMessageSync = 29;
constexpr std::uint16_t kReturned = 36;
constexpr std::uint16_t kBindStatus = 51;
constexpr std::uint16_t kSmsSent = 52;
constexpr std::uint16_t kSessionClosed = 4353;

}  // namespace

Phone::Phone(PushMailbox& mailbox, model::Model& model, std::u16string account)
    : mailbox_(mailbox), model_(model), account_(std::move(account)) {}

std::uint32_t Phone::receive_sms(std::u16string_view from, std::u16string_view text) {
  model::StoredMessage message;
  message.body = std::u16string(text);
  message.number = std::u16string(from);
  message.direction = 0;
  message.status = 1;
  message.time = static_cast<std::int32_t>(std::time(nullptr));
  message.time2 = message.time;
  std::uint32_t id = 0;
  model_.change(account_, [&](model::Account& account) {
    id = static_cast<std::uint32_t>(account.messages.put(message));
  });
  BodyWriter body;
  body.number(id, 4).number(0, 4).number(0, 2).string16(text).string16(from).number(0, 2);
  mailbox_.push(kSmsReceived, body.bytes());
  return id;
}

void Phone::set_stored_status(const std::vector<std::uint32_t>& msg_ids, int status) {
  model_.change(account_, [&](model::Account& account) {
    for (std::uint32_t id : msg_ids) {
      const model::StoredMessage* stored = account.messages.message(static_cast<std::int32_t>(id));
      if (!stored) continue;
      model::StoredMessage changed = *stored;
      changed.status = status;
      account.messages.put(changed);
    }
  });
}

void Phone::acknowledge_sms(std::uint32_t msg_id) {
  set_stored_status({msg_id}, 1);
  mailbox_.push(kSmsSent, BodyWriter().number(msg_id, 4).number(0, 4).bytes());
}

void Phone::return_sms(const std::vector<std::uint32_t>& msg_ids) {
  set_stored_status(msg_ids, 2);
  BodyWriter body;
  body.number(static_cast<std::uint32_t>(msg_ids.size()), 2);
  for (std::uint32_t id : msg_ids) body.number(id, 4);
  mailbox_.push(kReturned, body.bytes());
}

void Phone::report_status(int battery, int signal) {
  BodyWriter body;
  body.number(0, 4).number(0, 4).number(0, 2);
  body.number(static_cast<std::uint32_t>(battery), 1).number(static_cast<std::uint32_t>(signal), 1);
  mailbox_.push(kPhoneStatus, body.bytes());
}

void Phone::report_message_sync(int synced, int remaining) {
  BodyWriter body;
  body.number(static_cast<std::uint32_t>(synced), 2).number(static_cast<std::uint32_t>(remaining), 2);
  mailbox_.push(kMessageSync, body.bytes());
}

void Phone::report_contact_sync(int synced, int remaining) {
  BodyWriter body;
  body.number(static_cast<std::uint32_t>(synced), 2).number(static_cast<std::uint32_t>(remaining), 2);
  body.number(0, 1);
  mailbox_.push(kContactSync, body.bytes());
}

void Phone::change_contact(const model::Contact& contact) {
  // The names travel; the fields stay with the address book's own pages.
  BodyWriter body;
  body.number(static_cast<std::uint32_t>(contact.id), 4).string16(contact.first_name);
  body.string16(contact.last_name).string16(u"").number(0, 2);
  mailbox_.push(kContactUpdated, body.bytes());
}

void Phone::go_offline() {
  {
    std::lock_guard lock(mutex_);
    online_ = false;
  }
  mailbox_.push(kBindStatus, BodyWriter().number(1, 1).bytes());
}

void Phone::go_online() {
  {
    std::lock_guard lock(mutex_);
    online_ = true;
  }
  mailbox_.push(kBindStatus, BodyWriter().number(0, 1).bytes());
}

bool Phone::online() const {
  std::lock_guard lock(mutex_);
  return online_;
}

void Phone::end_session() { mailbox_.push(kSessionClosed, ""); }

std::size_t Phone::pending() const { return mailbox_.size(); }

}  // namespace kilvo::dev
