// Incoming frames: every Cmd reads into its class, every cut-short frame is
// refused, and lengths from the wire never size a buffer on their own.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <typeinfo>

#include "alloc_probe.h"
#include "tecore/zrp/binary_parser.h"
#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"
#include "test_bytes.h"

namespace {

using namespace TeCore::Zrp;
using zrp_test::frame;
using zrp_test::hex;
using zrp_test::s16;
using zrp_test::s8;

// The exact class, not merely a base of it.
template <class T>
const T& as(const ZRPMsg& msg) {
  // This is a non-fatal check because the function must return a value; if the object is not a T
  // at all, the cast below throws std::bad_cast.
  EXPECT_EQ(typeid(msg).name(), typeid(T).name());
  return dynamic_cast<const T&>(msg);
}

// One complete frame and the check of what it parses into. The truncation test cuts the same bytes
// short at every position, so a new entry must fail to parse when even its last byte is missing.
struct Fixture {
  const char* name;
  std::string bytes;
  std::function<void(const ZRPMsg&)> check;
};

// Every frame carries transaction number 9, which the test checks once for all of them. The
// arguments of frame are the command, the transaction number and the body.
std::vector<Fixture> fixtures() {
  return {
      {"phone status", frame(3, 9, hex("07 00 00 00 99 00 00 00 55 00 65 04")),
       [](const ZRPMsg& m) {
         // The reserved number comes first and the two status bytes last. 0x65 is 101, so a
         // battery value above 100 is kept as sent.
         const auto& s = as<ZRPPhoneStatus>(m);
         EXPECT_EQ(s.battery, 101);
         EXPECT_EQ(s.signal, 4);
         EXPECT_EQ(s.reserved, 7u);
       }},
      {"message notification", frame(4, 9, hex("02")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPMsgNotification>(m).value, 2); }},
      {"received SMS",
       frame(6, 9, hex("00 01 00 00 22 00 00 00 20 00") + s16("hello") + s16("13800138000") + hex("00 00")),
       [](const ZRPMsg& m) {
         // Numbers are little-endian, so 00 01 00 00 is message id 0x100.
         const auto& r = as<ZRPMsgRecvNotify>(m);
         EXPECT_EQ(r.msg_id, 0x100u);
         EXPECT_EQ(r.sms.ref, 0x22);
         EXPECT_EQ(r.sms.notice, 0x20);
         EXPECT_EQ(r.sms.text, u"hello");
         EXPECT_EQ(r.sms.address, u"13800138000");
       }},
      {"mobile activation keeps body length minus one bytes", frame(14, 9, hex("41 00 42 00 43 00 44 00 00")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPMobileActivation>(m).text, u"ABCD"); }},
      {"contact added",
       frame(19, 9,
             hex("05 00 00 00") + s16("Li") + s16("Lei") + s16("x") + hex("02 00") +
                 // a packed address whose first part is empty keeps its zero count
                 hex("07") + s16("") + hex("06 00  00 00 02 00 41 00") + hex("03 06 01 01") + hex("00") +
                 s16("t") + s16("5") + hex("00")),
       [](const ZRPMsg& m) {
         const auto& c = as<ZRPContactMsg>(m);
         // The body starts with the contact id and holds no code, so this stays 0.
         EXPECT_EQ(c.code, 0);
         EXPECT_EQ(c.contact.id, 5);
         EXPECT_EQ(c.contact.first_name, u"Li");
         EXPECT_EQ(c.contact.last_name, u"Lei");
         EXPECT_EQ(c.contact.extra_text, u"x");
         ASSERT_EQ(c.contact.fields.size(), 2u);
         const ZRPContactField& adr = c.contact.fields[0];
         EXPECT_EQ(adr.tag, 7);
         // The explicit length is needed because the text starts with a zero unit; without it the
         // expected string would be empty.
         EXPECT_EQ(adr.value, std::u16string(u"\0\u0002A", 3));
         EXPECT_EQ(adr.primary_type, VCARD_ADR);
         // The bytes 03 06 01 01 are a count of three types, then the primary one, then the same
         // secondary type twice.
         EXPECT_EQ(adr.secondary_types, std::set<int>{VCARD_OFFICE});  // duplicates collapse
         const ZRPContactField& plain = c.contact.fields[1];
         EXPECT_EQ(plain.text, u"t");
         EXPECT_EQ(plain.value, u"5");
         // A type count of zero leaves the field without a primary type.
         EXPECT_EQ(plain.primary_type, VCARD_NONE);
         EXPECT_TRUE(plain.secondary_types.empty());
       }},
      {"contact updated", frame(20, 9, hex("01 00 00 00 00 00 00 00 00 00 00 00")),
       [](const ZRPMsg& m) {
         const auto& c = as<ZRPContactMsg>(m);
         // Commands 19 and 20 share this class, so cmd is what tells an added contact from an
         // updated one.
         EXPECT_EQ(c.cmd, 20);
         EXPECT_EQ(c.contact.id, 1);
         EXPECT_TRUE(c.contact.fields.empty());
       }},
      {"contacts deleted", frame(21, 9, hex("05 00 00 00 07 00 00 00 00 00 00 00")),
       [](const ZRPMsg& m) {
         // This list has no count in front. It runs until an id of zero, and the next fixture
         // shows that a negative id ends it as well.
         EXPECT_EQ(as<ZRPContactDelMsg>(m).ids, (std::vector<unsigned>{5, 7}));
       }},
      {"contacts deleted, negative end marker", frame(21, 9, hex("FF FF FF FF")),
       [](const ZRPMsg& m) { EXPECT_TRUE(as<ZRPContactDelMsg>(m).ids.empty()); }},
      {"contact sync status", frame(28, 9, hex("03 00 05 00 01")),
       [](const ZRPMsg& m) {
         // Two 16-bit counts are followed by a flag byte; the status is worked out from the
         // counts.
         const auto& s = as<ZRPContactSyncStatus>(m);
         EXPECT_EQ(s.synced, 3);
         EXPECT_EQ(s.remaining, 5);
         EXPECT_TRUE(s.flag);
         EXPECT_EQ(s.status(), SYNC_IN_PROGRESS);
       }},
      {"message sync status", frame(29, 9, hex("00 00 05 00")),
       [](const ZRPMsg& m) {
         const auto& s = as<ZRPMsgSyncStatus>(m);
         EXPECT_EQ(s.remaining, 5);
         EXPECT_EQ(s.status(), SYNC_STARTED);
       }},
      {"load prompt", frame(32, 9, hex("0C 00")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPLoadMsgPrompt>(m).count, 12u); }},
      {"returned sends", frame(36, 9, hex("02 00 0B 00 00 00 0C 00 00 00")),
       [](const ZRPMsg& m) {
         // Unlike the deleted contacts, these ids follow a 16-bit count and need no end marker.
         EXPECT_EQ(as<ZRPReturnPkts>(m).ids, (std::vector<unsigned>{11, 12}));
       }},
      {"contacts merged", frame(40, 9, hex("03 00")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPContactMerged>(m).merged_count, 3); }},
      {"ack code 0", frame(50, 9, hex("00 00")), [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPAck>(m).code, 0); }},
      {"ack code 2", frame(50, 9, hex("02 00 0C 00 00 00 63 00 00 00")),
       [](const ZRPMsg& m) {
         // The code selects the class: 2 brings two more numbers and its own type, while 0 and 3
         // give a plain ZRPAck.
         const auto& a = as<ZRPContactAddedAck>(m);
         EXPECT_EQ(a.code, 2);
         EXPECT_EQ(a.pending_key, 12u);
         EXPECT_EQ(a.reserved, 99u);
       }},
      {"ack code 3 reads nothing more", frame(50, 9, hex("03 00 AA BB")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPAck>(m).code, 3); }},
      {"status notify", frame(51, 9, hex("02")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPStatusNotify>(m).status, 2); }},
      {"poll status", frame(4099, 9, hex("04")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPStatusNotify>(m).status, 4); }},
      {"send acknowledged", frame(52, 9, hex("4D 00 00 00 01 00 00 00")),
       [](const ZRPMsg& m) {
         EXPECT_EQ(as<ZRPMsgSendAck>(m).msg_id, 77u);
         EXPECT_EQ(as<ZRPMsgSendAck>(m).reserved, 1u);
       }},
      {"response", frame(4096, 9, hex("01")), [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPResponse>(m).code, 1); }},
      {"login response", frame(4097, 9, hex("00 06 00 61 00 2D 00 31 41")),
       [](const ZRPMsg& m) {
         // The count 06 00 is in bytes, so the id has three units. The last one, 0x4131, becomes
         // "1", and the final byte 41 belongs to it.
         const auto& r = as<ZRPLoginResponse>(m);
         EXPECT_EQ(r.code, 0);
         EXPECT_EQ(r.session_id, "a-1");  // each unit cut to its low byte
       }},
      {"send reply", frame(4100, 9, hex("04 AA BB 4D 00 00 00")),
       [](const ZRPMsg& m) {
         // The code is the first byte and the id starts at the fourth; AA BB between them reaches
         // neither value.
         const auto& r = as<ZRPSyncResponse>(m);
         EXPECT_EQ(r.code, 4);
         EXPECT_EQ(r.id, 77u);
       }},
      {"sync reply", frame(4101, 9, hex("01 00 00 05 00 00 00")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPSyncResponse>(m).id, 5u); }},
      {"bind reply", frame(4102, 9, hex("00")),
       [](const ZRPMsg& m) {
         // With code 0 the body ends after one byte and the update details keep their defaults.
         const auto& r = as<ZRPBindResponse>(m);
         EXPECT_EQ(r.code, 0);
         EXPECT_EQ(r.upgrade, ZRPUpradeInfo{});
       }},
      {"bind reply with update offer",
       frame(4102, 9,
             hex("0B") + s8("upd") + hex("90 1F") + s8("/p") +
                 hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E FF")),
       [](const ZRPMsg& m) {
         // Code 11 is followed by host, port, path and a digest of 16 raw bytes without a prefix.
         // The port bytes 90 1F are 0x1F90, or 8080.
         const auto& r = as<ZRPBindResponse>(m);
         EXPECT_EQ(r.code, 11);
         EXPECT_EQ(r.upgrade.host, "upd");
         EXPECT_EQ(r.upgrade.port, 8080u);
         EXPECT_EQ(r.upgrade.path, "/p");
         // The digest begins with a zero byte, so it has to be kept as counted bytes and not as a
         // C string.
         EXPECT_EQ(r.upgrade.md5, hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E FF"));
       }},
      {"unknown command is a bare message", frame(39, 9, hex("01 02 03")),
       [](const ZRPMsg& m) { EXPECT_EQ(as<ZRPMsg>(m).cmd, 39); }},
  };
}

