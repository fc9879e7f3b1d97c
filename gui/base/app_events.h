#pragma once
// The program's own behavior event codes, numbered from the engine's first
// application code (256). Events whose reason is a pointer to a record or a
// text are only ever sent (the pointer lives while the send runs); posted
// events carry integers or nothing.

#include "engine/events/event_types.h"

namespace TeGui {

static_assert(engine::events::kFirstApplicationEvent == 256);

enum app_event : unsigned {
  EV_RESULT_PICKED = 258,          // a search result was chosen (pointer)
  EV_SEARCH_SUBMITTED = 259,       // a search was submitted
  EV_SEARCH_COUNT = 260,           // the contact search found this many
  EV_OPEN_THREAD = 262,            // open a conversation (pointer to a thread_target)
  EV_SELECT_CONTACT = 264,         // make a contact current by id
  EV_SET_THREAD_TARGET = 265,      // the conversation window's target changed
  EV_SHOW_THREAD_MESSAGE = 266,    // the conversation window shows one message
  EV_EDIT_CONTACT = 270,           // the contacts manager selects a contact by id
  EV_NEW_CONTACT = 271,            // the contacts manager starts a new contact
  EV_SEND_MESSAGE = 274,           // the composer sends (pointer to a Message)
  EV_COMPOSE_CANCELLED = 275,      // the composer was cancelled
  EV_COMPOSE_TEXT = 278,           // compose with this text (pointer)
  EV_SET_COMPOSE_TEXT = 279,       // put this text into the composer (pointer)
  EV_MARK_READ = 280,              // the conversation showed an unread message
  EV_OPEN_POPUP = 281,             // a search input opens its popup (reason: key code)
  EV_CLOSE_POPUP = 282,            // a search input closes its popup
  EV_NAV_CHANGED = 283,            // the message list's navigation changed
  EV_CLEAR_SEARCH = 284,           // a search box is cleared
  EV_MOBILE_ONLY = 285,            // the contact list shows mobile numbers only (reason 1) or all
  EV_CURRENT_CONTACT = 287,        // the current contact changed
  EV_ROW_PRESSED = 288,            // a list row was pressed
  EV_FILL_CONTACT = 289,           // fill the given contact (pointer)
  EV_REMOVE_CONTACT = 290,         // remove a contact by id
  EV_GET_RECIPIENTS = 293,         // collect the recipients (pointer)
  EV_THREAD_MESSAGE_ADDED = 294,   // a message joins the conversation (pointer)
  EV_THREAD_MESSAGE_STATUS = 295,  // a message of the conversation changed state (pointer)
  EV_CHECK_TOGGLED = 296,          // a check mark was toggled
  EV_PAGE_READY = 300,             // posted to itself by a control once attached
  EV_CLOSE_SETTINGS = 301,         // the settings window closes
  EV_LIST_DATA_READY = 304,        // new list data are in place
  EV_LIST_SHOWN = 305,             // the windowed list has shown its items
  EV_MOVE_CURRENT = 306,           // move the list's current item (reason -1, 0, 1)
  EV_QUICK_ENTRY = 307,            // open the quick contact entry (pointer to a number)
  EV_NOTIFY = 308,                 // the notification bar shows a line (reason: which)
  EV_NOTIFY_TEXT = 309,            // the notification bar shows a text (pointer)
  EV_NOTIFY_OTHER_MESSAGE = 310,   // a received message of another kind (reason: its type)
  EV_NOTIFY_HIDE = 311,            // the notification bar hides
  EV_INPUT_HAS_TEXT = 312,         // a search input holds text after a key
  EV_SIGNED_IN = 315,              // the sign-in state reached the page (reason 1 or 0)
  EV_COMPACT_MODE = 316,           // compact (reason 1) or full (0) sign-in page
};

// Reasons of EV_NOTIFY.
enum notify_reason : unsigned {
  NOTIFY_LOADING = 0,
  NOTIFY_LOADING_FAILED = 3,
  NOTIFY_DELETING_FAILED = 4,
  NOTIFY_SPAM_RECEIVED = 5,
  NOTIFY_SYNCING_CONTACTS = 6,
};

}  // namespace TeGui
