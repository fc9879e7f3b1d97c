/*
 * Supplies the base message's destructor and an empty default body.
 */
#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

ZRPMsg::~ZRPMsg() = default;

void ZRPMsg::write_body(std::ostream&) const {}

}  // namespace TeCore::Zrp
