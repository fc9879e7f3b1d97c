#pragma once
// The counters of one synchronisation (messages or contacts) and what the
// notification bar shows for each progress report: items in this report (S)
// and items still to come (R).

#include <string>

namespace TeGui {

class sync_progress {
 public:
  enum class kind { messages, contacts };
  struct step {
    enum { none, hide, start_line, show_text } what = none;
    std::u16string text;  // for `show_text`: the formatted line
  };

  explicit sync_progress(kind which) : kind_(which) {}

  step report(int synced, int remaining);
  void reset() { total_ = done_ = 0; }
  int total() const { return total_; }
  int done() const { return done_; }

 private:
  step message_report(int synced, int remaining);
  step contact_report(int synced, int remaining);
  std::u16string line() const;

  kind kind_;
  int total_ = 0;
  int done_ = 0;
};

}  // namespace TeGui
