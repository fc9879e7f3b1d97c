#pragma once
// The conversation's markup: bubbles and day separators filled from the
// templates that page 1004 holds, one page of history at a time. Pure text
// work, so that a page is built off the DOM and inserted with one call.

#include <string>
#include <vector>

#include "tecore/model/message.h"

namespace TeGui {

// The page's templates, read once when the view attaches.
struct thread_templates {
  std::u16string message;    // the bubble
  std::u16string separator;  // the day separator
  std::u16string note;       // the failure note with its resend link
};

// Sends that failed: 2 (refused or returned) and 3 (the request did not
// reach the service) both show the failure note and its resend link.
bool send_failed(int status);

// One bubble. `prev` marks a bubble of a loaded page (no fade-in). The raw
// body travels in the bubble's "raw-body" attribute, the send's token in
// "send-token" and the time in "msg-time", so that resend and forward use
// the text as written, each state report finds its own bubble and a page
// that joins the column later finds its place.
std::u16string render_message(const thread_templates& templates, const TeCore::Mdl::Message& message,
                              bool prev);

// The day separator for a message's time.
std::u16string separator_html(const thread_templates& templates, int time);

// Bubbles oldest first, a separator before each day's first bubble.
std::u16string render_page(const thread_templates& templates,
                           const std::vector<TeCore::Mdl::Message>& oldest_first);

// The links to the messages before and after those shown (ids 60 and 61).
const std::string& earlier_link_html();
const std::string& later_link_html();

}  // namespace TeGui
