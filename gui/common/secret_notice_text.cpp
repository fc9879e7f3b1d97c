/*
 * Builds the text shown for a secret notice: no notice gives an empty string, a lost secret gives
 * the caller's message, and other kinds format a message from the table.
 */
#include "common/secret_notice_text.h"

#include "base/messages_table.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"

namespace TeGui {
namespace {

using Kind = TeCore::secret_notice::kind;

std::u16string_view key_of(Kind what) {
  switch (what) {
    case Kind::keyring_locked:
      return u"keyring-locked";
    case Kind::keyring_unavailable:
      return u"keyring-unavailable";
    case Kind::key_file_is_folder:
      return u"key-file-is-folder";
    case Kind::key_file_is_link:
      return u"key-file-is-link";
    case Kind::key_file_not_a_file:
      return u"key-file-not-a-file";
    case Kind::key_file_not_permitted:
      return u"key-file-not-permitted";
    case Kind::key_file_unreadable:
      return u"key-file-unreadable";
    // Neither kind has a fixed key: the caller of secret_notice_text supplies the one for lost.
    case Kind::none:
    case Kind::lost:
      break;
  }
  return {};
}

}  // namespace

std::u16string secret_notice_text(const TeCore::secret_notice& notice, std::u16string_view lost_key) {
  if (!notice) return {};
  // Must come before the formatting below, since key_of returns an empty key for this kind.
  if (notice.what == Kind::lost) return lookup_message(lost_key);
  // The path goes in as plain text: the pages never take these as markup.
  return TeCore::format(lookup_message(key_of(notice.what)), {TeCore::utf8_to_utf16(notice.key_file)});
}

}  // namespace TeGui
