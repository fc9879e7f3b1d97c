// Archives the library must refuse, and names that must not escape the output
// folder. Crafted cases are listed in corpus/README.md.

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/crafted_archive.h"
#include "support/extraction_run.h"
#include "support/test_files.h"

namespace decoder_test {
namespace {

// Makes archives in three ways and checks the result codes and the files left on disk: 7zz packs
// sample data with given switches, a real archive has its tail damaged, or craft_archive builds
// one from a list of items. Each archive goes through extract_file, whose RunResult keeps the
// result of opening (init) apart from that of extracting (extract). A refusal can therefore be
// pinned to its stage: 2 from init for a header that can't be read, 3 from extract for an item
// that can't be written out. Each test works in a TempDir of its own.
struct SevenZipCase {
  const char* name;
  std::vector<std::string> switches;
  int32_t init;
  // The value -1 goes with an init that fails, as in the EncryptedHeaders case.
  int32_t extract;
};

class RefusedArchiveTest : public ::testing::TestWithParam<SevenZipCase> {};

TEST_P(RefusedArchiveTest, GivesItsResult) {
  TempDir tmp;
  write_file(tmp / "src" / "a.txt", sample_data(50'000, 5));
  std::vector<std::string> args{"a"};
  // The switches must stand between the command "a" and the archive name. 7zz runs inside src, so
  // "../a.7z" lands beside that folder and not among the files being packed.
  args.insert(args.end(), GetParam().switches.begin(), GetParam().switches.end());
  args.insert(args.end(), {"../a.7z", "a.txt"});
  ASSERT_EQ(run_7zz(tmp / "src", args), 0);
  RunResult run = extract_file(tmp / "a.7z", tmp / "out");
  EXPECT_EQ(run.init, GetParam().init);
  EXPECT_EQ(run.extract, GetParam().extract);
}

// Lzma2 passes no switches and so takes the default method of 7zz. With a password alone the
// header stays readable, so opening gives 0 and extraction 3; -mhe=on encrypts the header too, and
// opening already fails with 2.
INSTANTIATE_TEST_SUITE_P(
    SevenZip, RefusedArchiveTest,
    ::testing::Values(SevenZipCase{"Lzma2", {}, 0, 3},
                      SevenZipCase{"Lzma2Plain", {"-m0=lzma2", "-mhc=off"}, 0, 3},
                      SevenZipCase{"EncryptedItems", {"-m0=lzma", "-psecret"}, 0, 3},
                      SevenZipCase{"EncryptedHeaders", {"-m0=lzma", "-psecret", "-mhe=on"}, 2, -1},
                      SevenZipCase{"Bzip2", {"-m0=bzip2"}, 0, 3},
                      SevenZipCase{"FilterBeforeLzma", {"-m0=delta:4", "-m1=lzma"}, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage to the tail of a real archive, where 7zz puts the header.
struct DamageCase {
  const char* name;
  size_t cut;            // bytes removed from the end
  size_t flip_from_end;  // 0: none; else the byte at size - n is inverted
  int32_t init;
};

class DamagedHeaderTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedHeaderTest, IsUnreadable) {
  TempDir tmp;
  write_file(tmp / "src" / "a.txt", sample_data(50'000, 6));
  write_file(tmp / "src" / "b.txt", sample_data(1000, 7));
  ASSERT_EQ(run_7zz(tmp / "src", {"a", "-m0=lzma", "../a.7z", "a.txt", "b.txt"}), 0);
  std::string bytes = read_file(tmp / "a.7z");
  // Zero has to be skipped, since size - 0 would index one past the last byte. The offset counts
  // from the end of the whole archive because the flip comes before the cut.
  if (GetParam().flip_from_end) {
    char& c = bytes[bytes.size() - GetParam().flip_from_end];
    c = static_cast<char>(~c);
  }
  bytes.resize(bytes.size() - GetParam().cut);
  write_file(tmp / "a.7z", bytes);
  EXPECT_EQ(extract_file(tmp / "a.7z", tmp / "out").init, GetParam().init);
}

// A cut makes the header shorter than the size stored at the front of the archive. The flip keeps
// the length and changes the fifth byte from the end, so only the header's checksum or its content
// can give it away.
INSTANTIATE_TEST_SUITE_P(Tail, DamagedHeaderTest,
                         ::testing::Values(DamageCase{"TruncatedByOne", 1, 0, 2},
                                           DamageCase{"TruncatedByHalfTheHeader", 40, 0, 2},
                                           DamageCase{"FlippedHeaderByte", 0, 5, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive is written to tmp/root/arc.7z and extracted to tmp/root/out.
RunResult extract_crafted(const TempDir& tmp, const std::vector<CraftedItem>& items,
                          const CraftOptions& options = {}) {
  write_file(tmp / "root" / "arc.7z", craft_archive(items, options));
  return extract_file(tmp / "root" / "arc.7z", tmp / "root" / "out");
}

// The control for the tests below: craft_archive can make an archive that extracts, so their
// failures come from the name or checksum under test.
TEST(CraftedArchiveTest, GoodCraftedArchiveExtracts) {
  TempDir tmp;
  RunResult run = extract_crafted(tmp, {{u"d", "", true}, {u"d/one.txt", "first"}, {u"d/two.txt", "second"}},
                                  CraftOptions{true});
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(read_file(tmp / "root" / "out" / "d" / "two.txt"), "second");
}

// A backslash is an ordinary character in a Linux file name, so without the translation a single
// file with backslashes in its name would appear and the read from w/sub/f.txt would fail.
TEST(CraftedArchiveTest, BackslashesInNamesAreSeparators) {
  TempDir tmp;
  RunResult run = extract_crafted(tmp, {{u"w", "", true}, {u"w\\sub", "", true}, {u"w\\sub\\f.txt", "data"}});
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(read_file(tmp / "root" / "out" / "w" / "sub" / "f.txt"), "data");
}

struct EscapeCase {
  const char* name;
  // ROOT stands for the absolute path of tmp/root, which is known only at run time.
  std::u16string item;
  bool with_data;
};

class EscapingNameTest : public ::testing::TestWithParam<EscapeCase> {};

// Nothing may appear outside the output folder; an item with data fails the
// extraction, a directory or empty item is skipped.
TEST_P(EscapingNameTest, WritesNothingOutside) {
  TempDir tmp;
  std::u16string name = GetParam().item;
  if (name.find(u"ROOT") != std::u16string::npos) {
    std::string root = (tmp / "root").string();
    // Copies char by char into char16_t, which is right only for an ASCII temporary path.
    name.replace(name.find(u"ROOT"), 4, std::u16string(root.begin(), root.end()));
  }
  // The harmless item comes first, so it is written before a bad name stops the run and the
  // expected tree is the same in every case.
  std::vector<CraftedItem> items{{u"inside.txt", "kept"}, {name, GetParam().with_data ? "escaped" : ""}};
  // A trailing slash marks the directory cases: "../newdir/" becomes a directory, while
  // "../empty.txt" stays an empty file.
  if (!GetParam().with_data && name.back() == u'/') items[1].is_dir = true;
  RunResult run = extract_crafted(tmp, items);
  EXPECT_EQ(run.init, 0);
  EXPECT_EQ(run.extract, GetParam().with_data ? 3 : 0);
  // Comparing the whole tree of root catches a file that climbed one level: "a/../../e.txt" taken
  // from root/out would end up as root/e.txt.
  EXPECT_EQ(list_tree(tmp / "root"), (std::vector<std::string>{"arc.7z", "out/", "out/inside.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Names, EscapingNameTest,
                         ::testing::Values(EscapeCase{"Parent", u"../escaped.txt", true},
                                           EscapeCase{"ParentInside", u"a/../../e.txt", true},
                                           EscapeCase{"ParentBackslash", u"..\\escaped.txt", true},
                                           EscapeCase{"Absolute", u"ROOT/escaped.txt", true},
                                           EscapeCase{"AbsoluteBackslash", u"\\tmp\\escaped.txt", true},
                                           EscapeCase{"ParentEmptyFile", u"../empty.txt", false},
                                           EscapeCase{"ParentDirectory", u"../newdir/", false},
                                           EscapeCase{"AbsoluteDirectory", u"ROOT/newdir/", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The data reaches the file before its checksum is compared, so a mismatch leaves the full payload
// behind. The failure ends the run, and next.txt is never created.
TEST(CraftedArchiveTest, CrcMismatchFailsAndLeavesTheFileAsWritten) {
  TempDir tmp;
  CraftedItem bad{u"bad.txt", "payload with a wrong checksum"};
  bad.crc = 0x12345678;
  RunResult run = extract_crafted(tmp, {bad, {u"next.txt", "never"}});
  EXPECT_EQ(run.extract, 3);
  EXPECT_EQ(read_file(tmp / "root" / "out" / "bad.txt"), bad.data);
  EXPECT_FALSE(fs::exists(tmp / "root" / "out" / "next.txt"));
}

TEST(CraftedArchiveTest, OverlongPathFailsTheItem) {
  TempDir tmp;
  // One component of 600 characters, which also exceeds the 255 bytes Linux allows for a name. The
  // item must fail without leaving a file.
  std::u16string name(600, u'n');
  RunResult run = extract_crafted(tmp, {{name, "data"}});
  EXPECT_EQ(run.extract, 3);
  EXPECT_EQ(list_tree(tmp / "root" / "out"), std::vector<std::string>{});
}

}  // namespace
}  // namespace decoder_test
