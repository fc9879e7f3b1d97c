#pragma once
// A message service that answers pages of conversations and messages from
// tables.

#include <map>
#include <string>
#include <vector>

#include "tecore/model/page.h"
#include "testing/fake_service.h"

namespace TeGui::testing {

class FakeMessageService : public fake_service {
 public:
  FakeMessageService(std::vector<TeCore::Mdl::MessageThread> threads = {},
                     std::map<int, std::vector<TeCore::Mdl::Message>> mailboxes = {}, int page_size = 10);

  // One page of the conversations (page_thread), counted from 0.
  boost::thread getThreadsAsync(int page);
  // One page of a mailbox (page_message) by its view type.
  boost::thread loadMessagesAsync(int view_type, int page);
  // The identifier of the conversation with exactly this number, else 0.
  int FindThreadId(const std::u16string& number) const;

 private:
  template <typename Page, typename Item>
  Page slice(const std::vector<Item>& items, int page) const;

  std::vector<TeCore::Mdl::MessageThread> threads_;
  std::map<int, std::vector<TeCore::Mdl::Message>> mailboxes_;
  int page_size_;
};

}  // namespace TeGui::testing
