#pragma once

// The routes the model answers: the query pages (port 81 on the real
// service) and the ZRP commands that change an account's data.

#include "devservice/model_routes.h"

namespace kilvo::dev {

void register_query_routes(ModelRoutes& routes);

}  // namespace kilvo::dev
