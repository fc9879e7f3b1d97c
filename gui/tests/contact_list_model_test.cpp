// The contact lists' model over a recording source that answers when the
// test says, in any order: which replies it takes, which contact is current
// after a selection, a reload, a delete or a change the core reports, and
// the pick list's row per number.
#include "contacts/contact_list_model.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tecore/session/actions.h"
#include "tecore/zrp/reply_records.h"

namespace contact_list_model_test {

using TeCore::Mdl::Contact;
using TeCore::Mdl::ContactField;
using TeGui::contact_list_model;
using TeGui::contact_list_source;
using contacts = contact_list_source::contacts;

Contact person(int id, std::u16string name, std::vector<ContactField> fields = {}) {
  Contact made;
  made.id = id;
  made.first_name = name;
  made.display_name = std::move(name);
  made.fields = std::move(fields);
  return made;
}

ContactField number(std::u16string value, int primary, std::set<int> secondary) {
  ContactField field;
  field.data.value = std::move(value);
  field.data.primary_type = primary;
  field.data.secondary_types = std::move(secondary);
  return field;
}

// Finds match the names in `book` (what the last load answered), as the
// core's copy of the book would; loads and finds wait for the test.
class recording_source : public contact_list_source {
 public:
  struct load {
    std::function<void(contacts)> done;
    std::function<void()> failed;
  };
  struct search {
    std::u16string text;
    std::function<void(contacts)> done;
  };

  void load_all(std::function<void(contacts)> done, std::function<void()> failed) override {
    loads.push_back({done, std::move(failed)});
    if (answer_loads_at_once) done(book);
  }
  void find(const std::u16string& text, std::function<void(contacts)> done) override {
    if (answer_finds_at_once)
      done(matches(text));
    else
      finds.push_back({text, std::move(done)});
  }

  contacts matches(const std::u16string& text) const {
    contacts found;
    for (const Contact& contact : book)
      if (text == u"*" || contact.display_name.find(text) != std::u16string::npos) found.push_back(contact);
    return found;
  }

  std::vector<load> loads;
  std::vector<search> finds;
  contacts book;
  bool answer_finds_at_once = true;
  bool answer_loads_at_once = false;  // with `book`
};

// What the model told its view, with the current contact at the time.
class recording_view : public contact_list_model::listener {
 public:
  void rows_ready() override { told.push_back("rows_ready"); }
  void searched(std::size_t rows) override { told.push_back("searched " + std::to_string(rows)); }
  void current_moved() override { told.push_back("moved"); }

  std::vector<std::string> told;
};

// A model with its recording source and view.
class list_bench {
 public:
  explicit list_bench(contact_list_model::kind shown = contact_list_model::kind::address_book)
      : model(shown, source, view) {}

  void answer_load(std::size_t i, contacts book) {
    source.book = book;
    source.loads.at(i).done(std::move(book));
  }
  void answer_find(std::size_t i) { source.finds.at(i).done(source.matches(source.finds.at(i).text)); }
  // The first load answered and shown, with nothing told yet.
  void open(contacts book) {
    model.reload();
    answer_load(source.loads.size() - 1, std::move(book));
    model.rows_shown();
    view.told.clear();
  }
  void make_current(int id) {
    const auto& rows = model.rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].id == id) model.set_current(static_cast<int>(i));
    ASSERT_EQ(current_id(), id);
  }

  int current_id() const { return model.current_contact() ? model.current_contact()->id : 0; }
  std::vector<int> row_ids() const {
    std::vector<int> ids;
    for (const Contact& contact : model.rows()) ids.push_back(contact.id);
    return ids;
  }

  recording_source source;
  recording_view view;
  contact_list_model model;
};

const contacts kBook = {person(1, u"ann"), person(2, u"bob"), person(3, u"abe"), person(4, u"cy")};

