/*
 * Carries a network failure as a number in the base class, with an optional cause added by the
 * derived one.
 */
#include "tecore/transport/network_exception.h"

system_exception::system_exception(unsigned code) : m_code(code) {}
system_exception::system_exception(const system_exception& other) = default;
system_exception& system_exception::operator=(const system_exception& other) = default;
system_exception::~system_exception() = default;

const unsigned& system_exception::code() const { return m_code; }

// The enumerator is stored as the base's plain unsigned, so code() gives its numeric value;
// cause() is kept apart and is not folded into that number.
network_exception::network_exception(EX_NET_CODE code) : system_exception(static_cast<unsigned>(code)) {}
network_exception::network_exception(EX_NET_CODE code, EX_NET_CAUSE cause)
    : system_exception(static_cast<unsigned>(code)), m_cause(cause) {}
network_exception::network_exception(const network_exception& other) = default;
network_exception& network_exception::operator=(const network_exception& other) = default;
network_exception::~network_exception() = default;

EX_NET_CAUSE network_exception::cause() const { return m_cause; }
