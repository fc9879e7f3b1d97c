// The contacts manager's form (page 1002) with the real core against the
// service simulator's demo address book: filling and reading the field
// groups, the save prompt, saving, creating, deleting and undoing, and what
// happens offline or when the service does not answer.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/gui_task_queue.h"
#include "contacts/contact_ctrl.h"
#include "contacts/contact_edit_ctrl.h"
#include "contacts/contact_form.h"
#include "devservice/model/address_book.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "engine/testing/scripted_message_boxes.h"
#include "keep_png.h"
#include "painted_image.h"
#include "tecore/util/utf.h"
#include "tecore/util/worker_count.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/reply_records.h"
#include "testing/gui_bench.h"

namespace TeGui {
namespace {

namespace model = kilvo::dev::model;
namespace ev = engine::events;
using engine::dom::Element;

// The program events the page sends to its list.
class list_log : public ev::EventHandler {
 public:
  list_log() : EventHandler(ev::kBehaviorGroup) {}
  bool on_event(const Element&, ev::BehaviorEvent& event) override {
    if (event.sinking() && event.cmd == EV_SELECT_CONTACT) selected.push_back(static_cast<int>(event.reason));
    return false;
  }
  std::vector<int> selected;
};

class ContactEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::testing::pin_test_fonts();
    account = bench.core().open_session();
    set_question_box([this](const question& asked) {
      questions.push_back(asked);
      if (answers.empty()) return false;
      const bool yes = answers.front();
      answers.pop_front();
      return yes;
    });
    bench.page().view().layout().set_viewport({760, 620});
    ASSERT_TRUE(bench.load_page(1002));
    bench.page().view().attach_handler(bench.find("#contact-list"), &log, ev::kBehaviorGroup);
  }
  void TearDown() override {
    settle();
    if (Element list = bench.page().find("#contact-list")) bench.page().view().detach_handler(list, &log);
    set_question_box({});
  }

