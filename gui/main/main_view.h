#pragma once
// The main frame's client: hosts the sign-in page (1000) and the main page
// (1001) in the frame's window and switches between them on the session
// signals, starts the automatic sign-in, waits for the phone, reports
// synchronisation progress to "#notifier", opens the other windows (contacts
// manager, compose, settings, web pages, conversations), keeps the sign-in
// page compact in a low window and carries an offered update from download
// to start.

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/thread_target.h"
#include "compose/send_view.h"
#include "contacts/edit_view.h"
#include "engine/events/event_handler.h"
#include "engine/host/window_host.h"
#include "main/sync_progress.h"
#include "main/thread_windows.h"
#include "settings/settings_view.h"
#include "status/toast_view.h"
#include "tecore/model/message.h"
#include "tecore/model/user.h"
#include "tecore/services/update_service.h"
#include "tecore/zrp/replies.h"
#include "views/html_window.h"

namespace TeGui {

// What the main view asks of the core beyond the core links; tests replace
// the lookups that would reach the service.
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
};
main_view_seams core_seams();

class MainView : public engine::events::EventHandler {
 public:
  static constexpr unsigned kPhoneWaitTimer = 5;    // BIND_WAITING: 30 s
  static constexpr unsigned kClientStartTimer = 6;  // BIND_CLIENT_NOT_RUNNING: 60 s
  static constexpr int kCompactHeight = 675;

  MainView(engine::host::WindowHost& windows, engine::loop::WindowId frame,
           engine::events::BehaviorRegistry& behaviors, main_view_seams seams = core_seams());
  ~MainView() override;
  MainView(const MainView&) = delete;
  MainView& operator=(const MainView&) = delete;

  // Connects the signals, loads the sign-in page and starts the automatic
  // sign-in (the frame's WM_CREATE).
  void create();
  // Stores the frame's rectangle and closes every window it opened.
  void destroy();
  // The frame's messages for its client; true when taken.
  bool handle(const engine::loop::Message& message);

  void on_signal(int action, const boost::any& value);

  void close_thread_windows();
  void open_thread_window(thread_target target, engine::host::ShowState show);
  void show_contacts_manager();
  void show_compose(std::intptr_t wparam, std::intptr_t lparam);
  void show_settings();
  void show_register_page();
  void show_reset_password_page();

  // What tests look at.
  bool main_page_shown() const { return main_page_shown_; }
  bool compact_mode() const { return compact_mode_; }
  int phone_wait_timer() const { return wait_timer_; }
  bool downloading() const { return update_ != nullptr; }
  engine::dom::Element root() const { return root_; }
  thread_windows& conversations() { return threads_; }
  toast_view& toast() { return toast_; }
  dialog_wnd<send_view>& compose() { return compose_; }
  dialog_wnd<edit_view>& contacts_manager() { return contacts_; }
  dialog_wnd<settings_view>& settings() { return settings_; }
  html_window& register_window() { return register_; }
  html_window& reset_password_window() { return reset_password_; }

  // The GUI task of a finished download: starts the package, which ends
  // the program; a package that does not start leaves it running.
  void on_update_downloaded(const std::u16string& path);

  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;

 private:
  engine::page::PageView& page() const;
  void load(int page_id);
  bool page_loaded(int page_id) const;
  void start_automatic_sign_in();

  void on_core_signal(int action, const boost::any& value);
  void on_login_state();
  void signed_in();
  void signed_out();
  void on_bind_changed(const boost::any& value);
  void request_main_page();
  void show_main_page();
  void stop_phone_wait();
  void on_phone_wait_timeout(unsigned id);
  void on_session_aborted();
  void on_sign_in_failed(const boost::any& value);

  void on_sync(sync_progress& progress, int synced, int remaining);
  void notify(unsigned code, std::uintptr_t reason = 0, bool post = true);
  void on_new_message(const TeCore::Mdl::Message& message);
  void on_thread_closed(engine::loop::WindowId window);
  void on_forward_request(const std::u16string& text);
  void on_size();
  void reset_compact_mode();
  void set_compact(bool compact);

  bool on_button(const engine::dom::Element& target, std::uintptr_t reason);
  bool on_link(const engine::dom::Element& target);
  void forward_menu_text(const engine::dom::Element& item);
  void compose_text(const std::u16string& text);

  void on_update_offer(const TeCore::Zrp::ZRPUpradeInfo& offer);
  void on_update_failed();

  engine::layout::Rect work_area() const;
  engine::layout::Rect centred(int width, int height) const;
  template <typename Dialog>
  bool bring_up(Dialog& dialog);
  template <typename Dialog>
  void open(Dialog& dialog, engine::layout::Rect rect);

  engine::host::WindowHost& windows_;
  engine::loop::WindowId frame_;
  main_view_seams seams_;
  engine::dom::Element root_;
  engine::dom::Element notifier_;
  unsigned wait_timer_ = 0;  // the phone wait running on page 1000, or 0
  thread_windows threads_;
  boost::signals2::scoped_connection contact_signals_, message_signals_, session_signals_;
  boost::shared_ptr<TeCore::Svc::update_service> update_;
  sync_progress messages_{sync_progress::kind::messages};
  sync_progress contacts_sync_{sync_progress::kind::contacts};
  bool session_ready_ = false;  // the signed-in session's set-up is done
  bool compact_mode_ = false;
  bool main_page_shown_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // tasks posted to the loop check it

  dialog_wnd<edit_view> contacts_;
  dialog_wnd<send_view> compose_;
  toast_view toast_;
  dialog_wnd<settings_view> settings_;
  html_window register_;
  html_window reset_password_;
};

}  // namespace TeGui
