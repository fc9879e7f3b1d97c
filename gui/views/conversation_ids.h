#pragma once
// The numbers the conversation page gives its controls: "btnid" on buttons,
// "linkid" on links, "id" on menu items. The message input's buttons are in
// compose_ids.h.

namespace TeGui {

enum conversation_button_id : int { kDeleteBubbleButton = 105 };

// The bubble's menu.
enum conversation_menu_id : int { kForwardBubbleItem = 9 };

enum conversation_link_id : int {
  kEarlierMessagesLink = 60,
  kLaterMessagesLink = 61,
  kResendLink = 65,  // on a message that failed
};

}  // namespace TeGui
