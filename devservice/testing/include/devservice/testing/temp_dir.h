#pragma once

// A private temporary folder for one test fixture, removed with everything in it
// when the object goes away. Tests run in parallel, so each fixture makes its own.

#include <string>

namespace kilvo::dev::testing {

class TempDir {
 public:
  // Creates a new folder below $TMPDIR (or /tmp); throws std::runtime_error on failure.
  explicit TempDir(const std::string& prefix = "kilvo-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()` + "/" + `name`.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace kilvo::dev::testing