  contact_edit_ctrl& editor() {
    return *static_cast<contact_edit_ctrl*>(bench.registry().find("contact-edit-control"));
  }
  // The list announces its current contact.
  void pick(int id) {
    bench.page().view().send_event(bench.find("body"), EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
    bench.pump();
  }
  void click(std::string_view selector) { click(bench.find(selector)); }
  void click(const Element& button) {
    bench.page().view().send_event(button, ev::kButtonClick, 0, button);
    bench.pump();
  }
  // What the user types: the text, then the change event the editor raises.
  void type(const Element& input, std::string_view text) {
    engine::controls::set_value(input, std::string(text));
    bench.page().view().send_event(input, ev::kEditValueChanged, 0, input);
    bench.pump();
  }
  void type(std::string_view selector, std::string_view text) { type(bench.find(selector), text); }
  void choose(const Element& select, std::int64_t value) {
    engine::controls::set_value(select, value);
    bench.page().view().send_event(select, ev::kSelectSelectionChanged, 0, select);
    bench.pump();
  }
  std::string value(const Element& input) { return engine::controls::value_text(input); }
  std::string value(std::string_view selector) { return value(bench.find(selector)); }
  std::vector<Element> rows(std::string_view group) {
    return bench.page().find_all(std::string("#") + std::string(group) + " > .field-row");
  }
  std::vector<std::string> row_values(std::string_view group) {
    std::vector<std::string> values;
    for (const Element& row : rows(group))
      values.push_back(value(engine::css::select_first(row, "input[type=text]")));
    return values;
  }
  // Runs until the writes are answered and their signals delivered, then the
  // loads those start. The writes answer through the core's signals, so their
  // threads count among the core's workers, not the GUI's requests; the list
  // beside the form starts its loads on a timer, so the clock moves.
  void settle() {
    EXPECT_TRUE(bench.pump_until([] { return TeCore::Util::running_workers() == 0; }, 2))
        << "waited for the editor's writes";
    bench.settle("the list's loads", 2);
  }
  std::optional<model::Contact> stored(std::int32_t id) {
    const auto holder = bench.core().model().account(account);
    const auto found = holder->address_book.contact(id);
    return found ? std::optional<model::Contact>(*found) : std::nullopt;
  }
  std::optional<model::Contact> stored_named(std::u16string_view last, std::u16string_view first) {
    const auto holder = bench.core().model().account(account);
    for (const auto& [id, contact] : holder->address_book.contacts())
      if (contact.last_name == last && contact.first_name == first) return contact;
    return std::nullopt;
  }
  std::int32_t put(model::Contact contact) {
    std::int32_t id = 0;
    bench.core().model().change(account,
                                [&](model::Account& a) { id = a.address_book.put_contact(contact); });
    // The form shows what the lists show: the core's copy of the book.
    EXPECT_TRUE(bench.load_contact(id)) << "contact " << id << " never reached the core's copy";
    return id;
  }
  static model::ContactField field(int primary, std::vector<int> secondary, std::u16string value,
                                   std::u16string text = u"") {
    model::ContactField f;
    f.primary_type = primary;
    f.secondary_types = std::move(secondary);
    f.value = std::move(value);
    f.text = std::move(text);
    return f;
  }
  bool shown(std::string_view selector) { return !bench.find(selector).has_attribute("collapsed"); }
  bool busy() { return bench.attribute("#busy-mask", "on") == "true"; }
  bool reminder_shown() { return !bench.find("#reminder-popup").has_state(engine::dom::kStateDisabled); }
  // The network lost as the core meets it: its reconnect thread takes the
  // network offline and then waits on the bench's clock, which stays put.
  void go_offline() {
    bench.signals().signal_session_changed(TeCore::Svc::CONNECTION_LOST, 0);
    ASSERT_TRUE(bench.pump_until([&] { return bench.core().reconnect_clock().waiting() == 1; }));
    bench.pump();
  }

  testing::GuiBench bench;
  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  std::u16string account;
  std::vector<question> questions;
  std::deque<bool> answers;
  list_log log;
};

TEST_F(ContactEditorTest, GroupsShowOneRowPerFieldAndReadBackWhatIsFilled) {
  const std::int32_t two_mails = put(
      {0,
       u"王",
       u"二",
       u"",
       u"",
       {field(8, {6}, u"13900000001"), field(9, {}, u"a@example.test"), field(9, {1}, u"b@example.test")}});
  const std::int32_t no_mail = put({0, u"赵", u"三", u"", u"", {field(8, {6}, u"13900000002")}});
  EXPECT_TRUE(shown(".select-reminder"));
  EXPECT_FALSE(shown("#contact-form"));

  pick(two_mails);
  EXPECT_FALSE(shown(".select-reminder"));
  EXPECT_TRUE(shown("#contact-form"));
  EXPECT_EQ(value("#f-lastname"), "王");
  EXPECT_EQ(row_values("f-email"), (std::vector<std::string>{"a@example.test", "b@example.test"}));
  ASSERT_EQ(rows("f-email").size(), 2u);
  EXPECT_EQ(rows("f-email")[1].child(0).attribute("ctype"), "1");
  EXPECT_FALSE(editor().modified());

  pick(no_mail);
  EXPECT_EQ(row_values("f-email"), (std::vector<std::string>{""}));
  EXPECT_EQ(row_values("f-mobile"), (std::vector<std::string>{"13900000002"}));
  EXPECT_EQ(bench.attribute(".action-bar", "on"), "");

  // A second mobile row set to the office kind, an empty row and an empty
  // address: only the filled row becomes a field.
  click("#f-mobile [btnid=\"404\"]");
  EXPECT_EQ(bench.attribute(".action-bar", "on"), "1");
  click("#f-mobile [btnid=\"404\"]");
  ASSERT_EQ(rows("f-mobile").size(), 3u);
  Element second = rows("f-mobile")[1];
  type(engine::css::select_first(second, "input"), "13900000003");
  choose(engine::css::select_first(second, "select"), 2);
  EXPECT_EQ(engine::css::select_first(second, "select").attribute("ctype"), "1");
  const TeCore::Mdl::Contact read = contact_form::read(bench.find("#contact-form"));
  ASSERT_EQ(read.fields.size(), 2u);
  EXPECT_EQ(read.fields[1].data.value, u"13900000003");
  EXPECT_EQ(read.fields[1].data.secondary_types,
            (std::set<int>{TeCore::Zrp::VCARD_OFFICE, TeCore::Zrp::VCARD_CELL}));

  // Removing a row deletes it; the only row of a group is emptied and kept.
  click(engine::css::select_first(rows("f-mobile")[2], "[btnid=\"405\"]"));
  EXPECT_EQ(rows("f-mobile").size(), 2u);
  type("#f-tel input[type=text]", "010-1234");
  click("#f-tel [btnid=\"405\"]");
  EXPECT_EQ(row_values("f-tel"), (std::vector<std::string>{""}));
}

// A contact the core's copy of the book does not hold yet (the book still on
// its way) leaves the form unshown rather than empty for a save to write
// back; once the book is in, the same pick shows it.
TEST_F(ContactEditorTest, AContactNotYetInTheCoreCopyLeavesTheFormUnshownUntilItArrives) {
  const std::int32_t shown_before = put({0, u"孙", u"七", u"", u"", {field(8, {6}, u"13900000007")}});
  pick(shown_before);
  ASSERT_TRUE(shown("#contact-form"));
  model::Contact arriving{0, u"钱", u"六", u"", u"", {field(8, {6}, u"13900000006")}};
  std::int32_t id = 0;
  bench.core().model().change(account, [&](model::Account& a) { id = a.address_book.put_contact(arriving); });

  pick(id);
  EXPECT_TRUE(shown(".select-reminder"));
  EXPECT_FALSE(shown("#contact-form"));
  EXPECT_EQ(editor().current_id(), -1);
  EXPECT_FALSE(editor().modified());

  ASSERT_TRUE(bench.load_contact(id));
  pick(id);
  EXPECT_TRUE(shown("#contact-form"));
  EXPECT_EQ(editor().current_id(), id);
  EXPECT_EQ(value("#f-lastname"), "钱");
  EXPECT_EQ(row_values("f-mobile"), (std::vector<std::string>{"13900000006"}));
}

TEST_F(ContactEditorTest, OfficeMobileIsStoredAsCellAndOfficeAndReadsBack) {
  const std::int32_t id = put({0, u"孙", u"四", u"", u"", {field(8, {6}, u"13900000004", u"手机")}});
  pick(id);
  Element select = bench.find("#f-mobile select");
  choose(select, 2);
  EXPECT_TRUE(editor().modified());
  bench.page().key(bench.find("#f-lastname"), ev::kVkEnter);  // form-ex clicks the save button
  settle();
  const auto contact = stored(id);
  ASSERT_TRUE(contact);
  ASSERT_EQ(contact->fields.size(), 1u);
  EXPECT_EQ(contact->fields[0].secondary_types, (std::vector<int>{1, 6}));
  EXPECT_EQ(contact->fields[0].text, u"手机");  // the field's own label stays

  pick(1);
  pick(id);
  // The select's value is a number, so the kind survives the round trip.
  EXPECT_EQ(engine::controls::get_value(bench.find("#f-mobile select")), ev::Value(std::int64_t{2}));
  EXPECT_EQ(bench.attribute("#f-mobile select", "ctype"), "1");
}

// A press on a field's kind, on its text or on its arrow, drops the list of
// kinds at the select, framed and painted over the form; a press on a kind
// chooses it and closes the list.
TEST_F(ContactEditorTest, APressOnAFieldKindDropsItsListAndAPressChooses) {
  const std::int32_t id = put({0, u"周", u"五", u"", u"", {field(8, {}, u"13900000005", u"手机")}});
  pick(id);
  auto& view = bench.page().view();
  const Element select = bench.find("#f-mobile select");
  const Element list = engine::css::select_first(select, ":root > popup");
  ASSERT_TRUE(list.is_valid());
  const auto box_of = [&](const Element& e) { return view.layout().box(e).value_or(engine::layout::Rect{}); };
  const auto press = [&](int x, int y) {
    engine::testing::mouse_at(view, ev::kMouseDown, x, y, ev::kMainButton);
    engine::testing::mouse_at(view, ev::kMouseUp, x, y, 0);
    bench.pump();
  };
  const engine::layout::Rect shut = box_of(select);
  for (const int x : {shut.x + 8, shut.right() - 6}) {  // the text, the arrow
    SCOPED_TRACE(x);
    press(x, shut.y + shut.height / 2);
    ASSERT_TRUE(view.is_popup_shown(list)) << "no list dropped";
    const engine::layout::Rect shown = box_of(list);
    EXPECT_EQ(shown.x, shut.x);
    EXPECT_EQ(shown.y, shut.bottom()) << "the list stands at the select";
    const auto options = engine::css::select_all(list, "option");
    ASSERT_EQ(options.size(), 3u);
    const engine::layout::Rect office = box_of(options[2]);
    EXPECT_GT(office.y, box_of(options[1]).y) << "one kind a line";
    const testing::painted_image image(engine::paint::render_to_png(view, 760, 620));
    EXPECT_TRUE(image.shows(office.right() - 4, office.y + office.height / 2, 0xffffff)) << "no background";
    EXPECT_FALSE(image.shows(shown.x, office.y + office.height / 2, 0xffffff)) << "no frame at the left";
    EXPECT_FALSE(image.shows(office.right() - 4, shown.bottom() - 1, 0xffffff)) << "no frame at the bottom";
    press(office.x + 6, office.y + office.height / 2);
    EXPECT_FALSE(view.is_popup_shown(list));
    EXPECT_EQ(engine::controls::get_value(select), ev::Value(std::int64_t{2}));
    EXPECT_EQ(select.attribute("ctype"), "1");
    EXPECT_TRUE(editor().modified());
    choose(select, 0);
  }
}

TEST_F(ContactEditorTest, SavingKeepsFaxOtherAndSecondCompanyAndJoinsNotes) {
  const std::u16string first_company = model::pack_records({u"甲公司", u"经理"});
  const std::u16string second_company = model::pack_records({u"乙公司", u"顾问"});
  const std::u16string address =
      model::pack_records({u"", u"", u"和平路1号", u"100000", u"北京", u"北京", u"中国"});
  model::Contact contact;
  contact.last_name = u"周";
  contact.first_name = u"五";
  contact.fields = {field(43, {}, first_company),
                    field(43, {}, second_company),
                    field(8, {6}, u"13900000005", u"手机"),
                    field(8, {4}, u"010-5555", u"传真"),
                    field(99, {}, u"其他"),
                    field(19, {}, u"第一条"),
                    field(19, {}, u"第二条"),
                    field(6, {0}, address)};
  const std::int32_t id = put(contact);
  pick(id);
  EXPECT_EQ(value("#f-company"), "甲公司");
  EXPECT_EQ(value("#f-note plaintext"), "第一条\n第二条");
  type("#f-firstname", "六");
  type("#f-company", "丙公司");
  type("#f-note plaintext", "第一条\n第二条\n\n");
  bench.core().hold_replies();
  click("[btnid=\"400\"]");
  ASSERT_TRUE(bench.core().wait_held(1));
  bench.pump();
  EXPECT_FALSE(reminder_shown()) << "nothing is saved before the service answers";
  bench.core().release_replies();
  settle();
  EXPECT_TRUE(reminder_shown());
  EXPECT_EQ(bench.text("#reminder-popup"), "周六 已保存. 恢复");
  const auto saved = stored(id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->first_name, u"六");
  std::vector<std::u16string> values;
  for (const auto& f : saved->fields) values.push_back(f.value);
  // The core orders fields by kind: mobile, fax, note, other.
  EXPECT_EQ(values,
            (std::vector<std::u16string>{model::pack_records({u"丙公司", u"经理"}), second_company,
                                         u"13900000005", u"010-5555", address, u"第一条\n第二条", u"其他"}));
  EXPECT_EQ(saved->fields[3].text, u"传真");

  // Undo puts the values before the save back, at the service and in the form.
  bench.page().view().send_event(bench.find("#reminder-popup a"), ev::kHyperlinkClick);
  bench.pump();
  EXPECT_EQ(value("#f-firstname"), "五");
  EXPECT_FALSE(reminder_shown());
  settle();
  EXPECT_EQ(stored(id)->first_name, u"五");
  values.clear();
  const auto restored = stored(id);
  for (const auto& f : restored->fields) values.push_back(f.value);
  EXPECT_EQ(values, (std::vector<std::u16string>{first_company, second_company, u"13900000005", u"010-5555",
                                                 address, u"第一条", u"第二条", u"其他"}));
}

TEST_F(ContactEditorTest, SwitchingWithEditsAsksAndNoKeepsTheStoredContact) {
  pick(1);
  const std::u16string name = stored(1)->display_name;
  type("#f-firstname", "改过");
  pick(2);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, u"已经修改了 " + name + u". 保存修改?");
  EXPECT_EQ(questions[0].caption, u"保存修改");
  EXPECT_EQ(editor().current_id(), 2);
  EXPECT_EQ(stored(1)->display_name, name);

