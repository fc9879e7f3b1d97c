#pragma once
// An update the service offers, from download to start: one download at a
// time, its progress and failure said on the frame's page, and a finished
// package started (which ends the program).

#include <boost/shared_ptr.hpp>
#include <string>

#include "common/request_adapter.h"
#include "main/main_view_seams.h"
#include "tecore/services/update_service.h"
#include "tecore/zrp/replies.h"

namespace TeGui {

class frame_page;

class update_download {
 public:
  update_download(const main_view_seams& seams, const frame_page& page) : seams_(seams), page_(page) {}
  update_download(const update_download&) = delete;
  update_download& operator=(const update_download&) = delete;

  // Starts the offered download unless one runs.
  void on_offer(const TeCore::Zrp::ZRPUpradeInfo& offer);
  // Stops a running download (the session ended).
  void cancel();

  // The GUI task of a finished download: starts the package, which ends
  // the program; a package that does not start leaves it running.
  void on_downloaded(const std::u16string& path);
  void on_failed();

 private:
  const main_view_seams& seams_;
  const frame_page& page_;
  using downloads = request_adapter<update_download>;

  boost::shared_ptr<TeCore::Svc::update_service> update_;
  downloads requests_{*this};
};

}  // namespace TeGui
