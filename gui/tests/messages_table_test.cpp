// The "messages_zh" text table: the reader's rules on crafted texts, and the
// table built into the program.
#include "base/messages_table.h"

#include <gtest/gtest.h>

#include "base/program_resources.h"
#include "base/string_table.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

// Checks how a text resource becomes a table of keys and texts, first on small crafted inputs,
// then on the resource built into the program, and last the separate lookup of strings by numeric
// id. Parsed tables are flattened to one "key=[text]" line per entry, so a whole table compares as
// one string and the brackets make trailing blanks visible. Entries come out in the table's own
// order, not the order of the text.
std::string dump(const messages_table& entries) {
  std::string out;
  for (const auto& [key, text] : entries)
    out += TeCore::utf16_to_utf8(key) + "=[" + TeCore::utf16_to_utf8(text) + "]\n";
  return out;
}

TEST(MessagesTable, ReaderRules) {
  struct Case {
    const char* what;
    std::u16string text;
    const char* expected;
  };
  // Line endings may be \r\n or \n. For "lonely", the blank line is passed over and "next line" is
  // taken whole as its value, so "next" does not become a key; parsing resumes at "c 3".
  const Case cases[] = {
      {"first definition wins", u"account-settings Account\r\naccount-settings Account设置\r\n",
       "account-settings=[Account]\n"},
      {"comments", u"# login notifications\r\n#main screen\r\nall 全部\r\n", "all=[全部]\n"},
      {"a key and one blank", u"email Email\r\n", "email=[Email]\n"},
      {"blanks and tabs after the key; trailing blanks stay", u"a \t  x y  \nb z", "a=[x y  ]\nb=[z]\n"},
      {"byte-order mark", u"\uFEFFwelcome-txt 欢迎\r\n", "welcome-txt=[欢迎]\n"},
      {"units above Latin-1 before the first key are skipped", u"\uFEFF中key text", "key=[text]\n"},
      {"only such units: read from the start", u"\uFEFF中", ""},
      {"last line without a line break", u"a 1\r\nb 2", "a=[1]\nb=[2]\n"},
      {"an empty value takes the next non-empty line", u"lonely\r\n\r\nnext line\r\nc 3\r\n",
       "c=[3]\nlonely=[next line]\n"},
      {"a last key without text is dropped", u"a 1\nlast", "a=[1]\n"},
      {"a key holding # anywhere is a comment", u"ke#y x\nk y\n", "k=[y]\n"},
      {"empty text", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(parse_messages(c.text)), c.expected) << c.what;
}

TEST(MessagesTable, BuiltInTable) {
  messages_table entries = load_messages(program_resources());
  // The exact count means that adding or removing a key in the built-in table must be matched
  // here.
  EXPECT_EQ(entries.size(), 124u);
  EXPECT_EQ(entries.at(u"account-settings"), u"Account设置");  // the Chinese heading, defined once
  EXPECT_EQ(entries.at(u"email"), u"Email");
  EXPECT_EQ(entries.at(u"welcome-txt"), u"欢迎使用Kilvo");
  EXPECT_EQ(entries.at(u"destroy-selected-n-query"), u"彻底删除%d个短信息?");
  EXPECT_EQ(entries.at(u"deleted-selected-query"), u"将选中的短信息移到已删除?");
  EXPECT_EQ(lookup_message(u"mobile-client-ping-error"), u"连接手机超时");
  EXPECT_EQ(lookup_message(u"no-such-key"), u"");
}

TEST(MessagesTable, MissingResourceGivesAnEmptyTable) {
  engine::dom::Resources none;
  EXPECT_TRUE(load_messages(none).empty());
  engine::dom::Resources odd;
  // The explicit length keeps the embedded zero bytes, which would otherwise end the string. Seven
  // bytes give three little-endian units, "a", a blank and "b", with the \n byte left over.
  odd.add("messages_zh", "txt", std::string("a\0 \0b\0\n", 7));  // an odd last byte is not a unit
  EXPECT_EQ(dump(load_messages(odd)), "a=[b]\n");
}

TEST(StringTable, TemplatesAndMissingIds) {
  // Loading leaves the %d placeholders unfilled.
  EXPECT_EQ(load_string(IDS_SYNCING_CONTACTS), u"正在同步联系人 %d/%d");
  EXPECT_EQ(load_string(IDS_CONTACTS_MANAGER_TITLE), u"管理通讯录 | Kilvo");
  EXPECT_EQ(load_string(IDS_TRAY_PHONE_OFFLINE), u"Kilvo\n状态: 在线\n手机: 离线");
  EXPECT_EQ(load_string(30), u"");
}

}  // namespace
}  // namespace TeGui
