// The grouped contacts' model over a recording source that answers when the
// test says: the rows of each mode, expanding groups and keeping them in the
// history, the current row across rebuilds, replies of superseded reads,
// searching and the address book's changes.
#include "contacts/contact_group_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/any.hpp>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {
namespace {

using TeCore::Mdl::Contact;
using book_ptr = contact_group_source::book_ptr;
using status_map = contact_group_source::status_map;
using model = contact_group_model;
using rows = std::vector<std::string>;

// Keeps the callback of every read asked for and calls none until the test does, so replies can
// come late, out of order or not at all. Answered callbacks stay in their vectors: an index counts
// the reads in the order they were asked for, and one asked for later doesn't shift it.
class recording_group_source : public contact_group_source {
 public:
  void load_book(book_done done) override {
    book_reads.push_back(done);
    // The read is recorded before it is answered, so the counts are right even while the callback
    // runs. The call goes through the parameter and not the stored copy, because a callback that
    // asks for another read would grow the vector and could move its elements.
    if (book_at_once) done(book_at_once(), {});
  }
  void search(const std::u16string& text, search_done done) override {
    searches.emplace_back(text, done);
    if (search_at_once) done(search_at_once(text));
  }
  // Only a refusal has a callback. The tests that delete expect the contact to be gone from the
  // rows as soon as the model's delete returns, with nothing answered here.
  void delete_contact(int id, delete_failed failed) override {
    deleted.push_back(id);
    delete_failures.push_back(std::move(failed));
  }
  std::set<unsigned> saved_expanded_groups() override { return history; }
  // The given set replaces the saved one and is not merged with it, so a group missing from `ids`
  // is no longer saved as expanded.
  void save_expanded_groups(const std::set<unsigned>& ids) override { history = ids; }
  void watch_changes(change_slot slot) override { changed = std::move(slot); }

  // Answers read `i` (of every read asked for so far).
  void answer_book(std::size_t i, book_ptr book, status_map status = {}) {
    // `at` throws for a read that was never asked for, so a model that failed to ask makes the
    // test fail here instead of reading past the end.
    book_reads.at(i)(std::move(book), std::move(status));
  }
  void answer_search(std::size_t i, std::vector<Contact> found) { searches.at(i).second(std::move(found)); }

  std::vector<book_done> book_reads;
  std::vector<std::pair<std::u16string, search_done>> searches;
  std::vector<int> deleted;
  std::vector<delete_failed> delete_failures;
  std::set<unsigned> history;  // the account's expanded groups
  change_slot changed;
  // Set: reads are answered before the call that asked returns.
  std::function<book_ptr()> book_at_once;
  std::function<std::vector<Contact>(const std::u16string&)> search_at_once;
};

// What the view was told, in order.
class recording_news final : public contact_group_model::listener {
 public:
  // Holds a reference to the test's list and not a copy: the list must outlive this object, and
  // tests may clear it between steps to look at the news of one step alone.
  explicit recording_news(std::vector<std::string>& heard) : heard_(heard) {}
  void loading() override { heard_.push_back("loading"); }
  void book_shown() override { heard_.push_back("book"); }
  void results_shown() override { heard_.push_back("results"); }
  void search_left() override { heard_.push_back("left"); }
  void delete_failed(const std::u16string& text) override {
    heard_.push_back("delete failed: " + TeCore::utf16_to_utf8(text));
  }

