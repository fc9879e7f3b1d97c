#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::dom {

// The named resources built into the program: pages by number ("1000" of
// type "html"), style sheets ("core" of type "css"), fragments ("notifier" of
// type "htm"), images and text tables. Names and types compare without case,
// as the program's resource names do.
class Resources {
 public:
  void add(std::string_view name, std::string_view type, std::string bytes);
  void add_page(int id, std::string html) { add(std::to_string(id), "html", std::move(html)); }
  const std::string* find(std::string_view name, std::string_view type) const;
  // "res:notifier.htm": the name is the file name without its extension and
  // the type is the extension. Anything else resolves to nothing.
  const std::string* resolve(std::string_view url) const;
  bool empty() const { return items_.empty(); }

 private:
  std::map<std::string, std::string> items_;  // "NAME.type" -> bytes
};

}  // namespace engine::dom
