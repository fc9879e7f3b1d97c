// Behaviors bound by style: attach order, detach on delete and on style
// change, per-element instances, shared objects, clones, code-attached handlers.
#include <gtest/gtest.h>

#include <set>

#include "engine/css/selection.h"
#include "engine/events/behavior.h"
#include "engine/testing/test_page.h"
#include "recorder.h"

namespace engine::events {
namespace {

using testing::Journal;

std::string id_of(const dom::Element& e) { return e.attribute("id"); }

// One object for every element that binds "shared".
class Shared : public Behavior {
 public:
  Shared(BehaviorRegistry& registry, Journal& journal)
      : Behavior("shared", kBehaviorGroup, registry), journal_(journal) {}
  void attached(const dom::Element& self) override {
    // Attaching waits for the whole page: the last element already exists.
    bool complete = css::select_first(self.root(), "#list").is_valid();
    journal_.add("+shared " + id_of(self) + (complete ? "" : " (page incomplete)"));
    // Ids are never taken out again on detach, so the set tells which elements were ever bound,
    // not which are bound now.
    elements.insert(id_of(self));
  }
  void detached(const dom::Element& self) override { journal_.add("-shared " + id_of(self)); }
  std::set<std::string> elements;

 private:
  Journal& journal_;
};

// One object per element; it deletes itself when detached.
Journal* row_journal = nullptr;
// Row's constructor raises this and its destructor lowers it, so it shows that instances are
// really freed, not merely told that they are detached.
int live_rows = 0;

class Row : public ElementHandler {
 public:
  Row() : ElementHandler(kBehaviorGroup | kTimerGroup) { ++live_rows; }
  ~Row() override { --live_rows; }
  void attached(const dom::Element& self) override { row_journal->add("+row " + id_of(self)); }
  void detached(const dom::Element& self) override {
    // The entry is written first because the base call ends this object's life; nothing after that
    // call may touch a member.
    row_journal->add("-row " + id_of(self));
    ElementHandler::detached(self);
  }
};

constexpr std::string_view kPage = R"(<html><head><style>
.s { behavior: shared }
.r { behavior: row }
.both { behavior: shared row }
[off] { behavior: none }
</style></head>
<body>
<div #a .s><p #b .r></p></div>
<div #c .both></div>
<p #d .unknown style="behavior: no-such-name"></p>
<ul #list><li .r #tmpl>row</li></ul>
</body></html>)";

class Behaviors : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows find the journal through this global and are already attached during the load, so it
    // has to be set first.
    row_journal = &journal_;
    live_rows = 0;
    ASSERT_TRUE(page_.load(kPage));
  }
  void TearDown() override { page_.load("<html></html>"); }

  // The order of these members matters: the behaviors register with registry_ as they are built,
  // and page_ comes last so that it is destroyed first, while the behaviors it uses still exist.
  BehaviorRegistry registry_;
  Journal journal_;
  Shared shared_{registry_, journal_};
  InstanceBehavior<Row> rows_{"row", registry_};
  testing::TestPage page_{registry_};
};

TEST_F(Behaviors, AttachInDocumentOrderAfterLoad) {
  // #c binds two names and gives two entries, while #d binds a name that is not registered and
  // gives none.
  EXPECT_EQ(journal_.take(), "+shared a, +row b, +shared c, +row c, +row tmpl");
  EXPECT_EQ(live_rows, 3);
  EXPECT_EQ(shared_.elements, (std::set<std::string>{"a", "c"}));
}

TEST_F(Behaviors, DetachOnDeleteAndWhenTheRuleStopsMatching) {
  journal_.take();
  page_.find("#a").remove();
  // Removing #a ends its whole subtree, parent before child. Of the rows b, c and tmpl, two are
  // left.
  EXPECT_EQ(journal_.take(), "-shared a, -row b");
  EXPECT_EQ(live_rows, 2);
  dom::Element c = page_.find("#c");
  // The list goes from "shared row" to "shared": only the name that dropped out is detached, and
  // the one in both lists stays bound without a second attach.
  c.set_attribute("class", "s");
  page_.pump();
  EXPECT_EQ(journal_.take(), "-row c");
  c.set_attribute("off", "");
  page_.pump();
  EXPECT_EQ(journal_.take(), "-shared c");
  c.remove_attribute("off");
  c.set_attribute("class", "both");
  page_.pump();
  EXPECT_EQ(journal_.take(), "+shared c, +row c") << "bound in the order the style lists them";
}

