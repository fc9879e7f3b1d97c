/*
 * Runs up to four loopback listeners on one serving thread, while the owner scripts replies and
 * inspects requests from its own. Each listener has an accept loop that starts one coroutine per
 * connection, passing it the shared script, model routes and log; the routes themselves run on a
 * small pool, so a slow one does not hold up the loop. Acceptors are changed on the serving thread
 * once it runs. Shutdown follows a fixed order, because connections and routes refer to the
 * members here.
 */
#include "devservice/service.h"

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "exchange.h"
#include "query_routes.h"
#include "reply_script.h"
#include "request_log.h"
#include "web_pages.h"

namespace kilvo::dev {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

asio::ip::address loopback_address(const std::string& text) {
  boost::system::error_code error;
  const auto address = asio::ip::make_address(text, error);
  if (error || !address.is_loopback())
    throw std::runtime_error("devservice listens on loopback only, not " + text);
  return address;
}

// Port 0 lets the system choose. The acceptor is shared because both its slot and its accept loop
// hold it. reuse_address has to be set before bind() to have an effect; on POSIX systems it lets a
// listener reopen its port while old connections are still winding down.
std::shared_ptr<tcp::acceptor> open_acceptor(asio::io_context& io, const asio::ip::address& address,
                                             std::uint16_t port) {
  auto acceptor = std::make_shared<tcp::acceptor>(io);
  const tcp::endpoint endpoint(address, port);
  try {
    acceptor->open(endpoint.protocol());
    acceptor->set_option(tcp::acceptor::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen();
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("devservice cannot listen on " + address.to_string() + " port " +
                             std::to_string(port) + ": " + error.what());
  }
  return acceptor;
}

asio::ssl::context make_tls_context(const TlsIdentity& identity) {
  asio::ssl::context context(asio::ssl::context::tls_server);
  try {
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3);
    context.use_certificate_chain_file(identity.certificate_chain_file);
    context.use_private_key_file(identity.private_key_file, asio::ssl::context::pem);
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("devservice cannot load TLS identity " + identity.certificate_chain_file + ": " +
                             error.what());
  }
  return context;
}

// Enough for the address book, a message page and the odd change at once.
constexpr std::size_t kRouteWorkers = 4;

}  // namespace

// The state behind Service. The script, routes, log and TLS context are declared before io_, since
// connections living in the loop use them.
class Service::Impl {
 public:
  explicit Impl(ServiceOptions options);
  // A std::thread destroyed while joinable ends the program, so stop() has to join it first.
  ~Impl() { stop(); }

  std::uint16_t port(Listener listener) const { return slot(listener).port; }
  void set_refusing(Listener listener, bool refusing);
  void stop();

  ServiceOptions options_;
  ReplyScript script_;
  ModelRoutes routes_;
  RequestLog log_;

 private:
  // `enabled` and `port` outlast a refusal: they tell a listener that is closed for now from one
  // that was never opened, and let it come back on the same port.
  struct Slot {
    Listener listener = Listener::zrp;
    std::uint16_t port = 0;
    bool enabled = false;
    std::shared_ptr<tcp::acceptor> acceptor;  // empty while refusing
  };

  // The enum value is the index, so the Listener values must stay within 0 to 3.
  Slot& slot(Listener listener) { return slots_[static_cast<std::size_t>(listener)]; }
  const Slot& slot(Listener listener) const { return slots_[static_cast<std::size_t>(listener)]; }
  void open(Slot& slot, std::uint16_t port);
  asio::awaitable<void> accept_loop(std::shared_ptr<tcp::acceptor> acceptor, Listener listener,
                                    std::uint16_t port);
  void start_exchange(tcp::socket socket, Listener listener, std::uint16_t port);
  void change_refusal(Slot& target, bool refusing);

  asio::ip::address address_;
  std::optional<asio::ssl::context> tls_;
  // Destroyed in stop(), before the members above: destroying it frees every
  // connection still in progress.
  std::unique_ptr<asio::io_context> io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::array<Slot, 4> slots_;
  std::uint64_t connections_ = 0;  // used on the serving thread only
  std::thread thread_;
  // The model routes run here (see ExchangeContext::workers).
  asio::thread_pool workers_{kRouteWorkers};
};

