/*
 * Writes the boxes, states and texts of chosen elements of a page to a text file for each window.
 * `settings` reads the folder and the selectors from the environment once; `write_layout_probe`
 * runs each selector over the page, writes a line for each match to a side file and then renames
 * it into place.
 */
#include "host/gtk/layout_probe.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/layout/page_layout.h"

namespace engine::host {
namespace {

// Counted in bytes of UTF-8, not in characters.
constexpr std::size_t kTextBytes = 80;

struct probe_settings {
  std::string folder;
  std::vector<std::string> selectors;
};

const probe_settings& settings() {
  static const probe_settings read = [] {
    probe_settings made;
    const char* folder = std::getenv("KILVO_LAYOUT_PROBE");
    const char* select = std::getenv("KILVO_LAYOUT_PROBE_SELECT");
    // Both variables must be set. Otherwise the folder stays empty, which is what turns the probe
    // off.
    if (!folder || !*folder || !select) return made;
    made.folder = folder;
    std::string all = select;
    constexpr std::string_view kSeparator = " ;; ";
    // "a ;; b" gives "a" from 0 to 1, goes on at 5 and gives "b". The last piece ends at the size,
    // so `from` then passes it and the loop stops. Empty pieces are dropped.
    for (std::size_t from = 0; from <= all.size();) {
      std::size_t at = all.find(kSeparator, from);
      if (at == std::string::npos) at = all.size();
      if (at > from) made.selectors.push_back(all.substr(from, at - from));
      from = at + kSeparator.size();
    }
    return made;
  }();
  return read;
}

// One line, cut on a character boundary.
std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  if (text.size() <= kTextBytes) return text;
  // The text is longer than the limit, so `text[cut]` exists. With a three-byte character at bytes
  // 79 to 81, byte 80 is a continuation byte and the cut moves back to 79.
  std::size_t cut = kTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string states_of(const dom::Element& element, bool shown) {
  std::string states;
  for (const auto& state : dom::kStateNames) {
    if (!element.has_state(state.bit)) continue;
    if (!states.empty()) states += ',';
    states += state.name;
  }
  if (!shown) states += states.empty() ? "hidden" : ",hidden";
  // A dash stands for no states, so the column is never empty.
  return states.empty() ? "-" : states;
}

}  // namespace

bool layout_probe_enabled() { return !settings().folder.empty(); }

void write_layout_probe(page::PageView& view, unsigned window_id, const std::string& title) {
  const probe_settings& probe = settings();
  if (probe.folder.empty() || !view.root()) return;
  const std::filesystem::path file =
      std::filesystem::path(probe.folder) / ("window-" + std::to_string(window_id) + ".txt");
  const std::filesystem::path part = file.string() + ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(part, std::ios::trunc);
    if (!out) return;
    out << "title\t" << one_line(title) << '\n';
    for (const std::string& selector : probe.selectors) {
      std::size_t index = 0;
      for (const dom::Element& element : css::select_all(view.root(), selector)) {
        const auto box = view.layout().box(element);
        // An element without a box, or with an empty one, is still listed, so match indexes do not
        // shift; without a box its numbers are all 0.
        const bool shown = box && box->width > 0 && box->height > 0 && css::is_visible(element);
        const layout::Rect r = box.value_or(layout::Rect{});
        out << selector << '\t' << index++ << '\t' << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height
            << '\t' << states_of(element, shown) << '\t' << one_line(element.text()) << '\n';
      }
    }
  }
  std::error_code ignored;
  std::filesystem::rename(part, file, ignored);  // a reader never sees half a file
}

}  // namespace engine::host
