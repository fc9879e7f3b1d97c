// The contact card beside the main window: the current contact's name and
// fields, numbers as links.

#include "base/messages_table.h"
#include "base/string_table.h"
#include "contacts/contact_group_ctrl.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Mdl::Contact;

namespace {
// The label of each field kind the card shows, by ZRPContactFieldType.
constexpr const char16_t* kFieldLabels[] = {u"field-title", u"field-mobile",  u"field-phone", u"field-fax",
                                            u"field-email", u"field-address", u"field-note"};

// Fills the existing rows from the first on, clones row 0 when they run out and collapses those
// left over. With three rows and two shown fields, rows 0 and 1 are filled and row 2 is collapsed.
// There must be at least one row to clone, which refresh_card checks before the call.
void fill_fields(Element fields, const Contact& contact) {
  // Counts filled rows, not visited fields, so a skipped field leaves no gap.
  std::size_t used = 0;
  for (const auto& field : contact.fields) {
    const auto type = field.getContactFieldType();
    // "Other" fields are not shown, nor kinds this card has no label for.
    if (type < TeCore::Zrp::FIELD_COMPANY || type > TeCore::Zrp::FIELD_NOTE) continue;
    // Row 0 may already be filled, so the clone can carry its text and ids until the lines below
    // overwrite them.
    if (used >= fields.child_count()) fields.append(fields.child(0).clone());
    Element row = fields.child(used++);
    if (Element text = engine::css::select_first(row, ".field"))
      text.set_text(TeCore::utf16_to_utf8(field.GetContent()));
    if (Element label = engine::css::select_first(row, ".label"))
      label.set_text(TeCore::utf16_to_utf8(lookup_message(kFieldLabels[static_cast<int>(type)])));
    row.set_attribute("ctype", std::to_string(static_cast<int>(type)));
    row.set_attribute("fid", std::to_string(field.id));
    // Clears the collapsed state, which an earlier contact with fewer fields may have left on this
    // row.
    row.set_state(0, engine::dom::kStateCollapsed);
  }
  for (std::size_t i = used; i < fields.child_count(); ++i)
    fields.child(i).set_state(engine::dom::kStateCollapsed);
}

}  // namespace

// May be called at any time: without a card, a page or an open popup it does nothing.
void contact_group_ctrl::hide_card() {
  if (!card_) return;
  if (auto* view = engine::page::page_of(card_))
    if (view->is_popup_shown(card_)) view->hide_popup(card_);
}

void contact_group_ctrl::refresh_card() {
  const Contact* contact = contact_at(current());
  if (!contact || !card_) {
    hide_card();
    return;
  }
  Element card = card_;
  card.set_attribute("contact-id", std::to_string(contact->id));
  if (Element name = engine::css::select_first(card, ".name"))
    name.set_text(TeCore::utf16_to_utf8(contact->getDisplayName(load_string(IDS_UNNAMED).c_str())));
  Element fields = engine::css::select_first(card, ".fields");
  if (fields && fields.child_count() > 0) fill_fields(fields, *contact);
  auto* view = engine::page::page_of(card_);
  if (!view) return;
  int top = 0;
  // The current index counts the whole list, while the container holds only the drawn rows:
  // current 12 with first shown 10 is child 2. When the row is not drawn or has no box, top stays
  // 0.
  const int row_index = current() - first_shown();
  if (row_index >= 0 && static_cast<std::size_t>(row_index) < container().child_count()) {
    auto box = view->layout().box(container().child(row_index), engine::layout::BoxArea::margin,
                                  engine::layout::Origin::root);
    if (box) top = box->y;
  }
  // An open card is closed first, so that it opens again at the height of the new row.
  if (view->is_popup_shown(card_)) view->hide_popup(card_);
  // Just left of the window, level with the row.
  view->show_popup_at(card_, -card_width_, top, element_);
}

}  // namespace TeGui
