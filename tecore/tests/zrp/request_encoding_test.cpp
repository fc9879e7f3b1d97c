// Every request encodes to the exact frame the service expects.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "fixed_session.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/contact_requests.h"
#include "tecore/zrp/frame.h"
#include "tecore/zrp/message_requests.h"
#include "tecore/zrp/session_requests.h"
#include "test_bytes.h"

namespace {

using namespace TeCore::Zrp;
using zrp_test::hex;
using zrp_test::to_hex;

// The table holds a factory instead of a finished request because it is built before any test
// runs. Requests take their transaction number from the session when constructed, so construction
// has to wait until the test has installed one.
struct Golden {
  const char* name;
  std::function<std::unique_ptr<ZRPMsg>()> make;
  const char* frame;  // session "S1" (53 31), new transaction numbers 0x11223344
};

// Leaves the field's text at its default, which is why the frames below show an empty text, 00 00,
// before each value.
ZRPContactField field(std::u16string value, int primary, std::set<int> secondary) {
  ZRPContactField f;
  f.value = std::move(value);
  f.primary_type = primary;
  f.secondary_types = std::move(secondary);
  return f;
}

// A request frame is a 2-byte command, the session id as plain characters without a length, the
// transaction number, the body length and the body. For bind, 09 00 00 00 announces the nine bytes
// after it. Replies have no session id in their header.
const Golden kGolden[] = {
    {"bind", [] { return std::make_unique<ZRPBindReq>(); },
     "01 00 53 31 44 33 22 11 09 00 00 00  04 01 01 09 00 00 00 00 03"},
    {"send",
     [] {
       // The body holds the number 7, the flag 1, the text and a counted list of recipients. The
       // third argument, "me", does not appear in it.
       return std::make_unique<ZRPMsgSendReq>(u"hi", 1, u"me", 7,
                                              std::vector<std::u16string>{u"10086", u"12"});
     },
     "02 00 53 31 44 33 22 11 1F 00 00 00  07 00 00 00 01 04 00 68 00 69 00 02 00"
     " 0A 00 31 00 30 00 30 00 38 00 36 00  04 00 31 00 32 00"},
    {"poll", [] { return std::make_unique<ZRPPollReq>(20); },
     "03 00 53 31 44 33 22 11 0E 00 00 00  05 00 00 00 14 00 00 00 00 28 00 00 2C 01"},
    {"login", [] { return std::make_unique<ZRPLoginRequest>(u"ab", u"pw"); },
     "07 00 53 31 00 00 00 00 0F 00 00 00  00 00 00 04 00 61 00 62 00 04 00 70 00 77 00"},
    {"contact without fields",
     [] { return std::make_unique<ZRPContactAddOrMod>(0, u"A", u"B", std::vector<ZRPContactField>{}); },
     "08 00 53 31 44 33 22 11 0D 00 00 00  00 00 00 00 00 02 00 41 00 02 00 42 00"},
    {"contact with fields",
     [] {
       // The fields follow the names without a count of their own. In each field the type count
       // includes the primary type: 03 is followed by 08 and the two secondary types, which the
       // set yields in ascending order.
       return std::make_unique<ZRPContactAddOrMod>(
           42, u"A", u"",
           std::vector<ZRPContactField>{field(u"5", VCARD_TEL, {VCARD_CELL, VCARD_HOME}),
                                        field(u"", VCARD_EMAIL, {})});
     },
     "08 00 53 31 44 33 22 11 1B 00 00 00  00 2A 00 00 00 02 00 41 00 00 00"
     " 00 00 02 00 35 00 03 08 00 06   00 00 00 00 01 09"},
    {"contact delete", [] { return std::make_unique<ZRPContactDelete>(42); },
     "09 00 53 31 44 33 22 11 06 00 00 00  01 00 2A 00 00 00"},
    {"sign-out", [] { return std::make_unique<ZRPMsg>(Cmd::LOGOUT); }, "0A 00 53 31 00 00 00 00 00 00 00 00"},
    {"phone state", [] { return std::make_unique<ZRPMsg>(Cmd::PHONE_STATE); },
     "0C 00 53 31 00 00 00 00 00 00 00 00"},
    {"message upload", [] { return std::make_unique<ZRPMsgUploadReq>(true); },
     "0D 00 53 31 44 33 22 11 01 00 00 00  01"},
    {"set profile", [] { return std::make_unique<ZRPSetProfile>(u"ab", u""); },
     "0F 00 53 31 44 33 22 11 06 00 00 00  04 61 00 62 00 00"},
    {"threads delete keeps order and duplicates",
     [] {
       return std::make_unique<ZRPThreadsDelete>(std::vector<unsigned>{3, 1, 3});
     },
     "12 00 53 31 44 33 22 11 0E 00 00 00  03 00 03 00 00 00 01 00 00 00 03 00 00 00"},
    {"mark thread read", [] { return std::make_unique<ZRPMessageMarkThreadRead>(0x01020304); },
     "16 00 53 31 44 33 22 11 04 00 00 00  04 03 02 01"},
    {"remove empty list", [] { return std::make_unique<ZRPMessagesRemove>(std::vector<unsigned>{}); },
     "17 00 53 31 44 33 22 11 02 00 00 00  00 00"},
    {"delete for good", [] { return std::make_unique<ZRPMessagesDelete>(std::vector<unsigned>{9}); },
     "1E 00 53 31 44 33 22 11 06 00 00 00  01 00 09 00 00 00"},
    {"empty trash", [] { return std::make_unique<ZRPMsg>(Cmd::EMPTY_TRASH); },
     "1F 00 53 31 00 00 00 00 00 00 00 00"},
    {"restore", [] { return std::make_unique<ZRPMessagesRestore>(std::vector<unsigned>{0xFFFFFFFF}); },
     "22 00 53 31 44 33 22 11 06 00 00 00  01 00 FF FF FF FF"},
    {"spam",
     [] {
       // The flag byte precedes the id count here, so the body is 1 + 2 + 8 = 11 bytes, or 0B.
       return std::make_unique<ZRPMessagesSpam>(std::vector<unsigned>{5, 6}, true);
     },
     "25 00 53 31 44 33 22 11 0B 00 00 00  01 02 00 05 00 00 00 06 00 00 00"},
    {"spam by thread has no flag",
     [] { return std::make_unique<ZRPMessagesSpamByThread>(std::vector<unsigned>{5}, true); },
     "26 00 53 31 44 33 22 11 06 00 00 00  01 00 05 00 00 00"},
    {"login SMS", [] { return std::make_unique<ZRPMsg>(Cmd::LOGIN_SMS); },
     "36 00 53 31 00 00 00 00 00 00 00 00"},
    {"group send has no body",
     [] {
       // Takes the same arguments as the single send, but the expected body length is zero.
       return std::make_unique<ZRPMsgGroupSendReq>(u"hi", 1, u"me", 7, std::vector<std::u16string>{u"1"});
     },
     "FF 00 53 31 44 33 22 11 00 00 00 00"},
};

TEST(RequestEncoding, EveryRequestMatchesItsGoldenFrame) {
  // Must exist before the factories run, as they read the transaction number from it.
  zrp_test::FixedSession session;
  // Appears as the first four body bytes of the poll frame.
  session.ack = 5;
  for (const Golden& golden : kGolden) {
    std::unique_ptr<ZRPMsg> msg = golden.make();
    std::string out;
    write_frame(*msg, out);
    // Converting the expected text to bytes and back evens out the spacing used in the table to
    // group bytes.
    EXPECT_EQ(to_hex(out), to_hex(hex(golden.frame))) << golden.name;
  }
}

// No session is installed here, so 36 zero characters stand in the id's place: 2 + 36 + 4 + 4 = 46
// bytes. The prefix shows that write_frame appends and keeps what the string already held.
TEST(RequestEncoding, SignOutBeforeSignInIs46Bytes) {
  std::string out = "prefix";
  write_frame(ZRPMsg(Cmd::LOGOUT), out);
  EXPECT_EQ(out, "prefix" + hex("0A 00") + std::string(36, '0') + std::string(8, '\0'));
  EXPECT_EQ(out.size(), 6u + 46u);
}

TEST(RequestEncoding, PollReadsTheAcknowledgementWhenWritten) {
  zrp_test::FixedSession session;
  ZRPPollReq poll(0);
  // Set after the poll was constructed, so the value can only get into the body if write_body asks
  // the session for it.
  session.ack = 0x0A0B0C0D;
  std::ostringstream body;
  poll.write_body(body);
  EXPECT_EQ(to_hex(body.str()), "0D 0C 0B 0A 00 00 00 00 00 28 00 00 2C 01");
}

TEST(RequestEncoding, TransactionNumbersComeFromTheSession) {
  zrp_test::FixedSession session;
  session.trans_id = 77;
  EXPECT_EQ(ZRPBindReq().trans_id, 77u);
  EXPECT_EQ(ZRPContactDelete(1).trans_id, 77u);
  // Sign-in and the plain requests carry 0 whatever the session holds.
  EXPECT_EQ(ZRPLoginRequest(u"a", u"b").trans_id, 0u);
}

TEST(RequestEncoding, IdListsNeverWrapTheirCount) {
  zrp_test::FixedSession session;
  // 70000 would wrap to 4464 in a 16-bit count and no longer match the ids behind it. The list is
  // cut to 65535 entries, so count and contents agree.
  ZRPMessagesRemove remove(std::vector<unsigned>(70000, 1));
  std::ostringstream body;
  remove.write_body(body);
  EXPECT_EQ(body.str().size(), 2u + 4u * 65535u);
  EXPECT_EQ(to_hex(body.str().substr(0, 2)), "FF FF");
}

TEST(RequestEncoding, LoginTextFormUsesTheStreamSettings) {
  ZRPLoginRequest login(u"alice", u"secret");
  std::wostringstream text;
  // The fill character and the hex base are left to the caller; write_text does not set them
  // itself, and the zero-padded lengths depend on both.
  text.fill(L'0');
  text << std::hex;
  login.write_text(text);
  // The lengths count characters, 5 for "alice", whereas the binary login frame counts bytes.
  EXPECT_EQ(text.str(), L"&User_Len=0x0005&User_Text=alice&Pass_Len=0x0006&Pass_Text=secret&Type=0x00");
}

}  // namespace