 private:
  std::vector<std::string>& heard_;
};

// A contact with its mobile numbers (field ids: contact id * 10 + n) and
// then the other fields given.
Contact person(int id, const char16_t* pinyin, std::vector<std::u16string> mobiles = {},
               std::vector<std::u16string> phones = {}) {
  Contact contact;
  contact.id = id;
  contact.pinyin = pinyin;
  contact.first_name = pinyin;
  // Mobiles go in first, so a contact with both kinds has a mobile as its first field whatever
  // order the search rows are later built in.
  for (const auto& number : mobiles) contact.AddField(number, TeCore::Zrp::FIELD_MOBILE);
  for (const auto& number : phones) contact.AddField(number, TeCore::Zrp::FIELD_PHONE);
  // Numbered once all fields are in, so the count runs on across both kinds: contact 1 with
  // mobiles 131 and 139 and phone 010 gets field ids 10, 11 and 12. Ids stay distinct between
  // contacts as long as none has more than ten fields.
  for (std::size_t n = 0; n < contact.fields.size(); ++n)
    contact.fields[n].id = id * 10 + static_cast<int>(n);
  return contact;
}

// A book of `contacts` and groups (id, name, member ids in their order).
struct sample_group {
  int id;
  const char16_t* name;
  std::vector<int> members;
};
// The pinyin list and the groups hold pointers into the book's own contacts. The contacts are
// therefore moved in before the first pointer is taken, and the vector must not grow or be
// reordered afterwards. Handing the shared pointer around is fine, as the book itself stays where
// it is.
book_ptr make_book(std::vector<Contact> contacts, const std::vector<sample_group>& groups) {
  auto book = std::make_shared<TeCore::Svc::contact_book>();
  book->contacts = std::move(contacts);
  for (const Contact& contact : book->contacts) book->by_pinyin.push_back(&contact);
  std::sort(book->by_pinyin.begin(), book->by_pinyin.end(),
            [](const Contact* a, const Contact* b) { return a->pinyin < b->pinyin; });
  for (const sample_group& wanted : groups) {
    // The lookup creates the group even when it has no members, which is how "none" gets into the
    // sample book.
    auto& group = book->groups[wanted.id];
    group.header.id = wanted.id;
    group.header.name = wanted.name;
    // The wanted ids are the outer loop, so members keep the order given and not the order of the
    // contacts. An id with no contact in the book is skipped silently.
    for (int member : wanted.members)
      for (const Contact& contact : book->contacts)
        if (contact.id == member) group.members.push_back(&contact);
  }
  return book;
}

// Contacts 1..4 (pinyin order 2, 1, 4, 3); groups 10 {1, 2}, 20 {3}, 30 {}.
book_ptr sample_book() {
  // Id order, pinyin order and the two message orders all differ, so rows sorted by the wrong key
  // can't pass for the right ones.
  return make_book({person(1, u"b", {u"131"}), person(2, u"a", {u"132"}), person(3, u"d", {u"133"}),
                    person(4, u"c", {u"134"})},
                   {{10, u"family", {1, 2}}, {20, u"work", {3}}, {30, u"none", {}}});
}
// Contact 1 has the newest message, contact 3 the most.
status_map sample_status() { return {{1, {5, 100, 0}}, {3, {9, 50, 0}}}; }

// Group rows as "name(members)+" (expanded) or "-"; contacts as "c<id>", in
// a search with their number: "c<id>:<number>".
rows shown(const model& panel) {
  rows out;
  for (int i = 0; i < panel.row_count(); ++i) {
    // A contact listed under a group has a group row too, with `member` at 0 or more; a negative
    // `member` marks the group's own row. Without that check the contacts of an open group would
    // be written as groups.
    if (const model::group_row* group = panel.group_row_at(i); group && group->member < 0) {
      out.push_back(TeCore::utf16_to_utf8(panel.group_name(group->group_id)) + "(" +
                    std::to_string(panel.member_count(group->group_id)) + ")" +
                    (group->expanded ? "+" : "-"));
      continue;
    }
    const Contact* contact = panel.contact_at(i);
    if (!contact) {
      // A row that is neither a group nor a contact shows up as "?" in the comparison, where
      // skipping it would hide it and using the null pointer would crash the test.
      out.push_back("?");
      continue;
    }
    std::string row = "c" + std::to_string(contact->id);
    if (panel.searching()) row += ":" + TeCore::utf16_to_utf8(contact->getTopField().GetContent());
    out.push_back(row);
  }
  return out;
}

// The panel is built but not started, so a test can still set the saved groups or make the source
// answer at once before the first read.
class ContactGroupModelTest : public ::testing::Test {
 protected:
  ContactGroupModelTest() { panel = std::make_unique<model>(source, news); }

  // Started over the sample book, in `mode`, with `expanded` in the history.
  void start_with(int mode = model::MODE_GROUP, std::set<unsigned> expanded = {}) {
    // Set before the start, which is when the panel takes up the saved groups.
    source.history = std::move(expanded);
    panel->start();
    if (mode != model::MODE_GROUP) panel->choose_mode(mode);
    // Another mode asks for a second read and supersedes the one from the start, so the newest
    // read is answered. In group mode that is the first one.
    source.answer_book(source.book_reads.size() - 1, sample_book(), sample_status());
    heard.clear();
  }
  void search_for(const std::u16string& text, std::vector<Contact> found) {
    panel->search(text);
    // Answers the newest search, so `text` must not be empty: the model asks the source nothing
    // for an empty text, and the reply would then go to an older search or to an index that
    // doesn't exist.
    source.answer_search(source.searches.size() - 1, std::move(found));
  }

