#include "devservice/session_road.h"

#include <openssl/evp.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "devservice/query_string.h"
#include "devservice/service.h"
#include "json_text.h"
#include "push_mailbox.h"
#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

namespace asio = boost::asio;

constexpr std::uint16_t kBind = 1;
constexpr std::uint16_t kPoll = 3;
constexpr std::uint16_t kSignIn = 7;
constexpr std::uint16_t kSignOut = 10;
constexpr std::uint16_t kPhoneState = 12;
constexpr std::uint16_t kResponse = 4096;
constexpr std::uint16_t kSignInReply = 4097;
constexpr std::uint16_t kPhoneStateReply = 4099;
constexpr std::uint16_t kBindReply = 4102;
constexpr std::uint16_t kSessionClosed = 4353;
constexpr std::uint16_t kSignedInElsewhere = 4104;
constexpr std::uint16_t kBindStatus = 51;

// Sign-in results the client knows: accepted with the phone bound, and the
// one answer for an unknown account or a wrong password (the service does
// not say which).
constexpr std::uint32_t kSignedIn = 0;
constexpr std::uint32_t kBadCredentials = 2;
constexpr std::uint32_t kSignedInPhoneInactive = 6;

// The remembered form of a password that the client sends on an automatic
// sign-in: SHA-1 in lower-case hex of the password's units cut to bytes.
std::u16string remembered_form(const std::u16string& password) {
  std::string bytes;
  for (char16_t unit : password) bytes.push_back(static_cast<char>(unit & 0xFF));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr);
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

bool password_matches(const model::Account& account, const std::u16string& sent) {
  return sent == account.password || (!account.password.empty() && sent == remembered_form(account.password));
}

std::uint16_t frame_command(const std::string& frame) {
  if (frame.size() < 2) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(frame[0]) |
                                    (static_cast<unsigned char>(frame[1]) << 8));
}

bool ends_session(const std::string& frame) {
  const std::uint16_t cmd = frame_command(frame);
  return cmd == kSessionClosed || cmd == kSignedInElsewhere;
}

Reply frame_reply(std::uint16_t cmd, const std::string& body) {
  return Reply::octets(zrp_reply_frame(cmd, 0, body));
}

// Forgets a poll's waiter when the poll ends, also when the service stops
// and drops the held poll.
struct WaiterGuard {
  PushMailbox& mailbox;
  std::uint64_t id;
  ~WaiterGuard() { mailbox.forget(id); }
};

std::optional<Reply> user_page(const RecordedRequest& request, model::Model& model) {
  const auto params = query_params(request.target);
  const auto found = params.find("ssid");
  // Read in place: a copy of the account would copy its whole mailbox.
  std::optional<std::u16string> page;
  if (found != params.end()) {
    model.change_for_session(found->second, [&](model::Account& account) {
      JsonText json;
      json.raw(u"[").number(account.user_id).raw(u",").text(account.name).raw(u",");
      json.text(account.display_name).raw(u"]");
      page = json.str();
    });
  }
  return Reply::utf16(page ? *page : std::u16string(u"null"));
}

// What the road needs of a session's account, read in place: a copy of the
// account would copy its whole mailbox on every poll.
struct SessionAccount {
  std::u16string name;
  bool phone_active = true;
};

std::optional<SessionAccount> session_account(model::Model& model, const std::string& session) {
  std::optional<SessionAccount> found;
  model.change_for_session(session, [&](model::Account& account) {
    found = SessionAccount{account.name, account.phone_active};
  });
  return found;
}

}  // namespace

struct SessionRoad::PhoneSlot {
  PhoneSlot(model::Model& model, std::u16string account) : phone(mailbox, model, std::move(account)) {}
  PushMailbox mailbox;
  Phone phone;
};

SessionRoad::SessionRoad(std::shared_ptr<model::Model> model, std::chrono::milliseconds hold)
    : model_(std::move(model)), hold_(hold) {}

SessionRoad::~SessionRoad() = default;

void SessionRoad::serve(Service& service) {
  service.set_handler(shared_from_this());
  service.set_model_path_route("/get_user.php", user_page);
}

SessionRoad::PhoneSlot& SessionRoad::slot(std::u16string_view account) {
  std::lock_guard lock(mutex_);
  auto& slot = phones_[std::u16string(account)];
  if (!slot) slot = std::make_unique<PhoneSlot>(*model_, std::u16string(account));
  return *slot;
}

Phone& SessionRoad::phone(std::u16string_view account) { return slot(account).phone; }

asio::awaitable<std::optional<Reply>> SessionRoad::answer(const RecordedRequest& request) {
  const auto frame = request.command ? read_zrp_request(request.body) : std::nullopt;
  if (!frame) co_return std::nullopt;
  switch (frame->cmd) {
    case kSignIn:
      co_return sign_in(frame->body);
    case kBind:
      co_return bind(frame->session, co_await asio::this_coro::executor);
    case kSignOut:
      co_return sign_out(frame->session);
    case kPhoneState:
      co_return phone_state(frame->session);
    case kPoll:
      co_return co_await long_poll(frame->session, frame->body);
    default:
      co_return std::nullopt;
  }
}

void SessionRoad::hold_sign_ins(std::shared_ptr<ReplyGate> gate) {
  std::lock_guard lock(mutex_);
  sign_in_gate_ = std::move(gate);
}

void SessionRoad::close_sessions(bool close) {
  std::lock_guard lock(mutex_);
  close_sessions_ = close;
}

std::optional<Reply> SessionRoad::sign_in(const std::string& body) {
  std::optional<Reply> reply = answer_sign_in(body);
  std::lock_guard lock(mutex_);
  if (reply) reply->gate = sign_in_gate_;
  return reply;
}