boost::shared_ptr<ZRPMsg> parse(const std::string& bytes) {
  std::istringstream in(bytes);
  return ZRPBinaryParser::ParseZRPMsg(&in);
}

TEST(ReplyParser, EveryCommandReadsIntoItsClass) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.name);
    boost::shared_ptr<ZRPMsg> msg = parse(f.bytes);
    // A fatal check, since the lines below dereference the pointer.
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->trans_id, 9u);
    f.check(*msg);
  }
}

TEST(ReplyParser, EveryTruncatedPrefixIsCorrupt) {
  for (const Fixture& f : fixtures()) {
    // The loop stops one byte before the full frame. Some fixtures have body bytes that their
    // class never reads, such as the ack with code 3, so cutting those is noticed only if the
    // header's length is compared with what the stream holds.
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
      EXPECT_THROW(parse(f.bytes.substr(0, n)), corrupt_stream_error) << f.name << ", " << n << " bytes";
    }
  }
}

TEST(ReplyParser, ReadsOneFrameAndLeavesTheRest) {
  std::istringstream in(frame(50, 1, hex("03 00 AA")) + frame(4, 2, hex("05")));
  EXPECT_EQ(ZRPBinaryParser::ParseZRPMsg(&in)->cmd, 50);
  // The header takes 10 bytes (command 2, transaction number 4, length 4) and the code 2 more. The
  // next frame starts at 13, so a caller reading several frames from one stream cannot rely on the
  // position left here.
  EXPECT_EQ(in.tellg(), 12);  // the ack's code only; its extra byte stays unread
}

