/*
 * Turns a JSON text into accounts, top down: the root object, then each account, then its
 * contacts, groups and messages, each built by its own read function. Small typed getters do the
 * checking: a missing key yields an empty or zero value, a key of the wrong type throws
 * model_file_error, and keys that are not asked for are ignored. The put methods of the address
 * book and the message store then turn identifiers of 0 into assigned ones, so the order in the
 * file matters.
 */
#include "devservice/model/model_file.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <fstream>
#include <sstream>

#include "devservice/model/utf.h"

namespace kilvo::dev::model {
namespace {

namespace json = boost::json;

const json::object& as_object(const json::value& value, const char* what) {
  if (!value.is_object()) throw model_file_error(std::string(what) + " is not an object");
  return value.get_object();
}

const json::array* optional_array(const json::object& object, const char* key) {
  const json::value* value = object.if_contains(key);
  if (!value) return nullptr;
  if (!value->is_array()) throw model_file_error(std::string("\"") + key + "\" is not an array");
  return &value->get_array();
}

std::u16string text_of(const json::object& object, const char* key) {
  const json::value* value = object.if_contains(key);
  if (!value) return {};
  if (!value->is_string()) throw model_file_error(std::string("\"") + key + "\" is not a string");
  return utf8_to_utf16(value->get_string());
}

std::int32_t int_of(const json::value& value, const char* key) {
  // The parser stores 1.0 or 1e3 as a double, so both are refused although they are whole numbers.
  if (!value.is_int64()) throw model_file_error(std::string("\"") + key + "\" is not an integer");
  const std::int64_t number = value.get_int64();
  // Checked before the cast, which would otherwise wrap: 3000000000 fits 64 bits but exceeds
  // 2147483647 and throws.
  if (number < INT32_MIN || number > INT32_MAX)
    throw model_file_error(std::string("\"") + key + "\" is too large");
  return static_cast<std::int32_t>(number);
}

std::int32_t int_of(const json::object& object, const char* key) {
  const json::value* value = object.if_contains(key);
  return value ? int_of(*value, key) : 0;
}

std::vector<int> ints_of(const json::object& object, const char* key) {
  std::vector<int> numbers;
  if (const json::array* list = optional_array(object, key)) {
    for (const json::value& each : *list) numbers.push_back(int_of(each, key));
  }
  return numbers;
}

std::u16string field_value(const json::object& row, int type) {
  // A "value" key wins even when it is empty, and then the parts are not read.
  if (row.contains("value")) return text_of(row, "value");
  if (type == kFieldAddress && row.contains("address")) {
    const json::object& address = as_object(row.at("address"), "\"address\"");
    return pack_address(text_of(address, "street"), text_of(address, "zip"), text_of(address, "city"),
                        text_of(address, "state"), text_of(address, "country"));
  }
  // Packs even when both parts are missing, which gives two zero counts rather than an empty
  // value. "Acme" and "CTO" give nine units: 8, the four letters, 6, the three letters.
  if (type == kFieldCompany) return pack_company(text_of(row, "company"), text_of(row, "title"));
  // Also reached by an address field without "address": its value stays empty instead of holding
  // seven empty records.
  return {};
}

ContactField read_field(const json::value& value) {
  const json::object& row = as_object(value, "a field");
  ContactField field;
  field.id = int_of(row, "id");
  field.primary_type = int_of(row, "type");
  field.secondary_types = ints_of(row, "secondary");
  field.text = text_of(row, "label");
  field.value = field_value(row, field.primary_type);
  return field;
}

Contact read_contact(const json::value& value) {
  const json::object& row = as_object(value, "a contact");
  Contact contact;
  contact.id = int_of(row, "id");
  contact.last_name = text_of(row, "last_name");
  contact.first_name = text_of(row, "first_name");
  contact.display_name = text_of(row, "display_name");
  // Joined without a space, last name first: "张" and "伟" give "张伟". An empty string in the file is
  // treated like a missing key.
  if (contact.display_name.empty()) contact.display_name = contact.last_name + contact.first_name;
  contact.pinyin = text_of(row, "pinyin");
  if (const json::array* fields = optional_array(row, "fields")) {
    for (const json::value& each : *fields) contact.fields.push_back(read_field(each));
  }
  return contact;
}

Group read_group(const json::value& value) {
  const json::object& row = as_object(value, "a group");
  Group group;
  group.id = int_of(row, "id");
  group.name = text_of(row, "name");
  for (const int member : ints_of(row, "members")) group.members.insert(member);
  return group;
}

bool bool_of(const json::object& object, const char* key) {
  const json::value* value = object.if_contains(key);
  if (!value) return false;
  if (!value->is_bool()) throw model_file_error(std::string("\"") + key + "\" is not true or false");
  return value->get_bool();
}

StoredMessage read_message(const json::value& value) {
  const json::object& row = as_object(value, "a message");
  StoredMessage message;
  message.id = int_of(row, "id");
  message.thread_id = int_of(row, "thread_id");
  message.type = int_of(row, "type");
  message.body = text_of(row, "body");
  message.number = text_of(row, "number");
  message.direction = int_of(row, "direction");
  message.read = bool_of(row, "read");
  message.time = int_of(row, "time");
  message.time2 = row.contains("time2") ? int_of(row, "time2") : message.time;
  // 0 is a valid status, so the default of 1 must depend on the key's presence, not on int_of
  // returning 0.
  message.status = row.contains("status") ? int_of(row, "status") : 1;
  message.trash = bool_of(row, "trash");
  message.spam = bool_of(row, "spam");
  return message;
}

Account read_account(const json::value& value) {
  const json::object& row = as_object(value, "an account");
  if (!row.contains("account")) throw model_file_error("an account has no \"account\"");
  Account account;
  account.name = text_of(row, "account");
  account.password = text_of(row, "password");
  account.user_id = int_of(row, "user_id");
  account.display_name = text_of(row, "name");
  account.session_id = utf16_to_utf8(text_of(row, "session"));
  // bool_of gives false for a missing key, so absence is tested first to make true the default.
  account.phone_active = !row.contains("phone_active") || bool_of(row, "phone_active");
  if (const json::array* contacts = optional_array(row, "contacts")) {
    // Stored one by one: when 5 is the highest contact id so far, the next contact without an id
    // becomes 6.
    for (const json::value& each : *contacts) account.address_book.put_contact(read_contact(each));
  }
  if (const json::array* groups = optional_array(row, "groups")) {
    for (const json::value& each : *groups) account.address_book.put_group(read_group(each));
  }
  if (const json::array* messages = optional_array(row, "messages")) {
    for (const json::value& each : *messages) account.messages.put(read_message(each));
  }
  return account;
}

}  // namespace

std::vector<Account> read_model_json(std::string_view text) {
  boost::system::error_code error;
  const json::value root = json::parse(text, error);
  if (error) throw model_file_error("not JSON: " + error.message());
  std::vector<Account> accounts;
  // Without "accounts" the list stays empty, and loading such a file leaves the model with no
  // accounts.
  if (const json::array* list = optional_array(as_object(root, "the file"), "accounts")) {
    for (const json::value& each : *list) accounts.push_back(read_account(each));
  }
  return accounts;
}

void load_model_file(Model& model, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw model_file_error("cannot open " + path);
  std::ostringstream text;
  text << file.rdbuf();
  // The text is parsed in full before replace_all runs, so a file that fails leaves the model's
  // accounts as they were. An empty file opens but then fails as not JSON.
  model.replace_all(read_model_json(text.str()));
}

}  // namespace kilvo::dev::model
