#pragma once
// Small state records the services report.

namespace TeCore::Mdl {

// The phone's battery and signal level.
struct mobile_status {
  int battery = 0;  // 0..100; above 100 means charging
  int signal = 0;

  bool operator==(const mobile_status&) const = default;
};

// What the message history says about one contact.
struct contact_status {
  int count = 0;      // messages exchanged with the contact
  int last_time = 0;  // time of the newest message, seconds since 1970
  int field_id = 0;   // the phone field of the newest conversation

  bool operator==(const contact_status&) const = default;
};

}  // namespace TeCore::Mdl
