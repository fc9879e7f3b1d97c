/*
 * Lays a page that the model has already placed into a panel that holds bubbles. merge_page puts
 * the bubbles in one by one, then the links beside the first and last of them, and has
 * lay_separators rebuild the day marks last, once the order of the bubbles is final. The panel
 * itself is the only state: places are read back from its children, where links and separators
 * stand between bubbles.
 */
#include "conversation/thread_merge.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/css/selection.h"
#include "tecore/util/date_time_util.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;

namespace {

bool is_bubble(const Element& element) { return engine::css::matches(element, ".message"); }

// Reads the decimal text that render_message wrote; stoll throws on missing or non-numeric text,
// and such a bubble counts as time 0.
std::int64_t time_of(const Element& bubble) {
  try {
    return std::stoll(bubble.attribute("msg-time"));
  } catch (...) {
    return 0;
  }
}

// Parsed at the end of the panel, then moved before the child at `index`.
Element insert_html(Element panel, const std::string& html, std::size_t index) {
  panel.append_html(html);
  // Taking the last child as the added one holds only while `html` has a single top-level element.
  Element added = panel.children().back();
  panel.insert(added, index);
  return added;
}

// Links and separators are left out, so a place in the result is the model's bubble index, not a
// child index.
std::vector<Element> bubbles_in(Element panel) {
  std::vector<Element> bubbles;
  for (const Element& child : panel.children())
    if (is_bubble(child)) bubbles.push_back(child);
  return bubbles;
}

Element bubble_beside(Element from, bool after) {
  for (Element e = after ? from.next_sibling() : from.previous_sibling(); e;
       e = after ? e.next_sibling() : e.previous_sibling())
    if (is_bubble(e)) return e;
  return {};
}

std::size_t index_after(const Element& element) { return static_cast<std::size_t>(element.index() + 1); }

}  // namespace

merged_bubbles merge_page(Element panel, const thread_templates& templates,
                          const thread_page_change& change) {
  merged_bubbles out;
  for (std::size_t i = 0; i < change.added.size() && i < change.positions.size(); ++i) {
    // Gathered anew each round, because a position counts the bubbles put in before it. With times
    // 10 and 40 shown and 20 and 30 added, the positions are 1 and 2, and both rounds insert
    // before the 40.
    const std::vector<Element> bubbles = bubbles_in(panel);
    const std::size_t at = change.positions[i] < bubbles.size()
                               ? static_cast<std::size_t>(bubbles[change.positions[i]].index())
                               : panel.child_count();
    const std::u16string html = render_message(templates, change.added[i], true);
    out.last = insert_html(panel, TeCore::utf16_to_utf8(html), at);
    if (!out.first) out.first = out.last;
  }
  if (!out.first) return out;
  if (change.later_link) insert_html(panel, later_link_html(), index_after(out.last));
  if (change.before == thread_page_change::before_mark::gap_link) {
    if (Element before = bubble_beside(out.first, false))
      insert_html(panel, later_link_html(), index_after(before));
  } else if (change.before == thread_page_change::before_mark::earlier_link) {
    if (panel.child_count() == 0 || !engine::css::matches(panel.child(0), ".history-ctrl[prev]"))
      panel.prepend_html(earlier_link_html());
  }
  lay_separators(panel, templates);
  return out;
}

void lay_separators(Element panel, const thread_templates& templates) {
  // All old separators go first: a Monday bubble inserted before Tuesday's first bubble would
  // otherwise stand under Tuesday's separator.
  for (const Element& child : panel.children())
    if (engine::css::matches(child, ".info-msg[time-separator]")) Element(child).remove();
  std::int64_t day = 0;
  for (const Element& child : panel.children()) {
    if (!is_bubble(child)) continue;
    const std::int64_t time = time_of(child);
    if (day != 0 && TeCore::DateTimeUtil::isSameDay(day, time)) continue;
    day = time;
    // The cast to int may turn a late time negative; time_text reads it back as unsigned, so the
    // date stays right.
    insert_html(panel, TeCore::utf16_to_utf8(separator_html(templates, static_cast<int>(time))),
                static_cast<std::size_t>(child.index()));
  }
}

}  // namespace TeGui
