#include "base/messages_table.h"

#include "base/program_resources.h"

namespace TeGui {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool is_break(char16_t c) { return c == u'\r' || c == u'\n'; }
bool is_space(char16_t c) { return is_blank(c) || is_break(c); }

std::size_t skip_spaces(std::u16string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// The byte-order mark and anything else above Latin-1 before the first key
// is not part of it; a text made only of such units is read from the start.
std::size_t first_key_at(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] >= 256) ++at;
  return at == text.size() ? 0 : at;
}

}  // namespace

messages_table parse_messages(std::u16string_view text) {
  messages_table entries;
  std::size_t at = first_key_at(text);
  while (true) {
    std::size_t key_end = at;
    while (key_end < text.size() && !is_space(text[key_end])) ++key_end;
    if (key_end == text.size()) break;  // a key with no text after it ends the table
    std::u16string_view key = text.substr(at, key_end - at);
    // A key alone on its line takes the next non-empty line as its text.
    std::size_t value_at = skip_spaces(text, key_end);
    std::size_t value_end = value_at;
    while (value_end < text.size() && !is_break(text[value_end])) ++value_end;
    if (key.find(u'#') == std::u16string_view::npos)
      entries.try_emplace(std::u16string(key), text.substr(value_at, value_end - value_at));
    if (value_end == text.size()) break;
    at = skip_spaces(text, value_end);
  }
  return entries;
}

messages_table load_messages(const engine::dom::Resources& resources) {
  const std::string* bytes = resources.find("messages_zh", "txt");
  if (!bytes) return {};
  std::u16string text(bytes->size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto low = static_cast<unsigned char>((*bytes)[2 * i]);
    auto high = static_cast<unsigned char>((*bytes)[2 * i + 1]);
    text[i] = static_cast<char16_t>(low | (high << 8));
  }
  return parse_messages(text);
}

const std::u16string& lookup_message(std::u16string_view key) {
  static const messages_table table = load_messages(program_resources());
  static const std::u16string missing;
  auto found = table.find(std::u16string(key));
  return found == table.end() ? missing : found->second;
}

}  // namespace TeGui
