/*
 * Reads one reply in its text form from a wide stream and builds the matching message object.
 * ParseZRPMsg takes the header numbers, ParseBody picks a parser by command, and that parser reads
 * its fields in a fixed order through read_number and read_text. The stream position is the only
 * state they share. Keys are skipped by length and not compared, so one read too many or too few
 * shifts everything after it. Input that ends early or has no number where one is due raises
 * corrupt_stream_error.
 */
#include "tecore/zrp/text_parser.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "tecore/zrp/commands.h"
#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"
#include "util/text_scan.h"
#include "zrp/reply_making.h"

namespace TeCore::Zrp {
namespace {

// Keys are skipped by their length only; the texts show what a writer puts there.
constexpr std::wstring_view kCmdKey = L"[Cmd]=";
constexpr std::wstring_view kTransKey = L"&[Trans]=";
constexpr std::wstring_view kBodyLengthKey = L"&[BodyLen]=";
// Eight characters. Body fields are all skipped with this one length, so a key of another length
// would misplace the reads after it.
constexpr std::size_t kFieldKey = std::wstring_view(L"&[Code]=").size();

constexpr std::size_t kReadChunk = 16 * 1024;

using detail::make;

// Throws at the end of input, so skipping a key cannot run past the data unnoticed.
wchar_t next_char(std::wistream& in) {
  std::wistream::int_type c = in.get();
  if (c == std::wistream::traits_type::eof()) throw corrupt_stream_error();
  return std::wistream::traits_type::to_char_type(c);
}

void skip(std::wistream& in, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) next_char(in);
}

std::optional<unsigned> hex_digit(std::wistream::int_type c) {
  const int value = Util::hex_digit_value(c);
  if (value < 0) return std::nullopt;
  return static_cast<unsigned>(value);
}

// Hexadecimal digits up to the first other character; "0x" may lead.
unsigned hex_number(std::wistream& in) {
  // Wider than the result, so that a ninth significant digit is caught by the range check instead
  // of wrapping.
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (;;) {
    // Peeking leaves the first non-digit in the stream. It is the '&' that begins the next key and
    // is counted in that key's length.
    std::optional<unsigned> digit = hex_digit(in.peek());
    if (!digit) break;
    in.get();
    value = value * 16 + *digit;
    if (value > 0xFFFFFFFFu) throw corrupt_stream_error();
    ++digits;
    // An x counts as a prefix only straight after a single leading 0. The digit count then
    // restarts, so "0x1F" gives 31 while "0x" with nothing behind it is corrupt.
    bool prefix = digits == 1 && value == 0 && (in.peek() == L'x' || in.peek() == L'X');
    if (prefix) {
      in.get();
      digits = 0;
    }
  }
  if (digits == 0) throw corrupt_stream_error();
  return static_cast<unsigned>(value);
}

// One wide character as a UTF-16 unit; a value no unit can hold is U+FFFD.
char16_t as_unit(wchar_t c) {
  auto value = static_cast<std::uint32_t>(c);
  return value > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(value);
}

}  // namespace

boost::shared_ptr<ZRPMsg> ZRPTextParser::ParseZRPMsg(std::wistream* in) {
  if (in == nullptr) throw corrupt_stream_error();
  const unsigned cmd = read_number(*in, kCmdKey.size());
  const unsigned trans_id = read_number(*in, kTransKey.size());
  // Read only to move past it; the value is not used, and each body parser finds its own end.
  read_number(*in, kBodyLengthKey.size());
  // A command code has 16 bits, the same limit that write_frame asserts for requests.
  if (cmd > 0xFFFF) throw corrupt_stream_error();
  return ParseBody(*in, static_cast<int>(cmd), trans_id);
}

