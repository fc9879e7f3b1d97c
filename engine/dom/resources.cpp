/*
 * Stores byte strings under a name and a type, and finds them by that pair or by a `res:` URL.
 */
#include "engine/dom/resources.h"

#include <cctype>

namespace engine::dom {
namespace {

// `Logo` and `PNG` give `LOGO.png`, so lookups ignore ASCII case.
std::string key_of(std::string_view name, std::string_view type) {
  std::string key;
  key.reserve(name.size() + type.size() + 1);
  for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  key += '.';
  for (char c : type) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

void Resources::add(std::string_view name, std::string_view type, std::string bytes) {
  // Adding under an existing key replaces the earlier bytes.
  items_[key_of(name, type)] = std::move(bytes);
}

const std::string* Resources::find(std::string_view name, std::string_view type) const {
  auto it = items_.find(key_of(name, type));
  return it == items_.end() ? nullptr : &it->second;
}

const std::string* Resources::resolve(std::string_view url) const {
  constexpr std::string_view kScheme = "res:";
  if (url.substr(0, kScheme.size()) != kScheme) return nullptr;
  std::string_view file = url.substr(kScheme.size());
  // The last dot splits name from type: `res:a.b.png` looks for `a.b` of type `png`. Without a dot
  // the type is empty.
  auto dot = file.rfind('.');
  if (dot == std::string_view::npos) return find(file, "");
  return find(file.substr(0, dot), file.substr(dot + 1));
}

}  // namespace engine::dom
