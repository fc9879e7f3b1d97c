/*
 * Serialises the two contact requests, one carrying a whole contact and one carrying only an id. A
 * constructor takes its transaction number from the session source and stores the values;
 * write_body later turns them into bytes without changing the object, so it can run again with the
 * same result.
 */
#include "tecore/zrp/contact_requests.h"

#include <algorithm>

#include "tecore/zrp/commands.h"
#include "tecore/zrp/pack.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Zrp {
namespace {

// The count byte holds the number of secondary types plus one.
constexpr std::size_t kMaxSecondaryTypes = 254;

void write_field(std::ostream& out, const ZRPContactField& field) {
  pack::pack_string16(out, field.text);
  pack::pack_string16(out, field.value);
  // The cap keeps count + 1 within one byte: 3 secondary types give 4, while 300 are cut to the
  // lowest 254 and give 255.
  std::size_t count = std::min(field.secondary_types.size(), kMaxSecondaryTypes);
  pack::pack_uint8(out, static_cast<std::uint8_t>(count + 1));
  pack::pack_uint8(out, static_cast<std::uint8_t>(field.primary_type));
  auto type = field.secondary_types.begin();  // a std::set: ascending
  for (std::size_t i = 0; i < count; ++i, ++type) pack::pack_uint8(out, static_cast<std::uint8_t>(*type));
}

}  // namespace

ZRPContactAddOrMod::ZRPContactAddOrMod(int contact_id, std::u16string first_name, std::u16string last_name,
                                       std::vector<ZRPContactField> fields)
    : ZRPMsg(Cmd::CONTACT_ADD_OR_MOD, session_source().next_transaction_id()) {
  contact.id = contact_id;
  contact.first_name = std::move(first_name);
  contact.last_name = std::move(last_name);
  contact.fields = std::move(fields);
}

void ZRPContactAddOrMod::write_body(std::ostream& out) const {
  pack::pack_uint8(out, 0);
  pack::pack_uint32(out, static_cast<std::uint32_t>(contact.id));
  pack::pack_string16(out, contact.first_name);
  pack::pack_string16(out, contact.last_name);
  // No field count goes in front, so the fields simply run to the end of the body.
  for (const ZRPContactField& field : contact.fields) write_field(out, field);
}

ZRPContactDelete::ZRPContactDelete(int contact_id)
    : ZRPMsg(Cmd::CONTACT_DELETE, session_source().next_transaction_id()), contact_id(contact_id) {}

void ZRPContactDelete::write_body(std::ostream& out) const {
  // Gives the same bytes as ZRPIdListReq::write_ids does for a list of one id.
  pack::pack_uint16(out, 1);
  pack::pack_uint32(out, static_cast<std::uint32_t>(contact_id));
}

}  // namespace TeCore::Zrp