// The count is in wide characters. The target is emptied first and filled only after everything
// has arrived, so it stays empty if the read fails.
void ZRPTextParser::read_stream(std::u16string& target, std::wistream* in, int count) {
  target.clear();
  if (count < 1) return;
  if (in == nullptr) throw corrupt_stream_error();
  // Read in bounded steps: a large count costs memory only as characters arrive.
  std::u16string text;
  auto wanted = static_cast<std::size_t>(count);
  std::wstring chunk;
  while (text.size() < wanted) {
    chunk.resize(std::min(kReadChunk, wanted - text.size()));
    in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (static_cast<std::size_t>(in->gcount()) != chunk.size()) throw corrupt_stream_error();
    for (wchar_t c : chunk) text.push_back(as_unit(c));
  }
  // Keeps the text before the first NUL, or all of it if there is none. The whole count has been
  // consumed either way, so the stream stands at the next key: "ab", NUL, "cd" with count 5 gives
  // "ab".
  target = text.substr(0, text.find(u'\0'));
}

unsigned ZRPTextParser::read_number(std::wistream& in, std::size_t key_length) {
  skip(in, key_length);
  return hex_number(in);
}

// After the key come the length, one separator and then that many characters, so "0x5", a
// separator and "hello" give "hello".
std::u16string ZRPTextParser::read_text(std::wistream& in, std::size_t key_length) {
  const unsigned length = read_number(in, key_length);
  // read_stream takes an int; a larger length would turn negative there and pass for an empty
  // text.
  if (length > 0x7FFFFFFFu) throw corrupt_stream_error();
  skip(in, 1);  // the separator
  std::u16string text;
  read_stream(text, &in, static_cast<int>(length));
  return text;
}

ZRPTextParser::Result ZRPTextParser::ParseBody(std::wistream& in, int cmd, unsigned trans_id) {
  switch (cmd) {
    case Cmd::PHONE_STATUS:
      return ParsePhoneStatus(in, cmd, trans_id);
    case Cmd::MSG_RECV_NOTIFY:
      return ParseMsgRecvNotify(in, cmd, trans_id);
    case Cmd::MOBILE_ACTIVATION:
      return ParseMobileActivation(in, cmd, trans_id);
    case Cmd::CONTACT_ADDED:
    case Cmd::CONTACT_UPDATED:
      return ParseContactMsg(in, cmd, trans_id);
    case Cmd::CONTACTS_DELETED:
      return ParseContactDelMsg(in, cmd, trans_id);
    case Cmd::CONTACT_SYNC_STATUS:
      return ParseContactSyncStatus(in, cmd, trans_id);
    case Cmd::MSG_SYNC_STATUS:
      return ParseMsgSyncStatus(in, cmd, trans_id);
    case Cmd::LOAD_MSG_PROMPT:
      return ParseLoadMsgPrompt(in, cmd, trans_id);
    case Cmd::RETURN_PKTS:
      return ParseReturnPkts(in, cmd, trans_id);
    case Cmd::ACK:
      return ParseAck(in, cmd, trans_id);
    // Commands listed together have the same layout; the cmd stored in the message still tells
    // them apart.
    case Cmd::STATUS_NOTIFY:
    case Cmd::POLL_STATUS:
      return ParseStatusNotify(in, cmd, trans_id);
    case Cmd::RESPONSE:
    case Cmd::LOGIN_RESPONSE:
    case Cmd::BIND_RESPONSE:
      return ParseResponse(in, cmd, trans_id);
    default:
      // A command without a parser yields a plain message with only the header values, and its
      // body stays unread in the stream.
      return make<ZRPMsg>(cmd, trans_id);
  }
}

