#pragma once

// The service simulator: the service's HTTP endpoints on loopback, with replies
// scripted by the test and every request recorded.
//
// Routing of a request, first match wins:
//   1. a request on "/zrp/msg/" (or the poll path "/zrp/msg") whose body holds at
//      least two bytes: the reply scripted for its Cmd, the frame's first two bytes
//      read as a little-endian number;
//   2. the reply scripted for its path: the target without "http://host:port" or
//      "https://host:port" in front (proxied requests) and without the query string;
//   3. the model's route for its Cmd, then for its path (model_routes.h), which
//      answers from the service's data: the query pages ("/fetch_data.php"), the
//      web pages ("/register.php", "/reset_password.php") and whatever other
//      routes are set;
//   4. the request handler (set_handler), which may hold a request (the long poll);
//   5. the default reply (404 with an empty body unless set otherwise).
// Every listener serves every route; the recorder tells which listener took a request.
// A connection is closed after the reply, unless the request asked for
// "Connection: keep-alive" (the long poll) and the reply has a length: then the
// next request is read from the same connection.
//
// Scripting and recording are thread-safe: a test scripts and inspects from its own
// thread while the simulator serves on its own. The model routes (3.) run on a few
// worker threads, so a long one (a big address book's page) holds up no other
// connection; a route handler must therefore be safe to call from several threads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devservice/model/model.h"
#include "devservice/model_routes.h"
#include "devservice/recorded_request.h"
#include "devservice/reply.h"
#include "devservice/request_handler.h"

namespace kilvo::dev {

// The certificate the TLS listener presents: PEM files.
struct TlsIdentity {
  std::string certificate_chain_file;  // the server certificate first, then any intermediates
  std::string private_key_file;
};

struct ServiceOptions {
  std::string address = "127.0.0.1";  // loopback only: "127.0.0.1" or "::1"
  std::uint16_t zrp_port = 0;         // 0 picks a free port
  std::uint16_t query_port = 0;
  std::uint16_t tls_port = 0;
  std::uint16_t web_port = 0;
  std::optional<TlsIdentity> tls;  // without it there is no TLS listener
  // The data the model routes answer from, shared with whoever filled it;
  // empty: the service starts with an empty model of its own.
  std::shared_ptr<model::Model> model;
};

class Service {
 public:
  // Binds every listener and starts serving on a thread of its own. Throws
  // std::runtime_error (with the reason) when a port cannot be bound or the TLS
  // identity cannot be loaded.
  explicit Service(ServiceOptions options = {});
  ~Service();  // stops, see stop()
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The bound ports. The TLS port is 0 without a TLS identity.
  std::uint16_t zrp_port() const;
  std::uint16_t query_port() const;
  std::uint16_t tls_port() const;
  std::uint16_t web_port() const;
  std::uint16_t port(Listener listener) const;
  const std::string& address() const;

  // Replies for a ZRP command (see the routing above). `set_` keeps the reply for
  // every later request; `push_` queues a reply for one request only, used before
  // the kept one, in the order pushed.
  void set_command_reply(std::uint16_t cmd, Reply reply);
  void push_command_reply(std::uint16_t cmd, Reply reply);
  // The same for a path such as "/loadThreads.php" (no query string).
  void set_path_reply(std::string path, Reply reply);
  void push_path_reply(std::string path, Reply reply);
  // The reply for requests that nothing else matches.
  void set_default_reply(Reply reply);
  // Forgets every scripted reply; the default goes back to 404.
  void clear_replies();
  // What answers a request that no scripted reply matched (the service's own
  // behaviour on its model); nullptr removes it. Scripted replies still go
  // first, so a test can inject a fault into a live session.
  void set_handler(std::shared_ptr<RequestHandler> handler);

  // The service's data, thread-safe: fill it before or while the service runs.
  model::Model& model() const;
  // Routes that answer from the model; a scripted reply for the same command or
  // path wins over them. Setting a route again replaces it.
  void set_model_command_route(std::uint16_t cmd, RouteHandler handler);
  void set_model_path_route(std::string path, RouteHandler handler);
  // The model's replies from now on wait at `gate` until it opens (null: they
  // go at once), so a test can act while a real answer is on its way.
  void hold_model_replies(std::shared_ptr<ReplyGate> gate);

  // A refusing listener has no socket: connections to its port are refused. Turning
  // refusal off binds the same port again. Existing connections are not touched.
  void set_refusing(Listener listener, bool refusing);
  // Every reply on `listener` goes out `delay` after it is ready (zero: at
  // once), as over a slow forwarder.
  void set_reply_delay(Listener listener, std::chrono::milliseconds delay);

  // Every request read so far, in the order their reading completed. A request is
  // recorded before its reply is sent, whatever its delivery.
  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  void clear_requests();
  // Waits until at least `count` requests are recorded; false when `timeout` passes first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Closes the listeners and every open connection and joins the serving thread.
  // Safe to call twice.
  void stop();

  // A loopback port with no listener at the moment of the call, for refused connections.
  static std::uint16_t unused_port(const std::string& address = "127.0.0.1");

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kilvo::dev
