#pragma once

#include <string>

namespace engine::dom {

// One attribute as written. A bare attribute (`<p prev>`) has no value and is
// written back bare; an attribute set by code always has a value.
struct Attribute {
  std::string name;
  std::string value;
  bool bare = false;
};

}  // namespace engine::dom
