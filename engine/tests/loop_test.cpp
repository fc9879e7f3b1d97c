// The headless message loop: posts from several threads, sends from a
// worker, window timers, the filter hook, modal hold and the quit code.
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "engine/loop/headless_loop.h"

namespace engine::loop {
namespace {

// Each message carries its thread's number in wparam and its position in lparam, so the handler
// can sort them by sender.
TEST(HeadlessLoop, PostsFromSeveralThreadsKeepEachThreadsOrder) {
  VirtualClock clock;
  HeadlessLoop loop(clock);
  std::map<std::uintptr_t, std::vector<std::intptr_t>> received;
  WindowId window = loop.create_window([&](const Message& m) {
    EXPECT_TRUE(loop.is_loop_thread());
    received[m.wparam].push_back(m.lparam);
    return 0;
  });
  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        loop.post(Message{window, kUserMessage, static_cast<std::uintptr_t>(t), i});
    });
  }
  // Joining first puts all 4 * 500 = 2000 messages in the queue, so the pump's count is exact, and
  // the map is touched by this thread alone.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(loop.pump(), static_cast<std::size_t>(kThreads * kPosts));
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads));
  for (const auto& [thread, values] : received) {
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(values[i], i) << "thread " << thread;
  }
}

TEST(HeadlessLoop, SendFromAWorkerRunsOnTheLoopThreadAndQuitEndsRun) {
  VirtualClock clock;
  HeadlessLoop loop(clock);
  WindowId window = loop.create_window([&](const Message& m) -> std::intptr_t {
    EXPECT_TRUE(loop.is_loop_thread());
    return static_cast<std::intptr_t>(m.wparam) * 2;
  });
  std::intptr_t reply = 0;
  std::thread worker([&] {
    // The send waits for the handler on the loop thread, which run() below keeps going, and brings
    // back 21 * 2 = 42.
    reply = loop.send(Message{window, kUserMessage, 21, 0});
    // Quitting is posted as a task so that it happens inside run(), after the reply has been
    // stored.
    loop.post_task([&] { loop.quit(static_cast<int>(reply)); });
  });
  EXPECT_EQ(loop.run(), 42);
  worker.join();
  EXPECT_EQ(reply, 42);
  loop.quit(5);
  EXPECT_EQ(loop.quit_code(), 42) << "the first quit holds";
  // No run() or pump() is active here, so the handler must be called directly for the answer to
  // arrive.
  EXPECT_EQ(loop.send(Message{window, kUserMessage, 4, 0}), 8) << "a send on the loop thread runs at once";
  EXPECT_EQ(loop.send(Message{999, kUserMessage, 4, 0}), 0) << "no window, no answer";
}

TEST(HeadlessLoop, ModalWindowHoldsOtherWindowsMessages) {
  VirtualClock clock;
  HeadlessLoop loop(clock);
  std::vector<std::string> log;
  WindowId main = loop.create_window([&](const Message& m) {
    log.push_back("main" + std::to_string(m.wparam));
    return 0;
  });
  WindowId dialog = loop.create_window([&](const Message& m) {
    log.push_back("dialog" + std::to_string(m.wparam));
    return 0;
  });
  loop.enter_modal(dialog);
  EXPECT_EQ(loop.modal_depth(), 1);
  loop.post(Message{main, kUserMessage, 1, 0});
  loop.post(Message{dialog, kUserMessage, 2, 0});
  loop.post_task([&] { log.push_back("task"); });
  // Posted behind the task to show that a held message does not stop what is queued around it.
  loop.post(Message{main, kUserMessage, 3, 0});
  loop.pump();
  EXPECT_EQ(log, (std::vector<std::string>{"dialog2", "task"}));
  loop.leave_modal();
  loop.post(Message{main, kUserMessage, 4, 0});
  loop.pump();
  // The held messages come out at the next pump in their old order, ahead of the one posted after
  // the dialog closed.
  EXPECT_EQ(log, (std::vector<std::string>{"dialog2", "task", "main1", "main3", "main4"}));
}

TEST(HeadlessLoop, WindowTimersFilterAndGoneWindows) {
  VirtualClock clock;
  HeadlessLoop loop(clock);
  std::vector<std::string> log;
  WindowId window = loop.create_window([&](const Message& m) {
    log.push_back(std::to_string(m.message) + ":" + std::to_string(m.wparam) + "@" +
                  std::to_string(clock.now().count()));
    return 0;
  });
  // A message for which the filter returns true never reaches the window.
  loop.set_filter([](const Message& m) { return m.message == kUserMessage + 1; });
  loop.set_timer(window, 5, 100);
  loop.post(Message{window, kUserMessage + 1, 0, 0});
  loop.post(Message{window, kUserMessage, 0, 0});
  loop.advance(Millis{250});
  // Entries read message:wparam@time. The posted message is handled before the clock moves; the
  // timer, with its id 5 in wparam, repeats every 100, so 250 holds two firings.
  EXPECT_EQ(log, (std::vector<std::string>{"1024:0@0", "275:5@100", "275:5@200"}));
  // A period of 0 stops the timer.
  loop.set_timer(window, 5, 0);
  loop.advance(Millis{500});
  EXPECT_EQ(log.size(), 3u);
  loop.set_timer(window, 6, 10);
  loop.destroy_window(window);
  loop.post(Message{window, kUserMessage, 0, 0});
  loop.advance(Millis{100});
  EXPECT_EQ(log.size(), 3u) << "messages and timers of a gone window are dropped";
}

TEST(HeadlessLoop, CallbackTimersFireInDeadlineOrder) {
  VirtualClock clock;
  HeadlessLoop loop(clock);
  std::string log;
  // Their addresses serve as the timers' owners; the values do not matter.
  int a = 0, b = 0;
  loop.set_callback_timer(&a, 0, 30, [&] { log += "a"; });
  loop.set_callback_timer(&b, 0, 45, [&] { log += "b"; });
  // The same owner under another id. It kills itself inside its own callback, so it fires once and
  // leaves id 0 running.
  loop.set_callback_timer(&b, 1, 45, [&] {
    log += "B";
    loop.kill_callback_timer(&b, 1);
  });
  loop.advance(Millis{100});
  // a fires at 30, 60 and 90, b at 45 and 90, B at 45. Both are due at 90, and b goes first: it
  // was armed again at 45, a at 60.
  EXPECT_EQ(log, "abBaba");
  loop.kill_callback_timers(&a);
  loop.advance(Millis{45});
  // The clock stands at 145 and b was due at 135; all of a's timers are gone.
  EXPECT_EQ(log, "abBabab");
}

}  // namespace
}  // namespace engine::loop
