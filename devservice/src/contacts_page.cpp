#include "contacts_page.h"

#include <cstdlib>

#include "devservice/query_string.h"
#include "json_text.h"

namespace kilvo::dev {
namespace {

constexpr int kContactsBit = 1;
constexpr int kGroupContactsBit = 2;
constexpr int kGroupsBit = 4;

bool is_packed(const model::ContactField& field) {
  return field.primary_type == model::kFieldAddress || field.primary_type == model::kFieldCompany;
}

std::u16string secondary_list(const model::ContactField& field) {
  std::u16string list;
  for (const int each : field.secondary_types) {
    if (!list.empty()) list.push_back(u';');
    for (const char c : std::to_string(each)) list.push_back(static_cast<char16_t>(c));
  }
  return list;
}

void write_value(JsonText& json, const model::ContactField& field) {
  if (is_packed(field)) {
    json.escaped_units(field.value);
  } else {
    json.text(field.value);
  }
}

// [id, contact, type, "secondary;types", label, value]; a group member's field
// rows carry no secondary types.
void write_field(JsonText& json, const model::ContactField& field, std::int32_t contact_id, bool member) {
  json.raw(u"[").number(field.id).raw(u",").number(contact_id).raw(u",").number(field.primary_type).raw(u",");
  json.text(member ? std::u16string() : secondary_list(field)).raw(u",").text(field.text).raw(u",");
  write_value(json, field);
  json.raw(u"]");
}

// [id, last, first, 0, 0, 0, display, pinyin, fields] for the contacts; a
// group member has one more element before its fields.
void write_contact(JsonText& json, const model::Contact& contact, bool member) {
  json.raw(u"[").number(contact.id).raw(u",").text(contact.last_name).raw(u",").text(contact.first_name);
  json.raw(u",0,0,0,").text(contact.display_name).raw(u",").text(contact.pinyin).raw(u",");
  if (member) json.raw(u"0,");
  json.raw(u"[");
  bool first = true;
  for (const model::ContactField& field : contact.fields) {
    json.separator(first);
    write_field(json, field, contact.id, member);
    first = false;
  }
  json.raw(u"]]");
}

void write_contacts(JsonText& json, const model::AddressBook& book) {
  json.raw(u"\"contacts\":[");
  bool first = true;
  for (const auto& [id, contact] : book.contacts()) {
    json.separator(first);
    write_contact(json, contact, false);
    first = false;
  }
  json.raw(u"]");
}

void write_group_contacts(JsonText& json, const model::AddressBook& book) {
  json.raw(u"\"group_contacts\":{");
  bool first = true;
  for (const auto& [group_id, members] : book.membership()) {
    json.separator(first).raw(u"\"").number(group_id).raw(u"\":[");
    bool first_member = true;
    for (const std::int32_t member : members) {
      json.separator(first_member).number(member);
      first_member = false;
    }
    json.raw(u"]");
    first = false;
  }
  json.raw(u"}");
}

// [id, name, member count, members]; members that name no contact are counted
// but not listed.
void write_groups(JsonText& json, const model::AddressBook& book) {
  json.raw(u"\"groups\":[");
  bool first = true;
  for (const auto& [id, group] : book.groups()) {
    json.separator(first).raw(u"[").number(id).raw(u",").text(group.name).raw(u",");
    json.number(static_cast<std::int64_t>(group.members.size())).raw(u",[");
    bool first_member = true;
    for (const std::int32_t member : group.members) {
      const model::Contact* contact = book.contact(member);
      if (!contact) continue;
      json.separator(first_member);
      write_contact(json, *contact, true);
      first_member = false;
    }
    json.raw(u"]]");
    first = false;
  }
  json.raw(u"]");
}

}  // namespace

std::u16string contacts_page_text(const model::AddressBook& book, int flags) {
  JsonText json;
  json.raw(u"{");
  bool first = true;
  if (flags & kContactsBit) {
    write_contacts(json, book);
    first = false;
  }
  if (flags & kGroupContactsBit) {
    json.separator(first);
    write_group_contacts(json, book);
    first = false;
  }
  if (flags & kGroupsBit) {
    json.separator(first);
    write_groups(json, book);
  }
  json.raw(u"}");
  return json.str();
}

std::optional<Reply> answer_contacts_page(const RecordedRequest& request, model::Model& model) {
  const auto params = query_params(request.target);
  const auto session = params.find("ssid");
  const auto flag = params.find("flag");
  const int flags = flag == params.end() ? 0 : std::atoi(flag->second.c_str());
  std::optional<model::AddressBook> book;
  if (session != params.end()) {
    // A copy, written out after the model's lock is let go: the page of a big
    // book takes a while, and the other routes need the lock meanwhile.
    model.change_for_session(session->second, [&](model::Account& account) { book = account.address_book; });
  }
  // An unknown session has no data, which the service says in its usual way.
  return Reply::utf16(book ? contacts_page_text(*book, flags) : std::u16string(u"{\"data\":null}"));
}

}  // namespace kilvo::dev
