#pragma once
// The numbers the contacts manager's page gives its controls: "btnid" on
// buttons, "linkid" on links. Its search box's clear button is in
// main_page_ids.h.

namespace TeGui {

enum contacts_manager_button_id : int {
  kCloseManagerButton = 50,
  kSaveContactButton = 400,
  kCancelEditButton = 401,
  kNewContactButton = 402,
  kDeleteContactButton = 403,
  kAddFieldRowButton = 404,
  kRemoveFieldRowButton = 405,
};

// The "restore" link in the line that reports a deleted contact.
enum contacts_manager_link_id : int { kUndoDeleteLink = 4 };

}  // namespace TeGui
