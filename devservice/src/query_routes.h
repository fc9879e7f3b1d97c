#pragma once

// The query pages the model answers (port 81 on the real service).

#include "devservice/model_routes.h"

namespace kilvo::dev {

void register_query_routes(ModelRoutes& routes);

}  // namespace kilvo::dev
