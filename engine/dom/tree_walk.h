#pragma once

#include <vector>

#include "dom/node.h"

namespace engine::dom {

// Calls `fn` for `top` and every node below it, in document order, with a
// stack of its own: trees built by code may be deeper than the call stack.
template <typename Fn>
void for_each_node(Node& top, Fn&& fn) {
  std::vector<Node*> pending{&top};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    fn(*node);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(it->get());
  }
}

}  // namespace engine::dom
