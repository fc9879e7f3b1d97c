// The message list's model over a source that answers when the test says:
// late answers of superseded loads, checks kept or dropped by a reload,
// paging, searching, the core's signals and the wait for the address book.
#include "messages/message_list_model.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tecore/model/contact.h"
#include "tecore/services/message_service.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/reply_records.h"

namespace {

using TeCore::Mdl::Message;
using TeGui::message_list_model;
using TeGui::message_paging;
using page_link = message_list_model::page_link;
namespace svc = TeCore::Svc;

// Records every request and answers it only when told.
class fake_message_source final : public TeGui::message_source {
 public:
  // One record serves the four kinds of request. Only the callbacks of its own kind are filled in,
  // so the kind has to be looked at before one is called: a "book" request has no fail, a "search"
  // no threads. The entries below are built by position, so a field added or moved here changes
  // the brace lists of all four methods.
  struct request {
    std::string kind;  // threads, mailbox, search or book
    int folder = 0;
    int page = 0;
    std::u16string text;
    threads_done threads;
    mailbox_done mailbox;
    results_done results;
    failed fail;
    std::function<void()> book;

    // "threads 0", "mailbox 2 0", "search x", "book".
    std::string summary() const {
      if (kind == "threads") return kind + " " + std::to_string(page);
      if (kind == "mailbox") return kind + " " + std::to_string(folder) + " " + std::to_string(page);
      if (kind == "search") return kind + " " + TeCore::utf16_to_utf8(text);
      return kind;
    }
  };

  void load_threads(int page, threads_done done, failed fail) override {
    // The request is stored before asked() runs, because at_once gets nothing but an index and
    // looks the request up in this list. The callbacks are kept unanswered, which lets a test
    // answer them later, in another order, or not at all.
    requests.push_back({"threads", 0, page, {}, std::move(done), {}, {}, std::move(fail), {}});
    asked();
  }
  void load_mailbox(int folder, int page, mailbox_done done, failed fail) override {
    requests.push_back({"mailbox", folder, page, {}, {}, std::move(done), {}, std::move(fail), {}});
    asked();
  }
  void search(std::u16string text, results_done done, failed fail) override {
    requests.push_back({"search", 0, 0, std::move(text), {}, {}, std::move(done), std::move(fail), {}});
    asked();
  }
  void wait_for_address_book(std::function<void()> done) override {
    requests.push_back({"book", 0, 0, {}, {}, {}, {}, {}, std::move(done)});
    asked();
  }

  std::size_t count(const std::string& kind) const {
    std::size_t found = 0;
    for (const auto& r : requests) found += r.kind == kind;
    return found;
  }
  // Tests note requests.size() before they act and pass it here, so the result is just what the
  // act asked for. An empty list means that it loaded nothing.
  std::vector<std::string> summaries_from(std::size_t first) const {
    std::vector<std::string> found;
    for (std::size_t i = first; i < requests.size(); ++i) found.push_back(requests[i].summary());
    return found;
  }

  // Nothing is ever taken out, so an index noted once keeps naming the same request. References do
  // not last as well: a further request may move the whole vector.
  std::vector<request> requests;
  // Set: answers each request before the call that asked returns.
  std::function<void(std::size_t index)> at_once;

 private:
  // The index is worked out before the call. An answer given inside at_once can make the model ask
  // again, which comes back here one level deeper with a higher index.
  void asked() {
    if (at_once) at_once(requests.size() - 1);
  }
};

// Turns each call on the view into a word in one common list, so tests can check the order across
// different calls as well as their number. A notice keeps its value: other_message(5) is recorded
// as "other 5".
class recording_view final : public message_list_model::listener {
 public:
  void loading() override { events.push_back("loading"); }
  void rows_changed() override { events.push_back("rows"); }
  void load_failed() override { events.push_back("failed"); }
  void spam_received() override { events.push_back("spam"); }
  void other_message(int notice) override { events.push_back("other " + std::to_string(notice)); }
  void names_changed() override { events.push_back("names"); }
  void search_cleared() override { events.push_back("search cleared"); }

  // Compares whole entries, so a notice is found only with its number, as "other 5" and not as
  // "other".
  std::size_t count(const std::string& event) const {
    std::size_t found = 0;
    for (const auto& e : events) found += e == event;
    return found;
  }

