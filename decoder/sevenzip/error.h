#pragma once
// The one error type of the 7z reader: thrown while the signature header and
// the archive database are read, caught at the edge of the library.

#include <stdexcept>

namespace sevenzip {

enum class ErrorKind {
  kNoArchive,  // no valid signature header inside the search window
  kBadHeader,  // the database is damaged, truncated or uses what we cannot read
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

[[noreturn]] inline void throw_bad_header(const char* what) { throw Error(ErrorKind::kBadHeader, what); }

}  // namespace sevenzip
