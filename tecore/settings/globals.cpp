#include "tecore/settings/globals.h"

namespace TeCore {

// In this order: the history first, then the settings.
history _history;
setting _setting;

}  // namespace TeCore
