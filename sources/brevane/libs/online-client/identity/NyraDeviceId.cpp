#include "online-client/identity/NyraDeviceId.h"

#include <sys/random.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "online-client/core/NyraContext.h"
#include "core/PlatformConfig.h"
#include "online-client/identity/NyraPlatform.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/identity/XKeychainItemWrapper.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr char kPasswordAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr std::size_t kAlphabetSize = sizeof kPasswordAlphabet - 1;  // 62

bool RandomBytes(void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (count > 0) {
    const ssize_t n = ::getrandom(bytes, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// 16 characters of the alphabet, each from one random byte below the largest multiple of 62 (the
// others are drawn again), so every character is equally likely.
std::string RandomPassword() {
  constexpr unsigned kLimit = 256 / kAlphabetSize * kAlphabetSize;  // 248
  std::string password;
  while (password.size() < 16) {
    std::uint8_t bytes[32];
    if (!RandomBytes(bytes, sizeof bytes)) break;
    for (std::uint8_t b : bytes) {
      if (b < kLimit && password.size() < 16) password += kPasswordAlphabet[b % kAlphabetSize];
    }
  }
  return password;
}

std::string NewUuidText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

// The process-wide user id. Its lock covers the whole load, so two first calls make one id.
std::mutex& RecordMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::unique_ptr<NyraDeviceId>& Record() {
  static std::unique_ptr<NyraDeviceId>* record = new std::unique_ptr<NyraDeviceId>();
  return *record;
}

// The older layout's id, when either of its two places holds one.
bool ConvertOlderLayout(NyraDeviceId& record) {
  const std::string bundle = kiv::PlatformConfig::Instance().bundle_identifier;
  std::vector<std::uint8_t> from_defaults;
  std::vector<std::uint8_t> from_keychain;
  const std::string defaults_text = UserDefaults::GetString(NyraDeviceId::kOlderUserIdKey);
  const bool has_defaults = !defaults_text.empty() && NyraDeviceId::ParseDataDescription(defaults_text, from_defaults);
  XKeychainItemWrapper wrapper(bundle, bundle, "");
  const std::string keychain_text = wrapper.objectForKey(ShareKeychainStore::kValue);
  const bool has_keychain = !keychain_text.empty() && NyraDeviceId::ParseDataDescription(keychain_text, from_keychain);
  if (!has_defaults && !has_keychain) return false;

  std::vector<std::uint8_t> data;
  if (has_keychain) {
    if (!has_defaults || from_defaults != from_keychain)
      UserDefaults::SetString(NyraDeviceId::kOlderUserIdKey, NyraDeviceId::MakeDataDescription(from_keychain).c_str());
    data = from_keychain;
  } else {
    wrapper.setObject(NyraDeviceId::MakeDataDescription(from_defaults).c_str(), ShareKeychainStore::kValue);
    data = from_defaults;
  }
  std::uint8_t id[NyraDeviceId::kIdSize];
  NyraDeviceId::ReadIdBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), id);
  record = NyraDeviceId(id);
  // The older installations' passwords: four letters made from the id words.
  for (int i = 0; i < 4; ++i) record.password += static_cast<char>('a' + record.Word(i) % 25);
  if (NyraDeviceId::SaveUserIdToKeychain(record)) {
    UserDefaults::Remove(NyraDeviceId::kOlderUserIdKey);
    SecureStorageManager::GetInstance().DeleteValue(bundle.c_str(), false);
  }
  return true;
}

// A record from an id text and a password text; false when either cannot be deciphered.
bool DecipherPair(const std::string& id_text, const std::string& password_text, NyraDeviceId& record) {
  const std::optional<std::string> id = NyraDeviceId::DecryptUserIdRecord(id_text);
  if (!id || password_text.empty()) return false;
  const std::optional<std::string> password = NyraDeviceId::DecryptUserIdRecord(password_text);
  if (!password) return false;
  std::uint8_t bytes[NyraDeviceId::kIdSize];
  NyraDeviceId::ReadIdBytes(*id, bytes);
  record = NyraDeviceId(bytes);
  record.password = NyraDeviceId::ReadPassword(*password);
  return true;
}

bool LoadCurrentLayout(NyraDeviceId& record) {
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  const std::string local_id = storage.GetValue(NyraDeviceId::kUserIdKey, false);
  const std::string local_password = storage.GetValue(NyraDeviceId::kPasswordKey, false);
  const std::string shared_id = storage.GetValue(NyraDeviceId::kUserIdKey, true);
  const std::string shared_password = storage.GetValue(NyraDeviceId::kPasswordKey, true);
  const std::string defaults_id = UserDefaults::GetString(NyraDeviceId::kUserIdKey);
  const std::string defaults_password = UserDefaults::GetString(NyraDeviceId::kPasswordKey);
  const bool any_pair = (!local_id.empty() && !local_password.empty()) ||
                        (!shared_id.empty() && !shared_password.empty()) ||
                        (!defaults_id.empty() && !defaults_password.empty());
  if (!any_pair) return false;

  // The keychain first (this application's scope, else the shared one); its texts restore the
  // user defaults.
  const std::string* keychain_id = !local_id.empty() ? &local_id : !shared_id.empty() ? &shared_id : nullptr;
  const std::string* keychain_password = keychain_id == &local_id ? &local_password : &shared_password;
  if (keychain_id && DecipherPair(*keychain_id, *keychain_password, record)) {
    // Texts that already match are not written again (every start would rewrite them).
    if (defaults_id != *keychain_id) UserDefaults::SetString(NyraDeviceId::kUserIdKey, keychain_id->c_str());
    if (defaults_password != *keychain_password)
      UserDefaults::SetString(NyraDeviceId::kPasswordKey, keychain_password->c_str());
    return true;
  }
  // Then the user defaults, which restore the keychain.
  bool have_id = false;
  bool have_password = false;
  if (!defaults_id.empty()) {
    if (const std::optional<std::string> id = NyraDeviceId::DecryptUserIdRecord(defaults_id)) {
      std::uint8_t bytes[NyraDeviceId::kIdSize];
      NyraDeviceId::ReadIdBytes(*id, bytes);
      record = NyraDeviceId(bytes);
      have_id = true;
    }
  }
  if (!defaults_password.empty()) {
    if (const std::optional<std::string> password = NyraDeviceId::DecryptUserIdRecord(defaults_password)) {
      record.password = NyraDeviceId::ReadPassword(*password);
      have_password = true;
    }
  }
  if (have_id && have_password) {
    storage.SetValue(NyraDeviceId::kUserIdKey, defaults_id.c_str(), false);
    storage.SetValue(NyraDeviceId::kPasswordKey, defaults_password.c_str(), false);
  }
  // An id without its password still stands; texts of which nothing could be deciphered do not.
  return have_id;
}

}  // namespace