  std::vector<std::string> events;
};

// What a load is answered with; the rows' ids are given, the rest follows.
struct page_answer {
  // Tests fill these by position and leave off the tail: {{1, 2, 3}, 45} is three rows out of 45
  // on page 1 by 20, and {{1}, 45, 1, 0} is the same kind of page without a page size.
  std::vector<int> ids;
  int total = -1;  // the number of ids
  int page = 1;
  int delta = 20;
  bool names_pending = false;
};

// A model with its two partners, new for each case so that no check, folder or open request leaks
// into the next one. The model is built from source and view and calls them later, so it is
// declared after them: they are constructed before it and destroyed after it.
struct list_scene {
  fake_message_source source;
  recording_view view;
  message_list_model model{source, view};

  // The first page of the conversations, answered.
  void open(page_answer answer) {
    // Takes the newest request after start() as the first page's load. This holds while at_once is
    // unset; a source that answers at once would already have gone further.
    model.start();
    answer_request(source.requests.size() - 1, std::move(answer));
  }

  // Calls the callback that fits the request's kind with a reply built from the answer. A search
  // uses the ids alone, a mailbox page ignores names_pending, and a book request ignores the
  // answer altogether. An index past the end throws from at() and fails the test.
  void answer_request(std::size_t index, page_answer answer) {
    // A copy: an answer may ask again, and the requests grow meanwhile.
    const fake_message_source::request r = source.requests.at(index);
    // A negative total means "as many as there are ids": {{1, 2}} reports 2, {{1, 2}, 45} reports
    // 45, and an answer without ids reports 0.
    const int total = answer.total < 0 ? static_cast<int>(answer.ids.size()) : answer.total;
    if (r.kind == "threads") {
      svc::page_thread page{total, answer.page, answer.delta, {}, answer.names_pending};
      for (int id : answer.ids) {
        TeCore::Mdl::MessageThread thread;
        thread.id = id;
        thread.message_count = 2;
        // The last message gets an id unlike its conversation's, 300 for conversation 3, so a row
        // that took the wrong one of the two would show up in shown_ids().
        thread.last_message.id = id * 100;
        page.data.push_back(thread);
      }
      r.threads(std::move(page));
    } else if (r.kind == "mailbox") {
      svc::page_message page{total, answer.page, answer.delta, {}};
      for (int id : answer.ids) page.data.push_back(message_with_id(id));
      r.mailbox(std::move(page));
    } else if (r.kind == "search") {
      std::vector<Message> found;
      for (int id : answer.ids) found.push_back(message_with_id(id));
      r.results(std::move(found));
    } else {
      r.book();
    }
  }
  // Every load from `first` on, in the order asked.
  void answer_loads_from(std::size_t first, const page_answer& answer) {
    // The size is read anew on each round, so a load asked for by one of these answers is answered
    // as well. Book requests are passed over; a test that wants the book to arrive answers it by
    // its index.
    for (std::size_t i = first; i < source.requests.size(); ++i)
      if (source.requests[i].kind != "book") answer_request(i, answer);
  }
  // The newest request. With none made yet the subtraction wraps round to the largest size_t,
  // which at() then refuses.
  std::size_t last() const { return source.requests.size() - 1; }

  // Reads the ids back from the model's items, so it tells what the list would show and not what
  // was sent.
  std::vector<int> shown_ids() const {
    std::vector<int> ids;
    for (int i = 0; i < model.items().count(); ++i) ids.push_back(model.items().id(i));
    return ids;
  }
  std::vector<int> checked_ids() const { return model.checked().ids; }