ZRPTextParser::Result ZRPTextParser::ParsePhoneStatus(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPPhoneStatus>(cmd, trans_id);
  msg->reserved = read_number(in, kFieldKey);
  // These two numbers are not kept, but they must be read to reach the battery field.
  read_number(in, kFieldKey);
  read_number(in, kFieldKey);
  msg->battery = static_cast<int>(read_number(in, kFieldKey));
  msg->signal = static_cast<int>(read_number(in, kFieldKey));
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseMsgRecvNotify(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPMsgRecvNotify>(cmd, trans_id);
  msg->msg_id = read_number(in, kFieldKey);
  msg->sms.ref = static_cast<int>(read_number(in, kFieldKey));
  msg->sms.notice = static_cast<int>(read_number(in, kFieldKey));
  msg->sms.text = read_text(in, kFieldKey);
  msg->sms.address = read_text(in, kFieldKey);
  // Consumes the last number of the body without keeping it.
  read_number(in, kFieldKey);
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseMobileActivation(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPMobileActivation>(cmd, trans_id);
  msg->text = read_text(in, kFieldKey);
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseContactMsg(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPContactMsg>(cmd, trans_id);
  ZRPContact& contact = msg->contact;
  contact.id = static_cast<int>(read_number(in, kFieldKey));
  contact.first_name = read_text(in, kFieldKey);
  contact.last_name = read_text(in, kFieldKey);
  contact.extra_text = read_text(in, kFieldKey);
  const unsigned count = read_number(in, kFieldKey);
  // The count comes from the input, so nothing is reserved for it. If it is larger than the data,
  // a read inside the loop throws, and the partly built contact is discarded.
  for (unsigned i = 0; i < count; ++i) {
    ZRPContactField field;
    field.tag = static_cast<int>(read_number(in, kFieldKey));
    field.text = read_text(in, kFieldKey);
    field.value = read_text(in, kFieldKey);
    // The number counts the primary type as well: 3 means one primary and two secondary types, and
    // 0 leaves primary_type at its default. Repeated secondary types collapse in the set.
    const unsigned n = read_number(in, kFieldKey);
    if (n > 0) field.primary_type = static_cast<int>(read_number(in, kFieldKey));
    for (unsigned t = 1; t < n; ++t)
      field.secondary_types.insert(static_cast<int>(read_number(in, kFieldKey)));
    contact.fields.push_back(std::move(field));
  }
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseContactDelMsg(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPContactDelMsg>(cmd, trans_id);
  // This list has no count in front; it ends at the first id that is zero or, read as signed,
  // negative. FFFFFFFF becomes -1 and so ends it too. The ending value is consumed but not stored,
  // and a list without one runs into the end of the input and throws.
  for (;;) {
    const auto id = static_cast<std::int32_t>(read_number(in, kFieldKey));
    if (id <= 0) break;
    msg->ids.push_back(static_cast<unsigned>(id));
  }
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseContactSyncStatus(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPContactSyncStatus>(cmd, trans_id);
  msg->synced = static_cast<int>(read_number(in, kFieldKey));
  msg->remaining = static_cast<int>(read_number(in, kFieldKey));
  // Any value other than 0 counts as true.
  msg->flag = read_number(in, kFieldKey) != 0;
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseMsgSyncStatus(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPMsgSyncStatus>(cmd, trans_id);
  msg->synced = static_cast<int>(read_number(in, kFieldKey));
  msg->remaining = static_cast<int>(read_number(in, kFieldKey));
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseLoadMsgPrompt(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPLoadMsgPrompt>(cmd, trans_id);
  msg->count = read_number(in, kFieldKey);
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseReturnPkts(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPReturnPkts>(cmd, trans_id);
  const unsigned count = read_number(in, kFieldKey);
  // Unlike the deleted contacts, these ids follow a count, so an id of 0 is kept like the others.
  // The vector grows only as numbers arrive.
  for (unsigned i = 0; i < count; ++i) msg->ids.push_back(read_number(in, kFieldKey));
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseAck(std::wistream& in, int cmd, unsigned trans_id) {
  const auto code = static_cast<int>(read_number(in, kFieldKey));
  // The code decides how much follows: make_ack calls the reader twice for code 2, pending key
  // first, and not at all otherwise.
  return detail::make_ack(cmd, trans_id, code, [&in] { return read_number(in, kFieldKey); });
}

ZRPTextParser::Result ZRPTextParser::ParseStatusNotify(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPStatusNotify>(cmd, trans_id);
  msg->status = static_cast<int>(read_number(in, kFieldKey));
  return msg;
}

ZRPTextParser::Result ZRPTextParser::ParseResponse(std::wistream& in, int cmd, unsigned trans_id) {
  auto msg = make<ZRPResponse>(cmd, trans_id);
  msg->code = static_cast<int>(read_number(in, kFieldKey));
  return msg;
}

}  // namespace TeCore::Zrp
