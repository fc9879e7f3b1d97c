#include "contacts/contact_ctrl.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <functional>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "base/string_table.h"
#include "contacts/contact_matches.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/services/contact_service.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;
using TeCore::Svc::ContactService;

namespace {

constexpr unsigned kContactListEvents = 319;
constexpr unsigned kStartTimer = 0;
constexpr char kContactRow[] = "[role=option]";

boost::shared_ptr<ContactService> new_service() {
  if (core().make_contact_service) return core().make_contact_service();
  return core().signals ? boost::make_shared<ContactService>(*core().signals)
                        : boost::make_shared<ContactService>();
}

}  // namespace

contact_ctrl::contact_ctrl() : virtual_list(kContactListEvents) {}

contact_ctrl::~contact_ctrl() {
  if (service_) service_->cancel();
}

const Contact* contact_ctrl::current_contact() const {
  const int index = current();
  if (index < 0 || index >= static_cast<int>(items().size())) return nullptr;
  return &items()[static_cast<std::size_t>(index)];
}

std::u16string contact_ctrl::shown_name(const Contact& contact) const {
  return contact.getDisplayName(load_string(IDS_UNNAMED).c_str());
}

void contact_ctrl::attach_hook(const Element& list) {
  element_ = list;
  pending_id_ = 0;
  has_data_ = false;
  searching_ = false;
  contacts_.clear();
  results_.clear();
  requests_.bind(monitor_table::instance().watch(list));
  if (auto* view = engine::page::page_of(list)) view->set_timer(list, kStartTimer, 1);
}

void contact_ctrl::detach_hook(const Element& /*list*/) {
  connection_.disconnect();
  // The load under way ends without a result.
  if (service_) service_->cancel();
  service_.reset();
  element_ = Element();
}

bool contact_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kStartTimer || self != element_) return false;
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kStartTimer, 0);
  start();
  return true;
}

void contact_ctrl::start() {
  reload();
  if (core().signals)
    connection_ = core().signals->contact_changed.connect(
        [this](int action, boost::any value) { on_signal(action, value); });
}

void contact_ctrl::reload() {
  if (!service_) {
    service_ = new_service();
    // Set once: the worker reads them while it runs.
    using requests = request_adapter<contact_ctrl>;
    requests_.wire(*service_, requests::payload<std::vector<Contact>>([](contact_ctrl& list, std::vector<Contact> contacts) {
      list.take_contacts(std::move(contacts));
    }));
  }
  // A newer load makes the one under way pointless.
  service_->cancel();
  requests_.count_start();
  service_->getContactsAsync(-1);
}

void contact_ctrl::take_contacts(std::vector<Contact> contacts) {
  contacts_ = std::move(contacts);
  // A search under way shows the book as it is now: a contact restored or
  // added while the text stands is among its matches.
  if (searching_) results_ = contact_matches(search_text_);
  post_data_ready();
}

void contact_ctrl::post_data_ready() {
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_LIST_DATA_READY, 0, element_);
}

void contact_ctrl::search(const std::u16string& text) {
  search_text_ = text;
  if (text.empty()) {
    searching_ = false;
  } else {
    searching_ = true;
    results_ = contact_matches(text);
  }
  if (!items().empty()) {
    set_current(0);
    announce();
  }
}

void contact_ctrl::announce() {
  const int count = static_cast<int>(items().size());
  if (count == 0 || current() < 0) return;
  if (current() >= count) set_current(count - 1);
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(items()[current()].id),
                     element_);
  ensure_visible(current());
}

void contact_ctrl::current_changed() {
  announce();
  refresh();
}

void contact_ctrl::refresh() {
  if (!element_) return;
  if (has_data_)
    show(element_, false);
  else
    redraw(element_, false);
}

void contact_ctrl::select_by_id(int id) {
  if (id <= 0) {
    set_current(-1);
  } else {
    const auto& shown = items();
    auto found = std::find_if(shown.begin(), shown.end(), [id](const Contact& c) { return c.id == id; });
    if (searching_) set_current(-1);
    if (found != shown.end()) set_current(static_cast<int>(found - shown.begin()));
  }
  current_changed();
}

void contact_ctrl::remove_by_id(int id) {
  auto same = [id](const Contact& c) { return c.id == id; };
  if (searching_) {
    std::erase_if(results_, same);
  } else {
    auto found = std::find_if(contacts_.begin(), contacts_.end(), same);
    if (found != contacts_.end()) contacts_.erase(found);
  }
  refresh();
  announce();
}

void contact_ctrl::render_item(const Element& /*list*/, Element row, int index, int /*count*/) {
  if (index == current())
    row.set_state(engine::dom::kStateChecked);
  else
    row.set_state(0, engine::dom::kStateChecked);
  row.set_attribute("role", "option");
  const std::string text = TeCore::utf16_to_utf8(shown_name(items()[static_cast<std::size_t>(index)]));
  Element name = engine::css::select_first(row, ".name");
  (name ? name : row).set_text(text);
}

bool contact_ctrl::mouse_hook(const Element& /*list*/, MouseEvent& event) {
  if (event.sinking() || event.cmd != kMouseDown) return false;
  return press_row(event.target);
}

bool contact_ctrl::press_row(const Element& target) {
  Element row = engine::css::closest(target, kContactRow);
  if (!row || row.parent() != container()) return false;
  const int index = first_shown() + row.index();
  if (index >= static_cast<int>(items().size())) return false;
  if (index != current()) {
    set_current(index);
    current_changed();
  }
  if (auto* view = engine::page::page_of(element_)) view->post_event(element_, EV_ROW_PRESSED, 0, element_);
  return true;
}

bool contact_ctrl::event_hook(const Element& list, BehaviorEvent& event) {
  if (event.sinking() || list != element_) return false;
  switch (event.cmd) {
    case EV_RESULT_PICKED: {
      search(event.reason ? *event.reason_as<std::u16string>() : std::u16string());
      show_from_first();
      refresh();
      return true;
    }
    case EV_SELECT_CONTACT: {
      const int id = static_cast<int>(static_cast<std::intptr_t>(event.reason));
      if (has_data_)
        select_by_id(id);
      else
        pending_id_ = id;
      return true;
    }
    case EV_FILL_CONTACT:
      if (const Contact* current = current_contact(); current && event.reason)
        *event.reason_as<Contact>() = *current;
      return true;
    case EV_REMOVE_CONTACT: {
      const Contact* current = current_contact();
      if (!current) return true;
      if (event.reason) *event.reason_as<Contact>() = *current;
      if (current->id > 0) remove_by_id(current->id);
      return true;
    }
    case EV_LIST_SHOWN:
      has_data_ = true;
      if (pending_id_ > 0) {
        const int id = pending_id_;
        pending_id_ = 0;
        select_by_id(id);
      }
      return true;
    default:
      return false;
  }
}

void contact_ctrl::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
      if (const auto* contact = boost::any_cast<Contact>(&value)) pending_id_ = contact->id;
      reload();
      return;
    case CONTACT_SYNC_STATUS: {
      const auto* report = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      if (!report || report->remaining != 0) return;
      if (const Contact* current = current_contact(); current && current->id > 0) pending_id_ = current->id;
      reload();
      return;
    }
    case CONTACTS_REMOVED:
      reload();
      return;
    default:
      return;
  }
}

}  // namespace TeGui
