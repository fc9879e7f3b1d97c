#pragma once
// Paints a page and keeps the image in $KILVO_ARTIFACT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/paint/render.h"
#include "engine/testing/test_page.h"

namespace TeGui::testing {

inline void keep_png(engine::page::PageView& page, const std::string& name, int width, int height) {
  std::string png = engine::paint::render_to_png(page, width, height);
  EXPECT_FALSE(png.empty());
  const char* folder = std::getenv("KILVO_ARTIFACT_DIR");
  if (!folder) return;
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary) << png;
}

}  // namespace TeGui::testing
