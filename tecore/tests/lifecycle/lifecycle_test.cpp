/*
 * Starts separate programs and judges each by its exit code, its printed text and the files it
 * left, because process start and exit cannot be replayed inside the test process. Each case goes
 * through the fixture's run, which prepares a private home, starts the child and scans its output
 * for sanitizer reports. The two exit programs print a line with the shutdown's outcome and wait,
 * which shutdown_report turns into a pair for the time bounds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "devservice/testing/temp_dir.h"

namespace TeCoreTest {
namespace {

class ProcessLifecycle : public ::testing::Test {
 protected:
  // Creating "run" also creates the home folder that run_child requires. The data folder is left
  // out on purpose: the first-run program ends with code 2 if it already exists.
  child_result run(const std::string& program, std::vector<std::string> arguments = {}) {
    std::filesystem::create_directories(home() + "/run");
    child_result result = run_child(program, arguments, home());
    // A sanitizer report fails the case even when the exit code stays 0.
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
    // The undefined-behaviour checker words its findings this way, often without the word searched
    // for above.
    EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << result.output;
    return result;
  }
  std::string home() const { return dir_.path(); }
  // A missing file reads as an empty string, so a search in it fails like one for a missing key.
  std::string data_file(const std::string& name) const {
    std::ifstream in(home() + "/.config/Tevaro/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The test framework builds a new fixture for each case, so no case sees files saved by another.
  kilvo::dev::testing::TempDir dir_{"kilvo-lifecycle"};
};

// What exit_while_sending reports: whether every worker finished, and how
// long the shutdown waited (milliseconds); -1 when it reported nothing.
std::pair<int, long long> shutdown_report(const std::string& output) {
  const std::string marker = "finished ";
  const std::size_t at = output.find(marker);
  if (at == std::string::npos) return {-1, -1};
  // Reading starts behind the marker: "finished 1 waited 512" leaves "1 waited 512", which gives
  // {1, 512}.
  std::istringstream line(output.substr(at + marker.size()));
  int finished = -1;
  std::string word;
  long long waited = -1;
  line >> finished >> word >> waited;
  return {finished, waited};
}

TEST_F(ProcessLifecycle, FirstRunWithoutDataFolderLoadsEmptyAndSavesOnceTheFolderExists) {
  const child_result result = run(KILVO_LIFECYCLE_first_run);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("saved"), std::string::npos) << result.output;
  // The value was set before the folder existed, so finding it here shows that the shutdown wrote
  // it.
  EXPECT_NE(data_file("settings.ini").find("delta=7"), std::string::npos) << data_file("settings.ini");
}

TEST_F(ProcessLifecycle, SignalRaisedBeforeAnySlotIsDeliveredOnceAtTheFirstDelivery) {
  const child_result result = run(KILVO_LIFECYCLE_early_signal);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("delivered 1"), std::string::npos) << result.output;
}

TEST_F(ProcessLifecycle, SessionManagerSlotRunsBeforeTheProgramsSlot) {
  const child_result result = run(KILVO_LIFECYCLE_slot_order);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(result.output.find("session manager first: 1"), std::string::npos) << result.output;
}

TEST_F(ProcessLifecycle, ExitWhileTheSignOutIsSentWaitsForItAndEndsCleanly) {
  const child_result result = run(KILVO_LIFECYCLE_exit_while_sending, {"slow"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  const auto [finished, waited] = shutdown_report(result.output);
  EXPECT_EQ(finished, 1) << result.output;
  // The wait is measured from the start of the shutdown, when part of the 500 ms may have passed,
  // hence the lower bound of 300.
  EXPECT_GE(waited, 300);  // the reply comes after 500 ms
  EXPECT_LT(waited, 2000);
}

TEST_F(ProcessLifecycle, ExitWhileTheSignOutHangsGivesUpAfterTheGraceAndEndsCleanly) {
  const child_result result = run(KILVO_LIFECYCLE_exit_while_sending, {"never"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  const auto [finished, waited] = shutdown_report(result.output);
  // A shutdown that gave up prints 0 and still exits with code 0, through quick_exit.
  EXPECT_EQ(finished, 0) << result.output;
  EXPECT_GE(waited, 1900);
  EXPECT_LT(waited, 4000);
}

TEST_F(ProcessLifecycle, ExitWhileThePushChannelPollsStopsItAndEndsCleanly) {
  const child_result result = run(KILVO_LIFECYCLE_exit_while_polling);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  const auto [finished, waited] = shutdown_report(result.output);
  EXPECT_EQ(finished, 1) << result.output;
  EXPECT_LT(waited, 2500);  // the held poll is cancelled, not waited out
}

}  // namespace
}  // namespace TeCoreTest
