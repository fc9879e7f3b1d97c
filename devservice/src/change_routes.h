#pragma once

// The ZRP commands that change an account's data, applied to the model the
// way the phone would: message moves (Cmd 18, 23, 37, 38, 30, 34, 31, 22, 13),
// sends (Cmd 2, answered as the account's send_result says) and address-book
// changes (Cmd 8, 9). Each is answered on the spot; a request whose session
// no account holds gets result 1.

#include "devservice/model_routes.h"

namespace kilvo::dev {

void register_change_routes(ModelRoutes& routes);

}  // namespace kilvo::dev
