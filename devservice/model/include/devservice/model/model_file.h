#pragma once

// The model file of the devservice program (`--data FILE`): UTF-8 JSON.
//
// {"accounts": [{
//    "account": "demo", "password": "demo", "user_id": 1001, "name": "Demo",
//    "session": "",                        // optional: a session already open
//    "phone_active": true,                 // false: the phone has never bound
//    "contacts": [{"id": 1, "last_name": "张", "first_name": "伟",
//                  "display_name": "张伟", "pinyin": "zhang wei",
//                  "fields": [
//                    {"id": 11, "type": 8, "secondary": [6], "label": "", "value": "+8613800000001"},
//                    {"type": 6, "secondary": [0],
//                     "address": {"street": "", "zip": "", "city": "", "state": "", "country": ""}},
//                    {"type": 43, "company": "", "title": ""}]}],
//    "groups": [{"id": 1, "name": "家人", "members": [1]}],
//    "messages": [{"id": 1, "number": "+8613800000001", "body": "hi", "direction": 0,
//                  "read": false, "time": 1700000000, "status": 1, "trash": false,
//                  "spam": false}]}]}
//
// Every key except "account" is optional. Identifiers of 0 or left out are
// assigned in file order. An address or company field gets its packed value
// from its parts; any field may give "value" directly instead. A message
// without "thread_id" joins the conversation of its number; "time2" defaults
// to "time" and "status" to 1 (delivered).

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/model/account.h"
#include "devservice/model/model.h"

namespace kilvo::dev::model {

struct model_file_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws model_file_error naming what is wrong.
std::vector<Account> read_model_json(std::string_view text);
// Reads the file and replaces every account of `model`; throws model_file_error.
void load_model_file(Model& model, const std::string& path);

}  // namespace kilvo::dev::model
