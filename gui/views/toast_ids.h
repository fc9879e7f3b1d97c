#pragma once
// The numbers the toast's page gives its buttons ("btnid").

namespace TeGui {

enum toast_button_id : int {
  kCloseToastButton = 300,
  kToastBodyButton = 301,  // the whole body: opens what the toast tells of
};

}  // namespace TeGui
