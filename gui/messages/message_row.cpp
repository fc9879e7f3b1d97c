/*
 * Paints one message into a row element that already exists. The parts are looked up by class, and
 * a part the row lacks is skipped. Number, name and date go in as text; only the body goes in as
 * markup, made by message_body_markup.
 */
#include "messages/message_row.h"

#include "common/link_text.h"
#include "common/smart_time.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;

std::string message_body_markup(const std::u16string& body) {
  std::u16string markup = linked_markup(body);
  // Only a body of exactly one space is replaced; longer runs of spaces stay as they are.
  if (markup == u" ") markup = u"&nbsp;";
  return TeCore::utf16_to_utf8(markup);
}

void render_message_row(Element row, const TeCore::Mdl::Message& message, const std::u16string& name,
                        bool names_pending) {
  row.set_attribute("msg-dir", std::to_string(message.direction));
  const std::string number = TeCore::utf16_to_utf8(message.number);
  if (Element from = engine::css::select_first(row, ".from-title")) {
    // Names and numbers go in as text and as an attribute value, never as markup.
    if (name.empty()) {
      from.set_text(number);
      // Set or removed on each path without a name, so painting the row again leaves no stale
      // link.
      if (names_pending)
        from.remove_attribute("link");
      else
        from.set_attribute("link", "");
    } else {
      from.set_text(TeCore::utf16_to_utf8(name));
      from.remove_attribute("link");
    }
    from.set_attribute("title", number);
  }
  if (Element date = engine::css::select_first(row, ".message-date"))
    date.set_text(TeCore::utf16_to_utf8(smart_time_text(static_cast<std::uint32_t>(message.time))));
  if (Element text = engine::css::select_first(row, ".message-txt")) {
    // The raw body, for forwarding: the painted text has its links remade.
    text.set_attribute("body", TeCore::utf16_to_utf8(message.body));
    const std::string markup = message_body_markup(message.body);
    // An empty body still clears the text of an earlier paint.
    if (markup.empty()) {
      text.set_text("");
    } else {
      text.set_inner_html(markup);
    }
  }
  row.set_attribute("role", "option");
}

}  // namespace TeGui