  // The order of these members matters. `news` refers to `heard`, and the panel is given both
  // `source` and `news`; being declared last, the panel is destroyed first, while they still
  // exist.
  recording_group_source source;
  std::vector<std::string> heard;
  recording_news news{heard};
  std::unique_ptr<model> panel;
};

// The message orders come from the sample status: contact 3 has 9 messages against 5 for contact
// 1, so it leads by frequency, while contact 1 leads by recency with 100 against 50. Contacts 2
// and 4 have no status and follow in pinyin order in both modes.
TEST_F(ContactGroupModelTest, RowsOfEachMode) {
  struct row_case {
    const char* name;
    int mode;
    std::set<unsigned> expanded;
    rows want;
  } cases[] = {
      {"groups collapsed", model::MODE_GROUP, {}, {"family(2)-", "work(1)-", "none(0)-"}},
      {"one group open, members in the group's order",
       model::MODE_GROUP,
       {10},
       {"family(2)+", "c1", "c2", "work(1)-", "none(0)-"}},
      {"unknown ids in the history are harmless",
       model::MODE_GROUP,
       {10, 20, 99},
       {"family(2)+", "c1", "c2", "work(1)+", "c3", "none(0)-"}},
      {"most messages first, then pinyin", model::MODE_FREQUENCY, {}, {"c3", "c1", "c2", "c4"}},
      {"newest message first, then pinyin", model::MODE_RECENCY, {}, {"c1", "c3", "c2", "c4"}},
      {"a button value out of range is group mode", 7, {}, {"family(2)-", "work(1)-", "none(0)-"}},
  };
  for (const auto& c : cases) {
    // A source and a model of its own for each case, so neither the mode nor the open groups of
    // one case reach the next.
    recording_group_source fresh;
    fresh.history = c.expanded;
    model one(fresh, news);
    one.start();
    one.choose_mode(c.mode);
    fresh.answer_book(fresh.book_reads.size() - 1, sample_book(), sample_status());
    EXPECT_EQ(shown(one), c.want) << c.name;
    EXPECT_EQ(one.current(), -1) << c.name;
  }
}

// Groups are worth listing only when one has a member; no book at all is none.
TEST_F(ContactGroupModelTest, EmptyBooksShowNoRows) {
  panel->start();
  source.answer_book(0, make_book({person(1, u"a")}, {{10, u"family", {}}, {20, u"work", {}}}));
  EXPECT_EQ(shown(*panel), rows{});
  panel->reload();
  source.answer_book(1, nullptr);
  EXPECT_EQ(shown(*panel), rows{});
  // A null book is reported like any other, so the view hears the end of each loading.
  EXPECT_EQ(heard, (std::vector<std::string>{"loading", "book", "loading", "book"}));
}

TEST_F(ContactGroupModelTest, GroupsExpandAndCollapseAndTheHistoryKeepsThem) {
  start_with(model::MODE_GROUP, {20});
  EXPECT_EQ(shown(*panel), (rows{"family(2)-", "work(1)+", "c3", "none(0)-"}));
  panel->toggle_group(0);
  EXPECT_EQ(shown(*panel), (rows{"family(2)+", "c1", "c2", "work(1)+", "c3", "none(0)-"}));
  // Row numbers count what is listed at the moment. With "family" open the rows are family 0, c1
  // 1, c2 2, work 3, so 1 hits a contact and changes nothing, and 3 closes "work".
  panel->toggle_group(1);  // a contact's row is no group
  panel->toggle_group(3);
  EXPECT_EQ(shown(*panel), (rows{"family(2)+", "c1", "c2", "work(1)-", "none(0)-"}));
  EXPECT_EQ(panel->expanded_groups(), (std::set<unsigned>{10}));
  EXPECT_EQ(source.history, (std::set<unsigned>{20})) << "saved when the panel goes, not before";
  panel->stop();
  EXPECT_EQ(source.history, (std::set<unsigned>{10}));

  // A reload and another mode's rows keep the groups open for later.
  panel->choose_mode(model::MODE_FREQUENCY);
  // Stopping saved the groups but did not end the panel: it still asks for reads and takes their
  // replies.
  source.answer_book(source.book_reads.size() - 1, sample_book(), sample_status());
  panel->choose_mode(model::MODE_GROUP);
  source.answer_book(source.book_reads.size() - 1, sample_book(), sample_status());
  EXPECT_EQ(shown(*panel), (rows{"family(2)+", "c1", "c2", "work(1)-", "none(0)-"}));
}

// A panel that goes before it started (the page closed at once) has read no
// groups: the account's saved ones stay.
TEST_F(ContactGroupModelTest, APanelThatNeverStartedLeavesTheSavedGroups) {
  source.history = {10, 20};
  // Saving here would write the panel's still empty set over the account's groups.
  panel->stop();
  EXPECT_EQ(source.history, (std::set<unsigned>{10, 20}));
}

// The current row follows its contact when the rows are built again, and
// takes the row now in its place when its contact went.
TEST_F(ContactGroupModelTest, CurrentRowFollowsItsContact) {
  // Some cases in numbers. With both groups open c3 is row 4; closing "family" takes two rows away
  // above it, so it becomes row 2. When the current c2 at row 2 vanishes with its closed group,
  // row 2 is now "none" and is taken. Deleting the contact in row 3, the last of four, leaves no
  // row 3, so the current row drops to 2.
  struct current_case {
    const char* name;
    int mode;
    std::set<unsigned> expanded;
    int current;
    std::function<void(model&)> change;
    rows want_rows;
    int want_current;
  } cases[] = {
      {"a group above closes",
       model::MODE_GROUP,
       {10, 20},
       4,
       [](model& m) { m.toggle_group(0); },
       rows{"family(2)-", "work(1)+", "c3", "none(0)-"},
       2},
      {"a group above opens",
       model::MODE_GROUP,
       {20},
       2,
       [](model& m) { m.toggle_group(0); },
       rows{"family(2)+", "c1", "c2", "work(1)+", "c3", "none(0)-"},
       4},
      {"the group row pressed stays current",
       model::MODE_GROUP,
       {},
       1,
       [](model& m) { m.toggle_group(1); },
       rows{"family(2)-", "work(1)+", "c3", "none(0)-"},
       1},
      {"its own group closes",
       model::MODE_GROUP,
       {10},
       2,
       [](model& m) { m.toggle_group(0); },
       rows{"family(2)-", "work(1)-", "none(0)-"},
       2},
      {"a contact above is deleted",
       model::MODE_GROUP,
       {10},
       2,
       [](model& m) { m.delete_contact(1); },
       rows{"family(1)+", "c2", "work(1)-", "none(0)-"},
       1},
      {"its contact is deleted",
       model::MODE_GROUP,
       {10},
       1,
       [](model& m) { m.delete_contact(1); },
       rows{"family(1)+", "c2", "work(1)-", "none(0)-"},
       1},
      {"the last row's contact is deleted",
       model::MODE_FREQUENCY,
       {},
       3,
       [](model& m) { m.delete_contact(4); },
       rows{"c3", "c1", "c2"},
       2},
      {"a contact below is deleted",
       model::MODE_RECENCY,
       {},
       0,
       [](model& m) { m.delete_contact(3); },
       rows{"c1", "c2", "c4"},
       0},
      {"no current row stays none",
       model::MODE_RECENCY,
       {},
       -1,
       [](model& m) { m.delete_contact(1); },
       rows{"c3", "c2", "c4"},
       -1},
  };
  for (const auto& c : cases) {
    recording_group_source fresh;
    fresh.history = c.expanded;
    model one(fresh, news);
    one.start();
    one.choose_mode(c.mode);
    fresh.answer_book(fresh.book_reads.size() - 1, sample_book(), sample_status());
    // Set after the book's answer, since a new read of the book leaves no current row.
    one.set_current(c.current);
    c.change(one);
    EXPECT_EQ(shown(one), c.want_rows) << c.name;
    EXPECT_EQ(one.current(), c.want_current) << c.name;
  }
}

TEST_F(ContactGroupModelTest, DeletingGoesToTheSourceAndLeavesEveryGroup) {
  source.history = {10, 20};
  panel->start();
  source.answer_book(
      0, make_book({person(1, u"a"), person(2, u"b")}, {{10, u"family", {1, 2}}, {20, u"work", {1}}}));
  panel->set_current(1);
  panel->delete_contact(1);
  EXPECT_EQ(source.deleted, std::vector<int>{1});
  // "work" keeps its row with no members because "family" still has one; groups disappear
  // together, when the last member of any of them is gone.
  EXPECT_EQ(shown(*panel), (rows{"family(1)+", "c2", "work(0)+"}));
  EXPECT_EQ(panel->current(), 1);
  // The last member gone, no group is worth a row.
  panel->delete_contact(2);
  EXPECT_EQ(shown(*panel), rows{});
  EXPECT_EQ(panel->current(), -1);
}

// A delete the service refused: the view says why and the rows are read
// again (the search run again while searching), so the contact comes back.
TEST_F(ContactGroupModelTest, AFailedDeleteIsToldAndReadsTheRowsAgain) {
  // Both rounds use the same panel, which is started again for the second; the search is answered
  // before the delete, so its result row is what gets deleted.
  for (const bool searching : {false, true}) {
    SCOPED_TRACE(searching ? "searching" : "the book");
    start_with(model::MODE_GROUP, {10});
    if (searching) search_for(u"b", {person(1, u"b", {u"131"})});
    panel->delete_contact(1);
    // Counted after the delete, so that only what the refusal sets off is measured.
    const std::size_t reads = source.book_reads.size(), searches = source.searches.size();
    heard.clear();
    source.delete_failures.back()(u"网络错误");
    // Must stop the test when nothing was heard, as `front` of an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "delete failed: 网络错误");
    EXPECT_EQ(source.book_reads.size(), reads + (searching ? 0 : 1));
    EXPECT_EQ(source.searches.size(), searches + (searching ? 1 : 0));
    if (searching) {
      source.answer_search(source.searches.size() - 1, {person(1, u"b", {u"131"})});
      EXPECT_EQ(shown(*panel), rows{"c1:131"});
    } else {
      source.answer_book(source.book_reads.size() - 1, sample_book(), sample_status());
      EXPECT_EQ(shown(*panel), (rows{"family(2)+", "c1", "c2", "work(1)-", "none(0)-"}));
    }
  }
}

// A source may answer before its call returns: the book and a search are
// taken as later answers would be, in the order the view expects.
TEST_F(ContactGroupModelTest, ASourceThatAnswersAtOnceIsTakenInOrder) {
  // The reply now arrives inside the call that asks for it. "loading" has to be told before the
  // source is asked, or the view would hear "book" first and then be left loading.
  source.book_at_once = [] { return sample_book(); };
  source.search_at_once = [](const std::u16string&) {
    return std::vector<Contact>{person(3, u"d", {u"133"})};
  };
  source.history = {20};
  panel->start();
  EXPECT_EQ(heard, (std::vector<std::string>{"loading", "book"}));
  EXPECT_EQ(shown(*panel), (rows{"family(2)-", "work(1)+", "c3", "none(0)-"}));
  panel->search(u"d");
  EXPECT_EQ(shown(*panel), rows{"c3:133"});
  EXPECT_EQ(panel->current(), 0);
  panel->choose_mode(model::MODE_RECENCY);
  EXPECT_FALSE(panel->searching());
  EXPECT_EQ(heard, (std::vector<std::string>{"loading", "book", "results", "left", "loading", "book"}));
  // The book answered at once comes without a status, so no contact has a newest message and
  // recency falls back to pinyin order alone.
  EXPECT_EQ(shown(*panel), (rows{"c2", "c1", "c4", "c3"}));
}

// Each read's reply is taken only while no newer read of its kind was asked for.
TEST_F(ContactGroupModelTest, RepliesOfSupersededReadsAreDropped) {
  panel->start();
  panel->choose_mode(model::MODE_FREQUENCY);
  ASSERT_EQ(source.book_reads.size(), 2u);
  source.answer_book(1, sample_book(), sample_status());
  // The late reply is an empty book, so taking it by mistake would clear the rows and tell the
  // view a second "book".
  source.answer_book(0, make_book({}, {}));
  EXPECT_EQ(shown(*panel), (rows{"c3", "c1", "c2", "c4"})) << "the older read came last";
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "book"), 1);

  search_for(u"x", {person(1, u"b", {u"131"})});
  panel->search(u"xy");
  panel->search(u"xyz");
  // Searches 0, 1 and 2 are "x", "xy" and "xyz". The newest is answered first with c2, then "xy"
  // with c3, which must not replace it.
  source.answer_search(2, {person(2, u"a", {u"132"})});
  source.answer_search(1, {person(3, u"d", {u"133"})});
  EXPECT_EQ(shown(*panel), rows{"c2:132"});

  // A search under way is not shown once the search ended or the book is read again.
  panel->search(u"a");
  panel->search(u"");
  source.answer_search(3, {person(1, u"b", {u"131"})});
  EXPECT_FALSE(panel->searching());
  panel->search(u"b");
  panel->reload();
  // "a" was search 3 and this one is 4: the empty text between them asked the source for nothing.
  source.answer_search(4, {person(1, u"b", {u"131"})});
  EXPECT_FALSE(panel->searching());
  // The reload is still unanswered here; the rows of the book read before stay listed until the
  // new one comes.
  EXPECT_EQ(shown(*panel), (rows{"c3", "c1", "c2", "c4"}));
}