TEST_F(Behaviors, ClonedAndInsertedRowsGetTheirBehaviors) {
  journal_.take();
  dom::Element list = page_.find("#list");
  dom::Element tmpl = page_.find("#tmpl");
  for (int i = 1; i <= 3; ++i) {
    dom::Element row = tmpl.clone();
    // The id must be set before the append, because the append attaches the row and the journal
    // entry reads the id at that moment.
    row.set_attribute("id", "row" + std::to_string(i));
    list.append(row);
  }
  EXPECT_EQ(journal_.take(), "+row row1, +row row2, +row row3") << "attached as they join the page";
  list.append_html(R"(<li .r #row4></li><li .s #row5></li>)");
  EXPECT_EQ(journal_.take(), "+row row4, +shared row5");
  // The 3 rows of the page, 3 clones and row4 make 7; row5 binds only the shared object. Clearing
  // the list frees tmpl, the clones and row4, which leaves b and c.
  EXPECT_EQ(live_rows, 7);
  list.set_inner_html("");
  EXPECT_EQ(live_rows, 2);
}

TEST_F(Behaviors, DetachedElementsLoseTheirBehaviorsUntilReinserted) {
  journal_.take();
  dom::Element b = page_.find("#b");
  b.detach();
  EXPECT_EQ(journal_.take(), "-row b");
  page_.find("#c").append(b);
  EXPECT_EQ(journal_.take(), "+row b");
  // A handler attached by code to an element outside the page still hears
  // `detached` when that element is deleted.
  testing::Recorder recorder("code", journal_, kBehaviorGroup);
  // Detaching first ends the style-bound row, so the later remove has only the code-attached
  // recorder left to tell.
  b.detach();
  page_.view().attach_handler(b, &recorder, kBehaviorGroup);
  b.remove();
  EXPECT_EQ(journal_.take(), "-row b, code attached, code detached");
}

TEST_F(Behaviors, LoadingAnotherPageDetachesEverything) {
  journal_.take();
  page_.load(
      "<html><head><style>.s { behavior: shared }</style></head><body><p .s #new></p><ul "
      "#list></ul></body></html>");
  EXPECT_EQ(journal_.take(), "-shared a, -row b, -shared c, -row c, -row tmpl, +shared new");
  EXPECT_EQ(live_rows, 0);
}

TEST_F(Behaviors, NewerRegistrationHidesOlder) {
  Journal other;
  testing::Recorder newer_handler("newer", other);
  struct Newer : Behavior {
    Newer(BehaviorRegistry& r, EventHandler& h) : Behavior("shared", 0, r), handler(h) {}
    EventHandler* create(const dom::Element&) override { return &handler; }
    EventHandler& handler;
  };
  {
    // The inner scope limits the registration's life: once newer is destroyed, the lookup must
    // find the older entry again.
    Newer newer(registry_, newer_handler);
    EXPECT_EQ(registry_.find("shared"), &newer);
  }
  EXPECT_EQ(registry_.find("shared"), &shared_);
  EXPECT_EQ(registry_.find("Shared"), nullptr) << "names are case-sensitive";
}

TEST_F(Behaviors, HandlersAttachedByCode) {
  // A journal of its own keeps the entries of the style-bound behaviors, which go to journal_, out
  // of the expected text.
  Journal journal;
  testing::Recorder on_element("element", journal, kBehaviorGroup);
  testing::Recorder on_window("window", journal, kBehaviorGroup);
  dom::Element b = page_.find("#b");
  page_.view().attach_handler(b, &on_element, kBehaviorGroup);
  page_.view().attach_window_handler(&on_window, kBehaviorGroup);
  page_.view().send_event(b, 300);
  EXPECT_EQ(
      journal.take(),
      "element attached, window attached, windowv300(0), elementv300(0), element^300(0), window^300(0)");
  page_.view().detach_handler(b, &on_element);
  page_.view().detach_window_handler(&on_window);
  page_.view().send_event(b, 301);
  EXPECT_EQ(journal.take(), "element detached, window detached");
}

}  // namespace
}  // namespace engine::events
