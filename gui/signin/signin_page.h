#pragma once
// The blocks of the sign-in page that more than one controller writes: the
// form ("main"), the progress view and the failure view. A block is shown
// or hidden by its "collapsed" attribute, which the shared style sheet
// collapses; texts go in as plain text, never as markup. Every helper
// tolerates a missing element.

#include <string>
#include <string_view>

#include "engine/dom/element.h"

namespace TeGui {

// Placeholder the password box shows for a remembered password; the stored
// value itself never reaches the page.
inline constexpr std::string_view kRememberedPassword = "memoryval";

void show_block(const engine::dom::Element& block, bool shown);
bool block_shown(const engine::dom::Element& block);
// Puts the message-table text of `key` into "#<block>>.content" below `root`.
void put_block_text(const engine::dom::Element& root, std::string_view block, std::u16string_view key);
// The failure view with the text of `key`, as the main view shows it for a
// phone-wait timeout or a failed update download.
void show_failure(const engine::dom::Element& root, std::u16string_view key);
// The failure view with `text` itself, as plain text.
void show_failure_text(const engine::dom::Element& root, std::u16string_view text);

}  // namespace TeGui
