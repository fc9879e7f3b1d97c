#include "views/page_fetch.h"

namespace TeGui {

void page_fetch::fetch_async(std::string url) {
  TeCore::Svc::start_async(*this, &page_fetch::fetch, std::move(url)).detach();
}

void page_fetch::fetch(const std::string& url) {
  fetch_result result;
  try {
    result = fetch_(url, stopped_);
  } catch (...) {
    result = {};  // no answer: the window offers the retry
  }
  if (stopped_)
    cancelled();
  else
    success(std::move(result));
}

}  // namespace TeGui