// A contact with a mobile among several fields is split into one row per mobile, each row's
// contact carrying that single field: 131, 139 and 010 give two rows, and 010 is dropped. Without
// a mobile the contact keeps all its fields in one row, so the phones-only case expects two fields
// and shows the first, 040.
TEST_F(ContactGroupModelTest, SearchRowsCarryOneMobileNumberEach) {
  struct search_case {
    const char* name;
    Contact found;
    rows want;
    std::size_t fields_each;
  } cases[] = {
      {"two mobiles and a phone: a row per mobile", person(1, u"a", {u"131", u"139"}, {u"010"}),
       rows{"c1:131", "c1:139"}, 1},
      {"a mobile and a phone: the mobile alone", person(2, u"b", {u"132"}, {u"020"}), rows{"c2:132"}, 1},
      {"one field: the contact as it is", person(3, u"c", {u"133"}), rows{"c3:133"}, 1},
      {"phones only: the contact as it is", person(4, u"d", {}, {u"040", u"041"}), rows{"c4:040"}, 2},
  };
  start_with();
  for (const auto& c : cases) {
    search_for(u"q", {c.found});
    EXPECT_EQ(shown(*panel), c.want) << c.name;
    for (int i = 0; i < panel->row_count(); ++i)
      EXPECT_EQ(panel->contact_at(i)->fields.size(), c.fields_each) << c.name;
    EXPECT_EQ(panel->current(), 0) << c.name;
  }
  search_for(u"nobody", {});
  // A search that finds nobody is still a search: the panel doesn't fall back to the book, it just
  // has no current row.
  EXPECT_TRUE(panel->searching());
  EXPECT_EQ(panel->current(), -1);
}

