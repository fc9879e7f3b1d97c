/*
 * Holds the one core_links object of the program and makes services from it. The links are read at
 * each call, so a change affects only services made afterwards.
 */
#include "base/core_links.h"

#include <boost/make_shared.hpp>

namespace TeGui {

core_links& core() {
  static core_links links;
  return links;
}

namespace {

template <class Service, class Factory>
boost::shared_ptr<Service> new_service(const Factory& make) {
  // A factory takes precedence; without one, the service gets the linked signal manager, or is
  // default-constructed.
  if (make) return make();
  return core().signals ? boost::make_shared<Service>(*core().signals) : boost::make_shared<Service>();
}

}  // namespace

boost::shared_ptr<TeCore::Svc::MessageService> new_message_service() {
  return new_service<TeCore::Svc::MessageService>(core().make_message_service);
}

boost::shared_ptr<TeCore::Svc::ContactService> new_contact_service() {
  return new_service<TeCore::Svc::ContactService>(core().make_contact_service);
}

}  // namespace TeGui
