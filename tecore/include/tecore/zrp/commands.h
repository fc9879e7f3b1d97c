/*
 * Names the numbers a ZRPMsg holds in cmd, which travel as the first two bytes of a frame. An
 * outgoing message is built with one of them; for an incoming frame the code picks the reply class
 * its body is read into, so direction must be known before a number is interpreted.
 */
#pragma once
// ZRP command codes. Requests and incoming messages use separate spaces: 3 is
// a poll request going out and a phone-state push coming in.

namespace TeCore::Zrp::Cmd {

// Requests the client sends.
inline constexpr int BIND = 1;
inline constexpr int MSG_SEND = 2;
inline constexpr int POLL = 3;
inline constexpr int LOGIN = 7;
inline constexpr int CONTACT_ADD_OR_MOD = 8;
inline constexpr int CONTACT_DELETE = 9;
inline constexpr int LOGOUT = 10;
inline constexpr int PHONE_STATE = 12;
inline constexpr int MSG_UPLOAD = 13;
inline constexpr int SET_PROFILE = 15;
inline constexpr int THREADS_DELETE = 18;
inline constexpr int MARK_THREAD_READ = 22;
inline constexpr int MESSAGES_REMOVE = 23;
inline constexpr int MESSAGES_DELETE = 30;
inline constexpr int EMPTY_TRASH = 31;
inline constexpr int MESSAGES_RESTORE = 34;
inline constexpr int MESSAGES_SPAM = 37;
// The ids under this code name threads, while those under 37 name messages.
inline constexpr int MESSAGES_SPAM_BY_THREAD = 38;
inline constexpr int LOGIN_SMS = 54;
inline constexpr int GROUP_SEND = 255;

// Replies and pushes the client reads.
inline constexpr int PHONE_STATUS = 3;
inline constexpr int MSG_NOTIFICATION = 4;
inline constexpr int MSG_RECV_NOTIFY = 6;
inline constexpr int MOBILE_ACTIVATION = 14;
inline constexpr int CONTACT_ADDED = 19;
// Shares ZRPContactMsg with 19, so only cmd tells an update from an addition.
inline constexpr int CONTACT_UPDATED = 20;
inline constexpr int CONTACTS_DELETED = 21;
inline constexpr int CONTACT_SYNC_STATUS = 28;
inline constexpr int MSG_SYNC_STATUS = 29;
inline constexpr int LOAD_MSG_PROMPT = 32;
inline constexpr int RETURN_PKTS = 36;
inline constexpr int CONTACTS_RESET = 39;
inline constexpr int CONTACT_MERGED = 40;
inline constexpr int ACK = 50;
inline constexpr int STATUS_NOTIFY = 51;
inline constexpr int MSG_SEND_ACK = 52;
// Little-endian on the wire: 4096 is 0x1000 and arrives as bytes 00 10.
inline constexpr int RESPONSE = 4096;
inline constexpr int LOGIN_RESPONSE = 4097;
inline constexpr int POLL_STATUS = 4099;
inline constexpr int SYNC_RESPONSE = 4100;
// Yields the same ZRPSyncResponse as 4100; cmd keeps the two apart.
inline constexpr int SYNC_RESPONSE_2 = 4101;
inline constexpr int BIND_RESPONSE = 4102;
inline constexpr int SESSION_ABORTED = 4104;
inline constexpr int SESSION_CLOSED = 4353;

}  // namespace TeCore::Zrp::Cmd