NyraDeviceId::NyraDeviceId() = default;

NyraDeviceId::NyraDeviceId(const std::uint8_t idBytes[kIdSize]) : type(kTypeId) { std::memcpy(id, idBytes, kIdSize); }

std::uint32_t NyraDeviceId::Word(int index) const {
  const std::uint8_t* b = id + 4 * index;
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::string NyraDeviceId::ToString() const {
  return std::to_string(Word(0)) + " " + std::to_string(Word(1)) + " " + std::to_string(Word(2)) + " " +
         std::to_string(Word(3));
}

void NyraDeviceId::ReadIdBytes(std::string_view bytes, std::uint8_t id[kIdSize]) {
  std::memset(id, 0, kIdSize);
  std::memcpy(id, bytes.data(), std::min(bytes.size(), kIdSize));
}

std::string NyraDeviceId::ReadPassword(std::string_view deciphered) {
  deciphered = deciphered.substr(0, deciphered.find('\0'));
  return std::string(deciphered.substr(0, deciphered.find(' ')));
}

void NyraDeviceId::GetStoreKey(std::uint8_t key[16]) {
  const auto& words = kiv::PlatformConfig::Instance().online_store_key;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t b = 0; b < 4; ++b) key[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
}

std::string NyraDeviceId::EncryptUserIdRecord(const std::uint8_t* bytes, std::size_t count) {
  if (!bytes || count < 8) return {};
  const std::uint64_t size = vtwebtools::Codec::GetEncryptedXXTEASize(count);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);
  std::uint8_t key[16];
  GetStoreKey(key);
  std::string text;
  if (!vtwebtools::Codec::EncryptXXTEA(bytes, count, buffer.data(), buffer.size(), key) ||
      !vtwebtools::Codec::EncodeBase64(buffer.data(), buffer.size(), text, 0))
    return {};
  return text;
}

