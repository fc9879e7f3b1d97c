/*
 * Ties the contacts panel's elements to a model that holds the rows. Attaching looks up the
 * elements, builds a source and a model on top of it, and sets a timer whose first tick starts the
 * model. From then on the model reports back through the callbacks made in model_listener, which
 * move the current item, hide the card and post events to the page. The list's questions about
 * rows go to the model and get an empty answer while there is none.
 */
#include "contacts/contact_group_ctrl.h"

#include "base/app_events.h"
#include "base/element_monitor.h"
#include "contacts/core_contact_group_source.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {

constexpr unsigned kContactGroupEvents = 319;
constexpr unsigned kGroupStartTimer = 0;

}  // namespace

contact_group_ctrl::contact_group_ctrl() : virtual_list(kContactGroupEvents) {}

contact_group_ctrl::~contact_group_ctrl() = default;

void contact_group_ctrl::attach_hook(const Element& panel) {
  element_ = panel;
  list_ = engine::css::select_first(panel, "#contact-group-list");
  card_ = engine::css::select_first(panel, "#contact-card");
  search_box_ = engine::css::select_first(panel, "#contact-search-ctrl");
  card_width_ = 0;
  if (card_) {
    const std::string width = card_.attribute("width");
    // stoi reads leading digits, so "240px" gives 240; text without a leading number, or a number
    // too large for int, throws and leaves 0.
    try {
      card_width_ = width.empty() ? 0 : std::stoi(width);
    } catch (const std::exception&) {
      card_width_ = 0;
    }
  }
  // The model refers to the source, so an earlier model has to go before the next line replaces
  // the source under it.
  model_.reset();
  source_ = std::make_unique<core_contact_group_source>(monitor_table::instance().watch(panel));
  model_ = std::make_unique<contact_group_model>(*source_, model_listener());
  if (auto* view = engine::page::page_of(panel)) view->set_timer(panel, kGroupStartTimer, 1);
}

void contact_group_ctrl::detach_hook(const Element& /*list*/) {
  // stop saves the expanded groups through the source, so it has to run while both still exist.
  if (model_) model_->stop();
  // Reads under way belong to the page that went.
  model_.reset();
  source_.reset();
}

bool contact_group_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kGroupStartTimer || self != element_) return false;
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kGroupStartTimer, 0);
  if (model_) model_->start();
  return true;
}

const TeCore::Mdl::Contact* contact_group_ctrl::contact_at(int index) const {
  return model_ ? model_->contact_at(index) : nullptr;
}

unsigned contact_group_ctrl::item_count() const {
  return model_ ? static_cast<unsigned>(model_->row_count()) : 0;
}

contact_group_model::listener contact_group_ctrl::model_listener() {
  contact_group_model::listener news;
  news.loading = [this] { show_current(); };
  news.book_shown = [this] { data_ready(); };
  news.results_shown = [this] { results_ready(); };
  news.search_left = [this] { clear_search_box(); };
  return news;
}

// The list's current item follows the model's.
void contact_group_ctrl::show_current() { set_current(model_ ? model_->current() : -1); }

void contact_group_ctrl::data_ready() {
  show_current();
  hide_card();
  if (auto* view = engine::page::page_of(element_))
    view->post_event(element_, EV_LIST_DATA_READY, 0, element_);
}

void contact_group_ctrl::results_ready() {
  // The model has already set its current row, 0 or -1, when this runs.
  hide_card();
  show_current();
  show_from_first();
  show(element_, false);
}

void contact_group_ctrl::clear_search_box() {
  if (!search_box_) return;
  if (auto* view = engine::page::page_of(search_box_))
    view->post_event(search_box_, EV_CLEAR_SEARCH, 0, element_);
}

}  // namespace TeGui
