/*
 * Carries out one control command, already split into words, and answers with text that starts
 * with "ok" or "error: ". run picks the command by its name and hands related ones to a shared
 * helper, which reads the numbers and calls the phone, the demo phone, the session road or the
 * service. The last three may be null: a command that needs a null one answers an error, except
 * "status", which falls back to the phone. The sign-in gate is kept from one command to the next.
 */
#include "devservice/phone_control.h"

#include <charconv>
#include <optional>

#include "devservice/demo_phone.h"
#include "devservice/model/utf.h"
#include "devservice/service.h"
#include "devservice/session_road.h"

namespace kilvo::dev {
namespace {

// Help text only: run compares the names on its own, so a new command has to be added in both
// places.
constexpr std::string_view kCommands =
    "push-sms [--spam] NUMBER TEXT...  an SMS from NUMBER arrives on the phone (--spam: one it classes as "
    "spam)\n"
    "offline                           the phone's client stops and reports nothing (the program shows the "
    "phone\n"
    "                                  offline) until online\n"
    "online                            the phone's client runs again\n"
    "status BATTERY SIGNAL             battery 0..100 (above 100: charging) and signal 0..100, kept from now "
    "on\n"
    "refuse-sends on|off               the service refuses every send (result 1) until turned off\n"
    "hold-sends                        sends are accepted but stay undelivered (no delivered mark) until\n"
    "                                  release-sends\n"
    "release-sends                     delivers the held sends now\n"
    "fail-sends N                      the next N deliveries come back as failed\n"
    "sync messages|contacts DONE LEFT  the phone reports its synchronisation progress\n"
    "signed-in-elsewhere               the account signed in elsewhere (4104): the program signs out\n"
    "close-sessions on|off             the service ends every session at its next poll (4353) until turned "
    "off\n"
    "hold-sign-ins                     sign-in answers wait until release-sign-ins; says how many wait\n"
    "release-sign-ins                  sends the held sign-in answers now; says how many\n"
    "delay-queries MS                  every answer of the query port (contacts, message pages) goes out MS "
    "ms late; 0 ends it\n";

std::string ok(std::string detail = {}) { return detail.empty() ? "ok" : "ok " + detail; }
std::string error(std::string_view why) { return "error: " + std::string(why); }

std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" would pass as 12 without
  // the test of `end`. Empty text, a leading space or plus sign and a value too large for int fail
  // as well. "-3" is accepted, so callers check the range.
  if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Puts one space between words, whatever stood there before the split. A `from` past the end gives
// empty text.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

}  // namespace

PhoneControl::PhoneControl(Phone& phone, DemoPhone* demo, SessionRoad* road, Service* service)
    : phone_(phone), demo_(demo), road_(road), service_(service) {}

std::string_view PhoneControl::commands() { return kCommands; }

std::string PhoneControl::run(const std::vector<std::string>& command) {
  if (command.empty()) return error("no command");
  const std::string& name = command[0];
  if (name == "push-sms") return push_sms(command);
  // A known name with the wrong number of words matches no branch and ends in the general error at
  // the bottom: "offline now" does not take the phone offline.
  if (name == "offline" && command.size() == 1) {
    phone_.go_offline();
    return ok();
  }
  if (name == "online" && command.size() == 1) {
    phone_.go_online();
    return ok();
  }
  if (name == "signed-in-elsewhere" && command.size() == 1) {
    phone_.sign_in_elsewhere();
    return ok();
  }
  if (name == "refuse-sends" && command.size() == 2 && (command[1] == "on" || command[1] == "off")) {
    phone_.refuse_sends(command[1] == "on");
    return ok();
  }
  if (name == "hold-sends" || name == "release-sends" || name == "fail-sends") return deliveries(command);
  if (name == "status" || name == "sync") return phone_state(command);
  if (name == "close-sessions" && command.size() == 2 && (command[1] == "on" || command[1] == "off")) {
    // Checked after the arguments, so a mistyped "close-sessions" gets the general error even
    // without a session road.
    if (!road_) return error("close-sessions needs the session road");
    road_->close_sessions(command[1] == "on");
    return ok();
  }
  if ((name == "hold-sign-ins" || name == "release-sign-ins") && command.size() == 1)
    return sign_ins(command);
  if (name == "delay-queries" && command.size() == 2) return delay_queries(command);
  return error("unknown command or wrong arguments: " + joined(command, 0) +
               " (see kilvo-devservice --help)");
}

std::string PhoneControl::push_sms(const std::vector<std::string>& command) {
  const bool spam = command.size() > 1 && command[1] == "--spam";
  // Index of the number. With "--spam" it is 2, so at least four words are needed, otherwise
  // three. The flag counts only directly after the command's name; later on it is part of the
  // text.
  const std::size_t first = spam ? 2 : 1;
  if (command.size() < first + 2 || command[first].empty())
    return error("usage: push-sms [--spam] NUMBER TEXT...");
  const std::u16string from = model::utf8_to_utf16(command[first]);
  const std::u16string text = model::utf8_to_utf16(joined(command, first + 1));
  const std::uint32_t id = spam ? phone_.receive_spam_sms(from, text) : phone_.receive_sms(from, text);
  // The answer carries the message's id in the store, so a driver can refer to the message
  // afterwards.
  return ok(std::to_string(id));
}

std::string PhoneControl::deliveries(const std::vector<std::string>& command) {
  if (!demo_) return error(command[0] + " needs the demo phone (--demo)");
  if (command[0] == "hold-sends" && command.size() == 1) {
    demo_->hold_sends();
    return ok();
  }
  if (command[0] == "release-sends" && command.size() == 1) return ok(std::to_string(demo_->release_sends()));
  // -1: missing or not a number.
  const int count = command.size() == 2 ? number(command[1]).value_or(-1) : -1;
  if (count < 0) return error("usage: fail-sends N");
  demo_->fail_next_sends(count);
  return ok();
}

std::string PhoneControl::phone_state(const std::vector<std::string>& command) {
  const bool sync = command[0] == "sync";
  // Index of the first of the two numbers: "status 80 50" has them at 1 and 2, "sync messages 3 9"
  // at 2 and 3, behind the kind.
  const std::size_t first = sync ? 2 : 1;
  // -1: missing or not a number. (Plain ints: GCC takes optionals built
  // in a conditional for maybe uninitialised.)
  const bool two = command.size() == first + 2;
  const int a = two ? number(command[first]).value_or(-1) : -1;
  const int b = two ? number(command[first + 1]).value_or(-1) : -1;
  if (!sync) {
    // The battery may go up to 255, since values above 100 mean charging and report_status sends
    // it in one byte. A missing number is -1 and fails here too.
    if (a < 0 || a > 255 || b < 0 || b > 100) return error("usage: status BATTERY SIGNAL");
    // The demo phone takes the values if there is one; otherwise they are pushed once as a single
    // report.
    if (demo_)
      demo_->set_status(a, b);
    else
      phone_.report_status(a, b);
    return ok();
  }
  // "sync" alone gets this far with both numbers at -1, so the word must not be read without
  // checking the size.
  const std::string kind = command.size() > 1 ? command[1] : "";
  // 65535 is the most that fits the two bytes in which both sync reports send each number.
  if (a < 0 || b < 0 || a > 65535 || b > 65535 || (kind != "messages" && kind != "contacts"))
    return error("usage: sync messages|contacts DONE LEFT");
  if (kind == "messages")
    phone_.report_message_sync(a, b);
  else
    phone_.report_contact_sync(a, b);
  return ok();
}

std::string PhoneControl::sign_ins(const std::vector<std::string>& command) {
  if (!road_) return error(command[0] + " needs the session road");
  // Both answer how many sign-ins wait: asking again while held is how a
  // driver learns that the client's sign-in has arrived.
  if (command[0] == "hold-sign-ins") {
    // A second "hold-sign-ins" keeps the gate and only reads its count. A new gate would replace
    // the only pointer kept here to the old one, and the answers waiting there could no longer be
    // released.
    if (!sign_in_gate_) {
      sign_in_gate_ = std::make_shared<ReplyGate>();
      road_->hold_sign_ins(sign_in_gate_);
    }
    return ok(std::to_string(sign_in_gate_->arrivals()));
  }
  // The hold ends before the gate opens, so later sign-ins are not given the old gate. This also
  // happens when no gate is kept here; the answer is then "ok 0".
  road_->hold_sign_ins(nullptr);
  if (!sign_in_gate_) return ok("0");
  sign_in_gate_->open();
  // Read before the reset drops the pointer. The next "hold-sign-ins" then makes a new gate that
  // counts from its own start.
  const std::size_t released = sign_in_gate_->arrivals();
  sign_in_gate_.reset();
  return ok(std::to_string(released));
}

std::string PhoneControl::delay_queries(const std::vector<std::string>& command) {
  if (!service_) return error(command[0] + " needs the service");
  const std::optional<int> ms = number(command[1]);
  // 0 is valid and ends the delay, as an exchange waits only for a delay above 0.
  if (!ms || *ms < 0) return error("MS is a number of milliseconds, 0 or more");
  // Applies to the query listener alone; replies on other listeners keep their timing.
  service_->set_reply_delay(Listener::query, std::chrono::milliseconds(*ms));
  return ok();
}

}  // namespace kilvo::dev
