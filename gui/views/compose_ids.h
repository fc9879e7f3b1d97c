#pragma once
// The numbers the compose page gives its buttons ("btnid"). The message
// input's two buttons are on the conversation page too.

namespace TeGui {

enum message_input_button_id : int {
  kSendButton = 100,
  kCancelComposeButton = 102,
};

// The recipients box: a chip's remove button and the pick list's "mobile
// numbers only" switch.
enum recipients_button_id : int {
  kRemoveRecipientButton = 200,
  kMobileOnlyButton = 201,
};

}  // namespace TeGui
