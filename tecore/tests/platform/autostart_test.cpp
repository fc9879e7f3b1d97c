/*
 * Checks how starting at login is switched on and off through a desktop entry in the autostart
 * folder, and how a program path is written into that entry's Exec line. The fixture points the
 * configuration folder at a temporary one, so the user's own entry is not touched. The tests
 * either let set_auto_start write the entry or write one by hand, then ask is_auto_start for the
 * result. The quoting tests need no folder and check writing and parsing against each other.
 */
#include "tecore/platform/autostart.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/desktop_entry.h"
#include "temp_config_home.h"

namespace {

namespace Platform = TeCore::Platform;
namespace DesktopEntry = TeCore::Platform::DesktopEntry;

class AutostartTest : public ::testing::Test {
 protected:
  // The body follows the [Desktop Entry] header, so its keys belong to that group unless it opens
  // another one first.
  void write_entry(const std::string& body) {
    // The temporary home has no autostart folder yet, and an ofstream would not create it.
    std::filesystem::create_directories(Platform::autostart_entry_path().parent_path());
    std::ofstream(Platform::autostart_entry_path()) << "[Desktop Entry]\nType=Application\n" << body;
  }

  TeCoreTest::TempConfigHome home_;
};

std::string swapped_case(std::string text) {
  for (char& c : text) {
    // islower and its kin are undefined for negative values, which a plain char above 0x7F can
    // have.
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(byte) ? std::toupper(byte) : std::tolower(byte));
  }
  return text;
}

TEST_F(AutostartTest, OnWritesTheEntryAndOffRemovesIt) {
  EXPECT_EQ(Platform::autostart_entry_path(), home_.config_home() / "autostart" / "tevaro-relay.desktop");
  EXPECT_FALSE(Platform::is_auto_start());

  Platform::set_auto_start(true);
  EXPECT_TRUE(Platform::is_auto_start());
  std::ifstream in(Platform::autostart_entry_path());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(DesktopEntry::value_of(text.str(), "Name"), "Tevaro Relay");
  EXPECT_EQ(DesktopEntry::value_of(text.str(), "Exec"),
            DesktopEntry::exec_value(Platform::running_program_path()));

  Platform::set_auto_start(false);
  EXPECT_FALSE(std::filesystem::exists(Platform::autostart_entry_path()));
  EXPECT_FALSE(Platform::is_auto_start());
  Platform::set_auto_start(false);  // already off: nothing to do, no failure
}

TEST_F(AutostartTest, OnlyTheExactProgramPathCounts) {
  const std::string program = Platform::running_program_path();
  ASSERT_FALSE(program.empty());
  // Needs a letter in the path; without one the swapped-case row below would equal the matching
  // one and could not be expected to fail.
  ASSERT_NE(swapped_case(program), program);
  const struct {
    std::string body;
    bool expected;
  } cases[] = {
      {"Exec=" + DesktopEntry::exec_value(program) + "\n", true},
      {"Exec=" + program + "\n", true},  // unquoted is fine when nothing needs quoting
      {"Exec=" + DesktopEntry::exec_value(swapped_case(program)) + "\n", false},
      {"Exec=" + DesktopEntry::exec_value(program) + " --minimized\n", false},
      {"Exec=" + DesktopEntry::exec_value(program) + "\nHidden=true\n", false},
      {"Exec=\"" + program + "\n", false},  // the quote never closes
      {"Name=Tevaro Relay\n", false},
      {"[Other Group]\nExec=" + program + "\n", false},
  };
  for (const auto& c : cases) {
    // Opening the stream truncates the file, so no row sees keys from the row before.
    write_entry(c.body);
    EXPECT_EQ(Platform::is_auto_start(), c.expected) << c.body;
  }
}

// Switching on cannot create the entry here. It must fail quietly, and switching off must leave
// the foreign file in place.
TEST_F(AutostartTest, AFileWhereTheFolderShouldBeIsIgnored) {
  std::ofstream(home_.config_home() / "autostart") << "not a folder";
  Platform::set_auto_start(true);
  EXPECT_FALSE(Platform::is_auto_start());
  Platform::set_auto_start(false);
  EXPECT_TRUE(std::filesystem::is_regular_file(home_.config_home() / "autostart"));
}

// Two layers of escaping apply: quoting puts a backslash before a quote, backslash, dollar or
// backtick, and the entry's string format then doubles every backslash. One backslash in the path
// therefore ends up as four. A percent sign is doubled because Exec uses it for field codes.
TEST(DesktopEntryExec, QuotesWhatTheFormatAsks) {
  const struct {
    std::string program;
    std::string exec;
  } cases[] = {
      {"/usr/bin/tegui", "\"/usr/bin/tegui\""},
      {"/opt/my app/tegui", "\"/opt/my app/tegui\""},
      {"/opt/a\"b/t", "\"/opt/a\\\\\"b/t\""},
      {"/opt/a\\b/t", "\"/opt/a\\\\\\\\b/t\""},
      {"/opt/$HOME/`x`/t", "\"/opt/\\\\$HOME/\\\\`x\\\\`/t\""},
      {"/opt/100%/t", "\"/opt/100%%/t\""},
      {"/opt/line\nbreak/t", "\"/opt/line\\nbreak/t\""},
      {"/opt/\xE7\xA8\x8B\xE5\xBA\x8F/t", "\"/opt/\xE7\xA8\x8B\xE5\xBA\x8F/t\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopEntry::exec_value(c.program), c.exec) << c.program;
    // Parsing must undo both layers and give back the path as a single argument, even with a space
    // in it.
    const auto arguments = DesktopEntry::exec_arguments(c.exec);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, std::vector<std::string>{c.program});
  }
}

}  // namespace