// The ways out differ in what the view hears and in the current row. Emptying the text is told as
// "results", the others as "left". `choose_mode` returns true when the mode is unchanged and the
// book at hand is shown again, false when another mode has to be read first.
TEST_F(ContactGroupModelTest, LeavingTheSearch) {
  struct leave_case {
    const char* name;
    std::function<void(model&)> leave;
    bool rows_at_once;  // the groups are back without a read
    std::vector<std::string> want_heard;
    int want_current;
  } cases[] = {
      {"an empty text", [](model& m) { m.search(u""); }, true, {"results"}, -1},
      // As the list has always done: the current index stays as it was.
      {"the list shown again", [](model& m) { m.leave_search(); }, true, {"left"}, 1},
      {"the same filter button",
       [](model& m) { EXPECT_TRUE(m.choose_mode(model::MODE_GROUP)); },
       true,
       {"left"},
       -1},
      {"another filter button",
       [](model& m) { EXPECT_FALSE(m.choose_mode(model::MODE_RECENCY)); },
       false,
       {"left", "loading"},
       -1},
  };
  for (const auto& c : cases) {
    heard.clear();
    source.book_reads.clear();
    // A new panel for each case, because the last one may be in another mode or still waiting for
    // a read.
    panel = std::make_unique<model>(source, news);
    start_with(model::MODE_GROUP, {10});
    search_for(u"b", {person(1, u"b", {u"131"}), person(2, u"a", {u"132"})});
    panel->set_current(1);
    heard.clear();
    const std::size_t reads = source.book_reads.size();
    c.leave(*panel);
    EXPECT_FALSE(panel->searching()) << c.name;
    EXPECT_EQ(heard, c.want_heard) << c.name;
    EXPECT_EQ(source.book_reads.size(), reads + (c.rows_at_once ? 0 : 1)) << c.name;
    EXPECT_EQ(panel->current(), c.want_current) << c.name;
    if (c.rows_at_once) {
      // The book and the open groups were kept during the search, so these rows come back with no
      // answer from the source.
      EXPECT_EQ(shown(*panel), (rows{"family(2)+", "c1", "c2", "work(1)-", "none(0)-"})) << c.name;
    }
  }
  // An empty text with no search under way changes nothing.
  heard.clear();
  panel->search(u"");
  panel->leave_search();
  EXPECT_TRUE(heard.empty());
}

