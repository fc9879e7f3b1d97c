#pragma once
// The numbers that the main window's pages give their controls: "btnid" on
// buttons, "linkid" on links, "id" on menu items. The markup holds the same
// values, so a value never changes; the pages reuse a number for different
// controls, hence one name per meaning.

namespace TeGui {

// Buttons the main view answers on the sign-in and main pages.
enum main_button_id : int {
  kManageContactsButton = 1,    // opens the contacts manager on its whole list
  kNewMessageButton = 2,        // opens the compose window
  kSettingsButton = 10,         // opens the settings; the dashboard's link carries it too
  kNewConversationButton = 15,  // opens an empty conversation window
  kIgnoredButton = 21,          // taken and ignored
  kAddContactButton = 63,       // opens the contacts manager on a new contact
};

// Links the main view answers on the sign-in and main pages.
enum main_link_id : int {
  kSettingsLink = 10,
  kRegisterLink = 11,
  kResetPasswordLink = 13,
  kContactsManagerLink = 63,
  kPhoneSettingsLink = 600,  // the settings, on the phone's part
};

// The message list's context menu.
enum message_menu_id : int {
  kOpenConversationMenuItem = 7,
  kDeleteMenuItem = 8,
  kForwardMenuItem = 9,  // answered by the main view: it opens the compose window
};

// Buttons of the message list and its action panel.
enum message_button_id : int {
  kClearSearchButton = 6,
  kCheckRowButton = 14,
  kFolderButton = 16,  // its "value" names the folder
  kSpamFolderButton = 18,
  kMarkSpamButton = 19,
  kNotSpamButton = 20,
  kDeleteCheckedButton = 106,
  kForwardButton = 107,
  kRestoreButton = 108,
  kEmptyTrashButton = 109,
  kNotSpamPanelButton = 110,  // hidden: nothing answers it
};

// Links of the message list: checking, the sender, the paging bar.
enum message_link_id : int {
  kCheckAllLink = 1,
  kUncheckAllLink = 2,
  kAddSenderLink = 7,
  kNewerPageLink = 60,
  kOlderPageLink = 61,
  kNewestPageLink = 63,
  kOldestPageLink = 64,
};

}  // namespace TeGui
