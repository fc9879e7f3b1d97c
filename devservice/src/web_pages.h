#pragma once

// The service's web pages that the client shows in a window of its own:
// "/register.php" and "/reset_password.php" (port 8000 on the real service).

#include "devservice/model_routes.h"

namespace kilvo::dev {

void register_web_pages(ModelRoutes& routes);

}  // namespace kilvo::dev
