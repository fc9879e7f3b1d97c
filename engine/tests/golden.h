#pragma once

// Golden text files below tests/golden/. Run a test with ENGINE_REBASELINE=1
// to rewrite the files from what the code produces now, then review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace engine::testing {

inline void expect_golden(const std::string& name, const std::string& actual) {
  std::string path = std::string(ENGINE_GOLDEN_DIR) + "/" + name;
  if (const char* flag = std::getenv("ENGINE_REBASELINE"); flag && std::string(flag) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing golden file " << path << " (run with ENGINE_REBASELINE=1)";
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "golden " << name;
}

}  // namespace engine::testing
