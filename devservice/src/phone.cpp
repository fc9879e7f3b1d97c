/*
 * Plays the phone's side of one account: methods change the account in the model or the online
 * flag, and most push a command with a binary body into the mailbox. Where a method does both, the
 * change comes before the push, so a client that reacts by querying finds the new state. The mutex
 * guards only `online_`; the account is reached through the model's change call.
 */
#include <ctime>

#include "devservice/session_road.h"
#include "push_commands.h"
#include "push_mailbox.h"
#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

// Bits of a received SMS's notice value.
constexpr std::uint32_t kNoticeSpam = 0x20;

// Status values of Cmd 51.
constexpr std::uint32_t kStatusOnline = 0;
constexpr std::uint32_t kStatusOffline = 1;
constexpr std::uint32_t kStatusOutdated = 4;

// Result codes of a send.
constexpr int kSendAccepted = 4;
constexpr int kSendRefused = 1;

}  // namespace

Phone::Phone(PushMailbox& mailbox, model::Model& model, std::u16string account)
    : mailbox_(mailbox), model_(model), account_(std::move(account)) {}

std::uint32_t Phone::store_received(std::u16string_view from, std::u16string_view text, bool spam) {
  model::StoredMessage message;
  message.body = std::u16string(text);
  message.number = std::u16string(from);
  message.direction = 0;
  message.status = 1;
  message.spam = spam;
  message.time = static_cast<std::int32_t>(std::time(nullptr));
  message.time2 = message.time;
  // The store gives the id inside the callback, and the command's body starts with it, so the body
  // can be built only afterwards.
  std::uint32_t id = 0;
  model_.change(account_, [&](model::Account& account) {
    id = static_cast<std::uint32_t>(account.messages.put(message));
  });
  BodyWriter body;
  // The second argument of number is the width in bytes, so the order and widths of these calls
  // are the layout of the command.
  body.number(id, 4)
      .number(0, 4)
      .number(spam ? kNoticeSpam : 0, 2)
      .string16(text)
      .string16(from)
      .number(0, 2);
  mailbox_.push(kSmsReceived, body.bytes());
  return id;
}

std::uint32_t Phone::receive_sms(std::u16string_view from, std::u16string_view text) {
  return store_received(from, text, false);
}

std::uint32_t Phone::receive_spam_sms(std::u16string_view from, std::u16string_view text) {
  return store_received(from, text, true);
}

void Phone::notify_mms(int value) {
  mailbox_.push(kMmsNotice, BodyWriter().number(static_cast<std::uint32_t>(value), 1).bytes());
}

// Changes a copy and puts it back, since the store hands out only a const pointer. Ids it does not
// know are skipped.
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

// The command goes out even if the store has no message with this id.
void Phone::acknowledge_sms(std::uint32_t msg_id) {
  set_stored_status({msg_id}, 1);
  mailbox_.push(kSmsSent, BodyWriter().number(msg_id, 4).number(0, 4).bytes());
}

void Phone::return_sms(const std::vector<std::uint32_t>& msg_ids) {
  set_stored_status(msg_ids, 2);
  BodyWriter body;
  // The count comes first, in two bytes, then each id in four: {7, 9} gives 2, 7, 9 in ten bytes.
  // Ids that the store skipped are still counted and sent.
  body.number(static_cast<std::uint32_t>(msg_ids.size()), 2);
  for (std::uint32_t id : msg_ids) body.number(id, 4);
  mailbox_.push(kReturned, body.bytes());
}

// Pushes nothing: the result code waits in the account until it is set again.
void Phone::refuse_sends(bool refuse) {
  model_.change(account_, [&](model::Account& account) {
    account.send_result = refuse ? kSendRefused : kSendAccepted;
  });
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
  // The one difference from the message report's layout is this extra zero byte.
  body.number(0, 1);
  mailbox_.push(kContactSync, body.bytes());
}

