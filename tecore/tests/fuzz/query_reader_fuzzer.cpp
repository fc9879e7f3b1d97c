// Feeds arbitrary bytes, taken as the UTF-16LE reply text of a query page, to
// every query-page reader: once as a contacts page read from the bytes as
// they are (escapes kept, every part asked for, contacts finished) and once as each conversation, message and
// user reply. Nothing may fail but the readers' own "false".

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/contact_page.h"
#include "services/json_readers.h"

namespace {

std::u16string utf16le(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  text.reserve(size / 2);
  for (std::size_t at = 0; at + 1 < size; at += 2)
    text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace TeCore::Svc;
  const std::u16string text = utf16le(data, size);
  contact_page page;
  read_contact_page(std::string_view(reinterpret_cast<const char*>(data), size), 7, page);
  page_thread threads;
  read_threads_page(text, threads);
  page_message messages;
  read_messages_page(text, messages);
  std::vector<TeCore::Mdl::Message> list;
  read_messages(text, list);
  TeCore::Mdl::MessageThread thread;
  read_thread(text, thread);
  TeCore::Mdl::User user;
  read_user(text, user);
  parse_contacts_reply(text);
  return 0;
}
