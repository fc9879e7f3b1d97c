#pragma once
// The contact lists of the contacts manager (page 1002) and of the compose
// page (page 1003) on the GUI bench, with the real core reading the demo
// address book from the service simulator, and helpers that put contacts
// into that address book and drive the lists with their events.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "contacts/contact_ctrl.h"
#include "devservice/model/model_file.h"
#include "engine/paint/render.h"
#include "message_list_fixture.h"

namespace message_list_test {

class ContactListTest : public MessageListTest {
 protected:
  void SetUp() override {
    MessageListTest::SetUp();
    model::load_model_file(service().model(), KILVO_DEMO_JSON);
    service().model().change(u"demo", [](model::Account& account) { account.session_id = "S1"; });
  }

  // Loads the page without waiting for the list's start timer.
  void load(int page) {
    bench.page().view().layout().set_viewport({600, 700});
    if (!recording_) bench.page().view().attach_window_handler(&recorder, engine::events::kBehaviorGroup);
    recording_ = true;
    ASSERT_TRUE(bench.load_page(page));
    // The manager's list in a box of its own, with rows of a fixed height,
    // whatever frame the page gives it: the rows fill the list's height.
    if (page == 1002) {
      Element rows = bench.find("#contact-list [role=list]");
      rows.set_style_attribute("height", "480px");
      rows.set_style_attribute("overflow", "hidden");
      bench.find("#contact-list [role=container] > div").set_style_attribute("height", "24px");
      bench.pump();
    }
  }
  void open(int page) {
    load(page);
    settle_list();
  }
  // Runs the start timer and waits until no load is under way.
  void settle_list() { bench.settle("the contact list's loads", 2); }

  void send(const char* list, unsigned code, std::uintptr_t reason = 0) {
    bench.page().view().send_event(bench.find(list), code, reason);
    bench.pump();
  }
  // The search runs on a worker: waits for its rows.
  void search(const char* list, std::u16string text) {
    send(list, TeGui::EV_RESULT_PICKED, reinterpret_cast<std::uintptr_t>(&text));
    bench.settle("the list's search");
  }
  // The ids that 287 announced, oldest first.
  std::vector<int> announced() const {
    std::vector<int> ids;
    for (const auto& raised : recorder.of(TeGui::EV_CURRENT_CONTACT))
      ids.push_back(static_cast<int>(raised.reason));
    return ids;
  }

  static model::ContactField field(int type, std::vector<int> secondary, std::u16string value) {
    model::ContactField made;
    made.primary_type = type;
    made.secondary_types = {secondary.begin(), secondary.end()};
    made.value = std::move(value);
    return made;
  }
  std::int32_t put_contact(std::u16string last, std::u16string first, std::vector<model::ContactField> fields,
                           std::u16string pinyin = {}) {
    std::int32_t id = 0;
    service().model().change(u"demo", [&](model::Account& account) {
      model::Contact contact;
      contact.display_name = last + first;
      contact.pinyin = std::move(pinyin);
      contact.last_name = std::move(last);
      contact.first_name = std::move(first);
      contact.fields = std::move(fields);
      id = account.address_book.put_contact(contact);
    });
    return id;
  }
  model::Account demo() { return *service().model().account(u"demo"); }

  void keep_image(const std::string& name) {
    std::filesystem::create_directories(KILVO_ARTIFACTS);
    const std::string png = engine::paint::render_to_png(bench.page().view(), 600, 700);
    ASSERT_FALSE(png.empty());
    std::ofstream(std::string(KILVO_ARTIFACTS) + "/" + name, std::ios::binary) << png;
  }

  std::vector<Element> list_rows(const char* list) const {
    return bench.page().find_all(std::string(list) + " [role=option]");
  }
  std::vector<std::string> row_texts(const char* list) const {
    std::vector<std::string> texts;
    for (const Element& row : list_rows(list))
      texts.push_back(engine::css::select_first(row, ".name").text());
    return texts;
  }
};

}  // namespace message_list_test
