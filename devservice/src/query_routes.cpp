/*
 * Enters the contacts page, the message pages and the change routes into the caller's route table.
 */
#include "query_routes.h"

#include "change_routes.h"
#include "contacts_page.h"
#include "message_pages.h"

namespace kilvo::dev {

void register_query_routes(ModelRoutes& routes) {
  routes.set_path("/fetch_data.php", answer_contacts_page);
  register_message_pages(routes);
  register_change_routes(routes);
}

}  // namespace kilvo::dev
