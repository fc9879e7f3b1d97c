#pragma once
// Four small behaviors that pages bind by name: "about-ctrl" fills in the
// version, "access-text" draws its text with a shadow, "check-list" toggles
// options, "collapsible" follows the main view's compact mode.

#include "base/color_reader.h"
#include "engine/events/behavior.h"

namespace TeGui {

// The program version shown by the About page.
inline constexpr int kVersionMajor = 1, kVersionMinor = 1, kVersionBuild = 9;

// Event the main view posts to every ".collapsible" element: reason 1
// collapses it, any other reason shows it.
inline constexpr unsigned kCollapseEvent = 316;

class about_ctrl : public engine::events::Behavior {
 public:
  explicit about_ctrl(engine::events::BehaviorRegistry& registry);
  void attached(const engine::dom::Element& self) override;
};

class check_list : public engine::events::Behavior {
 public:
  explicit check_list(engine::events::BehaviorRegistry& registry);
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
};

class collapsible : public engine::events::Behavior {
 public:
  explicit collapsible(engine::events::BehaviorRegistry& registry);
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
};

// One per element: the colours are read once, when it is bound.
class access_text : public engine::events::ElementHandler {
 public:
  // Opaque black: red, green and blue 0, alpha 255.
  static constexpr std::uint32_t kDefaultColor = 0xff000000u;

  access_text();
  void attached(const engine::dom::Element& self) override;
  bool on_draw(const engine::dom::Element& self, engine::events::DrawEvent& event) override;

  const color_record& front() const { return front_; }
  const color_record& shadow() const { return shadow_; }

 private:
  color_record front_;
  color_record shadow_;
};

}  // namespace TeGui