std::optional<Reply> SessionRoad::answer_sign_in(const std::string& body) {
  BodyReader reader(body);
  reader.number(1);
  reader.string16();
  const std::u16string name = reader.string16();
  const std::u16string password = reader.string16();
  if (reader.failed()) return Reply::status_only(400);
  // Read in place, as the bind is: a copy of the account would copy its whole
  // mailbox, which on a big one holds up every other connection meanwhile.
  bool accepted = false;
  bool phone_active = false;
  model_->change(name, [&](model::Account& account) {
    accepted = password_matches(account, password);
    phone_active = account.phone_active;
  });
  if (!accepted)
    return frame_reply(kSignInReply, BodyWriter().number(kBadCredentials, 1).string16(u"").bytes());
  const std::string session = model_->open_session(name);
  const std::u16string wide(session.begin(), session.end());
  const std::uint32_t code = phone_active ? kSignedIn : kSignedInPhoneInactive;
  return frame_reply(kSignInReply, BodyWriter().number(code, 1).string16(wide).bytes());
}

std::optional<Reply> SessionRoad::bind(const std::string& session, const asio::any_io_executor& executor) {
  const auto account = session_account(*model_, session);
  if (!account) return frame_reply(kBindReply, BodyWriter().number(1, 1).bytes());
  // A bound session hears at once that the phone is there.
  PhoneSlot& phone = slot(account->name);
  if (phone.phone.online()) phone.mailbox.push(kBindStatus, BodyWriter().number(0, 1).bytes());
  if (!account->phone_active) activate_later(account->name, executor);
  return frame_reply(kBindReply, BodyWriter().number(0, 1).bytes());
}

void SessionRoad::set_activation_delay(std::optional<std::chrono::milliseconds> delay) {
  std::lock_guard lock(mutex_);
  activation_delay_ = delay;
}

void SessionRoad::activate_later(const std::u16string& account, const asio::any_io_executor& executor) {
  std::chrono::milliseconds delay{};
  {
    std::lock_guard lock(mutex_);
    if (!activation_delay_ || !activating_.insert(account).second) return;
    delay = *activation_delay_;
  }
  // The timer lives on the service's loop. A stopped service drops the wait
  // without running it; the mark is taken off either way, so that the next
  // bind schedules the activation again.
  struct Mark {
    Mark(std::shared_ptr<SessionRoad> road, std::u16string account)
        : road(std::move(road)), account(std::move(account)) {}
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    std::shared_ptr<SessionRoad> road;
    std::u16string account;
    ~Mark() {
      std::lock_guard lock(road->mutex_);
      road->activating_.erase(account);
    }
  };
  auto mark = std::make_shared<Mark>(shared_from_this(), account);
  auto timer = std::make_shared<asio::steady_timer>(executor, delay);
  timer->async_wait([mark, timer](const boost::system::error_code& error) {
    Phone& phone = mark->road->phone(mark->account);
    if (!error && !phone.active()) phone.activate();
  });
}

std::optional<Reply> SessionRoad::sign_out(const std::string& session) {
  model_->close_session(session);
  return frame_reply(kResponse, BodyWriter().number(0, 1).bytes());
}

std::optional<Reply> SessionRoad::phone_state(const std::string& session) {
  const auto account = session_account(*model_, session);
  if (!account) return frame_reply(kResponse, BodyWriter().number(1, 1).bytes());
  // 0: the phone's client runs (its online notice follows); 1: it does not.
  const std::uint32_t state = phone(account->name).online() ? 0 : 1;
  return frame_reply(kPhoneStateReply, BodyWriter().number(state, 1).bytes());
}

asio::awaitable<std::optional<Reply>> SessionRoad::long_poll(const std::string& session,
                                                             const std::string& body) {
  // The poll's body: acknowledged transaction, last length, then 10240, 0, 300.
  BodyReader reader(body);
  const std::uint32_t ack = reader.number(4);
  reader.number(4);  // the last length: the client's own count
  const std::uint32_t window = reader.number(2);
  const std::uint32_t spare = reader.number(2);
  const std::uint32_t keep = reader.number(2);
  if (reader.failed() || !reader.at_end() || window != 10240 || spare != 0 || keep != 300)
    co_return Reply::status_only(400);
  const auto account = session_account(*model_, session);
  if (!account) co_return frame_reply(kSessionClosed, "");
  bool close = false;
  {
    std::lock_guard lock(mutex_);
    close = close_sessions_;
  }
  if (close) {
    model_->change_for_session(session, [](model::Account& closed) { closed.session_id.clear(); });
    co_return frame_reply(kSessionClosed, "");
  }
  PushMailbox& mailbox = slot(account->name).mailbox;
  mailbox.acknowledge(ack);
  const auto executor = co_await asio::this_coro::executor;
  const auto deadline = std::chrono::steady_clock::now() + hold_;
  for (;;) {
    if (auto frame = mailbox.front()) {
      if (ends_session(*frame)) {
        // The client stops polling on it and never acknowledges it: sent
        // once. "Session closed" also closes the session here.
        mailbox.drop_front();
        if (frame_command(*frame) == kSessionClosed)
          model_->change_for_session(session, [](model::Account& closed) { closed.session_id.clear(); });
      }
      co_return Reply::octets(std::move(*frame));
    }
    auto timer = std::make_shared<asio::steady_timer>(executor, deadline);
    const WaiterGuard guard{
        mailbox, mailbox.wait([timer, executor] { asio::post(executor, [timer] { timer->cancel(); }); })};
    if (mailbox.front()) continue;  // pushed between the look and the wait
    const auto [error] = co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
    if (!error) co_return Reply::octets("");  // held long enough: an empty reply
  }
}

}  // namespace kilvo::dev