// Only tells the client: the contact in the model's address book is left as it is.
void Phone::change_contact(const model::Contact& contact) {
  // The names travel; the fields stay with the address book's own pages.
  BodyWriter body;
  body.number(static_cast<std::uint32_t>(contact.id), 4).string16(contact.first_name);
  body.string16(contact.last_name).string16(u"").number(0, 2);
  mailbox_.push(kContactUpdated, body.bytes());
}

std::int32_t Phone::add_contact(model::Contact contact) {
  // An id set by the caller is dropped; the one that counts comes from put_contact.
  contact.id = 0;
  model::Contact stored;
  model_.change(account_, [&](model::Account& account) {
    // Copied inside the callback, because the pointer leads into the account and should not be
    // used after the change call.
    stored = *account.address_book.contact(account.address_book.put_contact(std::move(contact)));
  });
  BodyWriter body;
  write_contact(body, stored);
  mailbox_.push(kContactAdded, body.bytes());
  return stored.id;
}

void Phone::delete_contacts(const std::vector<std::int32_t>& ids) {
  model_.change(account_, [&](model::Account& account) {
    for (const std::int32_t id : ids) account.address_book.remove_contact(id);
  });
  // The client reads ids up to the first that is 0.
  BodyWriter body;
  // {5, 6} is sent as 5, 6, 0. A 0 among `ids` would hide those after it from the client, and an
  // empty list sends just the closing 0.
  for (const std::int32_t id : ids) body.number(static_cast<std::uint32_t>(id), 4);
  body.number(0, 4);
  mailbox_.push(kContactsDeleted, body.bytes());
}

void Phone::reset_contacts() { mailbox_.push(kContactsReset, ""); }

void Phone::merge_contacts(int merged) {
  mailbox_.push(kContactsMerged, BodyWriter().number(static_cast<std::uint32_t>(merged), 2).bytes());
}

void Phone::acknowledge_contact_write() { mailbox_.push(kAck, BodyWriter().number(0, 2).bytes()); }

void Phone::go_offline() {
  {
    // The lock covers only the flag and is released before the push, so the mailbox is not entered
    // with the mutex held.
    std::lock_guard lock(mutex_);
    online_ = false;
  }
  mailbox_.push(kBindStatus, BodyWriter().number(kStatusOffline, 1).bytes());
}

void Phone::go_online() {
  {
    std::lock_guard lock(mutex_);
    online_ = true;
  }
  mailbox_.push(kBindStatus, BodyWriter().number(kStatusOnline, 1).bytes());
}

// Not the opposite of online(): while the flag is set but the account's phone is not active, both
// return false.
bool Phone::stopped() const {
  std::lock_guard lock(mutex_);
  return !online_;
}

bool Phone::online() const {
  {
    // Released before active() goes into the model, so the mutex is not held across a model call.
    std::lock_guard lock(mutex_);
    if (!online_) return false;
  }
  return active();
}

// Leaves `online_` alone, so online() and stopped() answer as before.
void Phone::report_client_outdated() {
  mailbox_.push(kBindStatus, BodyWriter().number(kStatusOutdated, 1).bytes());
}

void Phone::activate(std::u16string_view text) {
  model_.change(account_, [](model::Account& account) { account.phone_active = true; });
  // The text fills the body but for one last byte.
  BodyWriter body;
  // Two bytes for each unit and no length in front: "Hi" makes a body of five bytes with the last
  // one.
  for (const char16_t unit : text) body.number(unit, 2);
  body.number(0, 1);
  mailbox_.push(kActivated, body.bytes());
  // Comes last, so the client gets the activation before the online status.
  go_online();
}

bool Phone::active() const {
  // Read in place: a copy of the account would copy its whole mailbox.
  bool active = false;
  model_.change(account_, [&](model::Account& account) { active = account.phone_active; });
  return active;
}

void Phone::sign_in_elsewhere() { mailbox_.push(kSignedInElsewhere, ""); }

void Phone::end_session() { mailbox_.push(kSessionClosed, ""); }

std::size_t Phone::pending() const { return mailbox_.size(); }

}  // namespace kilvo::dev
