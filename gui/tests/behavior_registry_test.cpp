// Every behavior name that a page may bind is registered by the explicit
// registration calls, and leaves the registry with its set.
#include <gtest/gtest.h>

#include "app/behavior_registration.h"
#include "engine/controls/controls.h"
#include "testing/inert_behavior.h"

namespace TeGui {
namespace {

// Every name pages may bind: the shared set, then the four the start-up code makes.
constexpr const char* kNames[] = {
    "about-ctrl",
    "access-text",
    "addr-edit-ctrl",
    "addr-editbox",
    "check-list",
    "collapsible",
    "contact-ctrl",
    "contact-group-ctrl",
    "contact-search-ctrl",
    "contact-quick-entry",
    "contact-edit-control",
    "field-select",
    "form-ex",
    "message-ctrl",
    "message-input",
    "mobile-status",
    "notifier",
    "quick-search",
    "search-input-ctrl",
    "search-ctrl",
    "search-input",
    "settings-ctrl",
    "thread-ctrl",
    "thread-message",
    "resource",
    "login-ctrl",
    "register-ctrl",
    "modified-button",
};

TEST(BehaviorRegistry, EveryNameIsRegisteredAndGoesWithItsSet) {
  engine::events::BehaviorRegistry registry;
  {
    auto shared = register_behaviors(registry);
    auto runtime = runtime_behaviors(registry);
    EXPECT_EQ(shared->size() + runtime->size(), std::size(kNames));
    for (const char* name : kNames) {
      engine::events::Behavior* found = registry.find(name);
      ASSERT_NE(found, nullptr) << name;
      EXPECT_EQ(found->name(), name);
    }
    EXPECT_EQ(registry.find("Resource"), nullptr) << "names compare with case";
    EXPECT_EQ(registry.find("popup-selector"), nullptr) << "the engine's own names are not ours";
  }
  for (const char* name : kNames) EXPECT_EQ(registry.find(name), nullptr) << name;
}

// A program behavior under an engine control's name would hide the working
// control from every page of the program's registry.
TEST(BehaviorRegistry, ABehaviorNamedLikeAnEngineControlIsRefused) {
  engine::events::BehaviorRegistry registry;
  behavior_set set;
  for (const char* name : {"tabs", "splitter", "edit"}) {
    EXPECT_FALSE(set.add(std::make_unique<testing::inert_behavior>(name, 1u, registry))) << name;
    EXPECT_EQ(registry.find(name), nullptr) << name;
    EXPECT_NE(engine::controls::builtin_controls().find(name), nullptr) << name;
  }
  EXPECT_TRUE(set.add(std::make_unique<testing::inert_behavior>("notifier", 1u, registry)));
  EXPECT_EQ(set.size(), 1u);
  auto shared = register_behaviors(registry);
  auto runtime = runtime_behaviors(registry);
  for (const char* name : kNames) EXPECT_EQ(engine::controls::builtin_controls().find(name), nullptr) << name;
}

}  // namespace
}  // namespace TeGui
