/*
 * Passes Yes/No questions to one replaceable box shared by the whole program. Until
 * set_question_box installs one, each question is answered with false.
 */
#include "base/confirm_delete.h"

#include "base/messages_table.h"
#include "tecore/util/format.h"

namespace TeGui {
namespace {

question_box& box() {
  static question_box installed;
  return installed;
}

}  // namespace

void set_question_box(question_box replacement) { box() = std::move(replacement); }

namespace {

bool ask_delete(engine::loop::WindowId owner, const engine::page::PageView* page,
                const std::u16string& name) {
  // Tested before the texts are looked up; calling an empty std::function would throw.
  if (!box()) return false;
  // The name is an argument, never part of the template.
  return box()({owner, TeCore::format(lookup_message(u"confirm-delete-query"), {name}),
                lookup_message(u"delete"), page});
}

}  // namespace

bool confirm_delete(engine::loop::WindowId owner, const std::u16string& name) {
  return ask_delete(owner, nullptr, name);
}

bool confirm_delete(const engine::page::PageView* page, const std::u16string& name) {
  // Owner 0 means no owner window, which leaves the page to determine it.
  return ask_delete(0, page, name);
}

}  // namespace TeGui

namespace TeGui {

bool ask_question(const question& asked) { return box() ? box()(asked) : false; }

}  // namespace TeGui
