/*
 * Shows, hides and fills the text blocks of the sign-in page. Visibility lives in the "collapsed"
 * attribute, which show_block() writes and block_shown() reads; show_failure() looks up its key
 * and hands the text to show_failure_text().
 */
#include "signin/signin_page.h"

#include "base/messages_table.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;

void show_block(const Element& block, bool shown) {
  if (!block.is_valid()) return;
  Element target(block);
  if (shown)
    target.remove_attribute("collapsed");
  else
    target.set_attribute("collapsed", "");
}

bool block_shown(const Element& block) { return block.is_valid() && !block.has_attribute("collapsed"); }

void put_block_text(const Element& root, std::string_view block, std::u16string_view key) {
  std::string selector = "#" + std::string(block) + ">.content";
  Element content = engine::css::select_first(root, selector);
  if (content.is_valid()) content.set_text(TeCore::utf16_to_utf8(lookup_message(key)));
}

void show_failure(const Element& root, std::u16string_view key) {
  show_failure_text(root, lookup_message(key));
}

void show_failure_text(const Element& root, std::u16string_view text) {
  Element content = engine::css::select_first(root, "#error>.content");
  if (!content.is_valid()) return;
  content.set_text(TeCore::utf16_to_utf8(text));
  // The selector asks for a direct child, so this parent is the #error block itself, uncovered
  // once its text is in place.
  show_block(content.parent(), true);
}

}  // namespace TeGui