// Initialisers run in declaration order, so options_ is ready when routes_ and address_ read it.
// Routes are registered before any request can be served, and the thread starts last: a port or
// certificate that fails throws to the caller with no serving thread to clean up. Clients that
// connect before the loop runs wait in the system's backlog.
Service::Impl::Impl(ServiceOptions options)
    : options_(std::move(options)),
      routes_(options_.model ? options_.model : std::make_shared<model::Model>()),
      address_(loopback_address(options_.address)),
      io_(std::make_unique<asio::io_context>()) {
  register_query_routes(routes_);
  register_web_pages(routes_);
  if (options_.tls) tls_.emplace(make_tls_context(*options_.tls));
  for (const Listener each : {Listener::zrp, Listener::tls, Listener::query, Listener::web})
    slot(each).listener = each;
  open(slot(Listener::zrp), options_.zrp_port);
  open(slot(Listener::query), options_.query_port);
  open(slot(Listener::web), options_.web_port);
  if (tls_) open(slot(Listener::tls), options_.tls_port);
  // Keeps the loop alive while every listener refuses.
  work_.emplace(io_->get_executor());
  thread_ = std::thread([this] { io_->run(); });
}

// With port 0 the first opening stores the port the system chose, say 50123, and a later reopening
// is given 50123 rather than 0. If binding fails, the acceptor stays empty and the slot can be
// tried again.
void Service::Impl::open(Slot& slot, std::uint16_t port) {
  slot.acceptor = open_acceptor(*io_, address_, port);
  // The port is read from other threads; it is written only on the first opening,
  // since a reopened listener binds the same port.
  if (!slot.enabled) slot.port = slot.acceptor->local_endpoint().port();
  slot.enabled = true;
  asio::co_spawn(*io_, accept_loop(slot.acceptor, slot.listener, slot.port), asio::detached);
}

// Its own share of the acceptor keeps the object alive after change_refusal() has emptied the
// slot, until the cancelled accept comes back here.
asio::awaitable<void> Service::Impl::accept_loop(std::shared_ptr<tcp::acceptor> acceptor, Listener listener,
                                                 std::uint16_t port) {
  for (;;) {
    auto [error, socket] = co_await acceptor->async_accept(asio::as_tuple(asio::use_awaitable));
    // An accept may have succeeded just before the acceptor was closed, without an abort error;
    // the is_open() test drops that connection too.
    if (!acceptor->is_open() || error == asio::error::operation_aborted) co_return;
    if (error) continue;
    start_exchange(std::move(socket), listener, port);
  }
}

void Service::Impl::start_exchange(tcp::socket socket, Listener listener, std::uint16_t port) {
  // Numbers connections from 1 across all listeners; no lock is needed, as the accept loops share
  // one thread.
  const ExchangeContext context{listener, port,          script_, routes_, workers_.get_executor(),
                                log_,     ++connections_};
  if (listener == Listener::tls) {
    // tls_ is set here, because the TLS listener is opened only when it is.
    asio::co_spawn(*io_, serve_tls(std::move(socket), *tls_, context), asio::detached);
    return;
  }
  asio::co_spawn(*io_, serve_plain(std::move(socket), context), asio::detached);
}

