/*
 * Cuts pages out of tables of conversations and mailboxes given at construction and hands them to
 * the base class's worker. The page is cut on the calling thread, so the worker holds a finished
 * copy.
 */
#include "testing/fake_message_service.h"

#include <algorithm>

namespace TeGui::testing {

FakeMessageService::FakeMessageService(std::vector<TeCore::Mdl::MessageThread> threads,
                                       std::map<int, std::vector<TeCore::Mdl::Message>> mailboxes,
                                       int page_size)
    : threads_(std::move(threads)), mailboxes_(std::move(mailboxes)), page_size_(page_size) {}

template <typename Page, typename Item>
Page FakeMessageService::slice(const std::vector<Item>& items, int page) const {
  Page out;
  out.total = static_cast<int>(items.size());
  out.cur_page = page;
  out.delta = page_size_;
  // Both ends are clamped to the table. With 23 items and a page size of 10, page 2 runs from 20
  // to 23 and page 3 from 23 to 23, which is empty. A negative page reads from the start, though
  // cur_page keeps the number passed.
  std::size_t first = std::min(items.size(), static_cast<std::size_t>(std::max(page, 0) * page_size_));
  std::size_t last = std::min(items.size(), first + static_cast<std::size_t>(page_size_));
  out.data.assign(items.begin() + static_cast<std::ptrdiff_t>(first),
                  items.begin() + static_cast<std::ptrdiff_t>(last));
  return out;
}

boost::thread FakeMessageService::getThreadsAsync(int page) {
  return answer("getThreadsAsync " + std::to_string(page), slice<TeCore::Svc::page_thread>(threads_, page));
}

boost::thread FakeMessageService::loadMessagesAsync(int view_type, int page) {
  // An unknown view type answers with an empty page and a total of 0, not with a failure.
  static const std::vector<TeCore::Mdl::Message> none;
  auto found = mailboxes_.find(view_type);
  const auto& items = found == mailboxes_.end() ? none : found->second;
  return answer("loadMessagesAsync " + std::to_string(view_type) + " " + std::to_string(page),
                slice<TeCore::Svc::page_message>(items, page));
}

int FakeMessageService::FindThreadId(const std::u16string& number) const {
  for (const auto& thread : threads_)
    if (thread.number == number) return thread.id;
  return 0;
}

}  // namespace TeGui::testing