TEST(ReplyParser, FieldsThatRunShortAreCorrupt) {
  const std::string cases[] = {
      frame(21, 1, hex("05 00 00 00 07 00 00 00")),                                         // no end marker
      frame(4102, 1, hex("0B") + s8("h") + hex("50 00") + s8("/") + std::string(15, 'x')),  // 15-byte digest
      frame(4097, 1, hex("00 08 00 61 00")),  // session text shorter than its count
  };
  // In these frames it is a field inside the body that runs out, not the frame itself.
  for (const std::string& bytes : cases) EXPECT_THROW(parse(bytes), corrupt_stream_error);
}

// A stream that cannot seek, so nothing can say how much it holds in advance.
class OneWayBuf : public std::streambuf {
 public:
  // The read pointers must refer to the data_ member, not to the moved-from parameter, and they
  // stay valid only while data_ is unchanged. Seeking is not overridden, and the base class
  // reports it as failed.
  explicit OneWayBuf(std::string data) : data_(std::move(data)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 private:
  std::string data_;
};

TEST(ReplyParser, LyingLengthsFailWithoutAllocatingThem) {
  // Each entry announces far more than it holds: the activation frame claims 0xFFFFFFF0 body bytes
  // and has 4, and the id list claims 65535 entries and has one.
  const std::string lies[] = {
      zrp_test::le(14, 2) + zrp_test::le(1, 4) + hex("F0 FF FF FF") + hex("41 00 42 00"),  // activation text
      frame(36, 1, hex("FF FF 01 00 00 00")),                                              // returned ids
      frame(19, 1, hex("01 00 00 00 00 00 00 00 00 00 FF FF 00 00 00")),                   // contact fields
  };
  // The first pass uses the stream that cannot seek, so a parser that relies on measuring the
  // remaining input beforehand is tested without that help.
  for (int seekable = 0; seekable < 2; ++seekable) {
    for (std::size_t i = 0; i < std::size(lies); ++i) {
      SCOPED_TRACE(i);
      // A new probe for each case resets the maximum, so one entry's result cannot hide or spoil
      // another's.
      zrp_test::AllocProbe probe;
      if (seekable) {
        EXPECT_THROW(parse(lies[i]), corrupt_stream_error);
      } else {
        OneWayBuf buf(lies[i]);
        std::istream in(&buf);
        EXPECT_THROW(ZRPBinaryParser::ParseZRPMsg(&in), corrupt_stream_error);
      }
      // One mebibyte leaves room for the small allocations of streams and exceptions, yet a buffer
      // of the claimed activation length would exceed it by far.
      EXPECT_LT(probe.largest(), 1u << 20);
    }
  }
  // Even a Cmd that reads no body refuses a header that claims more than is there.
  EXPECT_THROW(parse(zrp_test::le(39, 2) + zrp_test::le(1, 4) + hex("00 00 00 80") + "abc"),
               corrupt_stream_error);
}

TEST(ReplyParser, EmptyOrNullInputIsCorrupt) {
  EXPECT_THROW(parse(""), corrupt_stream_error);
  EXPECT_THROW(ZRPBinaryParser::ParseZRPMsg(nullptr), corrupt_stream_error);
}

TEST(SyncStatus, StartedInProgressFinished) {
  struct Case {
    int synced, remaining;
    SYNC_STATUS expected;
  };
  // Nothing remaining means finished, even if nothing was synced. Otherwise a synced count of zero
  // means started, and a larger one in progress. Both message classes must follow the same rule.
  for (Case c : {Case{0, 5, SYNC_STARTED}, Case{3, 5, SYNC_IN_PROGRESS}, Case{0, 0, SYNC_FINISHED},
                 Case{3, 0, SYNC_FINISHED}}) {
    ZRPMsgSyncStatus msg;
    msg.synced = c.synced;
    msg.remaining = c.remaining;
    ZRPContactSyncStatus contacts;
    contacts.synced = c.synced;
    contacts.remaining = c.remaining;
    EXPECT_EQ(msg.status(), c.expected);
    EXPECT_EQ(contacts.status(), c.expected);
  }
}

TEST(ReplyRecords, CopiesKeepCommandTransactionAndData) {
  ZRPMsgSendAck ack;
  ack.cmd = 52;
  ack.trans_id = 4;
  ack.msg_id = 77;
  ack.reserved = 1;
  ZRPMsgSendAck copy(ack);
  ZRPMsgSendAck assigned;
  assigned = ack;
  // cmd and trans_id come from the base class, so the copies must carry that part over too.
  for (const ZRPMsgSendAck* c : {&copy, &assigned}) {
    EXPECT_EQ(c->cmd, 52);
    EXPECT_EQ(c->trans_id, 4u);
    EXPECT_EQ(c->msg_id, 77u);
    EXPECT_EQ(c->reserved, 1u);
  }
  // A reply starts with transaction number 0 until one is assigned.
  EXPECT_EQ(ZRPContactSyncStatus().trans_id, 0u);
}

}  // namespace