  // A new contact being typed is asked about too.
  click("#contacts-panel [btnid=\"402\"]");
  EXPECT_EQ(editor().current_id(), 0);
  type("#f-lastname", "新");
  pick(3);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].text, u"已经修改了 新. 保存修改?");
  EXPECT_EQ(editor().current_id(), 3);
}

// Disabled: going offline on the bench now waits on its reconnect clock (to be moved onto it).
TEST_F(ContactEditorTest, OfflineSaveAndDeleteOnlyTellAndYesKeepsTheForm) {
  pick(1);
  type("#f-firstname", "离线");
  go_offline();
  click("[btnid=\"400\"]");
  click("[btnid=\"403\"]");
  ASSERT_EQ(boxes.asked().size(), 2u);
  for (const auto& asked : boxes.asked()) {
    EXPECT_EQ(asked.request.text, "没有网络连接.");
    EXPECT_EQ(asked.request.caption, "没有网络连接.");
  }
  EXPECT_TRUE(questions.empty()) << "delete asks nothing offline";

  // Yes to the prompt: the save is refused, so the form stays and the list
  // gets its row back.
  answers.push_back(true);
  pick(2);
  EXPECT_EQ(editor().current_id(), 1);
  EXPECT_EQ(value("#f-firstname"), "离线");
  EXPECT_TRUE(editor().modified());
  EXPECT_EQ(log.selected, (std::vector<int>{1}));
  EXPECT_EQ(stored(1)->first_name, u"涛");
  // The list gives the row back and announces it: the edits stay, unasked.
  pick(1);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(value("#f-firstname"), "离线");
}

