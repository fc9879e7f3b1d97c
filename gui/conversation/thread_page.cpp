/*
 * Builds the column's markup as strings, without touching the DOM. render_page walks a page's
 * messages and joins the output of separator_html and render_message, which can also be used alone
 * for a single bubble or separator. Both show times through time_text, so a bubble and its
 * separator read the same stored value alike.
 */
#include "conversation/thread_page.h"

#include <cstdint>
#include <string>

#include "base/string_table.h"
#include "common/link_text.h"
#include "common/page_template.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/utf.h"
#include "views/conversation_ids.h"

namespace TeGui {

using TeCore::DateTimeUtil;
using TeCore::Mdl::Message;

const std::string& earlier_link_html() {
  // Filled at the first call and kept, so the string table has to be ready by then.
  static const std::string html =
      fill_template(std::string_view("<p .history-ctrl prev><a href=# .rounded linkid=%d>&lt;&lt;%s</a></p>"),
                    kEarlierMessagesLink, load_string(IDS_EARLIER_MESSAGES));
  return html;
}

const std::string& later_link_html() {
  static const std::string html =
      fill_template(std::string_view("<p .history-ctrl next><a href=# .rounded linkid=%d>%s&gt;&gt;</a></p>"),
                    kLaterMessagesLink, load_string(IDS_LATER_MESSAGES));
  return html;
}

namespace {

std::u16string time_text(int time) {
  // The stored int is read as unsigned 32-bit seconds: -1294967296 becomes 3000000000 instead of a
  // date before 1970.
  const auto seconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(time));
  return TeCore::utf8_to_utf16(DateTimeUtil::getDateTimeStr(DateTimeUtil::FMT_DATETIME, seconds));
}

}  // namespace

bool send_failed(int status) {
  return status == Message::STATUS_FAILED || status == Message::STATUS_NETWORK_ERROR;
}

std::u16string render_message(const thread_templates& templates, const Message& message, bool prev) {
  // Attributes of this program's own making, values escaped.
  std::u16string extra =
      fill_template(std::u16string_view(u"raw-body=\"%s\" msg-time=\"%s\""), message.body,
                    TeCore::utf8_to_utf16(std::to_string(static_cast<std::uint32_t>(message.time))));
  // Token 0 means none, and the attribute is then left out.
  if (message.send_token != 0)
    extra += fill_template(std::u16string_view(u" send-token=\"%s\""),
                           TeCore::utf8_to_utf16(std::to_string(message.send_token)));
  if (prev) extra = u"prev " + extra;
  const std::u16string note = send_failed(message.status) ? templates.note : std::u16string();
  // The arguments must keep the order of the template's placeholders. Both failure states are
  // written as STATUS_FAILED, so the markup knows one failed value. The parts wrapped in markup()
  // are ready-made HTML, which plain escaping would show as text.
  return fill_template(std::u16string_view(templates.message), message.direction, message.id, message.type,
                       send_failed(message.status) ? int{Message::STATUS_FAILED} : message.status,
                       template_arg::markup(extra), time_text(message.time), message.number,
                       template_arg::markup(linked_markup(message.body)), template_arg::markup(note));
}

std::u16string separator_html(const thread_templates& templates, int time) {
  return fill_template(std::u16string_view(templates.separator), time_text(time));
}

std::u16string render_page(const thread_templates& templates, const std::vector<Message>& oldest_first) {
  std::u16string html;
  std::int64_t day = 0;
  for (const Message& message : oldest_first) {
    const auto seconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(message.time));
    // Compares with the last separator's day only, so the input must be in time order. Two
    // messages on one day and one on the next give two separators and three bubbles; an empty page
    // gives empty text.
    if (day == 0 || !DateTimeUtil::isSameDay(day, seconds)) {
      html += separator_html(templates, message.time);
      day = seconds;
    }
    html += render_message(templates, message, true);
  }
  return html;
}

}  // namespace TeGui