  static Message message_with_id(int id) {
    Message message;
    message.id = id;
    return message;
  }
};

Message message_of(int status, int notice = 0) {
  Message message;
  message.status = status;
  message.notice_value = notice;
  return message;
}

// The count decides what the model does with the report: 0 marks the final one and reloads, while
// a 7 is passed by.
TeCore::Zrp::ZRPMsgSyncStatus message_sync(int remaining) {
  TeCore::Zrp::ZRPMsgSyncStatus report;
  report.remaining = remaining;
  return report;
}

TEST(MessageListModelTest, AnswersOfSupersededLoadsNeverShow) {
  struct Case {
    const char* what;
    std::function<void(message_list_model&)> older;
    std::function<void(message_list_model&)> newer;
  };
  // In each pair both actions ask for a load, and the first is still unanswered when the second
  // comes. The pairs mix folders, searches, signals and paging because all of them have to share
  // one idea of which load is the newest.
  const Case cases[] = {
      {"a folder, then another", [](auto& m) { m.change_folder(svc::VIEW_INBOX); },
       [](auto& m) { m.change_folder(svc::VIEW_DELETED); }},
      {"a search, then a folder", [](auto& m) { m.search_for(u"a"); },
       [](auto& m) { m.change_folder(svc::VIEW_INBOX); }},
      {"a folder, then a search", [](auto& m) { m.change_folder(svc::VIEW_SENT); },
       [](auto& m) { m.search_for(u"b"); }},
      {"a search, then another", [](auto& m) { m.search_for(u"a"); }, [](auto& m) { m.search_for(u"b"); }},
      {"a signal's reload, then a page",
       [](auto& m) { m.on_signal(svc::MESSAGES_REMOVED, std::vector<int>{1}); },
       [](auto& m) { m.go_to(page_link::older); }},
  };
  for (const Case& c : cases) {
    for (const bool newer_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (newer_first ? ", answered in order" : ", the older answered last"));
      list_scene scene;
      // A total of 45 by 20 makes three pages, so the paging case has an older page to go to.
      scene.open({{1, 2, 3}, 45});
      c.older(scene.model);
      const std::size_t older = scene.last();
      c.newer(scene.model);
      const std::size_t newer = scene.last();
      // Makes sure the second action asked for something. Otherwise both indexes would name the
      // same request and the rest would prove nothing.
      ASSERT_LT(older, newer);
      if (newer_first) {
        scene.answer_request(newer, {{7, 8}});
        scene.answer_request(older, {{4, 5, 6}});
      } else {
        // Here the superseded answer comes while the newer load is still out. It must be dropped
        // already, not shown until the newer one replaces it, so the opening rows 1, 2, 3 have to
        // stand.
        scene.answer_request(older, {{4, 5, 6}});
        EXPECT_EQ(scene.shown_ids(), (std::vector<int>{1, 2, 3})) << "the older answer showed";
        scene.answer_request(newer, {{7, 8}});
      }
      EXPECT_EQ(scene.shown_ids(), (std::vector<int>{7, 8}));
      EXPECT_EQ(scene.view.count("rows"), 2u);  // the opening page's and the newer's
    }
  }
}

