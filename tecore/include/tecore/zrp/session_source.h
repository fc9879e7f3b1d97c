#pragma once
// What the frame writer needs of the session: the session identifier that
// every outgoing frame carries, fresh transaction numbers, and the number of
// the last push reply acknowledged by the next poll. The session manager
// installs itself here; until then a default answers as a client that has
// not signed in (36 "0" characters, a counter from 1, acknowledgement 0).

#include <string>

namespace TeCore::Zrp {

class SessionSource {
 public:
  virtual ~SessionSource() = default;
  // The session identifier as narrow characters (36 "0" before sign-in).
  virtual std::string get_session_id() const = 0;
  // A new transaction number, unique within the process.
  virtual unsigned next_transaction_id() = 0;
  // The transaction number of the last push reply received.
  virtual unsigned get_ack_trans_id() const = 0;
};

// The installed source, or the built-in default.
SessionSource& session_source();

// Installs `source` (not owned); nullptr restores the default.
void set_session_source(SessionSource* source);

}  // namespace TeCore::Zrp
