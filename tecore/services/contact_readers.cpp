// The contacts page's three parts, contacts, groups and the membership index,
// read as the parser meets them: each row goes into the new caches as soon as
// it ends, and no tree of the page is built (a big address book's page is
// megabytes, mostly group member rows that the index makes needless).
#include <boost/json/basic_parser_impl.hpp>
#include <climits>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "services/contact_page.h"
#include "services/json_reply_text.h"
#include "tecore/services/contact_service.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace {

namespace json = boost::json;
using error_code = boost::system::error_code;

// Contact row: id, last name, first name, three ignored, display name, pinyin,
// then the field rows (at 8; a group member's at 9).
constexpr std::size_t kContactId = 0;
constexpr std::size_t kLastName = 1;
constexpr std::size_t kFirstName = 2;
constexpr std::size_t kDisplayName = 6;
constexpr std::size_t kPinyin = 7;
constexpr std::size_t kFields = 8;
constexpr std::size_t kMemberFields = 9;

// Field row: id, contact, primary type, secondary types, label, value.
constexpr std::size_t kFieldId = 0;
constexpr std::size_t kFieldContact = 1;
constexpr std::size_t kFieldType = 2;
constexpr std::size_t kFieldSecondary = 3;
constexpr std::size_t kFieldText = 4;
constexpr std::size_t kFieldValue = 5;

// Group row: id, name, member count, member rows.
constexpr std::size_t kGroupId = 0;
constexpr std::size_t kGroupName = 1;
constexpr std::size_t kGroupCount = 2;
constexpr std::size_t kGroupMembers = 3;
constexpr std::size_t kGroupRowLength = 4;

enum class part { none, contacts, index, groups };

// One element that is no array or object, read as a row reads its elements:
// a number as an int (saturated), a bool as 1 or 0, a string by leading_int;
// as text only a string counts, cut at its first unit 0.
struct scalar {
  enum class kind { int64, uint64, boolean, string, other } what = kind::other;
  std::int64_t number = 0;
  std::uint64_t unsigned_number = 0;
  std::string_view text;

  static scalar signed_number(std::int64_t value) {
    scalar made;
    made.what = kind::int64;
    made.number = value;
    return made;
  }
  static scalar unsigned_value(std::uint64_t value) {
    scalar made;
    made.what = kind::uint64;
    made.unsigned_number = value;
    return made;
  }
  static scalar boolean_value(bool value) {
    scalar made;
    made.what = kind::boolean;
    made.number = value ? 1 : 0;
    return made;
  }
  static scalar string_value(std::string_view value) {
    scalar made;
    made.what = kind::string;
    made.text = value;
    return made;
  }

  int to_int() const {
    switch (what) {
      case kind::int64:
        return number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
      case kind::uint64:
        return unsigned_number > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX
                                                                     : static_cast<int>(unsigned_number);
      case kind::boolean:
        return number ? 1 : 0;
      case kind::string:
        return leading_int(text);
      case kind::other:
        return 0;
    }
    return 0;
  }
  std::u16string to_text() const {
    return what == kind::string ? utf8_to_utf16(text.substr(0, text.find('\0'))) : std::u16string();
  }
};

// The shown name: the page's own text where it gives one, else the names,
// else the company.
std::u16string shown_name(const Mdl::Contact& contact, std::u16string delivered) {
  return delivered.empty() ? contact.getDisplayName() : std::move(delivered);
}

// The parser's handler. Every open array or object is a frame that knows what
// it is by its place; what has no place in the caches is skipped whole.
class page_reader {
 public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  // `root`: part::none for a whole page (an object of parts, those of
  // `flags` read), else the one part the text holds.
  page_reader(contact_page& page, int flags, part root) : page_(page), flags_(flags), root_(root) {
    stack_.reserve(16);
    stack_.push_back({frame::document});
  }

