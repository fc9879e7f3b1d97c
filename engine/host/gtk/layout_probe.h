#pragma once
// For tests that drive the program on a real display: after each paint of a
// window, the boxes of chosen elements are written to a file, so that a
// script can aim the pointer at an element wherever the layout put it and
// read what the window showed. Off unless KILVO_LAYOUT_PROBE names a folder;
// KILVO_LAYOUT_PROBE_SELECT holds the selectors, separated by " ;; ".
//
// One file per window, "<folder>/window-<id>.txt", replaced whole:
//   title<TAB><window title>
//   <selector><TAB><match index><TAB><x> <y> <width> <height><TAB><states><TAB><text>
// in page (window client) coordinates; states is a comma list of the
// element's states and "hidden" for an element not shown; text is its text
// on one line, cut short.

#include <string>

#include "engine/page/page_view.h"

namespace engine::host {

// True when the probe is on (the environment is read once).
bool layout_probe_enabled();
void write_layout_probe(page::PageView& view, unsigned window_id, const std::string& title);

}  // namespace engine::host
