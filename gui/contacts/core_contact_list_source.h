#pragma once
// The contact lists' source in the program: loads run on a ContactService
// worker through the request adapter (replies come later and reach the list
// only while it and its element live; a load a newer one superseded is
// cancelled), and so do searches (the model keeps the newest one's).

#include <boost/shared_ptr.hpp>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "contacts/contact_list_source.h"

namespace TeCore::Svc {
class ContactService;
}

namespace TeGui {

class core_contact_list_source : public contact_list_source {
 public:
  explicit core_contact_list_source(monitor_token element);
  // Ends the load under way without a result.
  ~core_contact_list_source() override;

  void load_all(std::function<void(contacts)> done, std::function<void()> failed) override;
  void find(const std::u16string& text, std::function<void(contacts)> done) override;

 private:
  boost::shared_ptr<TeCore::Svc::ContactService> loading_;
  request_adapter<core_contact_list_source> requests_{*this};
};

}  // namespace TeGui
