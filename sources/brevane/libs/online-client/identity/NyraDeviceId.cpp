#include "online-client/identity/NyraDeviceId.h"

#include <sys/random.h>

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
  const std::string bundle = kiv::PlatformConfig::Instance().bundleIdentifier;
  std::vector<std::uint8_t> fromDefaults;
  std::vector<std::uint8_t> fromKeychain;
  const std::string defaultsText = UserDefaults::GetString(NyraDeviceId::kOlderUserIdKey);
  const bool hasDefaults = !defaultsText.empty() && NyraDeviceId::ParseDataDescription(defaultsText, fromDefaults);
  XKeychainItemWrapper wrapper(bundle, bundle, "");
  const std::string keychainText = wrapper.objectForKey(ShareKeychainStore::kValue);
  const bool hasKeychain = !keychainText.empty() && NyraDeviceId::ParseDataDescription(keychainText, fromKeychain);
  if (!hasDefaults && !hasKeychain) return false;

  std::vector<std::uint8_t> data;
  if (hasKeychain) {
    if (!hasDefaults || fromDefaults != fromKeychain)
      UserDefaults::SetString(NyraDeviceId::kOlderUserIdKey, NyraDeviceId::MakeDataDescription(fromKeychain).c_str());
    data = fromKeychain;
  } else {
    wrapper.setObject(NyraDeviceId::MakeDataDescription(fromDefaults).c_str(), ShareKeychainStore::kValue);
    data = fromDefaults;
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

// Another key deciphers to bytes too: a password is letters and digits, then its blank padding.
bool IsPasswordText(std::string_view deciphered) {
  deciphered = deciphered.substr(0, deciphered.find('\0'));
  if (deciphered.empty()) return false;
  for (const char c : deciphered) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') return false;
  }
  return true;
}

// A password text as read: under the installation's key, else (an older version's) under the
// online store key, which *older tells.
std::optional<std::string> DecipherPassword(const std::string& text, bool* older) {
  if (text.empty()) return std::nullopt;
  if (const std::optional<std::string> password = NyraDeviceId::DecryptPasswordRecord(text)) {
    *older = false;
    return NyraDeviceId::ReadPassword(*password);
  }
  const std::optional<std::string> password = NyraDeviceId::DecryptUserIdRecord(text);
  if (password && IsPasswordText(*password)) {
    *older = true;
    return NyraDeviceId::ReadPassword(*password);
  }
  return std::nullopt;
}

// A record from an id text and a password text; false when either cannot be deciphered.
bool DecipherPair(const std::string& idText, const std::string& passwordText, NyraDeviceId& record, bool* older) {
  const std::optional<std::string> id = NyraDeviceId::DecryptUserIdRecord(idText);
  if (!id) return false;
  const std::optional<std::string> password = DecipherPassword(passwordText, older);
  if (!password) return false;
  std::uint8_t bytes[NyraDeviceId::kIdSize];
  NyraDeviceId::ReadIdBytes(*id, bytes);
  record = NyraDeviceId(bytes);
  record.password = *password;
  return true;
}

bool LoadCurrentLayout(NyraDeviceId& record) {
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  const std::string localId = storage.GetValue(NyraDeviceId::kUserIdKey, false);
  const std::string localPassword = storage.GetValue(NyraDeviceId::kPasswordKey, false);
  const std::string sharedId = storage.GetValue(NyraDeviceId::kUserIdKey, true);
  const std::string sharedPassword = storage.GetValue(NyraDeviceId::kPasswordKey, true);
  const std::string defaultsId = UserDefaults::GetString(NyraDeviceId::kUserIdKey);
  // Only older versions kept the password in the user defaults.
  const std::string defaultsPassword = UserDefaults::GetString(NyraDeviceId::kPasswordKey);
  const bool anyPair = (!localId.empty() && !localPassword.empty()) || (!sharedId.empty() && !sharedPassword.empty()) ||
                       (!defaultsId.empty() && !defaultsPassword.empty());
  if (!anyPair) return false;

  // The keychain first (this application's scope, else the shared one); its id restores the user
  // defaults. A password of an older version is enciphered anew and leaves the user defaults.
  const std::string* keychainId = !localId.empty() ? &localId : !sharedId.empty() ? &sharedId : nullptr;
  const std::string* keychainPassword = keychainId == &localId ? &localPassword : &sharedPassword;
  bool older = false;
  if (keychainId && DecipherPair(*keychainId, *keychainPassword, record, &older)) {
    // Texts that already match are not written again (every start would rewrite them).
    if (older || !defaultsPassword.empty()) {
      NyraDeviceId::SaveUserIdToKeychain(record);
    } else if (defaultsId != *keychainId) {
      UserDefaults::SetString(NyraDeviceId::kUserIdKey, keychainId->c_str());
    }
    return true;
  }
  // Then an older version's user defaults, which restore the keychain.
  bool haveId = false;
  bool havePassword = false;
  if (!defaultsId.empty()) {
    if (const std::optional<std::string> id = NyraDeviceId::DecryptUserIdRecord(defaultsId)) {
      std::uint8_t bytes[NyraDeviceId::kIdSize];
      NyraDeviceId::ReadIdBytes(*id, bytes);
      record = NyraDeviceId(bytes);
      haveId = true;
    }
  }
  if (const std::optional<std::string> password = DecipherPassword(defaultsPassword, &older)) {
    record.password = *password;
    havePassword = true;
  }
  if (haveId && havePassword) NyraDeviceId::SaveUserIdToKeychain(record);
  // An id without its password still stands; texts of which nothing could be deciphered do not.
  return haveId;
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
  const auto& words = kiv::PlatformConfig::Instance().onlineStoreKey;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t b = 0; b < 4; ++b) key[i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
}

