#include "main/main_view_seams.h"

#include "base/core_links.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/data_service.h"
#include "tecore/services/message_service.h"

namespace TeGui {

main_view_seams core_seams() {
  main_view_seams seams;
  // The name as the core's copy of the book holds it now: a book out of date
  // is brought on a worker, and the window opens at once with what there is.
  seams.contact_name = [](const std::u16string& key) {
    TeCore::Mdl::Contact contact;
    TeCore::Svc::ContactService::peek_contact_by_number(contact, key);
    TeCore::Svc::ContactService::refresh_in_background();
    return contact.display_name;
  };
  seams.find_thread_id = [](const std::u16string& number) {
    return core().make_message_service()->FindThreadId(number);
  };
  seams.make_update_service = [] { return core().make_update_service(); };
  seams.init_user_data = [](TeCore::Mdl::User& user) {
    TeCore::Svc::DataService data;
    data.InitAsync(user).join();
  };
  return seams;
}

}  // namespace TeGui
