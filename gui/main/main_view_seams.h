#pragma once
// What the main view asks of the core beyond the core links; tests replace
// the lookups that would reach the service.

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "base/heap_limits.h"
#include "tecore/model/user.h"
#include "tecore/services/update_service.h"
#include "views/url_fetch.h"

namespace TeGui {

struct main_view_seams {
  // The display name of the contact with this number key, or empty.
  std::function<std::u16string(const std::u16string& key)> contact_name;
  // The thread of this number among the conversations read last, or 0.
  std::function<int(const std::u16string& number)> find_thread_id;
  std::function<boost::shared_ptr<TeCore::Svc::update_service>()> make_update_service;
  // Makes the user's data folder; returns when it exists.
  std::function<void(TeCore::Mdl::User& user)> init_user_data;
  // The web pages (registration, password reset).
  url_fetcher fetch = &http_get;
  // A window the main view opened has closed: the memory its page held is
  // given back (off the GUI thread).
  std::function<void()> release_heap = &release_free_heap_soon;
};

// The seams that reach the core.
main_view_seams core_seams();

}  // namespace TeGui
