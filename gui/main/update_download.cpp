#include "main/update_download.h"

#include <functional>

#include "base/gui_task.h"
#include "base/gui_task_queue.h"
#include "main/frame_page.h"
#include "signin/signin_page.h"

namespace TeGui {

namespace {

// Work handed to the GUI thread by a download thread; it runs only while
// the download's owner lives.
class download_task : public tvr_gui_task {
 public:
  download_task(std::weak_ptr<int> alive, std::function<void()> work)
      : alive_(std::move(alive)), work_(std::move(work)) {}
  void run() override {
    if (alive_.lock()) work_();
  }

 private:
  std::weak_ptr<int> alive_;
  std::function<void()> work_;
};

}  // namespace

void update_download::on_offer(const TeCore::Zrp::ZRPUpradeInfo& offer) {
  // One download at a time: a second offer would write the same file.
  if (update_ || !seams_.make_update_service) return;
  update_ = seams_.make_update_service();
  std::weak_ptr<int> alive = alive_;
  update_->on_success = [this, alive](boost::any value) {
    std::u16string path;
    if (auto* text = boost::any_cast<std::u16string>(&value)) path = *text;
    post_gui_task(new download_task(alive, [this, path] { on_downloaded(path); }));
  };
  update_->on_failure = [this, alive](boost::any) {
    post_gui_task(new download_task(alive, [this] { on_failed(); }));
  };
  std::string url = "http://" + offer.host + ":" + std::to_string(offer.port) + offer.path;
  update_->download_update_async(url, offer.md5);
  put_block_text(page_.root(), "progress", u"downloading-updates");
}

void update_download::cancel() {
  if (!update_) return;
  update_->cancel();
  update_.reset();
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
