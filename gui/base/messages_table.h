#pragma once
// The localized texts: the key/value table "messages_zh" built into the
// program (UTF-16LE text: a key, blanks, the text to the end of the line;
// a key holding "#" marks a comment; the first definition of a key wins).

#include <map>
#include <string>
#include <string_view>

#include "engine/dom/resources.h"

namespace TeGui {

using messages_table = std::map<std::u16string, std::u16string>;

// Reads the table's text.
messages_table parse_messages(std::u16string_view text);
// Reads the resource "messages_zh" of type "txt"; a missing one gives an
// empty table.
messages_table load_messages(const engine::dom::Resources& resources);

// The text stored for `key`, or the empty text. The first call loads the
// program's table. GUI thread only.
const std::u16string& lookup_message(std::u16string_view key);

}  // namespace TeGui
