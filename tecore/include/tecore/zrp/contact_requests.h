#pragma once
// Address-book requests.

#include <ostream>

#include "tecore/zrp/contact_types.h"
#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

// Cmd 8: adds a contact (id 0) or replaces a stored one. The fields run to
// the end of the body; there is no field count.
class ZRPContactAddOrMod : public ZRPMsg {
 public:
  ZRPContactAddOrMod(int contact_id, std::u16string first_name, std::u16string last_name,
                     std::vector<ZRPContactField> fields);
  void write_body(std::ostream& out) const override;

  ZRPContact contact;
};

// Cmd 9.
class ZRPContactDelete : public ZRPMsg {
 public:
  explicit ZRPContactDelete(int contact_id);
  void write_body(std::ostream& out) const override;

  int contact_id;
};

}  // namespace TeCore::Zrp