  // The parse ended well: also the root and the parts read were of their kind.
  bool read_well() const {
    if (root_ != part::none) return state(root_) == part_state::read;
    if (!page_seen_) return false;
    for (part each : {part::contacts, part::index, part::groups})
      if (state(each) == part_state::wrong) return false;
    return true;
  }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_array_begin(error_code& ec) { return open(true, ec); }
  bool on_array_end(std::size_t, error_code&) { return close(); }
  bool on_object_begin(error_code& ec) { return open(false, ec); }
  bool on_object_end(std::size_t, error_code&) { return close(); }
  bool on_string_part(json::string_view text, std::size_t, error_code&) {
    if (skipped_ == 0) pending_.append(text.data(), text.size());
    return true;
  }
  bool on_string(json::string_view text, std::size_t, error_code& ec) {
    std::string_view whole(text.data(), text.size());
    if (!pending_.empty()) {
      pending_.append(text.data(), text.size());
      whole = pending_;
    }
    const bool going = element(scalar::string_value(whole), ec);
    pending_.clear();
    return going;
  }
  bool on_key_part(json::string_view text, std::size_t, error_code&) {
    if (skipped_ == 0) pending_.append(text.data(), text.size());
    return true;
  }
  bool on_key(json::string_view text, std::size_t, error_code&) {
    if (skipped_ == 0) {
      pending_.append(text.data(), text.size());
      key(pending_);
    }
    pending_.clear();
    return true;
  }
  bool on_number_part(json::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t number, json::string_view, error_code& ec) {
    return element(scalar::signed_number(number), ec);
  }
  bool on_uint64(std::uint64_t number, json::string_view, error_code& ec) {
    return element(scalar::unsigned_value(number), ec);
  }
  // A number with a fraction or an exponent, or too long for 64 bits: rows
  // never carry one where an int belongs, so it reads as 0.
  bool on_double(double, json::string_view, error_code& ec) { return element(scalar(), ec); }
  bool on_bool(bool value, error_code& ec) { return element(scalar::boolean_value(value), ec); }
  bool on_null(error_code& ec) { return element(scalar(), ec); }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }

 private:
  enum class frame : std::uint8_t {
    document,  // around the root value
    page,      // the object of parts
    contact_list,
    contact_row,
    member_list,
    member_row,
    field_list,
    field_row,
    group_list,
    group_row,
    index,        // the membership index: group id -> member ids
    index_entry,  // one group's member ids
  };
  struct open_frame {
    frame kind;
    std::size_t count = 0;  // elements ended so far
  };
  enum class part_state { absent, read, wrong };

  struct contact_row {
    int id = 0;
    std::u16string last_name, first_name, delivered, pinyin;
    std::vector<Mdl::ContactField> fields;
  };
  struct group_row {
    int id = 0;
    std::u16string name;
    int count = 0;
    std::vector<Mdl::Contact> members;
  };

  part_state state(part which) const { return states_[static_cast<int>(which)]; }
  bool wanted(part which) const {
    switch (which) {
      case part::contacts:
        return flags_ & ContactService::CONTACTS_BIT;
      case part::index:
        return flags_ & ContactService::GROUP_CONTACTS_BIT;
      case part::groups:
        return flags_ & ContactService::GROUPS_BIT;
      case part::none:
        return false;
    }
    return false;
  }

  void key(std::string_view name) {
    open_frame& top = stack_.back();
    if (top.kind == frame::page) {
      key_part_ = part::none;
      if (name == "contacts") key_part_ = part::contacts;
      if (name == "group_contacts") key_part_ = part::index;
      if (name == "groups") key_part_ = part::groups;
      if (!wanted(key_part_)) key_part_ = part::none;
    } else if (top.kind == frame::index) {
      entry_key_.assign(name);
    }
  }

  // A part's value begins: a repeated key starts it again, as the last of
  // duplicate keys is the one that counts. Returns the frame to open, or
  // the document frame to skip it.
  frame begin_part(part which, bool array) {
    const bool right_kind = which == part::index ? !array : array;
    states_[static_cast<int>(which)] = right_kind ? part_state::read : part_state::wrong;
    switch (which) {
      case part::contacts:
        page_.contacts.clear();
        return right_kind ? frame::contact_list : frame::document;
      case part::index:
        page_.members.clear();
        entries_.clear();
        return right_kind ? frame::index : frame::document;
      case part::groups:
        page_.groups.clear();
        groups_ended_ = false;
        return right_kind ? frame::group_list : frame::document;
      case part::none:
        break;
    }
    return frame::document;
  }

  // What an array or object opened at the top frame's next element is; the
  // document frame means skipped. Elements that are not rows where rows
  // belong read as empty rows.
  frame child(const open_frame& top, bool array) {
    switch (top.kind) {
      case frame::document:
        if (root_ != part::none) return begin_part(root_, array);
        page_seen_ = !array;
        return array ? frame::document : frame::page;
      case frame::page:
        return key_part_ == part::none ? frame::document : begin_part(key_part_, array);
      case frame::contact_list:
        row_ = {};
        if (array) return frame::contact_row;
        end_contact();
        return frame::document;
      case frame::contact_row:
        return array && top.count == kFields ? frame::field_list : frame::document;
      case frame::member_list:
        row_ = {};
        if (array) return frame::member_row;
        end_member();
        return frame::document;
      case frame::member_row:
        return array && top.count == kMemberFields ? frame::field_list : frame::document;
      case frame::field_list:
        field_ = {};
        if (array) return frame::field_row;
        row_.fields.push_back(std::move(field_));
        return frame::document;
      case frame::field_row:
        return frame::document;
      case frame::group_list:
        if (groups_ended_) return frame::document;
        group_ = {};
        if (array) return frame::group_row;
        end_group(0);
        return frame::document;
      case frame::group_row:
        if (!array || top.count != kGroupMembers) return frame::document;
        return members_indexed(group_.id) ? frame::document : frame::member_list;
      case frame::index:
        ids_.clear();
        if (array) return frame::index_entry;
        entries_.emplace_back(entry_key_, std::vector<int>());
        return frame::document;
      case frame::index_entry:
        ids_.push_back(0);
        return frame::document;
    }
    return frame::document;
  }

  bool open(bool array, error_code& ec) {
    if (skipped_ > 0) {
      ++skipped_;
      return true;
    }
    const frame kind = child(stack_.back(), array);
    if (stack_.back().kind == frame::document && root_ == part::none && kind != frame::page) return fail(ec);
    if (kind == frame::document) {
      skipped_ = 1;
    } else {
      stack_.push_back({kind});
    }
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      if (--skipped_ == 0) ++stack_.back().count;
      return true;
    }
    const open_frame ended = stack_.back();
    stack_.pop_back();
    switch (ended.kind) {
      case frame::contact_row:
        end_contact();
        break;
      case frame::member_row:
        end_member();
        break;
      case frame::field_row:
        row_.fields.push_back(std::move(field_));
        break;
      case frame::group_row:
        end_group(ended.count);
        break;
      case frame::index_entry:
        entries_.emplace_back(entry_key_, std::move(ids_));
        break;
      case frame::index:
        end_index();
        break;
      default:
        break;
    }
    ++stack_.back().count;
    return true;
  }

  // An element that is no array or object, at the top frame's next place.
  bool element(const scalar& value, error_code& ec) {
    if (skipped_ > 0) return true;
    open_frame& top = stack_.back();
    const std::size_t at = top.count++;
    switch (top.kind) {
      case frame::document:
        if (root_ == part::none) return fail(ec);
        states_[static_cast<int>(root_)] = part_state::wrong;
        break;
      case frame::page:
        if (key_part_ != part::none) begin_part(key_part_, false);
        break;
      case frame::contact_list:
        row_ = {};
        end_contact();
        break;
      case frame::member_list:
        row_ = {};
        end_member();
        break;
      case frame::contact_row:
      case frame::member_row:
        read_contact_element(at, value);
        break;
      case frame::field_list:
        row_.fields.emplace_back();
        break;
      case frame::field_row:
        read_field_element(at, value);
        break;
      case frame::group_list:
        if (groups_ended_) break;
        group_ = {};
        end_group(0);
        break;
      case frame::group_row:
        if (at == kGroupId) group_.id = value.to_int();
        if (at == kGroupName) group_.name = value.to_text();
        if (at == kGroupCount) group_.count = value.to_int();
        break;
      case frame::index:
        entries_.emplace_back(entry_key_, std::vector<int>());
        break;
      case frame::index_entry:
        ids_.push_back(value.to_int());
        break;
    }
    return true;
  }

  void read_contact_element(std::size_t at, const scalar& value) {
    if (at == kContactId) row_.id = value.to_int();
    if (at == kLastName) row_.last_name = value.to_text();
    if (at == kFirstName) row_.first_name = value.to_text();
    if (at == kDisplayName) row_.delivered = value.to_text();
    if (at == kPinyin) row_.pinyin = value.to_text();
  }

  void read_field_element(std::size_t at, const scalar& value) {
    switch (at) {
      case kFieldId:
        field_.id = value.to_int();
        break;
      case kFieldContact:
        field_.contact_id = value.to_int();
        break;
      case kFieldType:
        field_.data.primary_type = value.to_int();
        break;
      case kFieldSecondary:
        // Member rows carry none.
        if (stack_[stack_.size() - 3].kind == frame::contact_row) {
          for (const int type : split_ids(value.to_text())) field_.data.secondary_types.insert(type);
        }
        break;
      case kFieldText:
        field_.data.text = value.to_text();
        break;
      case kFieldValue:
        field_.data.value = value.to_text();
        break;
      default:
        break;
    }
  }

  // A repeated row replaces the texts and appends its fields.
  void end_contact() {
    contact_map& contacts = page_.contacts;
    // The service lists contacts by id: most rows go at the end.
    const auto place = contacts.empty() || contacts.rbegin()->first < row_.id ? contacts.end()
                                                                              : contacts.lower_bound(row_.id);
    Mdl::Contact& contact = contacts.try_emplace(place, row_.id)->second;
    contact.id = row_.id;
    contact.last_name = std::move(row_.last_name);
    contact.first_name = std::move(row_.first_name);
    contact.pinyin = std::move(row_.pinyin);
    if (contact.fields.empty()) {
      contact.fields = std::move(row_.fields);
    } else {
      for (Mdl::ContactField& field : row_.fields) contact.fields.push_back(std::move(field));
    }
    contact.display_name = shown_name(contact, std::move(row_.delivered));
  }

  void end_member() {
    Mdl::Contact member;
    member.id = row_.id;
    member.last_name = std::move(row_.last_name);
    member.first_name = std::move(row_.first_name);
    member.pinyin = std::move(row_.pinyin);
    member.fields = std::move(row_.fields);
    member.display_name = shown_name(member, std::move(row_.delivered));
    group_.members.push_back(std::move(member));
  }

  // A repeated row replaces the name and count and appends its members; a
  // short row ends the list (the service cuts it there).
  void end_group(std::size_t length) {
    Mdl::Group& group = page_.groups[group_.id];
    group.id = group_.id;
    group.name = std::move(group_.name);
    group.contact_count = group_.count;
    for (Mdl::Contact& member : group_.members) group.contacts.push_back(std::move(member));
    if (length < kGroupRowLength) groups_ended_ = true;
  }

  // Of repeated keys the last counts; keys that read as the same number
  // ("1", "01") share one group.
  void end_index() {
    std::set<std::string_view> seen;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
      if (!seen.insert(entry->first).second) continue;
      std::set<int>& members = page_.members[leading_int(entry->first)];
      members.insert(entry->second.begin(), entry->second.end());
    }
    index_read_ = true;
  }

  // The member rows of a group that the index (read already, as the service
  // sends it first) lists are not kept, so they need not be read at all.
  bool members_indexed(int group) const {
    return root_ == part::none && wanted(part::index) && index_read_ && page_.members.count(group) > 0;
  }

  bool fail(error_code& ec) {
    ec = json::error::syntax;
    return false;
  }

  contact_page& page_;
  const int flags_;
  const part root_;
  std::vector<open_frame> stack_;
  std::size_t skipped_ = 0;  // depth inside a skipped array or object
  std::string pending_;      // a string or key that came in parts
  bool page_seen_ = false;
  part key_part_ = part::none;
  part_state states_[4] = {};
  contact_row row_;
  Mdl::ContactField field_;
  group_row group_;
  bool groups_ended_ = false;
  std::string entry_key_;
  std::vector<int> ids_;
  std::vector<std::pair<std::string, std::vector<int>>> entries_;
  bool index_read_ = false;
};

