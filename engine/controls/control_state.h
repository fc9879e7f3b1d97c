#pragma once

#include <memory>

#include "dom/node.h"
#include "engine/dom/element.h"

namespace engine::controls {

// What a control remembers of one element, kept beside the element's node
// (the controls layer's record) rather than in the behavior, so that shared
// behaviors serve many elements and layout and painting can read it.
class ControlState {
 public:
  virtual ~ControlState() = default;
};

struct ControlData : dom::NodeData {
  static constexpr dom::Layer kLayer = dom::Layer::controls;
  std::unique_ptr<ControlState> state;
};

// The element's state of kind T, made on first use (replacing a state of
// another kind). Null for a dead handle.
template <typename T>
T* state_of(const dom::Element& element) {
  dom::Node* node = element.node();
  if (!node) return nullptr;
  auto& data = node->data<ControlData>();
  if (!dynamic_cast<T*>(data.state.get())) data.state = std::make_unique<T>();
  return static_cast<T*>(data.state.get());
}

// The element's state of kind T when it has one.
template <typename T>
T* find_state(const dom::Element& element) {
  dom::Node* node = element.node();
  auto* data = node ? node->find_data<ControlData>() : nullptr;
  return data ? dynamic_cast<T*>(data->state.get()) : nullptr;
}

}  // namespace engine::controls
