#include "contacts/contact_group_ctrl.h"

#include <boost/make_shared.hpp>
#include <functional>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/message_service.h"
#include "tecore/session/actions.h"
#include "tecore/settings/globals.h"
#include "tecore/zrp/reply_records.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;
using TeCore::Svc::ContactService;

namespace {

constexpr unsigned kContactGroupEvents = 319;
constexpr unsigned kGroupStartTimer = 0;

std::map<int, TeCore::Mdl::contact_status> status_copy() {
  std::map<int, TeCore::Mdl::contact_status> status;
  TeCore::Svc::MessageService().get_contact_status(status);
  return status;
}

boost::shared_ptr<ContactService> new_group_service() {
  return core().signals ? boost::make_shared<ContactService>(*core().signals)
                        : boost::make_shared<ContactService>();
}

}  // namespace

contact_group_ctrl::contact_group_ctrl() : virtual_list(kContactGroupEvents) {}

contact_group_ctrl::~contact_group_ctrl() = default;

void contact_group_ctrl::attach_hook(const Element& panel) {
  element_ = panel;
  mode_ = MODE_GROUP;
  searching_ = false;
  search_text_.clear();
  list_ = engine::css::select_first(panel, "#contact-group-list");
  card_ = engine::css::select_first(panel, "#contact-card");
  search_box_ = engine::css::select_first(panel, "#contact-search-ctrl");
  card_width_ = 0;
  if (card_) {
    const std::string width = card_.attribute("width");
    try {
      card_width_ = width.empty() ? 0 : std::stoi(width);
    } catch (const std::exception&) {
      card_width_ = 0;
    }
  }
  requests_.bind(monitor_table::instance().watch(panel));
  if (auto* view = engine::page::page_of(panel)) view->set_timer(panel, kGroupStartTimer, 1);
}

void contact_group_ctrl::detach_hook(const Element& /*list*/) {
  contact_connection_.disconnect();
  group_connection_.disconnect();
  TeCore::_history.set_expanded_group_ids(expanded_);
  requests_.forget();  // reads under way belong to the page that went
}

bool contact_group_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kGroupStartTimer || self != element_) return false;
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kGroupStartTimer, 0);
  start();
  return true;
}

void contact_group_ctrl::start() {
  if (core().signals) {
    auto slot = [this](int action, boost::any value) { on_signal(action, value); };
    contact_connection_ = core().signals->contact_changed.connect(slot);
    group_connection_ = core().signals->group_changed.connect(slot);
  }
  expanded_ = TeCore::_history.get_expanded_group_ids();
  reload();
}

void contact_group_ctrl::reload() {
  set_current(-1);
  if (searching_) leave_search();
  auto service = new_group_service();
  // Every mode reads the core's shared book: the groups and both orders of
  // the contacts, made once per change of the address book, so switching
  // modes copies no contact. The reader runs on the service's worker.
  requests_.start(*service, [](boost::any value) -> request_adapter<contact_group_ctrl>::work {
    book_ptr book;
    if (auto* given = boost::any_cast<book_ptr>(&value)) book = std::move(*given);
    return [book = std::move(book), status = status_copy()](contact_group_ctrl& panel) mutable {
      panel.apply_book(std::move(book), std::move(status));
    };
  });
  service->getContactBookAsync().detach();
}

void contact_group_ctrl::apply_book(book_ptr book, status_map status) {
  book_ = std::move(book);
  status_ = std::move(status);
  members_.clear();
  contacts_.clear();
  if (!book_) book_ = std::make_shared<const TeCore::Svc::contact_book>();
  if (mode_ == MODE_GROUP) {
    for (const auto& [id, group] : book_->groups) members_.emplace(id, group.members);
    build_group_rows();
  } else {
    contacts_ = book_->by_pinyin;
    sort_contacts();
  }
  data_ready();
}

void contact_group_ctrl::data_ready() {
  set_current(-1);
  hide_card();
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_LIST_DATA_READY, 0, element_);
}

void contact_group_ctrl::leave_search() {
  searching_ = false;
  results_.clear();
  if (!search_box_) return;
  if (auto* view = engine::page::page_of(search_box_))
    view->post_event(search_box_, EV_CLEAR_SEARCH, 0, element_);
}

void contact_group_ctrl::search() {
  if (search_text_.empty()) {
    if (!searching_) return;
    searching_ = false;
    results_.clear();
  } else {
    std::vector<Contact> found;
    new_group_service()->getMatchedContacts(found, search_text_, 0, 0);
    results_.clear();
    for (const Contact& contact : found) {
      bool has_mobile = false;
      if (contact.fields.size() >= 2) {
        for (const auto& field : contact.fields) {
          if (field.getContactFieldType() != TeCore::Zrp::FIELD_MOBILE) continue;
          // One row per mobile number, each carrying only its own.
          Contact one(contact, false);
          one.fields.push_back(field);
          results_.push_back(std::move(one));
          has_mobile = true;
        }
      }
      if (!has_mobile) results_.push_back(contact);
    }
    searching_ = true;
  }
  hide_card();
  set_current(searching_ && !results_.empty() ? 0 : -1);
  show_from_first();
  show(element_, false);
}

void contact_group_ctrl::on_signal(int action, const boost::any& value) {
  using namespace TeCore::Svc;
  switch (action) {
    case CONTACT_ADDED:
    case CONTACT_UPDATED:
    case CONTACTS_REMOVED:
    case 30:
    case 31:
    case 32:
      break;
    case CONTACT_SYNC_STATUS: {
      const auto* report = boost::any_cast<TeCore::Zrp::ZRPContactSyncStatus>(&value);
      if (report && report->remaining != 0) return;
      break;
    }
    default:
      return;
  }
  if (searching_)
    search();
  else
    reload();
}

}  // namespace TeGui