TEST_F(ContactEditorTest, NewContactShowsTheMaskUntilTheCoreReportsIt) {
  bench.page().view().send_event(bench.find("body"), EV_NEW_CONTACT);
  bench.pump();
  EXPECT_EQ(editor().current_id(), 0);
  EXPECT_TRUE(shown("#contact-form"));
  EXPECT_EQ(bench.page().view().focus(), bench.find("#f-lastname"));
  type("#f-lastname", "<b>钱");
  type("#f-firstname", "七");
  type("#f-mobile input[type=text]", "13900000007");
  bench.core().hold_replies();
  click("[btnid=\"400\"]");
  EXPECT_TRUE(busy());
  const std::string masked = engine::paint::render_to_png(bench.page().view(), 760, 620);
  testing::keep_png(bench.page().view(), "page-1002-busy", 760, 620);
  ASSERT_TRUE(bench.core().wait_held(1));
  bench.core().release_replies();
  settle();
  EXPECT_FALSE(busy());
  EXPECT_NE(engine::paint::render_to_png(bench.page().view(), 760, 620), masked)
      << "the mask is painted away";
  const auto created = stored_named(u"<b>钱", u"七");
  ASSERT_TRUE(created);
  EXPECT_EQ(editor().current_id(), created->id);
  // The new form let go of the row shown before (0), then the list selects the new one.
  EXPECT_EQ(log.selected, (std::vector<int>{0, created->id}));
  EXPECT_EQ(bench.text("#contact-list [role=option]:checked"), "<b>钱七") << "the list shows and selects it";
  EXPECT_EQ(value("#f-mobile input[type=text]"), "13900000007");

  // Deleting asks, then shows the name (escaped) with the undo link, which
  // creates the contact again. Edits made before are dropped with it.
  type("#f-firstname", "八");
  answers.push_back(true);
  click("[btnid=\"403\"]");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, u"确定删除 <b>钱七?");
  EXPECT_EQ(bench.text("#reminder-popup"), "<b>钱七 已删除. 恢复");
  EXPECT_FALSE(editor().modified());
  settle();
  EXPECT_FALSE(stored(created->id));
  // The list gave up the row and announced its next contact, which the form shows.
  EXPECT_NE(bench.text("#contact-list [role=option]:checked"), "<b>钱七");
  EXPECT_GT(editor().current_id(), 0);
  EXPECT_NE(editor().current_id(), created->id);
  pick(1);
  EXPECT_EQ(questions.size(), 1u) << "the deleted contact is not offered for saving";
  bench.page().view().send_event(bench.find("#reminder-popup a"), ev::kHyperlinkClick);
  bench.pump();
  settle();
  // Back in the book, whatever id the service gave it: a restore that
  // reaches it before the deletion's report reached the core keeps the old one.
  const auto again = stored_named(u"<b>钱", u"七");
  ASSERT_TRUE(again);
  EXPECT_EQ(editor().current_id(), again->id);
  EXPECT_EQ(bench.text("#contact-list [role=option]:checked"), "<b>钱七");
  EXPECT_FALSE(busy());
}

