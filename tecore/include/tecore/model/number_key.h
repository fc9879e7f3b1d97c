#pragma once
// The phone-number key: the last 11 units of a number, or the whole number
// when it is shorter. Numbers with and without a country prefix then share a
// key, which identifies a contact, a thread and a conversation window.

#include <string>
#include <string_view>

#include "tecore/model/message.h"

namespace TeCore::Mdl {

inline constexpr std::size_t kNumberKeyLength = 11;

std::u16string number_key(std::u16string_view number);
std::u16string number_key(const Message& message);

}  // namespace TeCore::Mdl
