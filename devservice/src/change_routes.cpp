/*
 * Registers handlers for the numbered commands that change an account's data. change_route is the
 * frame around them: it parses the request, has the model find the account by session, runs the
 * change on it and wraps the result in a reply frame with the request's trans_id. id_list_route
 * builds on it for message-store commands that answer with a plain result 0, while send and
 * put_contact compose their own reply bodies. Fields are read from a body strictly in sequence, so
 * the order of the reader calls is the wire format.
 */
#include "change_routes.h"

#include <chrono>
#include <functional>

#include "push_commands.h"
#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

constexpr std::uint16_t kResponse = 4096;
constexpr std::uint16_t kSyncResponse = 4100;

using model::Account;

// Applies a request to the session's account; returns the reply body's Cmd
// and bytes, or nothing to answer with an empty body.
using Change =
    std::function<std::optional<std::pair<std::uint16_t, std::string>>(Account&, const ZrpRequest&)>;

// A reply body that holds nothing but the result code.
std::pair<std::uint16_t, std::string> response(int code) {
  return {kResponse, BodyWriter().number(static_cast<std::uint32_t>(code), 1).bytes()};
}

RouteHandler change_route(Change change) {
  return [change](const RecordedRequest& request, model::Model& model) -> std::optional<Reply> {
    const std::optional<ZrpRequest> frame = read_zrp_request(request.body);
    if (!frame) return Reply::octets({});
    // Set before the lookup because the callback overwrites it only if it runs. A change that
    // returns nothing clears it, which leads to the empty reply below.
    std::optional<std::pair<std::uint16_t, std::string>> answer = response(1);
    // The callback writes to locals by reference, so this relies on it having run by the time
    // change_for_session returns.
    model.change_for_session(frame->session, [&](Account& account) { answer = change(account, *frame); });
    if (!answer) return Reply::octets({});
    return Reply::octets(zrp_reply_frame(answer->first, frame->trans_id, answer->second));
  };
}

// A change of the message store from the request's id list.
RouteHandler id_list_route(std::function<void(model::MessageStore&, BodyReader&)> apply) {
  return change_route([apply](Account& account, const ZrpRequest& request) {
    BodyReader body(request.body);
    apply(account.messages, body);
    return response(0);
  });
}

