/*
 * Maps a network failure cause to a message key by a plain switch over string literals, so the
 * returned view stays valid for the whole run.
 */
#include "common/network_cause_text.h"

namespace TeGui {

std::u16string_view network_cause_key(EX_NET_CAUSE cause) {
  switch (cause) {
    case NET_CAUSE_CERT_UNTRUSTED:
      return u"certificate-untrusted";
    case NET_CAUSE_CERT_WRONG_HOST:
      return u"certificate-wrong-host";
    case NET_CAUSE_CERT_EXPIRED:
      return u"certificate-expired";
    case NET_CAUSE_PROXY_UNREACHABLE:
      return u"proxy-unreachable";
    case NET_CAUSE_PROXY_REFUSED:
      return u"proxy-refused";
    case NET_CAUSE_CA_FILE_UNREADABLE:
      return u"ca-file-unreadable";
    case NET_CAUSE_CA_FILE_EMPTY:
      return u"ca-file-empty";
    // Shares the empty result below with any value not listed.
    case NET_CAUSE_UNKNOWN:
      break;
  }
  return {};
}

}  // namespace TeGui