TEST_F(ContactEditorTest, AnUnansweredOrFailedInsertEndsTheMaskWithTheError) {
  click("#contacts-panel [btnid=\"402\"]");
  type("#f-lastname", "吴");
  bench.core().hold_replies();
  click("[btnid=\"400\"]");
  ASSERT_TRUE(bench.core().wait_held(1));
  EXPECT_TRUE(busy());
  bench.advance(contact_edit_ctrl::kWriteTimeoutMs);
  EXPECT_FALSE(busy());
  EXPECT_EQ(bench.text("#reminder-popup"), "网络错误");
  EXPECT_TRUE(editor().modified()) << "what was typed can be saved again";
  bench.core().release_replies();
  settle();

  bench.core().service().push_command_reply(TeCore::Zrp::Cmd::CONTACT_ADD_OR_MOD,
                                            kilvo::dev::Reply::octets("not a frame"));
  click("[btnid=\"400\"]");
  settle();
  EXPECT_FALSE(busy());
  EXPECT_EQ(bench.text("#reminder-popup"), "网络错误");
  EXPECT_EQ(value("#f-lastname"), "吴");
}

TEST_F(ContactEditorTest, ManagerRequestsReachTheListAndCancelDropsTheEdits) {
  Element body = bench.find("body");
  bench.page().view().send_event(body, EV_EDIT_CONTACT, 5);
  bench.pump();
  EXPECT_EQ(log.selected, (std::vector<int>{5}));
  pick(5);
  const std::string first = value("#f-firstname");
  type("#f-firstname", "取消我");
  click("[btnid=\"401\"]");
  EXPECT_EQ(value("#f-firstname"), first);
  EXPECT_FALSE(editor().modified());
  EXPECT_EQ(bench.attribute(".action-bar", "on"), "");

  bench.page().view().send_event(body, EV_NEW_CONTACT);
  bench.pump();
  EXPECT_EQ(editor().current_id(), 0);
  EXPECT_EQ(value("#f-firstname"), "");
  // Cancelling a new contact goes back to the hint; delete does the same
  // and deletes nothing (the list's current contact is not the form's).
  click("[btnid=\"401\"]");
  EXPECT_TRUE(shown(".select-reminder"));
  bench.page().view().send_event(body, EV_NEW_CONTACT);
  bench.pump();
  click("[btnid=\"403\"]");
  EXPECT_TRUE(shown(".select-reminder"));
  EXPECT_TRUE(questions.empty());
  settle();
  EXPECT_TRUE(stored(5));
}

