#pragma once

// The service's session road on top of its model, so that a client can live
// against the simulator with nothing scripted: sign-in (Cmd 7, on any
// listener, the TLS one in practice), bind (1), sign-out (10), phone state
// (12), the user query ("/get_user.php") and the long poll (3 on "/zrp/msg"),
// held until the account's simulated phone pushes something. An account whose
// phone is not active signs in with "accepted, phone inactive" (6) and stays
// offline until its phone activates.
//
// The road outlives a Service: a test can stop the simulator mid-poll and
// start a new one on the same ports and the same road, and the phone's
// pushes that were not acknowledged are delivered by the new one.

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/model/model.h"
#include "devservice/reply.h"
#include "devservice/request_handler.h"

namespace kilvo::dev {

class PushMailbox;
class Service;

// The simulated phone of one account. Every call pushes one message to the
// account's long poll; all are thread-safe.
class Phone {
 public:
  // An SMS arrives: stored in the account's message store, then pushed
  // (Cmd 6). Returns its identifier.
  std::uint32_t receive_sms(std::u16string_view from, std::u16string_view text);
  // An SMS the phone classed as spam: stored in the spam box, pushed with
  // bit 0x20 of its notice set.
  std::uint32_t receive_spam_sms(std::u16string_view from, std::u16string_view text);
  // An MMS notice with its value (Cmd 4).
  void notify_mms(int value);
  // The phone sent an SMS (Cmd 52), or returned sends as failed (Cmd 36);
  // the stored messages take the state too.
  void acknowledge_sms(std::uint32_t msg_id);
  void return_sms(const std::vector<std::uint32_t>& msg_ids);
  // While set, the service refuses sends (result code 1) and stores nothing.
  void refuse_sends(bool refuse);
  // Battery (0..100, above 100 while charging) and signal level (Cmd 3).
  void report_status(int battery, int signal);
  // Synchronisation progress of messages (Cmd 29) or contacts (Cmd 28).
  void report_message_sync(int synced, int remaining);
  void report_contact_sync(int synced, int remaining);
  // A contact of the address book changed on the phone (Cmd 20, names only).
  void change_contact(const model::Contact& contact);
  // A contact added on the phone: stored in the address book, then pushed
  // with its fields (Cmd 19). Returns its identifier.
  std::int32_t add_contact(model::Contact contact);
  // Contacts deleted on the phone: removed, then pushed (Cmd 21).
  void delete_contacts(const std::vector<std::int32_t>& ids);
  // The address book must be loaded anew (Cmd 39); contacts were merged on
  // the phone (Cmd 40).
  void reset_contacts();
  void merge_contacts(int merged);
  // The phone took a write of the address book (Cmd 50, code 0).
  void acknowledge_contact_write();
  // The phone's client stops or starts (Cmd 51 with status 1 or 0).
  void go_offline();
  void go_online();
  // Online: the phone's client runs and the account is active.
  bool online() const;
  // The phone's client was stopped (go_offline) and not started again.
  bool stopped() const;
  // The phone's client is too old for the service (Cmd 51 with status 4).
  void report_client_outdated();
  // The phone binds for the first time: the account becomes active, and the
  // activation notice (Cmd 14, with `text`) and the online notice follow.
  void activate(std::u16string_view text = u"phone activated");
  bool active() const;
  // The account signed in elsewhere (Cmd 4104). The session stays open at
  // the service; the client stops polling on this notice.
  void sign_in_elsewhere();
  // The service ends the session (Cmd 4353).
  void end_session();

  // Pushes not yet acknowledged by a poll.
  std::size_t pending() const;

 private:
  friend class SessionRoad;
  Phone(PushMailbox& mailbox, model::Model& model, std::u16string account);
  void set_stored_status(const std::vector<std::uint32_t>& msg_ids, int status);
  std::uint32_t store_received(std::u16string_view from, std::u16string_view text, bool spam);

  PushMailbox& mailbox_;
  model::Model& model_;
  const std::u16string account_;
  mutable std::mutex mutex_;
  bool online_ = true;
};

class SessionRoad : public RequestHandler, public std::enable_shared_from_this<SessionRoad> {
 public:
  // `hold` bounds how long a poll is held before an empty reply.
  explicit SessionRoad(std::shared_ptr<model::Model> model,
                       std::chrono::milliseconds hold = std::chrono::seconds(60));
  ~SessionRoad() override;

  // Answers `service`'s session requests from now on (handler and user-query
  // route). The service must use the same model.
  void serve(Service& service);

  // The account's phone, made on first use; it lives as long as the road.
  Phone& phone(std::u16string_view account);

  // When set, an inactive account's phone activates itself this long after
  // the account's first bind (the demo); otherwise only Phone::activate does.
  void set_activation_delay(std::optional<std::chrono::milliseconds> delay);
  // Sign-in answers from now on wait at `gate` until it opens (null: they go
  // at once), so that whoever drives a client can look at it while it signs in.
  void hold_sign_ins(std::shared_ptr<ReplyGate> gate);
  // While set, every poll is answered at once with "session closed" (4353),
  // which closes its session: a service that ends every session it opens.
  void close_sessions(bool close);

  boost::asio::awaitable<std::optional<Reply>> answer(const RecordedRequest& request) override;

 private:
  struct PhoneSlot;

  PhoneSlot& slot(std::u16string_view account);
  std::optional<Reply> sign_in(const std::string& body);
  std::optional<Reply> answer_sign_in(const std::string& body);
  std::optional<Reply> bind(const std::string& session, const boost::asio::any_io_executor& executor);
  // Activates the account's phone after the activation delay, once.
  void activate_later(const std::u16string& account, const boost::asio::any_io_executor& executor);
  std::optional<Reply> sign_out(const std::string& session);
  std::optional<Reply> phone_state(const std::string& session);
  boost::asio::awaitable<std::optional<Reply>> long_poll(const std::string& session, const std::string& body);

  std::shared_ptr<model::Model> model_;
  std::chrono::milliseconds hold_;
  std::mutex mutex_;
  std::map<std::u16string, std::unique_ptr<PhoneSlot>> phones_;
  std::optional<std::chrono::milliseconds> activation_delay_;
  std::set<std::u16string> activating_;
  std::shared_ptr<ReplyGate> sign_in_gate_;
  bool close_sessions_ = false;
};

}  // namespace kilvo::dev
