// Extracts one 50 MB LZMA archive with the library and with `7zz x -mmt1` and
// compares wall times; also checks the library's peak memory. Not a test: run
// it by hand (`decoder_bench [work folder]`), or through CTest's `manual` label.
//
// Each extraction runs in a child process of its own, so the peak resident
// size (getrusage ru_maxrss) is that extraction's alone.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "decoder/decoder.h"

namespace fs = std::filesystem;

namespace {

// Ten files of 5,000,000 bytes make the 50 MB that both sides unpack.
constexpr int kFiles = 10;
constexpr size_t kFileSize = 5'000'000;
// 16 MiB, the same size as `d=16m` in prepare(); the two have to change together, because the
// memory limit in main() counts this dictionary.
constexpr uint64_t kDictionary = 16u << 20;
constexpr double kMaxRatio = 1.3;
constexpr uint64_t kMemoryAllowance = 64u << 20;
constexpr int kRounds = 3;

// Text-like data with a sprinkle of random bytes: compresses about 3:1.
void write_sample(const fs::path& path, uint32_t seed) {
  static const char* const kWords[] = {"message ",   "phone ", "contact ", "sent\n",
                                       "delivered ", "group ", "draft\n"};
  // mt19937 yields the same sequence for the same seed, so part N has the same bytes whenever it
  // is written.
  std::mt19937 rng(seed);
  std::string data;
  // The last append can overshoot by at most 9 bytes (the longest word has 10), so the 16 spare
  // bytes rule out a reallocation.
  data.reserve(kFileSize + 16);
  while (data.size() < kFileSize) {
    if (rng() % 5 == 0) {
      data.push_back(static_cast<char>(rng()));
    } else {
      data += kWords[rng() % 7];
    }
  }
  // Cuts off the overshoot: main() compares each extracted file with exactly kFileSize.
  data.resize(kFileSize);
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Runs a command in the folder with its standard output discarded and returns its exit code: 126
// when the folder cannot be entered, 127 when the program cannot be started, -1 when a signal
// ended it.
int run(const std::vector<std::string>& args, const fs::path& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    // _exit, not exit: the child must not flush stdio buffers or run exit handlers it inherited
    // from the parent.
    if (chdir(folder.c_str()) != 0) _exit(126);
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One extraction's figures, or the summary of several rounds; status follows the same codes as
// run().
struct Measure {
  double seconds = 0;
  long max_rss_kib = 0;
  int status = 0;
};

// Runs a child and returns its wall time and peak resident size.
Measure measure(const std::vector<std::string>& args, const fs::path& folder) {
  // The clock starts before fork, so process start-up counts for the library and for 7zz alike.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the largest of
  // all children waited for so far.
  wait4(pid, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.max_rss_kib = usage.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

// Child mode: extract with the library.
int extract_with_library(const char* archive, const char* out_dir) {
  int fd = open(archive, O_RDONLY | O_CLOEXEC);
  // 10 lies outside the library's own results, so the parent can tell an archive that did not open
  // from a failed extraction.
  if (fd < 0) return 10;
  ExtractionContext ctx;
  // Zeroing gives the null state InitExtraction expects, no caller objects, a start offset of 0
  // and a terminated output_dir.
  std::memset(&ctx, 0, sizeof ctx);
  ctx.archive_file = fd;
  ctx.archive_size = fs::file_size(archive);
  std::string dir(out_dir);
  // Stopping at 259 leaves the last of the 260 units zero as the terminator.
  for (size_t i = 0; i < dir.size() && i < 259; ++i) ctx.output_dir[i] = static_cast<unsigned char>(dir[i]);
  int result = InitExtraction(&ctx);
  // EndExtraction runs after a failed step too, since InitExtraction may have set the state; the
  // first failure stays the result.
  if (result == 0) result = ExtractAllFiles(&ctx);
  EndExtraction(&ctx);
  close(fd);
  return result;
}

fs::path prepare(const fs::path& work) {
  fs::path archive = work / "bench.7z";
  // An archive from an earlier run is used as it is, so changed sample constants take effect only
  // after bench.7z is deleted.
  if (fs::exists(archive)) return archive;
  fs::create_directories(work / "src");
  std::vector<std::string> args{"7zz", "a", "-m0=lzma:d=16m", "-mmt1", archive.string()};
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "part" + std::to_string(i) + ".txt";
    write_sample(work / "src" / name, static_cast<uint32_t>(i));
    // Bare names work because 7zz runs inside src; the items then unpack straight into the output
    // folder, where main() looks for them.
    args.push_back(name);
  }
  if (run(args, work / "src") != 0) std::fprintf(stderr, "7zz a failed\n");
  return archive;
}

// Keeps the shortest time, the highest memory peak and the first non-zero status: rounds of 2.1,
// 1.9 and 2.0 s with statuses 0, 3, 0 give 1.9 s and status 3.
Measure best_of(const std::vector<std::string>& args, const fs::path& work, const fs::path& out) {
  Measure best;
  for (int round = 0; round < kRounds; ++round) {
    // A fresh folder each round means leftovers cannot satisfy the size check; it must exist
    // beforehand because the archive has no directory items.
    fs::remove_all(out);
    fs::create_directories(out);
    Measure m = measure(args, work);
    if (round == 0 || m.seconds < best.seconds) best.seconds = m.seconds;
    best.max_rss_kib = std::max(best.max_rss_kib, m.max_rss_kib);
    best.status = best.status ? best.status : m.status;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--extract") return extract_with_library(argv[2], argv[3]);
  fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "decoder-bench";
  fs::create_directories(work);
  // The children change folder, so paths must be absolute; canonical needs an existing path and
  // therefore follows create_directories.
  work = fs::canonical(work);
  fs::path archive = prepare(work);
  // The program starts itself again in `--extract` mode; this link gives its full path however it
  // was launched.
  std::string self = fs::read_symlink("/proc/self/exe").string();

  Measure lib =
      best_of({self, "--extract", archive.string(), (work / "out-lib").string()}, work, work / "out-lib");
  Measure ref = best_of({"7zz", "x", "-mmt1", "-y", "-o" + (work / "out-7zz").string(), archive.string()},
                        work, work / "out-7zz");
  double ratio = lib.seconds / ref.seconds;
  // (64 MiB + 16 MiB) / 1024 = 81920 KiB, the unit ru_maxrss uses on Linux.
  uint64_t limit_kib = (kMemoryAllowance + kDictionary) / 1024;
  std::printf("archive: %s (%ju bytes, %d x %zu bytes unpacked, dictionary %ju MiB)\n", archive.c_str(),
              static_cast<uintmax_t>(fs::file_size(archive)), kFiles, kFileSize,
              static_cast<uintmax_t>(kDictionary >> 20));
  std::printf("library: %.3f s, peak %ld KiB (result %d)\n", lib.seconds, lib.max_rss_kib, lib.status);
  std::printf("7zz -mmt1: %.3f s, peak %ld KiB (exit %d)\n", ref.seconds, ref.max_rss_kib, ref.status);
  std::printf("time ratio library / 7zz: %.2f (limit %.1f); memory limit %ju KiB\n", ratio, kMaxRatio,
              static_cast<uintmax_t>(limit_kib));
  bool same = true;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "part" + std::to_string(i) + ".txt";
    same = same && fs::file_size(work / "out-lib" / name) == kFileSize;
  }
  bool ok = lib.status == 0 && ref.status == 0 && same && ratio <= kMaxRatio &&
            static_cast<uint64_t>(lib.max_rss_kib) < limit_kib;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
