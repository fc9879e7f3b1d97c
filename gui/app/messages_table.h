#pragma once
// The localized texts: the key/value table "messages_zh" built into the
// program (UTF-16LE text: a key, blanks, the text to the end of the line;
// a key holding "#" marks a comment; the first definition of a key wins).

#include <map>
#include <string>
#include <string_view>

#include "engine/dom/resources.h"

namespace TeGui {

class messages_table {
 public:
  using table = std::map<std::u16string, std::u16string>;

  // Parses the table's text.
  static table parse(std::u16string_view text);
  // Reads the resource "messages_zh" of type "txt"; a missing one gives an
  // empty table.
  static table load(const engine::dom::Resources& resources);
};

// The text stored for `key`, or the empty text. The first call loads the
// program's table. GUI thread only.
const std::u16string& lookup_message(std::u16string_view key);
std::string lookup_message_utf8(std::u16string_view key);

}  // namespace TeGui