// The phone's acknowledgement and the end of a contact synchronisation end
// the mask too.
TEST_F(ContactEditorTest, AcknowledgementAndFinishedSyncEndTheMask) {
  TeCore::Zrp::ZRPContactSyncStatus running, finished;
  running.synced = 10;
  running.remaining = 5;
  const std::vector<std::function<void()>> enders = {
      [&] {
        bench.signals().signal_zrp_ack(TeCore::Svc::ZRP_ACKNOWLEDGED, TeCore::Svc::SignalManager::ZRP_ACK_OK);
      },
      [&] { bench.signals().signalContactChanged(TeCore::Svc::CONTACT_SYNC_STATUS, finished); }};
  bench.core().hold_replies();
  for (const auto& end : enders) {
    click("#contacts-panel [btnid=\"402\"]");
    type("#f-lastname", "郑");
    click("[btnid=\"400\"]");
    ASSERT_TRUE(busy());
    bench.signals().signalContactChanged(TeCore::Svc::CONTACT_SYNC_STATUS, running);
    bench.pump();
    EXPECT_TRUE(busy()) << "a synchronisation still under way keeps it";
    end();
    bench.pump();
    EXPECT_FALSE(busy());
  }
  bench.core().release_replies();
}

TEST_F(ContactEditorTest, AContactAddedElsewhereLeavesTheFormAlone) {
  pick(2);
  type("#f-firstname", "编辑中");
  TeCore::Mdl::Contact other;
  other.id = 900;
  other.last_name = u"外";
  bench.signals().signalContactChanged(TeCore::Svc::CONTACT_ADDED, other);
  bench.pump();
  EXPECT_EQ(editor().current_id(), 2);
  EXPECT_EQ(value("#f-firstname"), "编辑中");
  EXPECT_TRUE(log.selected.empty());
}