TEST(MessageListModelTest, OnlyTheNewestLoadsFailureIsTold) {
  struct Case {
    const char* what;
    bool fail_newest;
    std::size_t told;
  };
  // In both cases a folder's load is superseded by a search and just one of the two fails. The
  // other stays unanswered, so a count of 1 or 0 comes from that single failure.
  const Case cases[] = {{"the newest fails", true, 1}, {"a superseded one fails", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_scene scene;
    scene.open({{1, 2}});
    scene.model.change_folder(svc::VIEW_INBOX);
    const std::size_t older = scene.last();
    scene.model.search_for(u"x");
    const std::size_t newer = scene.last();
    scene.source.requests.at(c.fail_newest ? newer : older).fail();
    EXPECT_EQ(scene.view.count("failed"), c.told);
    EXPECT_EQ(scene.shown_ids(), (std::vector<int>{1, 2}));  // a failure leaves the rows
  }
}

// A source may answer before its call returns: the view hears of the load
// before its rows, and a page still without names waits for one book and
// one reload only, whose page shows last.
TEST(MessageListModelTest, ASourceThatAnswersAtOnceIsTakenInOrder) {
  list_scene scene;
  int pages = 0;
  // The counter goes up for each request, the book included, although a book request ignores its
  // answer. The first page therefore shows id 1, the book uses up 2, and the reload shows 3. The
  // search that follows gets 4.
  scene.source.at_once = [&](std::size_t index) {
    const bool book = scene.source.requests.at(index).kind == "book";
    // Each page claims to lack names, the reload after the book too. If the model waited for the
    // book again on that page, the two would call each other without end.
    scene.answer_request(index, {{++pages}, -1, 1, 20, !book});
  };
  scene.model.start();
  EXPECT_EQ(scene.view.events, (std::vector<std::string>{"loading", "rows", "loading", "rows"}));
  EXPECT_EQ(scene.source.summaries_from(0), (std::vector<std::string>{"threads 0", "book", "threads 0"}));
  EXPECT_EQ(scene.shown_ids(), (std::vector<int>{3}));

  scene.model.search_for(u"x");
  EXPECT_EQ(scene.source.summaries_from(3), (std::vector<std::string>{"search x"}));
  EXPECT_EQ(scene.shown_ids(), (std::vector<int>{4}));
  // Two pages of conversations and one of results. The search's answer sets off no further load.
  EXPECT_EQ(scene.view.count("rows"), 3u);
}

// Rows 1 and 3 of ids 10 to 14 are checked; the view's next answer has a
// new row on top. A reload of the same view checks the same ids again; a
// view the user moved to, or "uncheck all", checks nothing.
TEST(MessageListModelTest, ChecksFollowTheirIdsOnlyAcrossAReloadOfTheSameView) {
  struct Case {
    const char* what;
    std::function<void(message_list_model&)> act;
    bool kept;
  };
  const Case cases[] = {
      {"the same folder again", [](auto& m) { m.change_folder(svc::VIEW_THREADS); }, true},
      {"the final sync report", [](auto& m) { m.on_signal(svc::MESSAGE_SYNC_STATUS, message_sync(0)); },
       true},
      {"removed messages", [](auto& m) { m.on_signal(svc::MESSAGES_REMOVED, std::vector<int>{1}); }, true},
      {"names read again", [](auto& m) { m.keep_checks_and_reload(); }, true},
      {"another folder", [](auto& m) { m.change_folder(svc::VIEW_INBOX); }, false},
      {"another page", [](auto& m) { m.go_to(page_link::older); }, false},
      {"a search", [](auto& m) { m.search_for(u"x"); }, false},
      {"a deletion's reload",
       [](auto& m) {
         // The checks are dropped before the load is asked for, so the reload has no ids to carry
         // over to the new rows.
         m.clear_checks();
         m.reload();
       },
       false},
      {"a reload, then uncheck all",
       [](auto& m) {
         // The reload is still out when everything is unchecked. The ids it was to check again
         // have to go too, or its answer would bring 11 and 13 back.
         m.on_signal(svc::MESSAGE_SYNC_STATUS, message_sync(0));
         m.check_all(false);
       },
       false},
      {"a reload, then another folder",
       [](auto& m) {
         // The second load takes the place of the reload that was to restore the checks. The ids
         // held for that reload must not pass to the inbox, even though its answer contains 11 and
         // 13 as well.
         m.on_signal(svc::MESSAGE_SYNC_STATUS, message_sync(0));
         m.change_folder(svc::VIEW_INBOX);
       },
       false},
      {"a reload, then a search",
       [](auto& m) {
         m.on_signal(svc::MESSAGE_SYNC_STATUS, message_sync(0));
         m.search_for(u"x");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_scene scene;
    scene.open({{10, 11, 12, 13, 14}, 45});
    // The argument is a row, not an id: rows 1 and 3 hold 11 and 13. The second press leaves the
    // first check in place.
    scene.model.press_check(1, false);
    scene.model.press_check(3, false);
    ASSERT_EQ(scene.checked_ids(), (std::vector<int>{11, 13}));
    const std::size_t first = scene.source.requests.size();
    c.act(scene.model);
    // Without a load the old checks would simply still be there, and the cases that keep them
    // would pass untested.
    ASSERT_LT(first, scene.source.requests.size()) << "nothing loaded";
    // With 20 on top, ids 11 and 13 move from rows 1 and 3 to rows 2 and 4, so checks remembered
    // by row would land on 10 and 12. Each case gets the same ids back, which means that a check
    // wrongly kept is seen in another folder or a search too.
    scene.answer_loads_from(first, {{20, 10, 11, 12, 13, 14}, 45});
    const std::vector<int> expected = c.kept ? std::vector<int>{11, 13} : std::vector<int>{};
    EXPECT_EQ(scene.checked_ids(), expected);
    // The anchor is a row number and the rows have shifted, so it is reset even where the checks
    // are kept.
    EXPECT_EQ(scene.model.selection().anchor(), -1) << "the anchor named a row of the old items";
  }
}

TEST(MessageListModelTest, PagingLinksLoadThePageTheyName) {
  struct Case {
    const char* what;
    int folder;
    page_answer shown;
    page_link link;
    const char* loads;  // empty: nothing
  };
  // Page counts round up: 45 by 20 is 20 + 20 + 5, three pages, and 40 by 20 is exactly two. A
  // page size of 0 counts as ten, which makes 45 into five pages. Links ask for pages counted from
  // 1, while opening a folder asks for page 0.
  const Case cases[] = {
      {"newer from the first page", svc::VIEW_THREADS, {{1}, 45, 1}, page_link::newer, ""},
      {"newer from a reply's page 0", svc::VIEW_THREADS, {{1}, 45, 0}, page_link::newer, ""},
      {"newer from the second page", svc::VIEW_THREADS, {{1}, 45, 2}, page_link::newer, "threads 1"},
      {"older from the second page", svc::VIEW_THREADS, {{1}, 45, 2}, page_link::older, "threads 3"},
      {"the newest from the third page", svc::VIEW_THREADS, {{1}, 45, 3}, page_link::newest, "threads 1"},
      {"the oldest of 45 by 20", svc::VIEW_THREADS, {{1}, 45, 1}, page_link::oldest, "threads 3"},
      {"the oldest of 40 by 20", svc::VIEW_THREADS, {{1}, 40, 1}, page_link::oldest, "threads 2"},
      {"the oldest without a page size counts pages of ten",
       svc::VIEW_THREADS,
       {{1}, 45, 1, 0},
       page_link::oldest,
       "threads 5"},
      {"older in the inbox", svc::VIEW_INBOX, {{1}, 45, 1}, page_link::older, "mailbox 2 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_scene scene;
    scene.open({{1}});
    if (c.folder != svc::VIEW_THREADS) scene.model.change_folder(c.folder);
    // For the conversations no new load was made, so this answers the opening request a second
    // time. The model takes it, as no later load has superseded it, and the case's page replaces
    // the one shown at first.
    scene.answer_request(scene.last(), c.shown);
    EXPECT_EQ(scene.model.paging(), (message_paging{c.shown.total, 1, c.shown.delta, c.shown.page}));
    // Gives the link a check to lose: going to another page drops it at once, before any answer,
    // and a link that leads nowhere must leave it.
    scene.model.press_check(0, false);
    const std::size_t first = scene.source.requests.size();
    scene.model.go_to(c.link);
    const std::vector<std::string> loads = scene.source.summaries_from(first);
    if (*c.loads == '\0') {
      EXPECT_TRUE(loads.empty());
      EXPECT_FALSE(scene.model.selection().empty()) << "a link that goes nowhere dropped the checks";
    } else {
      EXPECT_EQ(loads, std::vector<std::string>{c.loads});
      EXPECT_TRUE(scene.model.selection().empty());
    }
  }
}

TEST(MessageListModelTest, SearchResultsAreOnePageAndAnEmptyPageKeepsTheLinks) {
  list_scene scene;
  // Starts on page 2 of 3, so that a search which kept the old paging would show in the numbers
  // expected below.
  scene.open({{1, 2}, 45, 2});
  scene.model.search_for(u"x");
  scene.answer_request(scene.last(), {{5, 6, 7}});
  EXPECT_EQ(scene.model.paging(), message_paging::results(3));
  EXPECT_EQ(scene.model.shown_page(), 1);
  EXPECT_EQ(scene.model.last_page(), 1);
  // Nothing found: the bar is off and its links stay as they were.
  scene.model.search_for(u"y");
  scene.answer_request(scene.last(), {{}});
  EXPECT_TRUE(scene.model.paging().empty());
  EXPECT_EQ(scene.model.shown_page(), 1);
  EXPECT_EQ(scene.model.last_page(), 1);
}

TEST(MessageListModelTest, SearchesStartAndEnd) {
  struct Case {
    const char* what;
    bool searching_before;  // for "a"
    std::function<void(message_list_model&)> act;
    std::vector<std::string> loads;
    std::size_t boxes_cleared;
    bool searching_after;
  };
  // The number after the loads counts how often the view is told to empty its search box. An
  // emptied text does not cause it, since the box reported that text itself. The clear button does
  // so even when no search is on, and a change of folder does so when it ends one.
  const Case cases[] = {
      {"a text starts a search", false, [](auto& m) { m.search_for(u"x"); }, {"search x"}, 0, true},
      {"an emptied box without a search", false, [](auto& m) { m.search_for(u""); }, {}, 0, false},
      {"an emptied box ends the search", true, [](auto& m) { m.search_for(u""); }, {"threads 0"}, 0, false},
      {"the clear button ends the search", true, [](auto& m) { m.clear_search(); }, {"threads 0"}, 1, false},
      {"the clear button without a search", false, [](auto& m) { m.clear_search(); }, {}, 1, false},
      {"the clear button, then the box's emptied text",
       true,
       [](auto& m) {
         // The first empty text ends the search and loads the conversations. The clear button then
         // finds no search and only has the box emptied, and the empty text the box reports in
         // return must load nothing: one load and one clearing in all.
         m.search_for(u"");
         m.clear_search();
         m.search_for(u"");
       },
       {"threads 0"},
       1,
       false},
      {"a folder ends the search",
       true,
       [](auto& m) { m.change_folder(svc::VIEW_INBOX); },
       {"mailbox 2 0"},
       1,
       false},
      {"the spam button", false, [](auto& m) { m.search_spam(); }, {"search find:spam"}, 0, true},
      {"a signal repeats the search",
       true,
       [](auto& m) { m.on_signal(svc::MESSAGES_REMOVED, std::vector<int>{}); },
       {"search a"},
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_scene scene;
    scene.open({{1, 2}});
    if (c.searching_before) {
      scene.model.search_for(u"a");
      // The earlier search is answered and its request lies before the index noted below, so only
      // the loads of the act itself are compared.
      scene.answer_request(scene.last(), {{5, 6}});
    }
    const std::size_t first = scene.source.requests.size();
    c.act(scene.model);
    EXPECT_EQ(scene.source.summaries_from(first), c.loads);
    EXPECT_EQ(scene.view.count("search cleared"), c.boxes_cleared);
    // The act's own load is still unanswered here: whether the model is searching changes with the
    // call, not with the reply.
    EXPECT_EQ(scene.model.searching(), c.searching_after);
  }
}

TEST(MessageListModelTest, SignalsReloadNotifyOrPassBy) {
  struct Case {
    const char* what;
    int folder;
    int action;
    boost::any value;
    std::string outcome;  // the reload's request or the view's event; empty: nothing
  };
  TeCore::Zrp::ZRPContactSyncStatus contacts_synced;
  // The type in the value matters as much as the action. A plain 0 in place of a sync report, or a
  // 3 in place of a message, is passed by without an error. The status is read together with the
  // action: an accepted message reloads under MESSAGE_STATUS but not under MESSAGE_NEW. Spam, with
  // 0x20 or 0x21, raises the view's event except in the spam folder, which reloads instead.
  const Case cases[] = {
      {"a sync report with messages to come", svc::VIEW_THREADS, svc::MESSAGE_SYNC_STATUS, message_sync(7),
       ""},
      {"the final message sync report", svc::VIEW_THREADS, svc::MESSAGE_SYNC_STATUS, message_sync(0),
       "threads 0"},
      {"the final contact sync report", svc::VIEW_INBOX, svc::CONTACT_SYNC_STATUS, contacts_synced,
       "mailbox 2 0"},
      {"a sync report of another kind", svc::VIEW_THREADS, svc::MESSAGE_SYNC_STATUS, 0, ""},
      {"a contact added", svc::VIEW_THREADS, svc::CONTACT_ADDED, TeCore::Mdl::Contact{}, "names"},
      {"a contact deleted", svc::VIEW_THREADS, svc::CONTACT_DELETED, 4, "names"},
      {"contacts removed", svc::VIEW_THREADS, svc::CONTACTS_REMOVED, 0, "names"},
      {"a message delivered", svc::VIEW_THREADS, svc::MESSAGE_NEW, message_of(Message::STATUS_DELIVERED),
       "threads 0"},
      {"a message still sending", svc::VIEW_THREADS, svc::MESSAGE_NEW, message_of(Message::STATUS_SENDING),
       ""},
      {"a send accepted", svc::VIEW_THREADS, svc::MESSAGE_STATUS, message_of(Message::STATUS_ACCEPTED),
       "threads 0"},
      {"a new message merely accepted", svc::VIEW_THREADS, svc::MESSAGE_NEW,
       message_of(Message::STATUS_ACCEPTED), ""},
      {"a send failed", svc::VIEW_THREADS, svc::MESSAGE_STATUS, message_of(Message::STATUS_FAILED), ""},
      {"spam elsewhere", svc::VIEW_THREADS, svc::MESSAGE_NEW, message_of(Message::STATUS_DELIVERED, 0x21),
       "spam"},
      {"spam in the spam folder", svc::VIEW_SPAM, svc::MESSAGE_NEW,
       message_of(Message::STATUS_DELIVERED, 0x20), "mailbox 7 0"},
      {"a new message without one", svc::VIEW_THREADS, svc::MESSAGE_NEW, 3, ""},
      {"messages removed", svc::VIEW_SENT, svc::MESSAGES_REMOVED, std::vector<int>{1}, "mailbox 3 0"},
      {"a notice", svc::VIEW_THREADS, svc::MESSAGE_NOTICE, 5, "other 5"},
      {"a load prompt", svc::VIEW_THREADS, svc::MESSAGE_LOAD_PROMPT, 1u, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_scene scene;
    scene.open({{1, 2}});
    if (c.folder != svc::VIEW_THREADS) {
      scene.model.change_folder(c.folder);
      scene.answer_request(scene.last(), {{3}});
    }
    const std::size_t first_request = scene.source.requests.size();
    const std::size_t first_event = scene.view.events.size();
    scene.model.on_signal(c.action, c.value);
    // Requests and view events go into one list that is compared whole, so a signal that both
    // reloads and notifies fails its case. "loading" is left out because it only accompanies a
    // reload, and the reload is never answered, so no "rows" follows.
    std::vector<std::string> outcome = scene.source.summaries_from(first_request);
    for (std::size_t i = first_event; i < scene.view.events.size(); ++i)
      if (scene.view.events[i] != "loading") outcome.push_back(scene.view.events[i]);
    const std::vector<std::string> expected =
        c.outcome.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.outcome};
    EXPECT_EQ(outcome, expected);
  }
}

// Conversations named while the address book was being fetched wait for it
// once and load once more; a page of that load still without names (the
// book could not be had) waits for nothing.
TEST(MessageListModelTest, ConversationsNamedWithoutTheBookWaitOnceAndReloadOnce) {
  list_scene scene;
  // The last value marks the page as lacking names. Showing it makes the model ask for the book,
  // so the requests are now "threads 0" and "book".
  scene.open({{1, 2, 3}, -1, 1, 20, true});
  EXPECT_EQ(scene.source.count("book"), 1u);
  scene.model.press_check(1, false);
  // Another load comes in unnamed while the book is awaited: no second wait.
  scene.model.on_signal(svc::MESSAGES_REMOVED, std::vector<int>{});
  scene.answer_request(scene.last(), {{1, 2, 3}, -1, 1, 20, true});
  EXPECT_EQ(scene.source.count("book"), 1u);
  EXPECT_EQ(scene.checked_ids(), std::vector<int>{2});

  // Three requests exist by now: the opening page, the book and the signal's reload. The book is
  // the last but one, and the next line guards that count.
  const std::size_t book = scene.source.requests.size() - 2;
  ASSERT_EQ(scene.source.requests.at(book).kind, "book");
  const std::size_t loads = scene.source.count("threads");
  // The book's arrival alone causes the reload. The empty answer is ignored for this kind of
  // request.
  scene.answer_request(book, {});
  ASSERT_EQ(scene.source.count("threads"), loads + 1) << "the book's arrival did not reload";
  // Still without names, and with a new row 4 on top. Id 2 moves from row 1 to row 2 and must stay
  // checked through this second reload as well.
  scene.answer_request(scene.last(), {{4, 1, 2, 3}, -1, 1, 20, true});
  EXPECT_EQ(scene.source.count("book"), 1u) << "the reload after the book waited for it again";
  EXPECT_EQ(scene.source.count("threads"), loads + 1);
  EXPECT_EQ(scene.checked_ids(), std::vector<int>{2});

  // A later unnamed page (the book was fetched again) waits once more.
  scene.model.reload();
  // Only the one load that follows the book is excused from waiting. This one was asked for
  // separately, so a page without names asks for the book a second time.
  scene.answer_request(scene.last(), {{1}, -1, 1, 20, true});
  EXPECT_EQ(scene.source.count("book"), 2u);
}

}  // namespace
