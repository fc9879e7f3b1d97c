// The key/value text form of incoming messages.

#include "tecore/zrp/text_parser.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/reply_records.h"

namespace {

using namespace TeCore::Zrp;

// The message owns what the tests look at, so each test keeps the returned pointer in a variable
// while it holds references into it.
boost::shared_ptr<ZRPMsg> parse(const std::wstring& text) {
  std::wistringstream in(text);
  return ZRPTextParser::ParseZRPMsg(&in);
}

TEST(TextParser, ReadsHeaderAndKnownBodies) {
  // Numbers are read as hexadecimal with or without "0x": [Ref_]=22 gives 0x22. Texts carry their
  // length before the colon, as in 5:hello.
  auto recv = parse(
      L"[Cmd]=0x6&[Trans]=0x1F&[BodyLen]=0"
      L"&[MsgI]=0x100&[Ref_]=22&[Note]=0x20&[Text]=5:hello&[Addr]=3:110&[Tail]=0");
  // A cast to a reference throws std::bad_cast when the parser built another class, which fails
  // the test.
  const auto& r = dynamic_cast<const ZRPMsgRecvNotify&>(*recv);
  EXPECT_EQ(r.cmd, 6);
  EXPECT_EQ(r.trans_id, 0x1Fu);
  EXPECT_EQ(r.msg_id, 0x100u);
  EXPECT_EQ(r.sms.ref, 0x22);
  EXPECT_EQ(r.sms.text, u"hello");
  EXPECT_EQ(r.sms.address, u"110");

  // [N___]=3 is followed by three type values, one [Prim] and two [Sec_]; the secondary ones, 6
  // and 0, land in a set, so their order is lost.
  auto contact = parse(
      L"[Cmd]=0x13&[Trans]=1&[BodyLen]=0"
      L"&[CtId]=5&[Frst]=2:Li&[Last]=0:&[Xtra]=0:&[Cnt_]=1"
      L"&[Tag_]=7&[Text]=0:&[Valu]=1:5&[N___]=3&[Prim]=8&[Sec_]=6&[Sec_]=0");
  const auto& c = dynamic_cast<const ZRPContactMsg&>(*contact);
  EXPECT_EQ(c.contact.first_name, u"Li");
  ASSERT_EQ(c.contact.fields.size(), 1u);
  EXPECT_EQ(c.contact.fields[0].primary_type, 8);
  EXPECT_EQ(c.contact.fields[0].secondary_types, (std::set<int>{0, 6}));

  auto sync = parse(L"[Cmd]=1D&[Trans]=1&[BodyLen]=0&[Sync]=3&[Rest]=0");
  EXPECT_EQ(dynamic_cast<const ZRPMsgSyncStatus&>(*sync).status(), SYNC_FINISHED);
}

TEST(TextParser, LoginAndBindRepliesArePlainResponses) {
  for (const wchar_t* text :
       {L"[Cmd]=1001&[Trans]=2&[BodyLen]=1&[Code]=4", L"[Cmd]=1006&[Trans]=2&[BodyLen]=1&[Code]=4"}) {
    auto msg = parse(text);
    // typeid of a reference to a polymorphic class gives the dynamic type, so this also catches a
    // subclass, which the dynamic_cast below would accept.
    const ZRPMsg& read = *msg;
    EXPECT_EQ(typeid(read).name(), typeid(ZRPResponse).name());
    EXPECT_EQ(dynamic_cast<const ZRPResponse&>(*msg).code, 4);
  }
  // Send acknowledgements have no text reader: a bare message.
  auto bare = parse(L"[Cmd]=34&[Trans]=2&[BodyLen]=8");
  const ZRPMsg& read = *bare;
  EXPECT_EQ(typeid(read).name(), typeid(ZRPMsg).name());
  EXPECT_EQ(bare->cmd, 0x34);
}

TEST(TextParser, AckCodeDecidesTheClass) {
  // With the same Cmd 32, code 2 makes the parser read on for [Key_] and [Rsrv]; the key C is
  // hexadecimal for 12.
  auto added = parse(L"[Cmd]=32&[Trans]=1&[BodyLen]=0&[Code]=2&[Key_]=C&[Rsrv]=63");
  const auto& a = dynamic_cast<const ZRPContactAddedAck&>(*added);
  EXPECT_EQ(a.code, 2);
  EXPECT_EQ(a.pending_key, 12u);
  EXPECT_EQ(a.reserved, 0x63u);

  auto plain = parse(L"[Cmd]=32&[Trans]=1&[BodyLen]=0&[Code]=3");  // nothing more to read
  const ZRPMsg& read = *plain;
  EXPECT_EQ(typeid(read).name(), typeid(ZRPAck).name());
  EXPECT_EQ(dynamic_cast<const ZRPAck&>(read).code, 3);
  // Code 2 makes both later fields mandatory, so leaving out [Rsrv] is an error and does not fall
  // back to a plain ZRPAck.
  EXPECT_THROW(parse(L"[Cmd]=32&[Trans]=1&[BodyLen]=0&[Code]=2&[Key_]=C"), corrupt_stream_error);
}

TEST(TextParser, MalformedInputIsCorrupt) {
  const wchar_t* cases[] = {
      L"",
      L"[Cmd]=",
      L"[Cmd]=zz&[Trans]=1&[BodyLen]=0",
      L"[Cmd]=3&[Trans]=1&[BodyLen]=0&[Info]=1",            // phone status cut short
      L"[Cmd]=E&[Trans]=1&[BodyLen]=0&[Text]=FFFFFFF:abc",  // text longer than the input
      L"[Cmd]=E&[Trans]=1&[BodyLen]=0&[Text]=-1:abc",       // negative length
      L"[Cmd]=123456789&[Trans]=1&[BodyLen]=0",             // Cmd wider than 2 bytes
  };
  for (const wchar_t* text : cases) EXPECT_THROW(parse(text), corrupt_stream_error) << text;
}

TEST(TextParser, ReadStreamStopsAtTheFirstZero) {
  // The explicit length 7 keeps the embedded zero; without it the string would end after "ab".
  std::wistringstream in(std::wstring(L"ab\0cdXY", 7));
  std::u16string target = u"old";
  ZRPTextParser::read_stream(target, &in, 5);
  EXPECT_EQ(target, u"ab");
  // A count of zero still replaces the target, here with an empty string, and takes nothing from
  // the stream.
  ZRPTextParser::read_stream(target, &in, 0);
  EXPECT_EQ(target, u"");
  EXPECT_EQ(in.get(), L'X');  // only the asked-for count was consumed
}

}  // namespace
