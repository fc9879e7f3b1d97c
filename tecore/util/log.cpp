#include "tecore/util/log.h"

#include <cstdio>
#include <mutex>

namespace TeCore::Util {
namespace {

// Built on first use, so that a line logged while other static objects are
// built or destroyed still finds it.
struct sink_holder {
  std::mutex mutex;
  log_sink sink;
};

sink_holder& holder() {
  static sink_holder instance;
  return instance;
}

}  // namespace

void set_log_sink(log_sink sink) {
  std::lock_guard<std::mutex> lock(holder().mutex);
  holder().sink = std::move(sink);
}

void log_line(std::string_view line) {
  std::lock_guard<std::mutex> lock(holder().mutex);
  if (holder().sink) {
    holder().sink(line);
    return;
  }
  std::fprintf(stderr, "tecore: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace TeCore::Util
