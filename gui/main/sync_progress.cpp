#include "main/sync_progress.h"

#include "base/string_table.h"
#include "tecore/util/format.h"

namespace TeGui {

sync_progress::step sync_progress::report(int synced, int remaining) {
  if (remaining == 0) return {step::hide, {}};
  return kind_ == kind::messages ? message_report(synced, remaining) : contact_report(synced, remaining);
}

sync_progress::step sync_progress::message_report(int synced, int remaining) {
  if (synced == 0) {
    total_ = remaining;
    done_ = 1;
    return {step::show_text, line()};
  }
  // A report that comes before any start has no total yet: the whole is
  // what it brought and what is still to come.
  if (total_ == 0) total_ = synced + remaining;
  done_ += synced;
  return {step::show_text, line()};
}

sync_progress::step sync_progress::contact_report(int synced, int remaining) {
  if (synced == 0) {
    reset();
    return {step::start_line, {}};
  }
  if (total_ == 0) total_ = synced + remaining;
  done_ += synced;
  return {step::show_text, line()};
}

std::u16string sync_progress::line() const {
  int id = kind_ == kind::messages ? IDS_SYNCING_MESSAGES : IDS_SYNCING_CONTACTS;
  return TeCore::format(load_string(id), {done_, total_});
}

}  // namespace TeGui