// A load or search that a newer one superseded is dropped, whichever
// answers first; the newest one's rows stand and are told once.
TEST(ContactListModelTest, DropsRepliesThatANewerRequestSuperseded) {
  struct step_case {
    const char* name;
    std::function<void(list_bench&)> steps;
    std::vector<int> rows;
    bool searching;
    std::vector<std::string> told;
  };
  const contacts older = {person(1, u"ann"), person(2, u"bob")};
  const std::vector<step_case> cases = {
      {"an older load answered after the newer",
       [&](list_bench& t) {
         t.model.reload();
         t.model.reload();
         t.answer_load(1, kBook);
         t.answer_load(0, older);
       },
       {1, 2, 3, 4},
       false,
       {"rows_ready"}},
      {"an older load answered before the newer",
       [&](list_bench& t) {
         t.model.reload();
         t.model.reload();
         t.answer_load(0, older);
         t.answer_load(1, kBook);
       },
       {1, 2, 3, 4},
       false,
       {"rows_ready"}},
      {"an older search answered after the newer",
       [](list_bench& t) {
         t.open(kBook);
         t.source.answer_finds_at_once = false;
         t.model.search(u"a");
         t.model.search(u"bo");
         t.answer_find(1);
         t.answer_find(0);
       },
       {2},
       true,
       {"searched 1"}},
      {"a search the box cleared before it answered",
       [](list_bench& t) {
         t.open(kBook);
         t.source.answer_finds_at_once = false;
         t.model.search(u"a");
         t.model.search(u"");
         t.answer_find(0);
       },
       {1, 2, 3, 4},
       false,
       {"searched 4"}},
      {"a load's fresh matches superseded by a newer text",
       [&](list_bench& t) {
         t.open(older);
         t.model.search(u"a");
         t.source.answer_finds_at_once = false;
         t.model.reload();
         t.answer_load(1, kBook);  // asks for the matches of "a" again
         t.model.search(u"bo");
         t.answer_find(1);
         t.answer_find(0);
       },
       {2},
       true,
       {"searched 1", "searched 1", "rows_ready"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_bench t;
    c.steps(t);
    EXPECT_EQ(t.row_ids(), c.rows);
    EXPECT_EQ(t.model.searching(), c.searching);
    EXPECT_EQ(t.view.told, c.told);
  }
}

// A source whose loads answer before the call returns, as its finds do: a
// reload shows the book, and one under a standing search shows its matches.
TEST(ContactListModelTest, ASourceThatAnswersLoadsAtOnceIsTakenInOrder) {
  list_bench bench;
  bench.source.answer_loads_at_once = true;
  bench.source.book = kBook;
  bench.model.reload();
  EXPECT_EQ(bench.view.told, std::vector<std::string>{"rows_ready"});
  EXPECT_EQ(bench.row_ids(), (std::vector<int>{1, 2, 3, 4}));
  bench.model.rows_shown();
  bench.model.search(u"a");
  EXPECT_EQ(bench.row_ids(), (std::vector<int>{1, 3}));
  bench.view.told.clear();
  bench.source.book.push_back(person(5, u"dan"));
  bench.model.reload();
  EXPECT_EQ(bench.view.told, std::vector<std::string>{"rows_ready"});
  EXPECT_EQ(bench.row_ids(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(bench.current_id(), 1);
}

TEST(ContactListModelTest, AFailedLoadKeepsTheRowsAndALaterLoadStillLands) {
  list_bench t;
  t.open(kBook);
  t.model.reload();
  t.source.loads.back().failed();
  EXPECT_EQ(t.row_ids(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(t.view.told.empty());
  t.model.reload();
  t.answer_load(2, {person(4, u"cy")});
  EXPECT_EQ(t.row_ids(), std::vector<int>{4});
}

// A contact asked for before the first load is current once that load has
// been shown, then forgotten; after it, a selection applies at once.
TEST(ContactListModelTest, KeepsAnIdAskedBeforeTheFirstLoadUntilItIsShown) {
  struct pending_case {
    const char* name;
    std::vector<int> asked;  // before the load, in order
    int current;
    std::vector<std::string> told;
  };
  const std::vector<pending_case> cases = {
      {"one id", {3}, 3, {"rows_ready", "moved"}},
      {"the last id asked", {3, 2}, 2, {"rows_ready", "moved"}},
      {"an id 0 forgets the one asked", {3, 0}, 0, {"rows_ready"}},
      {"an id the book lacks leaves none current", {9}, 0, {"rows_ready", "moved"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_bench t;
    for (int id : c.asked) t.model.select(id);
    t.model.reload();
    t.answer_load(0, kBook);
    EXPECT_FALSE(t.model.has_data());
    EXPECT_EQ(t.model.pending_id(), c.asked.back());
    EXPECT_EQ(t.current_id(), 0);
    t.model.rows_shown();
    EXPECT_TRUE(t.model.has_data());
    EXPECT_EQ(t.model.pending_id(), 0);
    EXPECT_EQ(t.current_id(), c.current);
    EXPECT_EQ(t.view.told, c.told);
  }
}

TEST(ContactListModelTest, TheKeptIdIsForgottenOnceShownAndALaterSelectionAppliesAtOnce) {
  list_bench t;
  t.model.select(3);
  t.open(kBook);
  t.make_current(1);
  t.model.reload();
  t.answer_load(1, kBook);
  t.model.rows_shown();
  EXPECT_EQ(t.current_id(), 1);
  EXPECT_EQ(t.view.told, std::vector<std::string>{"rows_ready"});

  t.model.select(4);
  EXPECT_EQ(t.current_id(), 4);
  EXPECT_EQ(t.model.pending_id(), 0);
  // Among matches, an id that is not there leaves none current.
  t.model.search(u"a");
  t.model.select(2);
  EXPECT_EQ(t.current_id(), 0);
}

// After a reload the current contact stays current where it still is; where
// it went, the row that took its place is.
TEST(ContactListModelTest, KeepsTheCurrentContactAcrossAReload) {
  struct reload_case {
    const char* name;
    std::u16string text;  // searching for it when not empty
    int current;
    contacts after;
    int expected;
  };
  const std::vector<reload_case> cases = {
      {"rows came before it",
       u"",
       3,
       {person(7, u"al"), person(1, u"ann"), person(2, u"bob"), person(3, u"abe")},
       3},
      {"it went: the next one", u"", 2, {person(1, u"ann"), person(3, u"abe"), person(4, u"cy")}, 3},
      {"the last went: the new last", u"", 4, {person(1, u"ann"), person(2, u"bob")}, 2},
      {"the book emptied", u"", 1, {}, 0},
      {"a match with others before it", u"a", 3, {person(7, u"al"), person(1, u"ann"), person(3, u"abe")}, 3},
      {"a match that went", u"a", 1, {person(3, u"abe"), person(8, u"ada")}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_bench t;
    t.open(kBook);
    if (!c.text.empty()) t.model.search(c.text);
    t.make_current(c.current);
    t.view.told.clear();
    t.model.reload();
    t.answer_load(1, c.after);
    t.model.rows_shown();
    EXPECT_EQ(t.current_id(), c.expected);
    EXPECT_EQ(t.model.searching(), !c.text.empty());
    EXPECT_EQ(t.view.told, std::vector<std::string>{"rows_ready"});
  }
  // No current contact before, none after.
  list_bench t;
  t.open(kBook);
  t.model.reload();
  t.answer_load(1, kBook);
  EXPECT_EQ(t.model.current(), -1);
}

// Which of the core's contact signals reload the list, and which contact is
// to be current once the reload has been shown.
TEST(ContactListModelTest, ContactSignalsReloadAndNameTheContactToMakeCurrent) {
  TeCore::Zrp::ZRPContactSyncStatus done_syncing;
  TeCore::Zrp::ZRPContactSyncStatus still_syncing;
  still_syncing.remaining = 4;
  struct signal_case {
    const char* name;
    int action;
    boost::any value;
    bool reloads;
    int pending;
  };
  using namespace TeCore::Svc;
  const std::vector<signal_case> cases = {
      {"a contact added", CONTACT_ADDED, person(7, u"al"), true, 7},
      {"a contact updated", CONTACT_UPDATED, person(3, u"abe"), true, 3},
      {"an addition without its contact", CONTACT_ADDED, 7, true, 0},
      {"the sync ended", CONTACT_SYNC_STATUS, done_syncing, true, 2},
      {"the sync goes on", CONTACT_SYNC_STATUS, still_syncing, false, 0},
      {"contacts removed", CONTACTS_REMOVED, std::vector<unsigned>{4}, true, 0},
      {"one contact deleted", CONTACT_DELETED, 4, false, 0},
      {"the book reset", CONTACTS_RESET, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_bench t;
    t.open(kBook);
    t.make_current(2);
    t.model.on_signal(c.action, c.value);
    EXPECT_EQ(t.source.loads.size(), c.reloads ? 2u : 1u);
    EXPECT_EQ(t.model.pending_id(), c.pending);
  }
}

TEST(ContactListModelTest, AContactAddedOrChangedIsCurrentAfterTheReload) {
  list_bench t;
  t.open(kBook);
  t.make_current(1);
  t.model.on_signal(TeCore::Svc::CONTACT_ADDED, person(7, u"al"));
  t.answer_load(1, {person(7, u"al"), person(1, u"ann"), person(2, u"bob")});
  // Not before the t.view has shown the new rows.
  EXPECT_EQ(t.current_id(), 1);
  t.model.rows_shown();
  EXPECT_EQ(t.current_id(), 7);
  EXPECT_EQ(t.view.told, (std::vector<std::string>{"rows_ready", "moved"}));

  // A pressed row in between does not outlast the update's reload.
  t.model.on_signal(TeCore::Svc::CONTACT_UPDATED, person(2, u"bob"));
  t.make_current(1);
  t.answer_load(2, {person(7, u"al"), person(1, u"ann"), person(2, u"bobby")});
  t.model.rows_shown();
  EXPECT_EQ(t.current_id(), 2);
  EXPECT_EQ(t.model.current_contact()->display_name, u"bobby");
}

// The editor deleted the current contact: the next row is current.
TEST(ContactListModelTest, RemovingTheCurrentContactMovesToTheNextRow) {
  struct remove_case {
    const char* name;
    std::u16string text;
    int removed;
    std::vector<int> rows;
    int current;
  };
  const std::vector<remove_case> cases = {
      {"in the book", u"", 2, {1, 3, 4}, 3},
      {"the book's last", u"", 4, {1, 2, 3}, 3},
      {"the only match", u"bob", 2, {}, 0},
      {"a match", u"a", 1, {3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_bench t;
    t.open(kBook);
    if (!c.text.empty()) t.model.search(c.text);
    t.make_current(c.removed);
    t.model.remove(c.removed);
    EXPECT_EQ(t.row_ids(), c.rows);
    EXPECT_EQ(t.current_id(), c.current);
  }
}

TEST(ContactListModelTest, ASearchMakesItsFirstMatchCurrentAndAnEmptyTextTheBooksFirst) {
  list_bench t;
  t.open(kBook);
  t.make_current(4);
  t.model.search(u"bo");
  EXPECT_EQ(t.row_ids(), (std::vector<int>{2}));
  EXPECT_EQ(t.current_id(), 2);
  t.model.search(u"zz");
  EXPECT_TRUE(t.row_ids().empty());
  EXPECT_EQ(t.model.current(), -1);
  t.model.search(u"");
  EXPECT_FALSE(t.model.searching());
  EXPECT_EQ(t.current_id(), 1);
  EXPECT_EQ(t.view.told, (std::vector<std::string>{"searched 1", "searched 0", "searched 4"}));
}

// The pick list's rows: one per telephone number that passes the filter.
TEST(ContactPickRowsTest, OneRowPerNumberMobileOnlyOrEveryNumber) {
  using TeCore::Zrp::VCARD_CELL;
  using TeCore::Zrp::VCARD_EMAIL;
  using TeCore::Zrp::VCARD_FAX;
  using TeCore::Zrp::VCARD_OFFICE;
  using TeCore::Zrp::VCARD_TEL;
  const contacts matches = {
      person(1, u"many",
             {number(u"010-1", VCARD_TEL, {VCARD_OFFICE}), number(u"139", VCARD_TEL, {VCARD_CELL}),
              number(u"010-2", VCARD_TEL, {VCARD_FAX}), number(u"m@x", VCARD_EMAIL, {})}),
      person(2, u"mail only", {number(u"o@x", VCARD_EMAIL, {})}),
      person(3, u"one mobile", {number(u"138", VCARD_TEL, {VCARD_CELL})}),
      person(4, u"one office", {number(u"020", VCARD_TEL, {VCARD_OFFICE})}),
      person(5, u"no fields"),
  };
  struct filter_case {
    contact_list_model::number_filter filter;
    std::vector<std::pair<int, std::u16string>> rows;
  };
  const std::vector<filter_case> cases = {
      {contact_list_model::MOBILE_ONLY, {{1, u"139"}, {3, u"138"}}},
      {contact_list_model::ALL_NUMBERS,
       {{1, u"010-1"}, {1, u"139"}, {1, u"010-2"}, {3, u"138"}, {4, u"020"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<std::pair<int, std::u16string>> rows;
    for (const Contact& row : TeGui::one_row_per_number(matches, c.filter)) {
      EXPECT_EQ(row.fields.size(), 1u);
      rows.emplace_back(row.id, row.fields.empty() ? std::u16string() : row.fields[0].data.value);
    }
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(ContactPickListModelTest, LoadsEveryNumberSearchesWithTheFilterAskedAndIgnoresAnEmptyText) {
  list_bench t{contact_list_model::kind::pick_list};
  t.source.book = {person(1, u"ann",
                          {number(u"139", TeCore::Zrp::VCARD_TEL, {TeCore::Zrp::VCARD_CELL}),
                           number(u"010", TeCore::Zrp::VCARD_TEL, {TeCore::Zrp::VCARD_OFFICE})}),
                   person(2, u"bob", {number(u"138", TeCore::Zrp::VCARD_TEL, {TeCore::Zrp::VCARD_CELL})})};
  t.model.reload();
  EXPECT_TRUE(t.source.loads.empty());
  EXPECT_TRUE(t.model.searching());
  EXPECT_EQ(t.row_ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(t.current_id(), 1);
  EXPECT_EQ(t.view.told, (std::vector<std::string>{"searched 2", "rows_ready"}));
  t.model.rows_shown();

  t.source.answer_finds_at_once = false;
  t.model.set_filter(contact_list_model::ALL_NUMBERS);
  t.model.search(u"ann");
  // The filter of the search asked stands, whatever it is by the answer.
  t.model.set_filter(contact_list_model::MOBILE_ONLY);
  t.answer_find(0);
  EXPECT_EQ(t.row_ids(), (std::vector<int>{1, 1}));
  EXPECT_EQ(t.view.told.back(), "searched 2");

  const std::size_t told = t.view.told.size();
  t.model.search(u"");
  EXPECT_EQ(t.source.finds.size(), 1u);
  EXPECT_EQ(t.view.told.size(), told);
  EXPECT_EQ(t.row_ids(), (std::vector<int>{1, 1}));
}

TEST(ContactPickListModelTest, ATypedSearchSupersedesTheEveryContactLoad) {
  list_bench t{contact_list_model::kind::pick_list};
  t.source.book = {person(1, u"ann", {number(u"139", TeCore::Zrp::VCARD_TEL, {TeCore::Zrp::VCARD_CELL})}),
                   person(2, u"bob", {number(u"138", TeCore::Zrp::VCARD_TEL, {TeCore::Zrp::VCARD_CELL})})};
  t.source.answer_finds_at_once = false;
  t.model.reload();
  t.model.search(u"bob");
  t.answer_find(1);
  t.answer_find(0);
  EXPECT_EQ(t.row_ids(), std::vector<int>{2});
  // The rows the load owed are the typed text's.
  EXPECT_EQ(t.view.told, (std::vector<std::string>{"searched 1", "rows_ready"}));
}

}  // namespace contact_list_model_test
