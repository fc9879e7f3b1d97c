#pragma once

// Routes that answer from the simulator's model rather than from a script.
// A scripted reply for the same command or path still wins, so a test can
// always override the model for one request.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devservice/model/model.h"
#include "devservice/recorded_request.h"
#include "devservice/reply.h"

namespace kilvo::dev {

// Answers a request from the model; nothing lets the request fall through to
// the default reply. Handlers run on the simulator's serving thread.
using RouteHandler = std::function<std::optional<Reply>(const RecordedRequest&, model::Model&)>;

class ModelRoutes {
 public:
  explicit ModelRoutes(std::shared_ptr<model::Model> model);

  model::Model& model() const { return *model_; }
  void set_command(std::uint16_t cmd, RouteHandler handler);
  void set_path(std::string path, RouteHandler handler);

  // The command's route first, then the path's.
  std::optional<Reply> answer(const RecordedRequest& request) const;
  // From now on the routes' replies wait at `gate`; null lets them go.
  void hold(std::shared_ptr<ReplyGate> gate);

 private:
  std::shared_ptr<model::Model> model_;
  mutable std::mutex mutex_;
  std::map<std::uint16_t, RouteHandler> commands_;
  std::map<std::string, RouteHandler> paths_;
  std::shared_ptr<ReplyGate> gate_;
};

}  // namespace kilvo::dev
