// What the output folder already holds where an item goes: a link (symbolic
// or hard) or a FIFO in an item's place is replaced, never written through,
// and a link in place of a folder stops the item, so nothing outside the
// folder changes and nothing blocks.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "support/crafted_archive.h"
#include "support/extraction_run.h"
#include "support/test_files.h"

namespace decoder_test {
namespace {

struct PlacedCase {
  const char* what;
  // Puts something into `out` that points at or lives beside `outside`.
  std::function<void(const fs::path& out, const fs::path& outside)> place;
  std::vector<CraftedItem> items;
  int32_t extract;
};

// Runs the extraction on a thread of its own, so that one that blocks fails
// the test instead of hanging it; `unblock` ends such a run.
int32_t extract_within(const fs::path& archive, const fs::path& out, const std::function<void()>& unblock) {
  std::packaged_task<RunResult()> task([&] { return extract_file(archive, out); });
  std::future<RunResult> result = task.get_future();
  std::thread runner(std::move(task));
  const bool finished = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!finished) unblock();
  runner.join();
  EXPECT_TRUE(finished) << "the extraction blocked";
  return result.get().extract;
}

TEST(OutputFolderContentsTest, WhatStandsInAnItemsPlaceIsReplacedNeverWrittenThrough) {
  const auto link_to = [](const char* name, const char* target) {
    return [=](const fs::path& out, const fs::path& outside) {
      fs::create_symlink(outside / target, out / name);
    };
  };
  const PlacedCase cases[] = {
      {"a link named like an item", link_to("item.txt", "target.txt"), {{u"item.txt", "archived"}}, 0},
      {"a hard link named like an item",
       [](const fs::path& out, const fs::path& outside) {
         fs::create_hard_link(outside / "target.txt", out / "item.txt");
       },
       {{u"item.txt", "archived"}},
       0},
      {"a link named like an empty item", link_to("empty.txt", "target.txt"), {{u"empty.txt", ""}}, 0},
      {"a link in place of a folder",
       [](const fs::path& out, const fs::path& outside) {
         fs::create_directory_symlink(outside, out / "dir");
       },
       {{u"dir", "", true}, {u"dir/new.txt", "archived"}},
       3},
      {"a dangling link named like an item",
       link_to("item.txt", "missing.txt"),
       {{u"item.txt", "archived"}},
       0},
      {"a FIFO named like an item",
       [](const fs::path& out, const fs::path&) { ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0); },
       {{u"fifo", "archived"}},
       0},
  };
  for (const PlacedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path out = tmp / "out";
    const fs::path outside = tmp / "outside";
    fs::create_directories(out);
    fs::create_directories(outside);
    write_file(outside / "target.txt", "kept");
    c.place(out, outside);
    write_file(tmp / "arc.7z", craft_archive(c.items));
    const auto unblock = [&] {
      // A reader lets a writer that blocked on the FIFO through.
      const int fd = ::open((out / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (fd >= 0) ::close(fd);
    };
    EXPECT_EQ(extract_within(tmp / "arc.7z", out, unblock), c.extract);
    EXPECT_EQ(list_tree(outside), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(read_file(outside / "target.txt"), "kept");
    if (c.extract == 0 && !c.items.back().data.empty()) {
      const fs::path item =
          out / fs::path(std::string(c.items.back().name.begin(), c.items.back().name.end()));
      EXPECT_FALSE(fs::is_symlink(item));
      EXPECT_EQ(fs::hard_link_count(item), 1u);
      EXPECT_EQ(read_file(item), c.items.back().data);
    }
  }
}

}  // namespace
}  // namespace decoder_test
