// The quick contact entry of page 1001 with the real core against the
// service simulator: a new contact from the dialog's fields, and a number
// added to a contact picked in the address book.

#include <set>

#include "compose/contact_quick_entry.h"
#include "devservice/reply.h"
#include "engine/controls/controls.h"
#include "engine/css/style_engine.h"
#include "engine/paint/render.h"
#include "keep_png.h"
#include "message_list_fixture.h"
#include "painted_image.h"
#include "tecore/zrp/commands.h"

namespace message_list_test {
namespace {

namespace ev = engine::events;
using TeGui::contact_quick_entry;

// Drives the quick entry dialog by sending it the events of the page and checks the outcome in its
// elements and in the account "alice" of the service's model. A test opens the page, hands the
// dialog a number with open_with, fills fields or sends a pick, and clicks a button by its btnid.
// Saves run on the core's workers, so a test waits for them before it reads the model, or pumps
// until the page shows a text. A contact needed beforehand goes into the model and is then loaded
// into the core's copy.
class QuickEntryTest : public MessageListTest {
 protected:
  Element dialog() { return bench.find("#dlg-contact-quick-entry"); }
  // The event carries the address of the parameter itself, so the string is gone once this
  // function returns. A handler that needs the number later has to copy it.
  void open_with(std::u16string number) {
    bench.page().view().send_event(dialog(), TeGui::EV_QUICK_ENTRY,
                                   reinterpret_cast<std::uintptr_t>(&number));
    bench.settle();
  }
  // Writes the control's value directly instead of typing it key by key.
  void set(std::string_view selector, std::string_view text) {
    engine::controls::set_value(bench.find(selector), std::string(text));
  }
  std::string value(std::string_view selector) { return engine::controls::value_text(bench.find(selector)); }
  // Sends the click event straight to the button instead of pressing the mouse on it, so the
  // result does not depend on where the button is laid out.
  void click(std::string_view selector) {
    Element button = bench.find(selector);
    bench.page().view().send_event(button, ev::kButtonClick, 0, button);
    bench.settle();
  }
  // Builds a contact with one phone field and returns the id the address book gives it. Call it
  // before the dialog needs the contact, since it also waits for the core's copy.
  std::int32_t put_contact(std::u16string last, std::u16string first, std::u16string number) {
    std::int32_t id = 0;
    // The callback fills id by reference and id is used right after, so this relies on change
    // running the callback before it returns.
    service().model().change(u"alice", [&](model::Account& account) {
      model::Contact contact;
      contact.last_name = std::move(last);
      contact.first_name = std::move(first);
      model::ContactField field;
      field.primary_type = 8;
      field.secondary_types = {6};
      field.text = u"手机";
      field.value = std::move(number);
      contact.fields.push_back(field);
      id = account.address_book.put_contact(contact);
    });
    // The picker lists, and the update reads, the core's copy of the book.
    EXPECT_TRUE(bench.load_contact(id)) << "contact " << id << " never reached the core's copy";
    return id;
  }
  // Returns a copy, so the caller does not depend on the account object fetched here; a null
  // contact becomes an empty optional.
  std::optional<model::Contact> stored_contact(std::int32_t id) {
    const auto account = service().model().account(u"alice");
    const model::Contact* contact = account->address_book.contact(id);
    return contact ? std::optional<model::Contact>(*contact) : std::nullopt;
  }
};

TEST_F(QuickEntryTest, OpensWithTheNumberAndANewContactTakesNumberTypeAndNote) {
  open_page();
  open_with(u"13912345678");
  EXPECT_TRUE(dialog().has_attribute("on"));
  EXPECT_EQ(value("#f-add-number"), "13912345678");
  // One number fills both panels, because the user chooses between adding and updating afterwards.
  EXPECT_EQ(value("#f-upd-number"), "13912345678");

  set("#f-add-last", "王");
  set("#f-add-first", "小明");
  set("#f-add-note", "  同事  ");
  // Called directly, before the save button is clicked, so that the contact built from the fields
  // can be compared piece by piece.
  TeCore::Mdl::Contact contact = contact_quick_entry::new_contact(dialog());
  EXPECT_EQ(contact.last_name, u"王");
  // The number comes first and the note second. The note was set with two blanks on each side and
  // arrives below without them.
  ASSERT_EQ(contact.fields.size(), 2u);
  EXPECT_EQ(contact.fields[0].data.value, u"13912345678");
  EXPECT_EQ(contact.fields[0].data.primary_type, TeCore::Zrp::VCARD_TEL);
  EXPECT_EQ(contact.fields[0].data.text, u"手机");
  // The shown "手机" is a plain mobile: no home or office type with it.
  EXPECT_EQ(contact.fields[0].data.secondary_types, (std::set<int>{TeCore::Zrp::VCARD_CELL}));
  EXPECT_EQ(contact.fields[1].data.value, u"同事");
  EXPECT_EQ(contact.fields[1].data.text, u"备注");
  EXPECT_EQ(contact.fields[1].data.primary_type, TeCore::Zrp::VCARD_NOTE);

  set("#f-add-note", "   ");
  EXPECT_EQ(contact_quick_entry::new_contact(dialog()).fields.size(), 1u);  // blanks add no note
  // Another choice in the type box changes both the label and the types: "手机" with the cell type
  // becomes "手机(O)" with office and cell.
  engine::controls::set_value(bench.find("#f-add-ctype"), std::int64_t{1});
  contact = contact_quick_entry::new_contact(dialog());
  EXPECT_EQ(contact.fields[0].data.text, u"手机(O)");
  EXPECT_EQ(contact.fields[0].data.secondary_types,
            (std::set<int>{TeCore::Zrp::VCARD_OFFICE, TeCore::Zrp::VCARD_CELL}));
  engine::controls::set_value(bench.find("#f-add-ctype"), std::int64_t{-1});

  click("[btnid=\"18\"]");
  EXPECT_FALSE(dialog().has_attribute("on"));
  EXPECT_EQ(value("#f-add-last"), "");
  // The save empties the name but leaves the number in its field.
  EXPECT_EQ(value("#f-add-number"), "13912345678");
  // The dialog closes without waiting for the service, so the model may lack the contact until the
  // workers are done.
  TeCore::Util::wait_for_workers(std::chrono::seconds(60));
  bool stored = false;
  const auto account = service().model().account(u"alice");
  // The test does not know the new contact's id, so it searches the whole book for name and number
  // together. The check for empty fields has to come before fields[0] is read.
  for (const auto& [id, c] : account->address_book.contacts())
    stored = stored || (c.last_name == u"王" && c.first_name == u"小明" && !c.fields.empty() &&
                        c.fields[0].value == u"13912345678");
  EXPECT_TRUE(stored);
}

// Clicks the update button in three situations: with nothing picked, with a pick that was dropped,
// and with a standing pick. The dialog closes in the last one.
TEST_F(QuickEntryTest, UpdateAddsTheNumberToThePickedContactOnly) {
  const std::int32_t id = put_contact(u"李", u"雷", u"13700000000");
  open_page();
  open_with(u"13911112222");

  // Nothing picked: nothing is updated, the dialog stays and says to pick
  // a contact first; a pick takes the words away.
  bench.click("[panel=panel-update]");
  Element hint = bench.find("#upd-pick-hint");
  EXPECT_FALSE(engine::css::is_visible(hint));
  click("[btnid=\"19\"]");
  EXPECT_TRUE(dialog().has_attribute("on"));
  EXPECT_TRUE(engine::css::is_visible(hint));
  EXPECT_NE(hint.text().find("选择要更新的联系人"), std::string::npos) << hint.text();
  // Bypasses the picker and sends the dialog the contact's id as the event's reason.
  bench.page().view().send_event(dialog(), TeGui::EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
  bench.settle();
  EXPECT_FALSE(engine::css::is_visible(hint));

  // Picked, then the search text retyped: the pick is gone.
  bench.page().view().send_event(dialog(), TeGui::EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
  Element search = bench.find("#quick-search-input");
  // The text of the box is not touched here; the change event alone is enough to drop the pick.
  bench.page().view().send_event(search, ev::kEditValueChanged, 0, search);
  click("[btnid=\"19\"]");
  EXPECT_TRUE(dialog().has_attribute("on"));

  // Picks once more, because the change event above dropped the earlier pick.
  bench.page().view().send_event(dialog(), TeGui::EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
  click("[btnid=\"19\"]");
  EXPECT_FALSE(dialog().has_attribute("on"));
  TeCore::Util::wait_for_workers(std::chrono::seconds(60));
  const auto contact = stored_contact(id);
  ASSERT_TRUE(contact);
  // The new number is appended behind the old one. A count of 1 would mean that it had replaced
  // the existing field.
  ASSERT_EQ(contact->fields.size(), 2u);
  EXPECT_EQ(contact->fields[0].value, u"13700000000");
  EXPECT_EQ(contact->fields[1].value, u"13911112222");
}

// A save the service's answer fails (a reply that is no frame) is not a
// silent loss: the page's notification bar says so, for an update and for
// a new contact.
TEST_F(QuickEntryTest, AFailedSaveIsToldInTheNotificationBar) {
  const std::int32_t id = put_contact(u"李", u"雷", u"13700000000");
  open_page();
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "update" : "new contact");
    open_with(u"13911112222");
    if (update) {
      bench.page().view().send_event(dialog(), TeGui::EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
      bench.pump();
    }
    // Without this, the notice of the first round could still satisfy the text check of the
    // second.
    bench.page().view().send_event(bench.find("#notifier"), TeGui::EV_NOTIFY_HIDE);
    // Queued before the click, so that the bad answer is already waiting when the save sends its
    // command.
    service().push_command_reply(TeCore::Zrp::Cmd::CONTACT_ADD_OR_MOD,
                                 kilvo::dev::Reply::octets("not a frame"));
    click(update ? "#panel-update [btnid=\"19\"]" : "#panel-add [btnid=\"18\"]");
    // The dialog closes although this save will fail, so the failure has to be told elsewhere on
    // the page.
    EXPECT_FALSE(dialog().has_attribute("on"));
    EXPECT_TRUE(bench.pump_until([&] {
      return bench.text("#notifier").find("网络错误") != std::string::npos;
    })) << bench.text("#notifier");
  }
}

// Laid out as a window: tabs framed apart, one panel at a time, framed
// buttons with the default one filled, all checked on the painted page.
TEST_F(QuickEntryTest, TheDialogShowsOnePanelWithFramedTabsAndButtons) {
  // The same size as the pictures rendered below, so that layout positions and pixels agree.
  open_page({420, 640});
  open_with(u"13912345678");
  auto& view = bench.page().view();
  // Border boxes measured from the root can be used directly as pixel positions in the rendered
  // page.
  const auto box = [&](const char* selector) {
    return view.layout().box(bench.find(selector), engine::layout::BoxArea::border,
                             engine::layout::Origin::root);
  };
  EXPECT_TRUE(engine::css::is_visible(bench.find("#panel-add")));
  EXPECT_FALSE(engine::css::is_visible(bench.find("#panel-update")));
  const auto first_tab = box("[panel=panel-add]"), second_tab = box("[panel=panel-update]");
  const auto save = box("#panel-add [btnid=\"18\"]"), cancel = box("#panel-add [btnid=\"52\"]");
  // The boxes are dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(first_tab && second_tab && save && cancel);
  TeGui::testing::keep_png(view, "quick-entry", 420, 640);
  const std::string png = engine::paint::render_to_png(view, 420, 640);
  // The image keeps a reference to the string, which is why the PNG has a variable of its own
  // declared before it.
  TeGui::testing::painted_image image(png);
  ASSERT_TRUE(image.ok());
  // The two frame colours differ by 2 in blue (0xd4 and 0xd2), well inside the tolerance of 12 in
  // shows. The checks therefore tell a frame from its surroundings, not one frame colour from the
  // other.
  constexpr std::uint32_t kTabFrame = 0xb8c4d4, kButtonFrame = 0xb8c4d2, kDefaultFill = 0x3a7bd5;
  EXPECT_TRUE(image.shows(second_tab->x, second_tab->y + second_tab->height / 2, kTabFrame))
      << std::hex << image.rgb(second_tab->x, second_tab->y + second_tab->height / 2);
  // Three pixels in from the left edge, because this looks for the button's fill; the frame checks
  // sample x itself.
  EXPECT_TRUE(image.shows(save->x + 3, save->y + save->height / 2, kDefaultFill))
      << std::hex << image.rgb(save->x + 3, save->y + save->height / 2);
  EXPECT_TRUE(image.shows(cancel->x, cancel->y + cancel->height / 2, kButtonFrame))
      << std::hex << image.rgb(cancel->x, cancel->y + cancel->height / 2);

  bench.click("[panel=panel-update]");
  EXPECT_FALSE(engine::css::is_visible(bench.find("#panel-add")));
  EXPECT_TRUE(engine::css::is_visible(bench.find("#panel-update")));
}

}  // namespace
}  // namespace message_list_test