std::int32_t now() {
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Cmd 2: reserved number, mode, text, recipients. Accepted sends go into the
// store as outgoing messages, one per recipient; the reply names the first.
std::optional<std::pair<std::uint16_t, std::string>> send(Account& account, const ZrpRequest& request) {
  // With answer_sends off the request is dropped before anything is read or stored.
  if (!account.answer_sends) return std::nullopt;
  BodyReader body(request.body);
  // Read only to move past the reserved number; without it the later reads would start at the
  // wrong place.
  body.number(4);
  const int mode = static_cast<int>(body.number(1));
  const std::u16string text = body.string16();
  const std::uint32_t count = body.number(2);
  // 0 means that nothing has been stored yet, and it is what the reply carries when no message was
  // accepted.
  std::uint32_t first_id = 0;
  // The failed() test ends the loop early when the count promises more recipients than the body
  // holds.
  for (std::uint32_t i = 0; i < count && !body.failed(); ++i) {
    model::StoredMessage message;
    message.number = body.string16();
    message.body = text;
    message.type = mode;
    // Direction 1 together with status 0 is what DemoPhone::look_at_account picks out as a send
    // still to be answered.
    message.direction = 1;
    message.read = true;
    message.time = message.time2 = now();
    message.status = 0;
    // Tested after the recipient is read, so a number cut short is not stored. With a send_result
    // other than 4 the recipients are read but none is stored.
    if (account.send_result != 4 || body.failed()) continue;
    const auto id = static_cast<std::uint32_t>(account.messages.put(message));
    // Keeps the first id only: if two recipients are stored as 57 and 58, the reply names 57.
    if (first_id == 0) first_id = id;
  }
  BodyWriter reply;
  reply.number(static_cast<std::uint32_t>(account.send_result), 1).number(0, 2).number(first_id, 4);
  return std::pair{kSyncResponse, reply.bytes()};
}

// Cmd 8: a contact added (id 0) or changed; the reply carries it as stored.
std::optional<std::pair<std::uint16_t, std::string>> put_contact(Account& account,
                                                                 const ZrpRequest& request) {
  BodyReader body(request.body);
  body.number(1);
  model::Contact contact;
  contact.id = static_cast<std::int32_t>(body.number(4));
  // Taken from the request's id, before the store is changed, to choose the reply's Cmd at the
  // end.
  const bool adding = contact.id == 0;
  contact.first_name = body.string16();
  contact.last_name = body.string16();
  // Last name first and no space between: 王 and 小明 give 王小明.
  contact.display_name = contact.last_name + contact.first_name;
  // The fields have no count in front; they run to the end of the body.
  while (!body.at_end() && !body.failed()) {
    model::ContactField field;
    field.text = body.string16();
    field.value = body.string16();
    const std::uint32_t types = body.number(1);
    field.primary_type = static_cast<int>(body.number(1));
    // The count includes the primary type, hence the start at 1: a count of 3 means the primary
    // type and two secondary ones.
    for (std::uint32_t i = 1; i < types; ++i)
      field.secondary_types.push_back(static_cast<int>(body.number(1)));
    // A field cut off by the end of the body is left out of the contact.
    if (!body.failed()) contact.fields.push_back(field);
  }
  // The request has no pinyin, so it is carried over from the stored contact; otherwise the
  // changed contact would go in with it empty.
  if (const model::Contact* old = account.address_book.contact(contact.id)) contact.pinyin = old->pinyin;
  const std::int32_t id = account.address_book.put_contact(contact);
  const model::Contact& stored = *account.address_book.contact(id);
  BodyWriter reply;
  write_contact(reply, stored);
  return std::pair{adding ? kContactAdded : kContactUpdated, reply.bytes()};
}

}  // namespace

void register_change_routes(ModelRoutes& routes) {
  routes.set_command(18, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       store.trash_threads(body.id_list());
                     }));
  routes.set_command(23, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       store.trash_messages(body.id_list());
                     }));
  routes.set_command(37, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       // Read in a statement of its own because the flag precedes the id list, and
                       // C++ does not fix the order in which call arguments are evaluated.
                       const bool spam = body.number(1) != 0;
                       store.mark_spam(body.id_list(), spam);
                     }));
  // The body carries no flag: the client sends the same for spam and not spam.
  routes.set_command(38, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       store.mark_spam_by_thread(body.id_list());
                     }));
  routes.set_command(30, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       store.delete_for_good(body.id_list());
                     }));
  routes.set_command(
      34, id_list_route([](model::MessageStore& store, BodyReader& body) { store.restore(body.id_list()); }));
  routes.set_command(31, id_list_route([](model::MessageStore& store, BodyReader&) { store.empty_trash(); }));
  routes.set_command(22, id_list_route([](model::MessageStore& store, BodyReader& body) {
                       store.mark_thread_read(static_cast<std::int32_t>(body.number(4)));
                     }));
  // Changes nothing, but going through id_list_route still checks the session and sends a result.
  routes.set_command(13, id_list_route([](model::MessageStore&, BodyReader&) {}));
  routes.set_command(2, change_route(send));
  routes.set_command(8, change_route(put_contact));
  routes.set_command(9, change_route([](Account& account, const ZrpRequest& request) {
                       BodyReader body(request.body);
                       // Moves past the number in front of the contact id.
                       body.number(2);
                       account.address_book.remove_contact(static_cast<std::int32_t>(body.number(4)));
                       return std::optional(response(0));
                     }));
}

}  // namespace kilvo::dev
