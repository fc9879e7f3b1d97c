/*
 * Builds the program's behaviors in two groups and hands each group to the caller as an owning
 * set. Every behavior receives the registry in its constructor, before add decides whether to keep
 * it. The start-up code calls register_behaviors, then runtime_behaviors, and holds both sets
 * while the frame exists. The registry has to outlive the sets, since behaviors leave it when they
 * are destroyed.
 */
#include "app/behavior_registration.h"

#include <string>

#include "common/resource_behavior.h"
#include "common/small_behaviors.h"
#include "compose/addr_edit_ctrl.h"
#include "compose/contact_quick_entry.h"
#include "compose/message_input.h"
#include "contacts/contact_ctrl.h"
#include "contacts/contact_edit_ctrl.h"
#include "contacts/contact_group_ctrl.h"
#include "contacts/contact_search_ctrl.h"
#include "contacts/form_behaviors.h"
#include "contacts/quick_search.h"
#include "contacts/search_ctrl.h"
#include "contacts/search_input.h"
#include "contacts/search_input_ctrl.h"
#include "conversation/thread_ctrl.h"
#include "conversation/thread_message.h"
#include "engine/controls/controls.h"
#include "engine/events/event_types.h"
#include "messages/message_ctrl.h"
#include "settings/settings_ctrl.h"
#include "signin/login_ctrl.h"
#include "signin/register_ctrl.h"
#include "status/mobile_status.h"
#include "status/notifier.h"

namespace TeGui {

using engine::events::BehaviorRegistry;

// Pops from the back one by one because the standard does not promise in which order a vector
// destroys its elements. The loop makes it the reverse of the add calls.
behavior_set::~behavior_set() {
  while (!behaviors_.empty()) behaviors_.pop_back();
}

// The pointer must not be null, as its name is read at once. On refusal the parameter still owns
// the behavior, so leaving the function destroys it and size() stays as it was.
bool behavior_set::add(std::unique_ptr<engine::events::Behavior> behavior) {
  if (engine::controls::builtin_controls().find(behavior->name()) != nullptr) return false;
  behaviors_.push_back(std::move(behavior));
  return true;
}

// The results of add are not looked at here: a refused behavior is simply absent from the set, and
// the rest are still added. If a constructor throws, the local set is destroyed and takes the
// behaviors added so far out of the registry.
std::unique_ptr<behavior_set> register_behaviors(BehaviorRegistry& registry) {
  auto set = std::make_unique<behavior_set>();
  set->add(std::make_unique<about_ctrl>(registry));
  // InstanceBehavior is given its name here as a string, while classes created directly, such as
  // check_list, receive only the registry. Pages bind behaviors by name, so changing a string here
  // means changing those pages too.
  set->add(std::make_unique<engine::events::InstanceBehavior<access_text>>("access-text", registry));
  set->add(std::make_unique<check_list>(registry));
  set->add(std::make_unique<collapsible>(registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<message_ctrl>>("message-ctrl", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<notifier>>("notifier", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<mobile_status>>("mobile-status", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<settings_ctrl>>("settings-ctrl", registry));
  set->add(
      std::make_unique<engine::events::InstanceBehavior<contact_group_ctrl>>("contact-group-ctrl", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<contact_ctrl>>("contact-ctrl", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<contact_search_ctrl>>("contact-search-ctrl",
                                                                                   registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<search_ctrl>>("search-ctrl", registry));
  set->add(std::make_unique<search_input>(registry));
  set->add(std::make_unique<quick_search>(registry));
  set->add(
      std::make_unique<engine::events::InstanceBehavior<search_input_ctrl>>("search-input-ctrl", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<addr_edit_ctrl>>("addr-edit-ctrl", registry));
  set->add(std::make_unique<addr_editbox>(registry));
  set->add(std::make_unique<message_input>(registry));
  set->add(std::make_unique<contact_quick_entry>(registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<thread_ctrl>>("thread-ctrl", registry));
  set->add(std::make_unique<thread_message>(registry));
  set->add(std::make_unique<contact_edit_ctrl>(registry));
  set->add(std::make_unique<field_select>(registry));
  set->add(std::make_unique<form_ex>(registry));
  return set;
}

// Kept apart from the shared behaviors, with its own lifetime. In the start-up code this set is
// created second and so destroyed first. The order of the calls below is the order the header
// states, and the destructor reverses it.
std::unique_ptr<behavior_set> runtime_behaviors(BehaviorRegistry& registry) {
  auto set = std::make_unique<behavior_set>();
  set->add(std::make_unique<ResourceBehavior>(registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<LoginCtrl>>("login-ctrl", registry));
  set->add(std::make_unique<engine::events::InstanceBehavior<RegisterCtrl>>("register-ctrl", registry));
  set->add(std::make_unique<ModifiedButton>(registry));
  return set;
}

}  // namespace TeGui
