#pragma once
// The program's numbered strings: window titles, tray tooltips, list texts
// and the printf-style templates that go through TeCore::format.

#include <string>

namespace TeGui {

enum string_id : int {
  IDS_NEW_GROUP = 0,
  IDS_GROUP_DELETED = 16,
  IDS_CONTACT_DELETED = 17,
  IDS_NO_NETWORK = 18,
  IDS_LOADING = 19,
  IDS_PHONE_NOT_CONNECTED = 20,
  IDS_SEND_FAILED = 21,
  IDS_NO_GROUPS = 22,
  IDS_NO_CONTACTS = 23,
  IDS_CLICK_TO_ADD = 24,
  IDS_UP_TO_DATE = 25,
  IDS_NEW_VERSION = 26,
  IDS_NO_MESSAGES = 27,
  IDS_CLICK_TO_ACTIVATE = 28,
  IDS_RESTORE = 29,
  IDS_PHONE_NOT_CONNECTED_HINT = 31,
  IDS_UNNAMED = 32,
  IDS_NOTE = 33,
  IDS_MAIN_TITLE = 100,
  IDS_FRAME_TITLE = 102,
  IDS_CONTACTS_MANAGER_TITLE = 103,
  IDS_TRAY_OFFLINE = 4096,
  IDS_TRAY_ONLINE = 4097,
  IDS_TRAY_SIGNING_IN = 4098,
  IDS_TRAY_PHONE_ONLINE = 4099,
  IDS_TRAY_PHONE_OFFLINE = 4100,
  IDS_REGISTER_URL = 4352,
  IDS_RESET_PASSWORD_URL = 4353,
  IDS_DAYS_AGO = 4608,
  IDS_MINUTES_AGO = 4609,
  IDS_HOURS_AGO = 4610,
  IDS_NEW_MESSAGES = 4611,
  IDS_TITLE_WITH_ACCOUNT = 4612,
  IDS_MESSAGE_COUNT = 4613,
  IDS_NAME_WITH_NUMBER = 4614,
  IDS_SYNCING_MESSAGES = 4615,
  IDS_SYNCING_CONTACTS = 4616,
};

// The string with that id, or the empty text when there is none.
const std::u16string& load_string(int id);

}  // namespace TeGui