// A deleted contact restored while a search stands comes back into the
// list of matches at once, current.
// Known fault, kept visible: since searches answer from a worker, the
// contact restored by the reminder's undo does not reach the matches of the
// search still typed. Enable again with the mend.
TEST_F(ContactEditorTest, DISABLED_ARestoredContactShowsInTheSearchStillTyped) {
  model::Contact peacock;
  peacock.last_name = u"孔";
  peacock.first_name = u"雀翎";
  peacock.pinyin = u"kong que ling";
  peacock.fields = {field(8, {6}, u"13900000099")};
  const std::int32_t id = put(peacock);
  settle();
  const auto shown_rows = [this] {
    std::vector<std::string> texts;
    for (const Element& row : bench.page().find_all("#contact-list [role=option]"))
      texts.push_back(row.text());
    return texts;
  };
  std::u16string text = u"孔雀";
  bench.page().view().send_event(bench.find("#contact-list"), EV_RESULT_PICKED,
                                 reinterpret_cast<std::uintptr_t>(&text));
  settle();
  ASSERT_EQ(shown_rows(), (std::vector<std::string>{"孔雀翎"}));
  ASSERT_EQ(editor().current_id(), id);

  answers.push_back(true);
  click("[btnid=\"403\"]");
  settle();
  ASSERT_FALSE(stored(id));
  EXPECT_TRUE(shown_rows().empty());
  bench.page().view().send_event(bench.find("#reminder-popup a"), ev::kHyperlinkClick);
  bench.pump();
  settle();
  EXPECT_EQ(shown_rows(), (std::vector<std::string>{"孔雀翎"})) << "the search was not typed again";
  EXPECT_EQ(bench.text("#contact-list [role=option]:checked"), "孔雀翎");
}

