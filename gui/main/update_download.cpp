#include "main/update_download.h"

#include "main/frame_page.h"
#include "signin/signin_page.h"

namespace TeGui {

void update_download::on_offer(const TeCore::Zrp::ZRPUpradeInfo& offer) {
  // One download at a time: a second offer would write the same file.
  if (update_ || !seams_.make_update_service) return;
  update_ = seams_.make_update_service();
  // A cancelled download reports nothing: it is watched, not counted.
  requests_.watch(*update_,
                  downloads::payload<std::u16string>(
                      [](update_download& self, std::u16string path) { self.on_downloaded(path); }),
                  downloads::ignoring_value([](update_download& self) { self.on_failed(); }));
  std::string url = "http://" + offer.host + ":" + std::to_string(offer.port) + offer.path;
  update_->download_update_async(url, offer.md5);
  put_block_text(page_.root(), "progress", u"downloading-updates");
}

void update_download::cancel() {
  if (!update_) return;
  update_->cancel();
  update_.reset();
  requests_.forget();  // a report that crossed the cancel finds nothing to do
}

void update_download::on_downloaded(const std::u16string& path) {
  update_.reset();
  // A package that did not start leaves the program running, with the error shown.
  if (!TeCore::Svc::update_service::install_update(path))
    show_failure(page_.root(), u"update-download-error");
}

void update_download::on_failed() {
  update_.reset();
  show_failure(page_.root(), u"update-download-error");
}

}  // namespace TeGui
