#pragma once
// Minimum tracking sizes of the windows that give a page view a frame of its
// own.

namespace TeGui {

struct min_size {
  int width = 0, height = 0;
  bool operator==(const min_size&) const = default;
};

inline constexpr min_size kContactsManagerMinSize{550, 400};
inline constexpr min_size kComposeMinSize{350, 350};
inline constexpr min_size kSettingsMinSize{500, 400};

// A conversation window leaves 50 pixels beside its page's minimum width.
constexpr min_size conversation_min_size(int page_min_width, int page_min_height_at_that_width) {
  return {page_min_width + 50, page_min_height_at_that_width};
}

}  // namespace TeGui
