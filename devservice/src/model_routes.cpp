/*
 * Finds the handler for a request by command or path and runs it on the shared model. One mutex
 * guards both tables and the gate.
 */
#include "devservice/model_routes.h"

namespace kilvo::dev {

ModelRoutes::ModelRoutes(std::shared_ptr<model::Model> model) : model_(std::move(model)) {}

void ModelRoutes::set_command(std::uint16_t cmd, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  commands_[cmd] = std::move(handler);
}

void ModelRoutes::set_path(std::string path, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  paths_[std::move(path)] = std::move(handler);
}

void ModelRoutes::hold(std::shared_ptr<ReplyGate> gate) {
  std::lock_guard lock(mutex_);
  gate_ = std::move(gate);
}

std::optional<Reply> ModelRoutes::answer(const RecordedRequest& request) const {
  RouteHandler handler;
  std::shared_ptr<ReplyGate> gate;
  {
    std::lock_guard lock(mutex_);
    gate = gate_;
    // The command is tried first; the path counts only if there is no command or no handler for
    // it.
    if (request.command) {
      const auto found = commands_.find(*request.command);
      if (found != commands_.end()) handler = found->second;
    }
    if (!handler) {
      const auto found = paths_.find(request.path);
      if (found != paths_.end()) handler = found->second;
    }
  }
  // Called without the lock, so a handler may change the routes.
  if (!handler) return std::nullopt;
  std::optional<Reply> reply = handler(request, *model_);
  // Uses the gate read before the handler ran, so a hold that starts or ends meanwhile affects
  // only later requests.
  if (reply && gate) reply->gate = std::move(gate);
  return reply;
}

}  // namespace kilvo::dev
