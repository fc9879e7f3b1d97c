#pragma once
// The rows of the message list: one page of conversations (each shown by
// its newest message), or of messages (a mailbox or search results).

#include <string>
#include <vector>

#include "tecore/model/message.h"
#include "tecore/model/message_thread.h"

namespace TeGui {

class message_items {
 public:
  void set_threads(std::vector<TeCore::Mdl::MessageThread> threads);
  void set_messages(std::vector<TeCore::Mdl::Message> messages);
  // Which of the two the rows show; the list decides by folder and search.
  void show_threads(bool threads) { threads_mode_ = threads; }
  bool threads_mode() const { return threads_mode_; }

  int count() const;
  // Thread id in conversation mode, message id otherwise.
  int id(int index) const;
  int message_count(int index) const;
  // The message a row shows: the conversation's newest, or the message.
  const TeCore::Mdl::Message& message(int index) const;
  // The name shown: the thread's name, or the message's.
  const std::u16string& name(int index) const;
  const std::vector<TeCore::Mdl::MessageThread>& threads() const { return threads_; }

 private:
  bool threads_mode_ = true;
  std::vector<TeCore::Mdl::MessageThread> threads_;
  std::vector<TeCore::Mdl::Message> messages_;
};

}  // namespace TeGui
