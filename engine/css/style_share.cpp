/*
 * Remembers computed styles by parent style and matched rules, so that elements alike in both can
 * reuse one object. It holds only weak references, so entries go dead with their styles and are
 * swept out as the table grows.
 */
#include "css/style_share.h"

#include <functional>

namespace engine::css {

std::size_t StyleShare::key(const ComputedStyle* parent, const std::vector<std::size_t>& matched) {
  std::size_t h = std::hash<const void*>()(parent);
  // The hash only narrows the search; `find` compares the rule lists and parents themselves.
  for (std::size_t i : matched) h = h * 0x9E3779B97F4A7C15ULL + i + 1;
  return h;
}

StyleShare::StylePtr StyleShare::find(const StylePtr& parent, const std::vector<std::size_t>& matched) const {
  auto [first, last] = entries_.equal_range(key(parent.get(), matched));
  for (auto it = first; it != last; ++it) {
    const Entry& e = it->second;
    // A dead parent's address may come back for a new style: its entries no longer count.
    if (e.matched != matched || e.parent.expired() || e.parent.lock() != parent) continue;
    if (auto style = e.style.lock()) return style;
  }
  return nullptr;
}

void StyleShare::add(const StylePtr& parent, const std::vector<std::size_t>& matched, const StylePtr& style) {
  if (entries_.size() >= next_sweep_) drop_unused();
  entries_.emplace(key(parent.get(), matched), Entry{parent, matched, style});
}

void StyleShare::clear() {
  entries_.clear();
  next_sweep_ = 256;
}

void StyleShare::drop_unused() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    it = it->second.style.expired() || it->second.parent.expired() ? entries_.erase(it) : std::next(it);
  }
  // 300 entries left put the next sweep at 600; 50 put it at 256.
  next_sweep_ = std::max<std::size_t>(256, entries_.size() * 2);
}

}  // namespace engine::css
