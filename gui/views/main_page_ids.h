#pragma once
// The numbers the main page (and the links of the sign-in page the main view
// answers) gives its controls: "btnid" on buttons, "linkid" on links, "id"
// on menu items. Every page has such a header beside page_ids.h. The markup
// holds the same values, so a value never changes; the pages reuse a number
// for different controls, hence one name per meaning.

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

// The clear button of every search box: the main page's two, the contacts
// manager's and the quick contact entry's.
enum search_box_button_id : int { kClearSearchButton = 6 };

// The contacts panel: its mode buttons and the contact card.
enum contact_panel_button_id : int {
  kContactFilterButton = 20,  // its "value" names the mode
  kCloseCardButton = 64,
};
enum contact_card_link_id : int {
  kCardNumberLink = 5,  // a number: the conversation with it
  kCardEditLink = 6,    // the contact in the contacts manager
};

// The notification bar above the lists.
enum notifier_button_id : int { kCloseHelpButton = 53 };
enum notifier_link_id : int {
  kConnectNowLink = 70,
  kShowHelpLink = 71,
  kCloseNoticeLink = 72,
};

// The quick contact entry, a dialog on the main page.
enum quick_entry_button_id : int {
  kQuickEntryAddButton = 18,
  kQuickEntryUpdateButton = 19,
  kQuickEntryCancelButton = 52,
};

}  // namespace TeGui
