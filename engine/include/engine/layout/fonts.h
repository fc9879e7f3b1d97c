#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine::layout {

// The fonts that text is shaped and measured with: a Pango context on a
// cairo font map with fixed font options (no hinting of metrics), so that
// the same font gives the same boxes on screen, in PNGs and in tests.
class FontSystem {
 public:
  FontSystem();
  ~FontSystem();
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  // The fonts every page uses unless told otherwise: the machine's own
  // fontconfig set.
  static FontSystem& shared();

  // Only these font files answer, whatever family a page asks for, so that
  // layout does not depend on the fonts a machine has. False when a file
  // cannot be read.
  bool pin_files(const std::vector<std::string>& paths);

  // The Noto CJK files from Debian's fonts-noto-cjk, found through fontconfig.
  static std::vector<std::string> noto_cjk_files();

  // Bumped whenever the fonts change; layouts measured before are stale.
  unsigned generation() const { return generation_; }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  unsigned generation_ = 0;
};

}  // namespace engine::layout