// The address book's changes come through the source's watch: the rows are
// read again, the search is run again, or the change is ignored.
TEST_F(ContactGroupModelTest, ChangesOfTheAddressBook) {
  using namespace TeCore::Svc;
  // The same action has both outcomes, depending on `remaining`: 3 still to come is ignored, 0
  // means done and reads again. A report without a payload counts as done.
  TeCore::Zrp::ZRPContactSyncStatus syncing;
  syncing.remaining = 3;
  TeCore::Zrp::ZRPContactSyncStatus synced;
  synced.remaining = 0;
  struct change_case {
    const char* name;
    int action;
    boost::any value;
    bool rereads;
  } cases[] = {
      {"added", CONTACT_ADDED, Contact{}, true},
      {"updated", CONTACT_UPDATED, Contact{}, true},
      {"removed", CONTACTS_REMOVED, std::vector<unsigned>{1}, true},
      {"code 30", 30, {}, true},
      {"code 31", 31, {}, true},
      {"code 32", 32, {}, true},
      {"synchronisation done", CONTACT_SYNC_STATUS, synced, true},
      {"synchronisation report without a payload", CONTACT_SYNC_STATUS, {}, true},
      {"synchronisation under way", CONTACT_SYNC_STATUS, syncing, false},
      {"one deleted", CONTACT_DELETED, 1, false},
      {"reset", CONTACTS_RESET, 0, false},
      {"merged", CONTACTS_MERGED, TeCore::Zrp::ZRPContactMerged{}, false},
      {"a message", MESSAGE_NEW, 0, false},
  };
  start_with(model::MODE_GROUP, {10});
  // Calling an empty slot would throw, so the test ends here if the panel never asked to watch.
  ASSERT_TRUE(source.changed);
  for (const auto& c : cases) {
    for (bool searching : {false, true}) {
      const std::string name = std::string(c.name) + (searching ? " while searching" : "");
      if (searching) search_for(u"b", {person(1, u"b", {u"131"})});
      // Row 0 is made current so that the two kinds of reread can be told apart: reading the book
      // again drops the current row to -1 at once, while a search run again leaves it at 0.
      panel->set_current(0);
      heard.clear();
      const std::size_t reads = source.book_reads.size(), searches = source.searches.size();
      source.changed(c.action, c.value);
      const bool reread_book = c.rereads && !searching, search_again = c.rereads && searching;
      EXPECT_EQ(source.book_reads.size(), reads + (reread_book ? 1 : 0)) << name;
      EXPECT_EQ(source.searches.size(), searches + (search_again ? 1 : 0)) << name;
      if (search_again) {
        EXPECT_EQ(source.searches.back().first, u"b") << name;
      }
      if (!c.rereads) {
        EXPECT_TRUE(heard.empty()) << name;
      }
      EXPECT_EQ(panel->current(), reread_book ? -1 : 0) << name;
      if (reread_book) {
        EXPECT_EQ(heard, std::vector<std::string>{"loading"}) << name;
        // Answered so that the next round starts from listed rows and not from a read still under
        // way.
        source.answer_book(source.book_reads.size() - 1, sample_book(), sample_status());
      }
      if (search_again) source.answer_search(source.searches.size() - 1, {person(1, u"b", {u"131"})});
      EXPECT_EQ(panel->searching(), searching) << name;
      // Back to the book for the next case, whose first round expects no search.
      if (searching) panel->search(u"");
    }
  }
}

}  // namespace
}  // namespace TeGui
