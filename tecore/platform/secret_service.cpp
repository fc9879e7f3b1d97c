/*
 * Looks up, stores and clears keyring items through libsecret, and asks the session bus whether
 * the keyring service is there. Each public call packs its blocking work into a function that
 * run_with_timeout runs on a detached thread, while the caller waits for a Lookup no longer than
 * the timeout. Caller and worker share a CallState, which lives until both have let go of it.
 * Errors and timeouts both end as the status `failed`, which is what a default Lookup holds.
 */
#include "platform/secret_service.h"

#include <gio/gio.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace TeCore::Platform {
namespace {

constexpr char kServiceName[] = "org.freedesktop.secrets";

// Static, so the pointer stays good for workers that outlive their caller. The entry with a null
// name ends the attribute list. With SECRET_SCHEMA_NONE the schema's name is part of the match, so
// changing it would hide items stored before.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {"tevaro.relay.Secret",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
  return &kSchema;
}

// What a call on the worker thread hands back; shared, because a call given
// up may still finish after its caller has left.
struct CallState {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  SecretService::Lookup reply;
  GCancellable* cancellable = g_cancellable_new();
  // Runs when the last of caller and worker lets go. A reply that came after the timeout is still
  // in here and is wiped now.
  ~CallState() {
    OPENSSL_cleanse(reply.value.data(), reply.value.size());
    g_object_unref(cancellable);
  }
};

using Call = std::function<SecretService::Lookup(GCancellable*)>;

// The function must own all it uses: after a timeout the worker may still be running when the
// caller's arguments, and even the SecretService object, are gone.
SecretService::Lookup run_with_timeout(Call call, std::chrono::milliseconds timeout) {
  auto state = std::make_shared<CallState>();
  std::thread([state, call = std::move(call)] {
    // Called without the mutex. Holding it here would keep the waiting caller from waking at its
    // timeout, as wait_for has to take the mutex again before it returns.
    SecretService::Lookup reply = call(state->cancellable);
    std::lock_guard lock(state->mutex);
    state->reply = std::move(reply);
    state->done = true;
    state->done_changed.notify_all();
  }).detach();
  std::unique_lock lock(state->mutex);
  // The predicate also covers a worker that finished before the wait began, and wake-ups without a
  // reply.
  if (!state->done_changed.wait_for(lock, timeout, [&] { return state->done; })) {
    // Only asks the blocking call to stop; the worker ends in its own time and keeps the state
    // alive until then.
    g_cancellable_cancel(state->cancellable);
    return {};
  }
  return std::move(state->reply);
}

// Takes ownership of `error` and frees it. Without an error the status is `otherwise`; with one it
// is always `failed`.
SecretService::Lookup failed_if(GError* error, SecretService::Status otherwise) {
  if (!error) return {otherwise, {}};
  g_error_free(error);
  return {};
}

// The session bus, when one is known: its address in the environment or the
// per-user socket. GLib would otherwise launch a bus of its own.
bool session_bus_known() {
  const char* address = ::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  // With XDG_RUNTIME_DIR set to /run/user/1000 this looks for /run/user/1000/bus. The overload
  // with an error code returns false where the other would throw.
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The item's secret when one matching item is unlocked; `locked` when items
// match but every one is locked. Never asks to unlock: a prompt could not be
// answered within the call's time limit.
SecretService::Lookup search(const std::string& folder, const std::string& entry, GCancellable* cancellable) {
  GError* error = nullptr;
  ::SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
  if (!service) return failed_if(error, SecretService::Status::failed);
  GHashTable* attributes =
      secret_attributes_build(schema(), "folder", folder.c_str(), "entry", entry.c_str(), nullptr);
  // SECRET_SEARCH_ALL returns every match, not just the first, so an unlocked item can be found
  // behind a locked one. An empty list is also what no match gives; only `error` tells a failure
  // apart.
  GList* items = secret_service_search_sync(
      service, schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable, &error);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  if (error) return failed_if(error, SecretService::Status::failed);
  SecretService::Lookup result{SecretService::Status::missing, {}};
  // Stops at the first item with a readable secret: for a locked item followed by an unlocked one,
  // the status goes from `missing` to `locked` to `found`.
  for (GList* at = items; at && result.status != SecretService::Status::found; at = at->next) {
    SecretItem* item = SECRET_ITEM(at->data);
    if (secret_item_get_locked(item)) {
      result.status = SecretService::Status::locked;
      continue;
    }
    SecretValue* value = secret_item_get_secret(item);
    const gchar* text = value ? secret_value_get_text(value) : nullptr;
    // An unlocked item whose secret did not come is not a lost item.
    if (!text)
      result.status = SecretService::Status::failed;
    else
      result = {SecretService::Status::found, text};
    // `text` points into this value, so it has to be copied into the result before the release.
    if (value) secret_value_unref(value);  // wipes it
  }
  g_list_free_full(items, g_object_unref);
  return result;
}

}  // namespace

SecretService::SecretService(std::string folder, std::chrono::milliseconds timeout)
    : folder_(std::move(folder)), timeout_(timeout) {}

// Asks the bus itself who owns the name, which does not start the service. The status is used as a
// yes or no here: `found` means the name has an owner, and an error or a timeout counts as not
// running.
bool SecretService::running() const {
  if (!session_bus_known()) return false;
  const int timeout_ms = static_cast<int>(timeout_.count());
  const Lookup reply = run_with_timeout(
      [timeout_ms](GCancellable* cancellable) -> Lookup {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        if (!bus) return failed_if(error, Status::failed);
        // The shared connection would end the whole program when the bus goes away.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        GVariant* answer = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, timeout_ms,
            cancellable, &error);
        g_object_unref(bus);
        if (!answer) return failed_if(error, Status::failed);
        gboolean owned = FALSE;
        g_variant_get(answer, "(b)", &owned);
        g_variant_unref(answer);
        return {owned ? Status::found : Status::missing, {}};
      },
      timeout_);
  return reply.status == Status::found;
}

SecretService::Lookup SecretService::lookup(std::string_view entry) const {
  return run_with_timeout([folder = folder_, entry = std::string(entry)](
                              GCancellable* cancellable) { return search(folder, entry, cancellable); },
                          timeout_);
}

bool SecretService::store(std::string_view entry, std::string_view label, std::string_view value) const {
  // Shared, so that copies of the function do not copy the secret, and so that the worker can wipe
  // the one buffer once libsecret is done with it.
  auto secret = std::make_shared<std::string>(value);
  const Lookup reply = run_with_timeout(
      [folder = folder_, entry = std::string(entry), label = std::string(label),
       secret](GCancellable* cancellable) -> Lookup {
        GError* error = nullptr;
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           secret->c_str(), cancellable, &error, "folder",
                                                           folder.c_str(), "entry", entry.c_str(), nullptr);
        OPENSSL_cleanse(secret->data(), secret->size());
        return failed_if(error, stored ? Status::found : Status::failed);
      },
      timeout_);
  return reply.status == Status::found;
}

bool SecretService::clear(std::string_view entry) const {
  const Lookup reply = run_with_timeout(
      [folder = folder_, entry = std::string(entry)](GCancellable* cancellable) -> Lookup {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), cancellable, &error, "folder", folder.c_str(), "entry",
                                   entry.c_str(), nullptr);
        // The return value of the clear call is not used, because it is also false when nothing
        // matched. Only an error counts as failure.
        return failed_if(error, Status::found);
      },
      timeout_);
  return reply.status == Status::found;
}

}  // namespace TeCore::Platform
