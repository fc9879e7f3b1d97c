#pragma once
// The reply text as Boost.JSON is handed it (internal to the JSON readers).

#include <string>

namespace TeCore::Svc::detail {

// UTF-8 for the parser, with what the service sends but strict JSON refuses
// made readable: a control unit written raw inside a string (a unit 0 among
// them) becomes its "\u00XX" escape, and an escape of an unpaired surrogate
// becomes "\ufffd"; a raw unpaired surrogate becomes U+FFFD. Everything else
// is passed on unchanged for the parser to judge. With `keep_u_escapes` the
// backslash of every "\u" escape inside a string is doubled instead, so that
// the escape reaches the reader as literal text (see parse_contacts_reply).
std::string parser_text(const std::u16string& reply_text, bool keep_u_escapes = false);

}  // namespace TeCore::Svc::detail
