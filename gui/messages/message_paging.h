#pragma once
// The numbers of one loaded page of the message list, as its paging bar
// shows them: `count` rows among `total`, page `page` of pages holding
// `page_size`. The model pages by them and the bar draws them, so that both
// reckon the last page alike.

namespace TeGui {

// Messages a page when the settings name no page size.
inline constexpr int kDefaultPageSize = 10;

struct message_paging {
  int total = 0;
  int count = 0;
  int page_size = 0;
  int page = 0;

  // Search results: all on one page, numbered from 1.
  static message_paging results(int results) { return {results, results, results, 1}; }

  // Nothing to page through: the bar is disabled.
  bool empty() const { return total < 1; }
  int size() const { return page_size > 0 ? page_size : kDefaultPageSize; }
  // Pages count from 1; a reply's 0 is the first.
  int number() const { return page < 1 ? 1 : page; }
  int last() const { return (total + size() - 1) / size(); }

  bool operator==(const message_paging&) const = default;
};

}  // namespace TeGui