void Service::Impl::set_refusing(Listener listener, bool refusing) {
  if (!io_) throw std::logic_error("devservice is stopped");
  Slot& target = slot(listener);
  if (!target.enabled)
    throw std::logic_error("devservice has no " + std::string(listener_name(listener)) + " listener");
  // Acceptors belong to the serving thread; change them there and wait. (A plain
  // lock and condition rather than std::future, which ThreadSanitizer builds reject.)
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  // Capturing the locals by reference works because this function does not return before the
  // handler is done. For the same reason it must not be called on the serving thread, which would
  // wait for itself.
  asio::post(*io_, [&] {
    try {
      change_refusal(target, refusing);
    } catch (...) {
      // Carried over to the caller; let out of the handler, it would leave io_->run() and end the
      // program.
      failure = std::current_exception();
    }
    // Held through the notify: the waiter cannot return and destroy `finished` while notify_one()
    // still uses it.
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_one();
  });
  std::unique_lock lock(mutex);
  finished.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

// Asking for the state a listener is already in does nothing. Closing cancels the pending accept
// but leaves accepted connections running.
void Service::Impl::change_refusal(Slot& target, bool refusing) {
  if (refusing && target.acceptor) {
    target.acceptor->close();
    target.acceptor.reset();
  } else if (!refusing && !target.acceptor) {
    open(target, target.port);
  }
}

// Later calls return at once, since io_ is empty by then. The loop is stopped and its thread
// joined first, so nothing starts new work; then the pool finishes its routes, and only then are
// the connections freed. It must not run on the serving thread or a pool thread, which would have
// to join itself. The script and the log remain usable afterwards.
void Service::Impl::stop() {
  if (!io_) return;
  work_.reset();
  io_->stop();
  if (thread_.joinable()) thread_.join();
  // A route still at work refers to its exchange, which goes with the loop.
  workers_.join();
  // An acceptor must not outlive its io_context, so the slots let go first.
  for (Slot& each : slots_) each.acceptor.reset();
  io_.reset();
}

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is complete, as std::unique_ptr needs to delete it.
Service::~Service() = default;

std::uint16_t Service::zrp_port() const { return impl_->port(Listener::zrp); }
std::uint16_t Service::query_port() const { return impl_->port(Listener::query); }
// Stays 0 when the options carry no TLS identity.
std::uint16_t Service::tls_port() const { return impl_->port(Listener::tls); }
std::uint16_t Service::web_port() const { return impl_->port(Listener::web); }
std::uint16_t Service::port(Listener listener) const { return impl_->port(listener); }
const std::string& Service::address() const { return impl_->options_.address; }

// The script does its own locking, so replies can be changed while requests are being served.
void Service::set_command_reply(std::uint16_t cmd, Reply reply) {
  impl_->script_.set_command(cmd, std::move(reply));
}
void Service::push_command_reply(std::uint16_t cmd, Reply reply) {
  impl_->script_.push_command(cmd, std::move(reply));
}
void Service::set_path_reply(std::string path, Reply reply) {
  impl_->script_.set_path(std::move(path), std::move(reply));
}
void Service::push_path_reply(std::string path, Reply reply) {
  impl_->script_.push_path(std::move(path), std::move(reply));
}
model::Model& Service::model() const { return impl_->routes_.model(); }
void Service::set_model_command_route(std::uint16_t cmd, RouteHandler handler) {
  impl_->routes_.set_command(cmd, std::move(handler));
}
void Service::set_model_path_route(std::string path, RouteHandler handler) {
  impl_->routes_.set_path(std::move(path), std::move(handler));
}
void Service::hold_model_replies(std::shared_ptr<ReplyGate> gate) { impl_->routes_.hold(std::move(gate)); }
void Service::set_default_reply(Reply reply) { impl_->script_.set_default(std::move(reply)); }
// Clears scripted replies only; model routes, the handler and delays remain.
void Service::clear_replies() { impl_->script_.clear(); }
void Service::set_handler(std::shared_ptr<RequestHandler> handler) {
  impl_->script_.set_handler(std::move(handler));
}

void Service::set_refusing(Listener listener, bool refusing) { impl_->set_refusing(listener, refusing); }
void Service::set_reply_delay(Listener listener, std::chrono::milliseconds delay) {
  impl_->script_.set_delay(listener, delay);
}

std::vector<RecordedRequest> Service::requests() const { return impl_->log_.all(); }
std::size_t Service::request_count() const { return impl_->log_.size(); }
void Service::clear_requests() { impl_->log_.clear(); }
// After clear_requests(), a count of 2 means two new requests. False means the timeout came first.
bool Service::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->log_.wait_for(count, timeout);
}

void Service::stop() { impl_->stop(); }

// The system picks the port, and the acceptor closes on return so that the caller can bind it.
// Nothing reserves the port in between.
std::uint16_t Service::unused_port(const std::string& address) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(loopback_address(address), 0));
  return acceptor.local_endpoint().port();
}

}  // namespace kilvo::dev
