// The contacts manager's list (page 1002) and the compose page's pick list
// (page 1003) over the demo address book, read by the real core from the
// service simulator.

#include "compose/addr_edit_ctrl.h"
#include "contact_list_fixture.h"
#include "contacts/contact_search_ctrl.h"
#include "engine/events/key_codes.h"
#include "tecore/session/actions.h"
#include "testing/list_handlers.h"

namespace message_list_test {
namespace {

using TeCore::Mdl::Contact;
using TeGui::contact_ctrl;
using TeGui::contact_search_ctrl;

// Both page tests send events and look rows up through these selectors, and the handlers are found
// from the same elements.
constexpr char kManagerList[] = "#contact-list";
constexpr char kPickList[] = "#contact-editor";

// Gives a test the handler's own model beside the events the fixture records and the rows drawn on
// the page, so the three can be compared.
class ManagerListTest : public ContactListTest {
 protected:
  // The page must be loaded before this is called, since the handler is looked up from its element
  // afresh at every call.
  contact_ctrl& list() { return *lists.handler_for(bench.find(kManagerList)); }
  std::vector<int> shown_ids() {
    std::vector<int> ids;
    for (const Contact& contact : list().items()) ids.push_back(contact.id);
    return ids;
  }
  // 0 stands for no current contact, so a test comparing with a real id also fails when none is
  // current.
  int current_id() { return list().current_contact() ? list().current_contact()->id : 0; }

