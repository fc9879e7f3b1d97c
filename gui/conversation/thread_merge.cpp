#include "conversation/thread_merge.h"

#include <cstdint>
#include <string>

#include "engine/css/selection.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using TeCore::Mdl::Message;

namespace {

bool is_bubble(const Element& element) { return engine::css::matches(element, ".message"); }

std::int64_t time_of(const Element& bubble) {
  try {
    return std::stoll(bubble.attribute("msg-time"));
  } catch (...) {
    return 0;
  }
}

bool is_shown(Element panel, const Message& message) {
  if (message.id == 0) return false;
  return engine::css::select_first(panel, "[msg-id=\"" + std::to_string(message.id) + "\"][msg-dir=\"" +
                                              std::to_string(message.direction) + "\"]")
      .is_valid();
}

// Parsed at the end of the panel, then moved before the child at `index`.
Element insert_html(Element panel, const std::string& html, std::size_t index) {
  panel.append_html(html);
  Element added = panel.children().back();
  panel.insert(added, index);
  return added;
}

std::size_t place_for(Element panel, std::int64_t time) {
  const std::vector<Element> children = panel.children();
  for (std::size_t i = 0; i < children.size(); ++i)
    if (is_bubble(children[i]) && time_of(children[i]) > time) return i;
  return children.size();
}

Element bubble_beside(Element from, bool after) {
  for (Element e = after ? from.next_sibling() : from.previous_sibling(); e;
       e = after ? e.next_sibling() : e.previous_sibling())
    if (is_bubble(e)) return e;
  return {};
}

std::size_t index_after(const Element& element) { return static_cast<std::size_t>(element.index() + 1); }

}  // namespace

merged_bubbles merge_page(Element panel, const thread_templates& templates, const std::vector<Message>& page,
                          bool earlier, bool later) {
  merged_bubbles out;
  bool met_before = false;  // a message of the page older than what it adds was shown already
  bool met_after = false;
  for (auto it = page.rbegin(); it != page.rend(); ++it) {
    if (is_shown(panel, *it)) {
      (out.first ? met_after : met_before) = true;
      continue;
    }
    const std::int64_t time = static_cast<std::uint32_t>(it->time);
    const std::string html = TeCore::utf16_to_utf8(render_message(templates, *it, true));
    out.last = insert_html(panel, html, place_for(panel, time));
    if (!out.first) out.first = out.last;
  }
  if (!out.first) return out;
  if (later && !met_after) insert_html(panel, kLaterLink, index_after(out.last));
  if (earlier && !met_before) {
    if (Element before = bubble_beside(out.first, false))
      insert_html(panel, kLaterLink, index_after(before));
    else if (panel.child_count() == 0 || !engine::css::matches(panel.child(0), ".history-ctrl[prev]"))
      panel.prepend_html(kEarlierLink);
  }
  lay_separators(panel, templates);
  return out;
}

void lay_separators(Element panel, const thread_templates& templates) {
  for (const Element& child : panel.children())
    if (engine::css::matches(child, ".info-msg[time-separator]")) Element(child).remove();
  std::int64_t day = 0;
  for (const Element& child : panel.children()) {
    if (!is_bubble(child)) continue;
    const std::int64_t time = time_of(child);
    if (day != 0 && TeCore::DateTimeUtil::isSameDay(day, time)) continue;
    day = time;
    insert_html(panel, TeCore::utf16_to_utf8(separator_html(templates, static_cast<int>(time))),
                static_cast<std::size_t>(child.index()));
  }
}

}  // namespace TeGui
