#include "query_routes.h"

#include "contacts_page.h"

namespace kilvo::dev {

void register_query_routes(ModelRoutes& routes) { routes.set_path("/fetch_data.php", answer_contacts_page); }

}  // namespace kilvo::dev