// Reads a whole page, or the one part `root` names, from UTF-16LE bytes.
bool read_contact_text(std::string_view utf16le_bytes, int flags, part root, contact_page& page) {
  json::basic_parser<page_reader> parser(json::parse_options(), page, flags, root);
  error_code ec;
  detail::parser_text_source source(utf16le_bytes, true);
  detail::feed_parser_text(source, [&](const char* piece, std::size_t size) {
    if (parser.write_some(true, piece, size, ec) < size && !ec) ec = json::error::extra_data;
    return !ec;
  });
  if (!ec) parser.write_some(false, nullptr, 0, ec);
  return !ec && parser.done() && parser.handler().read_well();
}

std::string_view bytes_of(std::u16string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

}  // namespace

bool read_contact_parts(std::string_view utf16le_bytes, int flags, contact_page& page) {
  return read_contact_text(utf16le_bytes, flags, part::none, page);
}

bool read_contacts(std::u16string_view json, contact_map& contacts) {
  contact_page page;
  if (!read_contact_text(bytes_of(json), ContactService::CONTACTS_BIT, part::contacts, page)) return false;
  contacts = std::move(page.contacts);
  return true;
}

bool read_groups(std::u16string_view json, group_map& groups) {
  contact_page page;
  if (!read_contact_text(bytes_of(json), ContactService::GROUPS_BIT, part::groups, page)) return false;
  groups = std::move(page.groups);
  return true;
}

bool read_group_contacts(std::u16string_view json, group_members& members) {
  contact_page page;
  if (!read_contact_text(bytes_of(json), ContactService::GROUP_CONTACTS_BIT, part::index, page)) return false;
  members = std::move(page.members);
  return true;
}

}  // namespace TeCore::Svc
