#pragma once
// The numbers the settings page gives its buttons ("btnid").

namespace TeGui {

enum settings_button_id : int {
  kSaveSettingsButton = 51,
  kCancelSettingsButton = 52,
  kInertSettingsButton = 500,  // taken and ignored
};

}  // namespace TeGui
