/*
 * Ties a contact_list_model to its list element: the model holds the rows and the current contact,
 * and this code feeds it page events and core signals and draws what it reports. attach_hook
 * builds the source and the model, then a timer that fires once runs start, which loads the rows
 * and connects to the core. Presses and model callbacks end in announce, which posts the current
 * contact's id, and refresh, which redraws. detach_hook takes everything down again, after which
 * the model must not be used.
 */
#include "contacts/contact_ctrl.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/string_table.h"
#include "contacts/core_contact_list_source.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/session/signal_manager.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;

namespace {

constexpr unsigned kContactListEvents = 319;
constexpr unsigned kStartTimer = 0;
constexpr char kContactRow[] = "[role=option]";

}  // namespace

contact_ctrl::contact_ctrl() : contact_ctrl(contact_list_model::kind::address_book) {}

contact_ctrl::contact_ctrl(contact_list_model::kind shown) : virtual_list(kContactListEvents), kind_(shown) {}

contact_ctrl::~contact_ctrl() = default;

std::u16string contact_ctrl::shown_name(const Contact& contact) const {
  return contact.getDisplayName(load_string(IDS_UNNAMED).c_str());
}

// The source is built before the model because the model is constructed with a reference to it.
void contact_ctrl::attach_hook(const Element& list) {
  element_ = list;
  source_ = std::make_unique<core_contact_list_source>(monitor_table::instance().watch(list));
  // The listener base is protected, so the conversion must be made here, inside the class;
  // make_unique would have no access to it.
  contact_list_model::listener& shown_here = *this;
  model_ = std::make_unique<contact_list_model>(kind_, *source_, shown_here);
  if (auto* view = engine::page::page_of(list)) view->set_timer(list, kStartTimer, 1);
}

// The signal goes first: its slot calls into model_, which is reset below.
void contact_ctrl::detach_hook(const Element& /*list*/) {
  connection_.disconnect();
  // The load under way ends without a result; the source goes first, so
  // that no answer finds the model gone.
  source_.reset();
  model_.reset();
  element_ = Element();
}

bool contact_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kStartTimer || self != element_) return false;
  // An interval of 0 stops the timer, so start runs once per attachment.
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kStartTimer, 0);
  start();
  return true;
}

void contact_ctrl::start() {
  model_->reload();
  if (core().signals)
    connection_ = core().signals->contact_changed.connect(
        [this](int action, boost::any value) { model_->on_signal(action, value); });
}

void contact_ctrl::rows_ready() {
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_LIST_DATA_READY, 0, element_);
}

void contact_ctrl::searched(std::size_t rows) {
  // The matches come from a worker, after the list drew what it had: they
  // are drawn from the first.
  show_from_first();
  refresh();
  if (rows > 0) announce();
}

void contact_ctrl::current_moved() {
  announce();
  refresh();
}

// Without a current contact nothing is posted and nothing scrolls, so those who listen for the
// event are not told that the list has no current contact.
void contact_ctrl::announce() {
  const Contact* contact = model_->current_contact();
  if (!contact) return;
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(contact->id), element_);
  ensure_visible(model_->current());
}

// The user moved to another row (a press, the arrow keys).
void contact_ctrl::current_changed() {
  announce();
  refresh();
}

// Attaching and detaching set and clear element_ together with model_, so the element check also
// keeps a late call from reaching a model that is gone.
void contact_ctrl::refresh() {
  if (!element_) return;
  if (model_->has_data())
    show(element_, false);
  else
    redraw(element_, false);
}

// Row elements are used again for other contacts, so the checked state is cleared as well as set.
// A row without a ".name" element takes the text itself.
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

// Only rows directly in this list's container count. The row's place is turned into a list index:
// first shown 20 and the third row, index 2, give 22.
bool contact_ctrl::press_row(const Element& target) {
  Element row = engine::css::closest(target, kContactRow);
  if (!row || row.parent() != container()) return false;
  const int index = first_shown() + row.index();
  // A row element may stand past the end of the rows; it is not a contact and the press is left
  // unhandled.
  if (index >= static_cast<int>(items().size())) return false;
  // Pressing the current row does not announce it again, but the row-pressed event below is posted
  // either way.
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
      // An event without a reason searches for an empty text.
      model_->search(event.reason ? *event.reason_as<std::u16string>() : std::u16string());
      show_from_first();
      refresh();
      return true;
    }
    case EV_SELECT_CONTACT:
      model_->select(static_cast<int>(static_cast<std::intptr_t>(event.reason)));
      return true;
    case EV_FILL_CONTACT:
      // The contact is copied into the sender's object. With no current contact that object stays
      // as it was, though the event still counts as handled.
      if (const Contact* current = current_contact(); current && event.reason)
        *event.reason_as<Contact>() = *current;
      return true;
    case EV_REMOVE_CONTACT: {
      const Contact* current = current_contact();
      if (!current) return true;
      // Copied out before the removal, because the pointer leads into the model, which remove
      // changes. For the same reason it is not read again afterwards.
      if (event.reason) *event.reason_as<Contact>() = *current;
      if (current->id > 0) {
        model_->remove(current->id);
        refresh();
        // Reports the contact the model holds as current after the removal, if there is one.
        announce();
      }
      return true;
    }
    case EV_LIST_SHOWN:
      model_->rows_shown();
      return true;
    default:
      return false;
  }
}

}  // namespace TeGui
