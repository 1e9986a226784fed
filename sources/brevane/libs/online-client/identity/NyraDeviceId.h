#pragma once
// The device's identities and its information record.
//
// - The device id: the lower-case MD5 hex of the hardware address text the platform answers (the
//   phone's fixed one, so the same on every device).
// - The user id (NyraDeviceId): 16 random bytes and a password text, made once per installation.
//   The id is kept enciphered (the online store key) under "VT_VTUN" in the keychain store
//   (application scope; the shared scope is read too) and in the user defaults, so that either
//   store restores the other. The password is kept only in the keychain, under "VT_PS", enciphered
//   with the installation's password key ("VT_PSK", 16 random bytes made once and kept in the
//   keychain), so nothing compiled into the program reads it. A password an older version kept
//   under the online store key (in the keychain or the user defaults) is read once, enciphered
//   anew and its user-defaults copy removed.
//   An installation of the older layout (the id in "VANTOREL_VTUID" and in a keychain item keyed
//   by the bundle identifier) is converted on its first start.
// - The device information record the client collects at initialisation.
//
// Stored texts are outside bytes: every decoder checks sizes before it writes, and an unreadable
// text counts as missing. The password is never logged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vtwebtools/Mutex.h"

class NyraContext;

struct NyraDeviceInfo {
  std::string model;
  std::string carrier;
  std::string country;
  std::string language;
  std::string osVersion;
  std::string deviceId;
  // The device's screen resolution in pixels: the width in the low 32 bits, the height in the high
  // ones (0 while there is no display).
  std::uint64_t screenSize = 0;
  std::string deviceIdAgain;
  std::string globalDeviceId;
};

class NyraDeviceId {
 public:
  static constexpr std::int32_t kTypeId = 1;     // made from 16 id bytes
  static constexpr std::int32_t kTypeEmpty = 2;  // made by the default constructor
  static constexpr std::size_t kIdSize = 16;

  // Keys of the stored items.
  static constexpr const char* kUserIdKey = "VT_VTUN";
  static constexpr const char* kPasswordKey = "VT_PS";
  static constexpr const char* kOlderUserIdKey = "VANTOREL_VTUID";
  static constexpr const char* kPasswordKeyName = "VT_PSK";

  NyraDeviceId();
  explicit NyraDeviceId(const std::uint8_t idBytes[kIdSize]);
  NyraDeviceId(const NyraDeviceId& other) = default;
  NyraDeviceId& operator=(const NyraDeviceId& other) = default;

  // The i-th id word (0 to 3), little-endian.
  std::uint32_t Word(int index) const;
  // The four id words in decimal, separated by single blanks.
  std::string ToString() const;

  // The device id, computed anew on every call.
  static std::string GetDeviceId();
  // The online key (kiv::PlatformConfig::online_store_key) as the codec takes it: the four words,
  // little-endian. The user-id record, the config store and the user profile share it.
  static void GetStoreKey(std::uint8_t key[16]);
  // A copy of the process-wide user id, loaded or made on the first call.
  static NyraDeviceId GetUserId();
  // The same, under the identity lock.
  static NyraDeviceId GetUserIdLocked();
  // Writes the id to the keychain store and the user defaults and the password to the keychain
  // (an older copy in the user defaults goes); false when a text could not be made or stored.
  static bool SaveUserIdToKeychain(const NyraDeviceId& record);
  // Base64 of the bytes enciphered with the user-id key; empty below 8 bytes.
  static std::string EncryptUserIdRecord(const std::uint8_t* bytes, std::size_t count);
  // The deciphered bytes (the cipher's zero padding included); none when the text does not decode
  // to a non-zero multiple of 4 bytes.
  static std::optional<std::string> DecryptUserIdRecord(std::string_view text);
  // The same two under the installation's password key; empty (none) when the keychain keeps no
  // such key.
  static std::string EncryptPasswordRecord(const std::string& padded);
  static std::optional<std::string> DecryptPasswordRecord(std::string_view text);
  // Under the identity lock: the client's platform facts, the device id and the global device id;
  // empty without a client.
  static NyraDeviceInfo CollectDeviceInfo(NyraContext* client);

  // The older layout's text form of a data object: "<" hexadecimal bytes, in groups split by
  // blanks, ">" ("<0a1b2c3d 4e5f>"). Parse is false for anything else.
  static bool ParseDataDescription(std::string_view text, std::vector<std::uint8_t>& bytes);
  static std::string MakeDataDescription(const std::vector<std::uint8_t>& bytes);
  // The id bytes of a record text: its first 16 bytes, missing ones zero.
  static void ReadIdBytes(std::string_view bytes, std::uint8_t id[kIdSize]);
  // The password of a deciphered text: up to its first zero byte, then up to its first blank.
  static std::string ReadPassword(std::string_view deciphered);

  static vtwebtools::Mutex& IdentityLock();
  // Forgets the process-wide user id, so the next GetUserId loads again (a restart in tests).
  static void ForgetUserIdForTesting();

  std::int32_t type = kTypeEmpty;
  std::uint8_t id[kIdSize] = {};
  std::string text1;
  std::string password;
  std::int32_t number = 0;
  std::string text2;
  std::string text3;
};