namespace {

// The password key, shared by the maker's games on this machine (they read one another's
// passwords); false when the keychain keeps none.
bool PasswordKey(std::uint8_t key[16]) {
  const std::string bytes = ShareKeychainStore::Instance().InstallationKey(NyraDeviceId::kPasswordKeyName, 16, true);
  if (bytes.size() != 16) return false;
  std::memcpy(key, bytes.data(), 16);
  return true;
}

std::string Encipher(const std::uint8_t* bytes, std::size_t count, const std::uint8_t key[16]) {
  if (!bytes || count < 8) return {};
  const std::uint64_t size = vtwebtools::Codec::GetEncryptedXXTEASize(count);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);
  std::string text;
  if (!vtwebtools::Codec::EncryptXXTEA(bytes, count, buffer.data(), buffer.size(), key) ||
      !vtwebtools::Codec::EncodeBase64(buffer.data(), buffer.size(), text, 0))
    return {};
  return text;
}

std::optional<std::string> Decipher(std::string_view text, const std::uint8_t key[16]) {
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(text, false);
  if (size == 0 || size % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> decoded(static_cast<std::size_t>(size) + 1, 0);
  if (vtwebtools::Codec::DecodeBase64(text, decoded.data(), size, false) != size) return std::nullopt;
  std::string deciphered(static_cast<std::size_t>(size), '\0');
  if (!vtwebtools::Codec::DecryptXXTEA(decoded.data(), size, deciphered.data(), size, key)) return std::nullopt;
  return deciphered;
}

}  // namespace

std::string NyraDeviceId::EncryptUserIdRecord(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t key[16];
  GetStoreKey(key);
  return Encipher(bytes, count, key);
}

std::optional<std::string> NyraDeviceId::DecryptUserIdRecord(std::string_view text) {
  std::uint8_t key[16];
  GetStoreKey(key);
  return Decipher(text, key);
}

std::string NyraDeviceId::EncryptPasswordRecord(const std::string& padded) {
  std::uint8_t key[16];
  if (!PasswordKey(key)) return {};
  return Encipher(reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size(), key);
}

std::optional<std::string> NyraDeviceId::DecryptPasswordRecord(std::string_view text) {
  std::uint8_t key[16];
  if (!PasswordKey(key)) return std::nullopt;
  std::optional<std::string> deciphered = Decipher(text, key);
  if (!deciphered || !IsPasswordText(*deciphered)) return std::nullopt;
  return deciphered;
}

bool NyraDeviceId::SaveUserIdToKeychain(const NyraDeviceId& record) {
  const std::string idText = EncryptUserIdRecord(record.id, kIdSize);
  if (idText.empty()) return false;
  std::string padded = record.password;
  if (padded.size() < 8) padded.resize(8, ' ');
  const std::string passwordText = EncryptPasswordRecord(padded);
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  // Both stores are written every time (no short-circuit).
  const bool idInDefaults = UserDefaults::SetString(kUserIdKey, idText.c_str()) == 0;
  const bool idInStorage = storage.SetValue(kUserIdKey, idText.c_str(), false) == 0;
  const bool idSaved = idInDefaults || idInStorage;
  // The password is kept once, in the keychain; an older version's copy in the user defaults goes.
  if (!UserDefaults::GetString(kPasswordKey).empty()) UserDefaults::Remove(kPasswordKey);
  if (passwordText.empty()) return false;
  const bool passwordSaved = storage.SetValue(kPasswordKey, passwordText.c_str(), false) == 0;
  // Saved when the id reached at least one store (either restores the other; the older layout is
  // only removed once the id is kept somewhere) and the password the keychain.
  return idSaved && passwordSaved;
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
  char hex[32];
  vtwebtools::Codec::GenerateMD5Hex(address.data(), address.size(), hex);
  std::string text(hex, sizeof hex);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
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
    const ScreenResolution screen = device.GetScreenResolution();
    info.screenSize = std::uint64_t{screen.height} << 32 | screen.width;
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
