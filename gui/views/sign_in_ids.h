#pragma once
// The numbers the sign-in page (and the service's registration page opened
// from it) gives its buttons ("btnid"); the links the main view answers are
// in main_page_ids.h.

namespace TeGui {

enum sign_in_button_id : int {
  kLoginButton = 22,
  kCancelSignInButton = 52,  // stops a sign-in under way
};

// The phone-activation step of the service's registration page.
enum registration_button_id : int {
  kFinishRegistrationButton = 800,
  kRetryActivationButton = 801,
};

}  // namespace TeGui
