#include "keychain/SecretServiceItems.h"

#include <libsecret/secret.h>

#include <atomic>
#include <mutex>

#include "core/Log.h"
#include "core/PlatformConfig.h"

namespace keychain {
namespace {

// The store's attributes, every one on every item ("value" is the secret, "class" is dropped).
constexpr const char* kAttributeNames[] = {"service", "account", "generic", "label", "description", "access_group"};
constexpr const char* kValueName = "value";

const SecretSchema& Schema() {
  static const SecretSchema schema = {"com.vantorel.Keychain",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"label", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"access_group", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return schema;
}

struct Connection {
  std::mutex lock;
  bool asked = false;
  SecretService* service = nullptr;
};

Connection& TheConnection() {
  static Connection* connection = new Connection();
  return *connection;
}

std::atomic<bool> g_saidFiles{false};

// The service, asked once; null when none answers. The caller holds the connection's lock.
SecretService* ServiceLocked(Connection& connection) {
  if (connection.asked) return connection.service;
  connection.asked = true;
  GError* error = nullptr;
  connection.service = secret_service_get_sync(
      static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr, &error);
  if (!connection.service && !g_saidFiles.exchange(true)) {
    KIV_LOG(kiv::kLogInfo, "[Keychain] no Secret Service answers (%s): the keychain's items stay in 0600 files in %s",
            error ? error->message : "no reason given", kiv::PlatformConfig::Instance().keychain.c_str());
  }
  if (error) g_error_free(error);
  return connection.service;
}

// The schema's attributes of an item or a query; with every: the absent ones as "".
GHashTable* Table(const SecretAttributes& item, bool every) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (const char* name : kAttributeNames) {
    const auto found = item.find(name);
    if (found == item.end() && !every) continue;
    g_hash_table_insert(table, g_strdup(name), g_strdup(found == item.end() ? "" : found->second.c_str()));
  }
  return table;
}

std::string LabelOf(const SecretAttributes& item) {
  const auto service = item.find("service");
  const auto account = item.find("account");
  return (service == item.end() ? std::string() : service->second) + " " +
         (account == item.end() ? std::string() : account->second);
}

}  // namespace

bool SecretServiceRuns() {
  if (!kiv::PlatformConfig::Instance().keychainSecretService) return false;
  Connection& connection = TheConnection();
  std::lock_guard<std::mutex> hold(connection.lock);
  return ServiceLocked(connection) != nullptr;
}

void ForgetSecretService() {
  Connection& connection = TheConnection();
  std::lock_guard<std::mutex> hold(connection.lock);
  if (connection.service) g_object_unref(connection.service);
  connection.service = nullptr;
  connection.asked = false;
  g_saidFiles = false;
}

bool SecretSearch(const SecretAttributes& query, std::vector<SecretAttributes>* found) {
  Connection& connection = TheConnection();
  std::lock_guard<std::mutex> hold(connection.lock);
  SecretService* service = ServiceLocked(connection);
  if (!service) return false;
  GHashTable* table = Table(query, false);
  GError* error = nullptr;
  GList* items = secret_service_search_sync(
      service, &Schema(), table,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  g_hash_table_unref(table);
  if (error) {
    g_error_free(error);
    return false;
  }
  const auto wanted = query.find(kValueName);
  found->clear();
  for (GList* node = items; node; node = node->next) {
    SecretItem* item = static_cast<SecretItem*>(node->data);
    SecretAttributes attributes;
    if (GHashTable* held = secret_item_get_attributes(item)) {
      GHashTableIter iter;
      gpointer name = nullptr;
      gpointer value = nullptr;
      g_hash_table_iter_init(&iter, held);
      while (g_hash_table_iter_next(&iter, &name, &value)) {
        const std::string text = static_cast<const char*>(value);
        const std::string key = static_cast<const char*>(name);
        if (!text.empty() && key != "xdg:schema") attributes[key] = text;
      }
      g_hash_table_unref(held);
    }
    std::string secret;
    if (SecretValue* value = secret_item_get_secret(item)) {
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      secret.assign(bytes, length);
      secret_value_unref(value);
    }
    if (wanted != query.end() && wanted->second != secret) continue;
    attributes[kValueName] = secret;
    found->push_back(std::move(attributes));
  }
  g_list_free_full(items, g_object_unref);
  return true;
}

bool SecretStore(const SecretAttributes& item) {
  Connection& connection = TheConnection();
  std::lock_guard<std::mutex> hold(connection.lock);
  SecretService* service = ServiceLocked(connection);
  if (!service) return false;
  const auto found = item.find(kValueName);
  const std::string secret = found == item.end() ? std::string() : found->second;
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
  GHashTable* table = Table(item, true);
  GError* error = nullptr;
  const gboolean stored = secret_service_store_sync(service, &Schema(), table, SECRET_COLLECTION_DEFAULT,
                                                    LabelOf(item).c_str(), value, nullptr, &error);
  g_hash_table_unref(table);
  secret_value_unref(value);
  if (error) g_error_free(error);
  return stored;
}

bool SecretClear(const SecretAttributes& item) {
  Connection& connection = TheConnection();
  std::lock_guard<std::mutex> hold(connection.lock);
  SecretService* service = ServiceLocked(connection);
  if (!service) return false;
  GHashTable* table = Table(item, true);
  GError* error = nullptr;
  const gboolean cleared = secret_service_clear_sync(service, &Schema(), table, nullptr, &error);
  g_hash_table_unref(table);
  if (error) g_error_free(error);
  return cleared;
}

}  // namespace keychain
