// Extraction of real archives made by 7zz, through the exported functions.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <numeric>

#include "decoder/decoder.h"
#include "support/caller_doubles.h"
#include "support/extraction_run.h"
#include "support/test_files.h"

namespace decoder_test {
namespace {

// One file of the test tree. Its nanoseconds must be a multiple of 100, the tick of the archive's
// times, or the comparison after extraction would fail.
struct SourceFile {
  std::string path;
  std::string data;
  int64_t mtime_sec;
  long mtime_nsec;
};

// make_tree, total_size and expect_same_tree each build this list anew, so its content must be the
// same on every call. The sizes add up to 1,520,024 bytes.
std::vector<SourceFile> source_files() {
  return {
      {"docs/readme.txt", sample_data(20'000, 1), 1'600'000'000, 123'456'700},
      {"docs/nested/deeper/data.bin", sample_data(300'000, 2), 1'500'000'000, 0},
      {"docs/nested/notes.txt", "short note\n", 1'400'000'000, 999'999'900},
      {"big.txt", sample_data(1'200'000, 3), 1'650'000'000, 500},
      {"empty.txt", "", 1'300'000'000, 0},
      {"\xE5\x90\x8D\xE5\xAD\x97.txt", "unicode name\n", 1'700'000'000, 100},
  };
}

// Writes the tree with fixed times; the atime is a day before the mtime.
void make_tree(const fs::path& root) {
  for (const auto& file : source_files()) {
    write_file(root / file.path, file.data);
    // Set after the write, which would move the times. The day between the two values reveals a
    // swap of access and write time.
    timespec times[2] = {{file.mtime_sec - 86'400, file.mtime_nsec}, {file.mtime_sec, file.mtime_nsec}};
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(utimensat(AT_FDCWD, (root / file.path).c_str(), times, 0), 0);
  }
  fs::create_directories(root / "empty_dir");
}

uint64_t total_size() {
  uint64_t total = 0;
  for (const auto& file : source_files()) total += file.data.size();
  return total;
}

// Times first: reading a file may move its access time.
void expect_same_tree(const fs::path& out, const fs::path& src) {
  ASSERT_EQ(list_tree(out), list_tree(src));
  for (const auto& file : source_files()) {
    struct stat st {};
    ASSERT_EQ(stat((out / file.path).c_str(), &st), 0) << file.path;
    // Empty files are checked for presence and content but not for times: ItemOutStream passes
    // over items that have no folder and sets no times on them.
    if (!file.data.empty()) {
      EXPECT_EQ(st.st_mtim.tv_sec, file.mtime_sec) << file.path;
      EXPECT_EQ(st.st_mtim.tv_nsec, file.mtime_nsec) << file.path;
      EXPECT_EQ(st.st_atim.tv_sec, file.mtime_sec - 86'400) << file.path;
    }
  }
  for (const auto& file : source_files()) EXPECT_EQ(read_file(out / file.path), file.data) << file.path;
}

// The switches are appended to the 7zz command. The name becomes part of the test's name, where
// googletest accepts only letters, digits and underscores.
struct ArchiveKind {
  const char* name;
  std::vector<std::string> switches;
};

class RealArchiveTest : public ::testing::TestWithParam<ArchiveKind> {};

TEST_P(RealArchiveTest, ExtractsEveryItemByteExactWithTimes) {
  TempDir tmp;
  make_tree(tmp / "src");
  // 7zz stores access times only when asked, and expect_same_tree compares them.
  std::vector<std::string> args{"a", "-m0=lzma", "-mtm=on", "-mta=on"};
  args.insert(args.end(), GetParam().switches.begin(), GetParam().switches.end());
  args.insert(args.end(),
              {"../a.7z", "docs", "big.txt", "empty.txt", "\xE5\x90\x8D\xE5\xAD\x97.txt", "empty_dir"});
  ASSERT_EQ(run_7zz(tmp / "src", args), 0);

  RecordingProgress progress;
  RunResult run = extract_file(tmp / "a.7z", tmp / "out", with_progress(&progress));
  EXPECT_EQ(run.init, 0);
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(run.total_size, total_size());
  expect_same_tree(tmp / "out", tmp / "src");
  // The total is announced exactly once, before any per-folder count could be mistaken for it.
  EXPECT_EQ(progress.totals, std::vector<uint64_t>{total_size()});
  ASSERT_FALSE(progress.completed.empty());
  // This must hold for the kinds with several folders too, where the count starts again at each
  // folder.
  EXPECT_EQ(progress.completed.back(), total_size());
  EXPECT_GT(progress.cancel_checks, 0);
  EXPECT_EQ(progress.own_calls, 0);
}

// The kinds vary how files share folders: all together, one each, or at most two or three.
// "-mhc=off" also leaves the archive header uncompressed, so both header forms are read.
INSTANTIATE_TEST_SUITE_P(Kinds, RealArchiveTest,
                         ::testing::Values(ArchiveKind{"Solid", {}}, ArchiveKind{"NonSolid", {"-ms=off"}},
                                           ArchiveKind{"TwoFilesPerFolder", {"-ms=2f"}},
                                           ArchiveKind{"PlainHeader", {"-mhc=off", "-ms=3f"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds an archive of the named files (name, size) in tmp/src.
fs::path make_archive(const TempDir& tmp, const std::vector<std::pair<std::string, size_t>>& files,
                      const std::vector<std::string>& switches, const std::string& name = "a.7z") {
  std::vector<std::string> args{"a", "-m0=lzma"};
  args.insert(args.end(), switches.begin(), switches.end());
  args.push_back("../" + name);
  uint32_t seed = 10;
  // Each file gets its own seed, so that content written to the wrong file shows up in a
  // comparison.
  for (const auto& [file, size] : files) {
    write_file(tmp / "src" / file, sample_data(size, seed++));
    args.push_back(file);
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(run_7zz(tmp / "src", args), 0);
  return tmp / name;
}

// With no data to decode there is no folder, so the progress object must see no total, no count
// and no cancel check, while the tree is still created.
TEST(ExtractionTest, OnlyDirectoriesAndEmptyFilesNeedNoProgress) {
  TempDir tmp;
  fs::create_directories(tmp / "src" / "a" / "b");
  write_file(tmp / "src" / "a" / "b" / "zero.txt", "");
  write_file(tmp / "src" / "top.txt", "");
  ASSERT_EQ(run_7zz(tmp / "src", {"a", "-m0=lzma", "../a.7z", "a", "top.txt"}), 0);
  RecordingProgress progress;
  RunResult run = extract_file(tmp / "a.7z", tmp / "out", with_progress(&progress));
  EXPECT_EQ(run.init, 0);
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(run.total_size, 0u);
  EXPECT_EQ(list_tree(tmp / "out"), list_tree(tmp / "src"));
  EXPECT_TRUE(progress.totals.empty());
  EXPECT_TRUE(progress.completed.empty());
  EXPECT_EQ(progress.cancel_checks, 0);
}

// The archive after a stub of the given length, inside one range.
struct StubCase {
  // Bytes put before the archive, and the result InitExtraction must then give.
  size_t stub;
  int32_t init;
};

class StubTest : public ::testing::TestWithParam<StubCase> {};

TEST_P(StubTest, SignatureIsSearchedInTheFirstMebibyte) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"f.txt", 5000}}, {});
  std::string stub = sample_data(GetParam().stub, 99);
  // The 7z signature begins with '7', so removing that character from the stub leaves the real
  // archive as the first possible match.
  for (size_t pos = stub.find('7'); pos != std::string::npos; pos = stub.find('7', pos)) stub[pos] = 'x';
  write_file(tmp / "stubbed.bin", stub + read_file(archive));
  RunResult run = extract_file(tmp / "stubbed.bin", tmp / "out");
  EXPECT_EQ(run.init, GetParam().init);
  if (run.init == 0) {
    EXPECT_EQ(run.extract, 0);
    EXPECT_EQ(read_file(tmp / "out" / "f.txt"), read_file(tmp / "src" / "f.txt"));
  }
}

// The limit is 1,048,576 bytes: a stub one byte shorter is found, and one a byte longer gives 1.
// The last case, 1,572,864 bytes, lies well past it.
INSTANTIATE_TEST_SUITE_P(Stubs, StubTest,
                         ::testing::Values(StubCase{0, 0}, StubCase{1000, 0}, StubCase{(1 << 20) - 1, 0},
                                           StubCase{(1 << 20) + 1, 1}, StubCase{(3 << 20) / 2, 1}));

TEST(ExtractionTest, RangeInsideALargerFileNeedsOnlyItsOwnBytes) {
  TempDir tmp;
  fs::path first = make_archive(tmp, {{"first.txt", 7000}}, {}, "first.7z");
  fs::path second = make_archive(tmp, {{"second.txt", 9000}}, {}, "second.7z");
  std::string head = std::string(5000, 'h');
  std::string first_bytes = read_file(first);
  // The range starts at 5000 and ends where the second archive begins. Bytes on both sides check
  // that positions are taken from the range and not from the file.
  write_file(tmp / "bundle.bin", head + first_bytes + read_file(second));

  RunResult run = extract_file(tmp / "bundle.bin", tmp / "out", with_range(head.size(), first_bytes.size()));
  EXPECT_EQ(run.init, 0);
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(list_tree(tmp / "out"), std::vector<std::string>{"first.txt"});
  EXPECT_EQ(read_file(tmp / "out" / "first.txt"), read_file(tmp / "src" / "first.txt"));

  // A range that stops short of the archive's header cannot be read.
  RunResult cut =
      extract_file(tmp / "bundle.bin", tmp / "out2", with_range(head.size(), first_bytes.size() - 10));
  // The 7z header sits at the archive's end, so losing 10 bytes cuts into it. The signature is
  // still found, hence 2 and not the 1 of a missing archive.
  EXPECT_EQ(cut.init, 2);
}

TEST(ExtractionTest, StopFromSetCompletedKeepsWhatWasWritten) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a_small.txt", 1000}, {"b_large.txt", 2'000'000}}, {});
  RecordingProgress progress;
  // The first count reported already asks for a stop. Both files share one folder, and by then the
  // small one is complete and the large one has begun.
  progress.stop_at_completed_call = 1;
  RunResult run = extract_file(archive, tmp / "out", with_progress(&progress));
  EXPECT_EQ(run.extract, 5);
  // No further count may follow once the caller has asked to stop.
  EXPECT_EQ(progress.completed.size(), 1u);
  EXPECT_EQ(read_file(tmp / "out" / "a_small.txt"), read_file(tmp / "src" / "a_small.txt"));
  std::string partial = read_file(tmp / "out" / "b_large.txt");
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), 2'000'000u);
  // The partial file stays on disk and must be an exact prefix of the source.
  EXPECT_EQ(partial, read_file(tmp / "src" / "b_large.txt").substr(0, partial.size()));
}

TEST(ExtractionTest, CancelStopsBeforeTheFirstWrite) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a.txt", 1000}}, {});
  RecordingProgress progress;
  progress.cancel = true;
  RunResult run = extract_file(archive, tmp / "out", with_progress(&progress));
  EXPECT_EQ(run.extract, 5);
  // Write asks for cancellation before it opens the item, so not even an empty file appears.
  EXPECT_FALSE(fs::exists(tmp / "out" / "a.txt"));
}

TEST(ExtractionTest, EachFolderCountsFromZeroAndTheLastCallCarriesTheTotal) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a.txt", 700'000}, {"b.txt", 600'000}}, {"-ms=off"});
  RecordingProgress progress;
  RunResult run = extract_file(archive, tmp / "out", with_progress(&progress));
  ASSERT_EQ(run.extract, 0);
  const auto& counts = progress.completed;
  // At least one count for each of the two folders and the closing total.
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(counts.back(), 1'300'000u);
  // Within the folders the counts rise; the second folder starts again.
  size_t drops = 0;
  // The last entry is left out because it is the total of 1,300,000 and not a folder's count. The
  // one drop allowed is from 700,000, the first folder complete, to a count within the second.
  for (size_t i = 1; i + 1 < counts.size(); ++i) {
    if (counts[i] < counts[i - 1]) {
      ++drops;
      EXPECT_EQ(counts[i - 1], 700'000u);
      EXPECT_LE(counts[i], 600'000u);
    }
  }
  EXPECT_EQ(drops, 1u);
  EXPECT_EQ(counts[counts.size() - 2], 600'000u);
}

TEST(ExtractionTest, DamagedFirstFolderFailsWithoutDecodingTheSecond) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a.txt", 200'000}, {"b.txt", 200'000}}, {"-ms=off"});
  std::string bytes = read_file(archive);
  // The packed data follows the 32-byte signature header, so these 64 bytes lie in the first
  // folder's data. XOR with a non-zero value changes every one of them, while the header at the
  // end stays intact and InitExtraction still succeeds.
  for (size_t i = 32 + 1000; i < 32 + 1064; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  write_file(archive, bytes);
  RunResult run = extract_file(archive, tmp / "out");
  EXPECT_EQ(run.init, 0);
  EXPECT_EQ(run.extract, 3);
  // The second folder's data is undamaged, so a missing b.txt shows that extraction stopped at the
  // first failure.
  EXPECT_FALSE(fs::exists(tmp / "out" / "b.txt"));
}

TEST(ExtractionTest, EndTwiceAndCallsWithoutState) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a.txt", 100}}, {});
  int fd = open(archive.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ExtractionContext ctx = make_context(fd, 0, fs::file_size(archive), tmp / "out");
  // Before InitExtraction there is no state: the size is 0 and extraction fails with 3, without a
  // crash.
  EXPECT_EQ(GetTotalFilesSize(&ctx), 0u);
  EXPECT_EQ(ExtractAllFiles(&ctx), 3);
  ASSERT_EQ(InitExtraction(&ctx), 0);
  EXPECT_NE(ctx.state, nullptr);
  EXPECT_EQ(GetTotalFilesSize(&ctx), 100u);
  EXPECT_EQ(GetTotalFilesSize(&ctx), 100u);
  EXPECT_EQ(EndExtraction(&ctx), 0);
  EXPECT_EQ(ctx.state, nullptr);
  // The first call cleared ctx.state, so the second finds nothing to release and still returns 0.
  EXPECT_EQ(EndExtraction(&ctx), 0);
  // The descriptor stays the caller's through the whole sequence; RangeInStream does not close it.
  close(fd);
}

TEST(ExtractionTest, AnEmptyOutputFolderIsRefused) {
  TempDir tmp;
  fs::path archive = make_archive(tmp, {{"a.txt", 100}}, {});
  int fd = open(archive.c_str(), O_RDONLY);
  ExtractionContext ctx = make_context(fd, 0, fs::file_size(archive), "");
  // InitExtraction accepts the empty folder, since it only reads the archive; the refusal comes
  // from ExtractAllFiles.
  ASSERT_EQ(InitExtraction(&ctx), 0);
  EXPECT_EQ(ExtractAllFiles(&ctx), 3);
  EndExtraction(&ctx);
  close(fd);
}

TEST(ExtractionTest, NoArchiveAndResultsOneAndTwoLeaveAStateToEnd) {
  TempDir tmp;
  write_file(tmp / "plain.txt", sample_data(5000, 4));
  int fd = open((tmp / "plain.txt").c_str(), O_RDONLY);
  ExtractionContext ctx = make_context(fd, 0, 5000, tmp / "out");
  EXPECT_EQ(InitExtraction(&ctx), 1);
  // Result 1 still leaves a state behind, so a caller must call EndExtraction after a failed start
  // as well. The size is 0 because no database was read.
  EXPECT_NE(ctx.state, nullptr);
  EXPECT_EQ(GetTotalFilesSize(&ctx), 0u);
  EXPECT_EQ(EndExtraction(&ctx), 0);
  EXPECT_EQ(ctx.state, nullptr);
  close(fd);
}

}  // namespace
}  // namespace decoder_test