// Editing and deleting have their buttons beside the form; the list's rows
// offer no menu that nothing would answer.
TEST_F(ContactEditorTest, ListRowsOfferNoMenu) {
  settle();
  const auto rows = bench.page().find_all("#contact-list [role=option]");
  ASSERT_FALSE(rows.empty());
  bench.page().view().mouse(ev::kMouseDown, rows[0], ev::kPropButton);
  bench.page().view().mouse(ev::kMouseUp, rows[0], ev::kPropButton);
  bench.pump();
  EXPECT_TRUE(bench.page().view().shown_popups().empty()) << "a menu opened on a list row";
}

// A new contact's form is no row's: the row shown before is no longer
// marked, in the list's state or on the screen.
TEST_F(ContactEditorTest, ANewContactLeavesNoRowMarked) {
  settle();
  const auto rows = bench.page().find_all("#contact-list [role=option]");
  ASSERT_GE(rows.size(), 2u);
  bench.page().view().mouse(ev::kMouseDown, rows[1], ev::kMainButton);
  bench.page().view().mouse(ev::kMouseUp, rows[1], ev::kMainButton);
  settle();
  const Element marked = bench.page().find("#contact-list [role=option]:checked");
  ASSERT_TRUE(marked.is_valid());
  const auto box =
      bench.page().view().layout().box(marked, engine::layout::BoxArea::border, engine::layout::Origin::root);
  ASSERT_TRUE(box);
  const auto marked_colour = [&] {
    testing::painted_image image(engine::paint::render_to_png(bench.page().view(), 760, 620));
    return image.shows(box->x + 2, box->y + box->height / 2, 0xdde8f5, 4);
  };
  ASSERT_TRUE(marked_colour());
  click("#contacts-panel [btnid=\"402\"]");
  settle();
  EXPECT_EQ(editor().current_id(), 0);
  EXPECT_TRUE(bench.page().find_all("#contact-list [role=option]:checked").empty());
  EXPECT_FALSE(marked_colour()) << "the row is still painted as the current one";
}

TEST_F(ContactEditorTest, TheFormIsPaintedBesideTheList) {
  settle();  // the list beside the form shows its rows
  pick(3);
  const std::string unmodified = engine::paint::render_to_png(bench.page().view(), 760, 620);
  click("#f-email [btnid=\"404\"]");
  testing::keep_png(bench.page().view(), "page-1002-editing", 760, 620);
  EXPECT_NE(engine::paint::render_to_png(bench.page().view(), 760, 620), unmodified)
      << "the save bar and the new row are painted";
  auto& layout = bench.page().view().layout();
  const auto list = layout.box(bench.find("#contact-list"));
  const auto form = layout.box(bench.find("#contact-form"));
  ASSERT_TRUE(list && form);
  EXPECT_LT(list->x + list->width, form->x + 2) << "the list is left of the form";
  EXPECT_GT(form->width, 300);
  EXPECT_TRUE(bench.page().view().style_engine() != nullptr);
}

}  // namespace
}  // namespace TeGui
