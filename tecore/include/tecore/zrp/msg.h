#pragma once
// The base of every ZRP request and reply.

#include <ostream>

namespace TeCore::Zrp {

class ZRPMsg {
 public:
  ZRPMsg() = default;
  explicit ZRPMsg(int cmd, unsigned trans_id = 0) : cmd(cmd), trans_id(trans_id) {}
  ZRPMsg(const ZRPMsg&) = default;
  ZRPMsg& operator=(const ZRPMsg&) = default;
  virtual ~ZRPMsg();

  // Appends the body to `out`. A bare message (and every reply) has none.
  virtual void write_body(std::ostream& out) const;

  int cmd = 0;            // command code (commands.h); 2 bytes on the wire, always positive
  unsigned trans_id = 0;  // transaction number; 4 bytes on the wire
};

}  // namespace TeCore::Zrp
