/*
 * Keeps conversations and messages in two separate vectors and lets threads_mode_ choose which one
 * the accessors read. Setting rows does not switch the mode, so a caller pairs a setter with
 * show_threads; indexes are not checked and must lie from 0 to count() - 1.
 */
#include "messages/message_items.h"

namespace TeGui {

void message_items::set_threads(std::vector<TeCore::Mdl::MessageThread> threads) {
  threads_ = std::move(threads);
}

void message_items::set_messages(std::vector<TeCore::Mdl::Message> messages) {
  messages_ = std::move(messages);
}

int message_items::count() const {
  return static_cast<int>(threads_mode_ ? threads_.size() : messages_.size());
}

int message_items::id(int index) const { return threads_mode_ ? threads_[index].id : messages_[index].id; }

int message_items::message_count(int index) const {
  return threads_mode_ ? threads_[index].message_count : 1;
}

const TeCore::Mdl::Message& message_items::message(int index) const {
  return threads_mode_ ? threads_[index].last_message : messages_[index];
}

const std::u16string& message_items::name(int index) const {
  return threads_mode_ ? threads_[index].name : messages_[index].name;
}

}  // namespace TeGui
