#pragma once
// The main view's side of the session: the automatic sign-in, the switch
// from the sign-in page to the main page once the phone is there (waiting
// for it at most kPhoneWaitTimer or kClientStartTimer), back on sign-out or
// a refused sign-in, the end of a session taken elsewhere, the
// synchronisation reports to "#notifier", the windows new messages open,
// and the updates the service offers.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <memory>

#include "engine/dom/element.h"
#include "engine/host/window_host.h"
#include "main/main_view_seams.h"
#include "main/sync_progress.h"
#include "tecore/model/message.h"

namespace TeGui {

class frame_page;
class update_download;
class window_openers;

class session_road {
 public:
  static constexpr unsigned kPhoneWaitTimer = 5;    // BIND_WAITING: 30 s
  static constexpr unsigned kClientStartTimer = 6;  // BIND_CLIENT_NOT_RUNNING: 60 s

  session_road(engine::host::WindowHost& windows, engine::loop::WindowId frame, const main_view_seams& seams,
               frame_page& page, window_openers& openers, update_download& update);
  session_road(const session_road&) = delete;
  session_road& operator=(const session_road&) = delete;

  // Listens to the core's signals.
  void connect();
  void disconnect();
  void start_automatic_sign_in();

  void on_signal(int action, const boost::any& value);
  // A timer of the frame's page; true when it was one of the phone waits.
  bool on_timer(unsigned id);
  // The phone wait running on the sign-in page, or 0.
  unsigned phone_wait_timer() const { return wait_timer_; }

 private:
  void on_core_signal(int action, const boost::any& value);
  void on_login_state();
  void signed_in();
  void signed_out();
  void on_bind_changed(const boost::any& value);
  void request_main_page();
  void show_main_page();
  void stop_phone_wait();
  void on_phone_wait_timeout();
  void on_session_aborted();
  void on_sign_in_failed(const boost::any& value);
  void on_session_closed();

  void on_sync(sync_progress& progress, int synced, int remaining);
  void notify(unsigned code, std::uintptr_t reason = 0, bool post = true);
  void on_new_message(const TeCore::Mdl::Message& message);

  engine::host::WindowHost& windows_;
  engine::loop::WindowId frame_;
  const main_view_seams& seams_;
  frame_page& page_;
  window_openers& openers_;
  update_download& update_;
  engine::dom::Element notifier_;
  unsigned wait_timer_ = 0;
  boost::signals2::scoped_connection contact_signals_, message_signals_, session_signals_;
  sync_progress messages_{sync_progress::kind::messages};
  sync_progress contacts_sync_{sync_progress::kind::contacts};
  bool session_ready_ = false;                             // the signed-in session's set-up is done
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tasks posted to the loop check it
};

}  // namespace TeGui