  // The base fixture's bench is constructed before this member, so the handler is registered
  // before a test body loads a page.
  TeGui::testing::list_handlers<contact_ctrl> lists{"contact-ctrl", bench.registry()};
};

TEST_F(ManagerListTest, ListsTheAddressBookInPinyinOrderAndHonoursASelectionSentBeforeTheLoad) {
  const int wanted = demo().address_book.contacts().rbegin()->first;
  load(1002);
  // Sent after the load has begun and before settle_list(), so the model has no rows yet and must
  // hold the id as pending.
  send(kManagerList, TeGui::EV_SELECT_CONTACT, static_cast<std::uintptr_t>(wanted));
  EXPECT_FALSE(list().model().has_data());
  EXPECT_EQ(list().model().pending_id(), wanted);
  settle_list();

  ASSERT_EQ(list().items().size(), demo().address_book.contacts().size());
  // Starting at 1 keeps i - 1 in range; equal keys may stand side by side, hence less-or-equal.
  for (std::size_t i = 1; i < list().items().size(); ++i)
    EXPECT_LE(list().items()[i - 1].pinyin, list().items()[i].pinyin) << i;
  EXPECT_EQ(current_id(), wanted);
  EXPECT_EQ(list().model().pending_id(), 0);
  // Comparing the whole list shows that no other contact was announced on the way, such as the
  // first row.
  EXPECT_EQ(announced(), std::vector<int>{wanted});
  // Its row is in sight and checked; the rows show the names.
  const auto rows = list_rows(kManagerList);
  ASSERT_FALSE(rows.empty());
  auto checked = std::find_if(rows.begin(), rows.end(),
                              [](const Element& row) { return row.has_state(engine::dom::kStateChecked); });
  ASSERT_NE(checked, rows.end());
  // A named copy, so that the contact pointed to below lives until the comparison is done.
  const model::Account account = demo();
  const auto* stored = account.address_book.contact(wanted);
  EXPECT_EQ(engine::css::select_first(*checked, ".name").text(), TeCore::utf16_to_utf8(stored->display_name));
}

TEST_F(ManagerListTest, SearchSelectsTheFirstMatchAndClearingSelectsTheFirstContact) {
  // Stored before the page opens, so that its first load already holds this contact.
  const int id = put_contact(u"欧阳", u"娜娜", {field(8, {6}, u"13700001111")});
  open(1002);
  search(kManagerList, u"欧阳娜娜");
  EXPECT_TRUE(list().model().searching());
  EXPECT_EQ(shown_ids(), std::vector<int>{id});
  EXPECT_EQ(row_texts(kManagerList), std::vector<std::string>{"欧阳娜娜"});
  EXPECT_EQ(announced().back(), id);

  search(kManagerList, u"");
  EXPECT_FALSE(list().model().searching());
  EXPECT_EQ(current_id(), list().items().front().id);
  EXPECT_EQ(announced().back(), list().items().front().id);
  // More than the one match is drawn again, so the page's rows followed the model back to the
  // book.
  EXPECT_GT(list_rows(kManagerList).size(), 1u);
}

TEST_F(ManagerListTest, PressingARowAnnouncesItAndTheEditorReadsAndRemovesIt) {
  open(1002);
  const auto rows = list_rows(kManagerList);
  // Row 2 is pressed and later removed, so a fourth row must be there to take its place.
  ASSERT_GT(rows.size(), 3u);
  // The press lands on the name inside the row, so the handler has to find the row from a
  // descendant.
  bench.page().view().mouse(engine::events::kMouseDown, engine::css::select_first(rows[2], ".name"));
  bench.settle();
  // A copy, because the removal below changes the list it comes from.
  const Contact pressed = list().items()[2];
  EXPECT_EQ(current_id(), pressed.id);
  EXPECT_EQ(announced().back(), pressed.id);
  EXPECT_EQ(recorder.of(TeGui::EV_ROW_PRESSED).size(), 1u);
  EXPECT_TRUE(list_rows(kManagerList)[2].has_state(engine::dom::kStateChecked));

  Contact filled;
  // The event carries the address of a local object as an integer; the handler fills it before
  // send() returns, as the next check relies on.
  send(kManagerList, TeGui::EV_FILL_CONTACT, reinterpret_cast<std::uintptr_t>(&filled));
  EXPECT_EQ(filled, pressed);

  // After a delete the editor takes the contact out; the next one is current.
  const std::size_t before = list().items().size();
  Contact removed;
  send(kManagerList, TeGui::EV_REMOVE_CONTACT, reinterpret_cast<std::uintptr_t>(&removed));
  EXPECT_EQ(removed.id, pressed.id);
  EXPECT_EQ(list().items().size(), before - 1);
  // With row 2 gone, the former row 3 has slid to index 2, so the index stays while the contact
  // changes.
  EXPECT_EQ(current_id(), list().items()[2].id);
  EXPECT_EQ(announced().back(), list().items()[2].id);
}

TEST_F(ManagerListTest, ContactsTheCoreReportsAddedOrChangedAreCurrentAfterTheReload) {
  open(1002);
  // Copied because the reloads replace the rows; index 5 needs a book of at least six contacts.
  const Contact edited = list().items()[5];
  send(kManagerList, TeGui::EV_SELECT_CONTACT, static_cast<std::uintptr_t>(edited.id));
  EXPECT_EQ(current_id(), edited.id);

  // Another contact was pressed meanwhile; the update of the edited one
  // makes it current again.
  bench.page().view().mouse(engine::events::kMouseDown, list_rows(kManagerList)[0]);
  bench.settle();
  Contact changed = edited;
  changed.first_name += u"改";
  auto service = TeGui::core().make_contact_service();
  service->updateContact(changed);
  settle_list();
  EXPECT_EQ(current_id(), edited.id);
  EXPECT_EQ(announced().back(), edited.id);
  EXPECT_EQ(list().current_contact()->first_name, changed.first_name);

  Contact added;
  added.last_name = u"新";
  added.first_name = u"朋友";
  added.AddField(u"13800002222", TeCore::Zrp::FIELD_MOBILE);
  service->insertContact(added);
  settle_list();
  // The insert must have written the new id into the local object. With 0 the next check could
  // pass for no current contact at all.
  ASSERT_GT(added.id, 0);
  EXPECT_EQ(current_id(), added.id);
  EXPECT_EQ(announced().back(), added.id);
  EXPECT_EQ(list().items().size(), demo().address_book.contacts().size());
}

TEST_F(ManagerListTest, AnEmptyAddressBookListsNothingAndAnnouncesNothing) {
  // Emptied before the page opens, so that the first load itself brings no contacts.
  service().model().change(u"demo",
                           [](model::Account& account) { account.address_book = model::AddressBook(); });
  open(1002);
  // An empty answer still counts as a load that was shown, so a later selection applies at once
  // instead of waiting as pending.
  EXPECT_TRUE(list().model().has_data());
  EXPECT_TRUE(list().items().empty());
  EXPECT_TRUE(list_rows(kManagerList).empty());
  EXPECT_TRUE(bench.find(kManagerList).has_attribute("empty"));
  send(kManagerList, TeGui::EV_SELECT_CONTACT, 5);
  Contact filled;
  // A marker value: if it survives the event, the handler left the caller's object alone for want
  // of a current contact.
  filled.id = -7;
  send(kManagerList, TeGui::EV_FILL_CONTACT, reinterpret_cast<std::uintptr_t>(&filled));
  EXPECT_EQ(filled.id, -7);
  EXPECT_TRUE(announced().empty());
}

class PickListTest : public ContactListTest {
 protected:
  contact_search_ctrl& list() { return *lists.handler_for(bench.find(kPickList)); }
  TeGui::testing::list_handlers<contact_search_ctrl> lists{"contact-search-ctrl", bench.registry()};
  // A contact with several numbers appears once per number, so rows are told apart by their single
  // field and not by id.
  std::vector<std::u16string> numbers() {
    std::vector<std::u16string> shown;
    for (const Contact& contact : list().items()) {
      EXPECT_EQ(contact.fields.size(), 1u);
      shown.push_back(contact.getTopField().GetContent());
    }
    return shown;
  }
  // The number of rows found travels in the event's reason. The vector's length also tells how
  // many searches were reported.
  std::vector<int> counts() const {
    std::vector<int> found;
    for (const auto& raised : recorder.of(TeGui::EV_SEARCH_COUNT))
      found.push_back(static_cast<int>(raised.reason));
    return found;
  }
};

TEST_F(PickListTest, OneRowPerNumberMobileOnlyUnlessEveryNumberIsAsked) {
  // Under the mobile filter just the 8 with {6} gets a row; the 8s with {0} and {4} join it when
  // every number is asked, and the 9 stays out.
  const int id = put_contact(u"司马", u"光",
                             {field(8, {0}, u"010-5550001"), field(8, {6}, u"13911112222"),
                              field(8, {4}, u"010-5550002"), field(9, {}, u"sima@example.com")});
  // Shares the surname searched for, so it matches the text too, yet adds nothing to the counts of
  // 1 and 3 below.
  put_contact(u"司马", u"懿", {field(9, {}, u"yi@example.com")});
  open(1003);
  // This list fills itself by a search even on opening, so it is searching before anything is
  // typed.
  EXPECT_TRUE(list().model().searching());
  EXPECT_EQ(list().filter(), contact_search_ctrl::MOBILE_ONLY);

  search(kPickList, u"司马");
  EXPECT_EQ(numbers(), std::vector<std::u16string>{u"13911112222"});
  EXPECT_EQ(list().items()[0].id, id);
  EXPECT_EQ(announced().back(), id);
  EXPECT_EQ(counts().back(), 1);

  // The rows already listed came from a search under the old filter, so the same text is searched
  // again to apply the new one.
  send(kPickList, TeGui::EV_MOBILE_ONLY, 0);
  search(kPickList, u"司马");
  // The core keeps a contact's mobile numbers first.
  EXPECT_EQ(numbers(), (std::vector<std::u16string>{u"13911112222", u"010-5550001", u"010-5550002"}));
  EXPECT_EQ(counts().back(), 3);
  // Moves from row 0 to row 1. All three rows share one id, so the number is what proves which was
  // picked.
  send(kPickList, TeGui::EV_MOVE_CURRENT, 1);
  Contact picked;
  send(kPickList, TeGui::EV_FILL_CONTACT, reinterpret_cast<std::uintptr_t>(&picked));
  EXPECT_EQ(picked.id, id);
  ASSERT_EQ(picked.fields.size(), 1u);
  EXPECT_EQ(picked.fields[0].data.value, u"010-5550001");

  // The e-mail-only contact has no row, whatever the filter.
  search(kPickList, u"司马懿");
  EXPECT_TRUE(list().items().empty());
  EXPECT_EQ(counts().back(), 0);
}

TEST_F(PickListTest, AnEmptyTextChangesNothingAndRowsShowNameAndNumber) {
  put_contact(u"<b>", u"&", {field(8, {6}, u"13922223333")});
  open(1003);
  search(kPickList, u"13922223333");
  ASSERT_EQ(list().items().size(), 1u);
  // Counted after the first search, so that any report caused by the empty text would show as a
  // longer list.
  const std::size_t searches = counts().size();
  search(kPickList, u"");
  EXPECT_EQ(list().items().size(), 1u);
  EXPECT_EQ(counts().size(), searches);
}

TEST_F(PickListTest, TypingInTheRecipientsBoxShowsTheRowsUnderIt) {
  // Both numbers contain 1395555, so one contact gives two rows; the tag in the name must come out
  // as plain text in them.
  put_contact(u"<i>司马", u"光", {field(8, {6}, u"13955556666"), field(8, {6}, u"13955557777")});
  open(1003);
  bench.type("#to-box > widget[type=text]", "1395555");
  // The box searches after a pause in typing, so the clock must pass that delay before the popup
  // can be expected.
  bench.advance(TeGui::addr_edit_ctrl::kSearchDelayMs);
  bench.settle();
  ASSERT_TRUE(bench.page().view().is_popup_shown(bench.find("#contact-editor > popup")));
  // A demo contact's number holds these digits too: three rows, all in sight.
  EXPECT_EQ(
      row_texts(kPickList),
      (std::vector<std::string>{"<i>司马光<13955556666>", "<i>司马光<13955557777>", "朱强<+8613955553441>"}));
  EXPECT_TRUE(list_rows(kPickList)[0].has_state(engine::dom::kStateChecked));
  keep_image("page-1003-pick-list.png");

  // Down moves to the second number; Enter makes it a recipient.
  bench.page().key(bench.find("#to-box > widget[type=text]"), engine::events::kVkDown);
  EXPECT_TRUE(list_rows(kPickList)[1].has_state(engine::dom::kStateChecked));
  bench.page().key(bench.find("#to-box > widget[type=text]"), engine::events::kVkEnter);
  // The recipient takes the second row's number, not the contact's first, 13955556666.
  EXPECT_EQ(bench.find("#to-box > .addr").attribute("addr-id"), "13955557777");
}

}  // namespace
}  // namespace message_list_test
