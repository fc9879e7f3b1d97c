/*
 * Checks how IniFile turns keys and values into text and back, what it answers for missing or odd
 * input, and how it binds to a file. Most cases fill one IniFile, pass it through reread() and
 * assert on the copy, so a fault in either the writer or the reader shows. The lenient reader gets
 * handwritten text instead, because to_text() would not produce such input. The last case goes
 * through the disk: set_file() has to come before save() or load() can work.
 */
#include "tecore/settings/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_config_home.h"

namespace {

using TeCore::IniFile;

// Goes through to_text() and from_text() without a file. The copy starts empty, so whatever a test
// finds in it came from the text.
IniFile reread(const IniFile& file) {
  IniFile copy;
  copy.from_text(file.to_text());
  return copy;
}

TEST(IniFile, AnyTextOfKeysAndValuesRoundTrips) {
  // Each entry holds something an INI reader could take for syntax or trim away. The NUL entry
  // passes its length, 3 + 1 + 6 = 10, since a plain literal would end at "nul".
  const std::string texts[] = {
      "",
      "plain",
      "two words",
      " leading and trailing ",
      "  ",
      "\ttab\t",
      "a=b==c",
      "[bracket]",
      "#hash",
      ";semicolon",
      "value ; not a comment # either",
      "back\\slash\\",
      "\\n is not a line break",
      "line\nbreak\r\nand return",
      std::string("nul\0inside", 10),
      "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80",  // UTF-8
      "\xFF\xFE\x80 not UTF-8",
  };
  for (const std::string& text : texts) {
    IniFile file;
    // The text serves as key, value and section name in turn, as each position has different
    // characters to escape. The empty text makes an empty key here and the nameless section on the
    // next line.
    file.set_string("Section", text, text);
    file.set_string(text, "key", text);
    const IniFile copy = reread(file);
    EXPECT_EQ(copy.key_at("Section", 0), text) << file.to_text();
    EXPECT_EQ(copy.get_string("Section", text), text) << file.to_text();
    EXPECT_EQ(copy.get_string(text, "key"), text) << file.to_text();
    // One key proves that nothing split: an unescaped line break in the text would leave extra
    // lines to be read as further keys.
    EXPECT_EQ(copy.key_count("Section"), 1u) << file.to_text();
  }
}

TEST(IniFile, KeysKeepTheirFirstWriteOrder) {
  IniFile file;
  // The order goes c, a, b; then c, b after the removal; then c, b, a once "a" is written again.
  // Rewriting "c" does not move it.
  for (const char* key : {"c", "a", "b"}) file.set_string("S", key, "1");
  file.set_string("S", "c", "rewritten in place");
  EXPECT_TRUE(file.remove_key("S", "a"));
  EXPECT_FALSE(file.remove_key("S", "a"));
  file.set_string("S", "a", "");  // removed and written again: now last
  const IniFile copy = reread(file);
  ASSERT_EQ(copy.key_count("S"), 3u);
  EXPECT_EQ(copy.key_at("S", 0), "c");
  EXPECT_EQ(copy.key_at("S", 1), "b");
  EXPECT_EQ(copy.key_at("S", 2), "a");
  // An index past the end gives an empty string, the same answer as for an empty key, so callers
  // need key_count() to tell them apart.
  EXPECT_EQ(copy.key_at("S", 3), "");
  EXPECT_EQ(copy.get_string("S", "c"), "rewritten in place");
  EXPECT_TRUE(copy.exists("S", "a")) << "a key with an empty value survives";
}

TEST(IniFile, SectionsAreMadeOnSelectionAndSurviveEmpty) {
  IniFile file;
  file.add_section("Auto Login");
  file.set_string("", "top", "level");
  file.set_int("Page Delta", "delta", 20);
  EXPECT_TRUE(file.remove_section("Page Delta"));
  // The section is made anew after its removal, so the count of 0 below shows that the old "delta"
  // key did not come back with it.
  file.add_section("Page Delta");
  const IniFile copy = reread(file);
  EXPECT_TRUE(copy.has_section("Auto Login"));
  EXPECT_TRUE(copy.has_section("Page Delta"));
  EXPECT_EQ(copy.key_count("Page Delta"), 0u);
  EXPECT_EQ(copy.get_string("", "top"), "level");
}

TEST(IniFile, MissingKeysReadAsEmptyFalseAndZeroWithoutMakingSections) {
  IniFile file;
  file.set_string("S", "present", "x");
  for (const char* section : {"S", "Missing"}) {
    EXPECT_EQ(file.get_string(section, "absent"), "");
    EXPECT_FALSE(file.get_bool(section, "absent"));
    EXPECT_EQ(file.get_int(section, "absent"), 0);
    EXPECT_FALSE(file.exists(section, "absent"));
  }
  EXPECT_EQ(file.key_count("Missing"), 0u);
  EXPECT_EQ(file.key_at("Missing", 0), "");
  // Asked last on purpose: none of the lookups above may have created the section as a side
  // effect.
  EXPECT_FALSE(file.has_section("Missing"));
}

TEST(IniFile, IntegersAndBooleans) {
  IniFile file;
  file.set_int("S", "negative", -1234);
  file.set_int("S", "large", 2147483647L);
  file.set_bool("S", "on", true);
  file.set_bool("S", "off", false);
  const IniFile copy = reread(file);
  EXPECT_EQ(copy.get_int("S", "negative"), -1234);
  EXPECT_EQ(copy.get_int("S", "large"), 2147483647L);
  EXPECT_TRUE(copy.get_bool("S", "on"));
  EXPECT_FALSE(copy.get_bool("S", "off"));

  // Numbers are read from the leading digits, so "12abc" gives 12, while twenty nines overflow and
  // give 0 instead of the largest long. Flags compare the whole word without regard to case:
  // "TRUE" counts, "truey" and "42" do not.
  const struct {
    const char* text;
    long number;
    bool flag;
  } cases[] = {
      {"42", 42, false}, {" 7", 7, false},     {"+5", 5, false},
      {"-0", 0, false},  {"12abc", 12, false}, {"abc", 0, false},
      {"", 0, false},    {"+-3", 0, false},    {"99999999999999999999", 0, false},
      {"1", 1, true},    {"TRUE", 0, true},    {"Yes", 0, true},
      {"on", 0, true},   {"false", 0, false},  {"truey", 0, false},
  };
  for (const auto& c : cases) {
    file.set_string("T", "k", c.text);
    EXPECT_EQ(file.get_int("T", "k"), c.number) << c.text;
    EXPECT_EQ(file.get_bool("T", "k"), c.flag) << c.text;
  }
}

TEST(IniFile, LenientReaderSkipsWhatItCannotRead) {
  IniFile file;
  file.from_text(
      "\xEF\xBB\xBF"
      "orphan = before any section\r\n"
      "# a comment\n"
      "  ; another comment\n"
      "[Proxy]\r\n"
      "host = proxy.example \r\n"
      "no equals sign here\n"
      "port=8080\n"
      "[unclosed section\n"
      "user=\n"
      "\n"
      "[ Auto Login ]  trailing text\n"
      "enable=true\n"
      "[Proxy]\n"
      "host=second wins\n"
      "enable=1");
  EXPECT_EQ(file.get_string("", "orphan"), "before any section");
  // The two [Proxy] blocks merge into host, port, user and enable. The unclosed header opens no
  // section, so "user=" after it still belongs to Proxy, and the repeated host replaces the value
  // but keeps its place.
  EXPECT_EQ(file.key_count("Proxy"), 4u);
  EXPECT_EQ(file.key_at("Proxy", 0), "host");
  EXPECT_EQ(file.get_string("Proxy", "host"), "second wins");
  EXPECT_EQ(file.get_string("Proxy", "port"), "8080");
  EXPECT_TRUE(file.exists("Proxy", "user"));
  EXPECT_TRUE(file.get_bool("Proxy", "enable"));
  EXPECT_TRUE(file.get_bool("Auto Login", "enable"));
  EXPECT_FALSE(file.has_section("unclosed section"));
}

TEST(IniFile, SaveAndLoadThroughTheBoundFile) {
  TeCoreTest::TempConfigHome home;
  IniFile file;
  file.set_string("S", "k", "v");
  EXPECT_FALSE(file.save()) << "nothing bound";

  file.set_file(home.data_folder() / "missing" / "settings.ini");
  EXPECT_FALSE(file.save());
  EXPECT_TRUE(file.modified()) << "a failed save keeps the change for the next one";

  file.set_file(home.data_folder() / "settings.ini");
  EXPECT_TRUE(file.save());
  EXPECT_FALSE(file.modified());
  // One entry means that the save left no helper file beside settings.ini, and that the failed
  // save did not create the "missing" folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.data_folder()), {}), 1);

  IniFile loaded;
  loaded.set_string("Old", "stale", "x");
  loaded.set_file(file.file());
  EXPECT_TRUE(loaded.load());
  EXPECT_EQ(loaded.get_string("S", "k"), "v");
  EXPECT_FALSE(loaded.has_section("Old")) << "load replaces the content";

  loaded.set_file(home.data_folder() / "absent.ini");
  // A failed load also empties the content, so values of the earlier file cannot pass for those of
  // the newly bound one.
  EXPECT_FALSE(loaded.load());
  EXPECT_FALSE(loaded.has_section("S"));
}

}  // namespace