std::optional<std::string> NyraDeviceId::DecryptUserIdRecord(std::string_view text) {
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(text, false);
  if (size == 0 || size % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> decoded(static_cast<std::size_t>(size) + 1, 0);
  if (vtwebtools::Codec::DecodeBase64(text, decoded.data(), size, false) != size) return std::nullopt;
  std::string deciphered(static_cast<std::size_t>(size), '\0');
  std::uint8_t key[16];
  GetStoreKey(key);
  if (!vtwebtools::Codec::DecryptXXTEA(decoded.data(), size, deciphered.data(), size, key)) return std::nullopt;
  return deciphered;
}

bool NyraDeviceId::SaveUserIdToKeychain(const NyraDeviceId& record) {
  const std::string id_text = EncryptUserIdRecord(record.id, kIdSize);
  if (id_text.empty()) return false;
  std::string padded = record.password;
  if (padded.size() < 8) padded.resize(8, ' ');
  const std::string password_text =
      EncryptUserIdRecord(reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size());
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  // Both stores are written every time (no short-circuit).
  const bool id_in_defaults = UserDefaults::SetString(kUserIdKey, id_text.c_str()) == 0;
  const bool id_in_storage = storage.SetValue(kUserIdKey, id_text.c_str(), false) == 0;
  const bool id_saved = id_in_defaults || id_in_storage;
  if (password_text.empty()) return false;
  const bool password_in_defaults = UserDefaults::SetString(kPasswordKey, password_text.c_str()) == 0;
  const bool password_in_storage = storage.SetValue(kPasswordKey, password_text.c_str(), false) == 0;
  const bool password_saved = password_in_defaults || password_in_storage;
  // Saved when each text reached at least one store: either store restores the other, and the
  // older layout is only removed once the id is kept somewhere.
  return id_saved && password_saved;
}

NyraDeviceId NyraDeviceId::GetUserId() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  std::unique_ptr<NyraDeviceId>& record = Record();
  if (record) return *record;
  NyraDeviceId loaded;
  if (!ConvertOlderLayout(loaded) && !LoadCurrentLayout(loaded)) {
    // Nothing stored, or nothing that can be deciphered: a new id. Texts that cannot be deciphered
    // are worth nothing, so the new id takes their place and stays the same from now on.
    std::uint8_t bytes[kIdSize] = {};
    RandomBytes(bytes, sizeof bytes);
    loaded = NyraDeviceId(bytes);
    loaded.password = RandomPassword();
    SaveUserIdToKeychain(loaded);
  }
  record = std::make_unique<NyraDeviceId>(loaded);
  return *record;
}

NyraDeviceId NyraDeviceId::GetUserIdLocked() {
  vtwebtools::MutexLock lock(IdentityLock());
  return GetUserId();
}

void NyraDeviceId::ForgetUserIdForTesting() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  Record().reset();
}

vtwebtools::Mutex& NyraDeviceId::IdentityLock() {
  static vtwebtools::Mutex* mutex = new vtwebtools::Mutex();
  return *mutex;
}

std::string NyraDeviceId::GetDeviceId() {
  const std::string address = NyraPlatform::GetMacAddress();
  if (!address.empty()) {
    char hex[32];
    vtwebtools::Codec::GenerateMD5Hex(address.data(), address.size(), hex);
    std::string text(hex, sizeof hex);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  XKeychainItemWrapper wrapper(kFallbackDeviceIdKey, kiv::PlatformConfig::Instance().bundle_identifier, "");
  std::string device_id = wrapper.objectForKey(ShareKeychainStore::kAccount);
  if (device_id.empty()) {
    device_id = NewUuidText();
    wrapper.setObject(device_id.c_str(), ShareKeychainStore::kAccount);
  }
  return device_id;
}

NyraDeviceInfo NyraDeviceId::CollectDeviceInfo(NyraContext* client) {
  vtwebtools::MutexLock lock(IdentityLock());
  NyraDeviceInfo info;
  if (!client) return info;
  if (const std::shared_ptr<PlatformLayer> platform = client->GetPlatform().lock()) {
    PlatformDeviceInfo& device = *platform->deviceInfo;
    info.model = device.GetModel();
    info.carrier = device.GetCarrierCode();
    info.country = device.GetCountry();
    info.language = device.GetLanguage();
    info.osVersion = device.GetOsVersion();
    info.screenSize = device.GetScreenSize();
  }
  info.deviceId = GetDeviceId();
  client->GetGlobalDeviceId(info.globalDeviceId);
  info.deviceIdAgain = GetDeviceId();
  return info;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool NyraDeviceId::ParseDataDescription(std::string_view text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() < 2 || text.front() != '<' || text.back() != '>') return false;
  text = text.substr(1, text.size() - 2);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      // Blanks only between groups.
      if (i == 0 || i + 1 == text.size() || text[i + 1] == ' ') return false;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    i += 2;
  }
  return true;
}

std::string NyraDeviceId::MakeDataDescription(const std::vector<std::uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text = "<";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  text += '>';
  return text;
}
