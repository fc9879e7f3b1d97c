#pragma once
// The process-wide settings and history. They read their files when the
// library loads (on a first run the folder does not exist yet and both start
// empty); at shutdown the program calls save() on both before it exits.

#include "tecore/settings/history.h"
#include "tecore/settings/setting.h"

namespace TeCore {

extern history _history;
extern setting _setting;

}  // namespace TeCore
