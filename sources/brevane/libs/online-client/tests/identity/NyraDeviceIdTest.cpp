// The device identity: the user id across restarts and its two stores, the older layout's
// conversion, the stored texts' decoders, and the device id.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IdentityFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/identity/NyraPlatform.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/identity/XKeychainItemWrapper.h"

namespace {

class NyraDeviceIdTest : public ::testing::Test {
 protected:
  static std::string Keychain(const char* key) { return SecureStorageManager::GetInstance().GetValue(key, false); }
  static std::string Defaults(const char* key) { return UserDefaults::GetString(key); }
  static std::string Bundle() { return kiv::PlatformConfig::Instance().bundleIdentifier; }

  online_test::IdentityFolders folders_;
};

bool SameId(const NyraDeviceId& a, const NyraDeviceId& b) { return std::equal(a.id, a.id + 16, b.id); }

TEST_F(NyraDeviceIdTest, TheFirstStartStoresTheIdInBothStoresAndTheNextReadsItBack) {
  const NyraDeviceId first = NyraDeviceId::GetUserId();
  EXPECT_EQ(first.type, NyraDeviceId::kTypeId);
  ASSERT_EQ(first.password.size(), 16u);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
  for (char c : first.password) EXPECT_NE(alphabet.find(c), std::string::npos) << c;
  const std::string idText = Keychain("VT_VTUN");
  const std::string passwordText = Keychain("VT_PS");
  EXPECT_EQ(idText.size(), 24u);
  EXPECT_EQ(Defaults("VT_VTUN"), idText);
  EXPECT_EQ(Defaults("VT_PS"), "") << "the password is kept once, in the keychain";
  // Under the installation's key: the program's own key does not read it.
  const auto underBuiltInKey = NyraDeviceId::DecryptUserIdRecord(passwordText);
  ASSERT_TRUE(underBuiltInKey.has_value());
  EXPECT_EQ(underBuiltInKey->find(first.password), std::string::npos);
  EXPECT_EQ(SecureStorageManager::GetInstance().GetValue("VT_PSK", true).size(), 32u)
      << "the password key, shared by the maker's games";
  // The same record within the run.
  EXPECT_TRUE(SameId(NyraDeviceId::GetUserIdLocked(), first));
  folders_.ExpectPrivateKeychain();

  // A restart reads the keychain and writes its texts to the user defaults again.
  ASSERT_EQ(UserDefaults::Remove("VT_VTUN"), 0);
  ASSERT_EQ(UserDefaults::SetString("VT_PS", "stale"), 0);
  NyraDeviceId::ForgetUserIdForTesting();
  const NyraDeviceId second = NyraDeviceId::GetUserId();
  EXPECT_TRUE(SameId(second, first));
  EXPECT_EQ(second.password, first.password);
  EXPECT_EQ(Defaults("VT_VTUN"), idText);
  EXPECT_EQ(Defaults("VT_PS"), "") << "a copy found in the user defaults goes";
}

// Without its keychain (and so without its password) an installation starts a new identity; the
// user defaults alone, which keep no password, do not stand for it.
TEST_F(NyraDeviceIdTest, WithoutTheKeychainTheUserDefaultsGiveNoPasswordBack) {
  const NyraDeviceId first = NyraDeviceId::GetUserId();
  std::filesystem::remove_all(folders_.Keychain());
  NyraDeviceId::ForgetUserIdForTesting();
  const NyraDeviceId second = NyraDeviceId::GetUserId();
  EXPECT_FALSE(SameId(second, first));
  EXPECT_EQ(second.password.size(), 16u);
  EXPECT_NE(second.password, first.password);
  EXPECT_EQ(Defaults("VT_PS"), "");
}

// An older version's texts, both under the online store key and the password kept in the user
// defaults too: read once, the password enciphered anew under the installation's key, the
// user-defaults copy removed.
TEST_F(NyraDeviceIdTest, AnOlderVersionsPasswordMovesUnderTheInstallationsKey) {
  const std::uint8_t bytes[16] = {4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
  const std::string idText = NyraDeviceId::EncryptUserIdRecord(bytes, 16);
  const std::string password = "OldPassword12345";
  const std::string olderText =
      NyraDeviceId::EncryptUserIdRecord(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  for (const bool inKeychain : {true, false}) {
    SCOPED_TRACE(inKeychain);
    folders_.Wipe();
    NyraDeviceId::ForgetUserIdForTesting();
    ASSERT_EQ(UserDefaults::SetString("VT_VTUN", idText.c_str()), 0);
    ASSERT_EQ(UserDefaults::SetString("VT_PS", olderText.c_str()), 0);
    if (inKeychain) {
      SecureStorageManager& storage = SecureStorageManager::GetInstance();
      ASSERT_EQ(storage.SetValue("VT_VTUN", idText.c_str(), false), 0);
      ASSERT_EQ(storage.SetValue("VT_PS", olderText.c_str(), false), 0);
    }
    const NyraDeviceId loaded = NyraDeviceId::GetUserId();
    EXPECT_EQ(loaded.ToString(), "4 3 2 1");
    EXPECT_EQ(loaded.password, password);
    EXPECT_EQ(Defaults("VT_PS"), "");
    const std::string stored = Keychain("VT_PS");
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored, olderText);
    const auto underBuiltInKey = NyraDeviceId::DecryptUserIdRecord(stored);
    EXPECT_TRUE(!underBuiltInKey || underBuiltInKey->find(password) == std::string::npos);
    NyraDeviceId::ForgetUserIdForTesting();
    EXPECT_EQ(NyraDeviceId::GetUserId().password, password) << "the next start reads the new form";
  }
}

TEST_F(NyraDeviceIdTest, TheSharedScopeIsReadWhenTheApplicationScopeIsEmpty) {
  const NyraDeviceId first = NyraDeviceId::GetUserId();
  const std::string idText = Keychain("VT_VTUN");
  const std::string passwordText = Keychain("VT_PS");
  const std::string passwordKey = SecureStorageManager::GetInstance().GetValue("VT_PSK", true);
  // Another game of the maker wrote the shared texts under the maker's shared password key; this
  // installation has nothing of its own.
  folders_.Wipe();
  SecureStorageManager& storage = SecureStorageManager::GetInstance();
  ASSERT_EQ(storage.SetValue("VT_PSK", passwordKey.c_str(), true), 0);
  ASSERT_EQ(storage.SetValue("VT_VTUN", idText.c_str(), true), 0);
  ASSERT_EQ(storage.SetValue("VT_PS", passwordText.c_str(), true), 0);
  const NyraDeviceId second = NyraDeviceId::GetUserId();
  EXPECT_TRUE(SameId(second, first));
  EXPECT_EQ(second.password, first.password);
  EXPECT_EQ(Defaults("VT_VTUN"), idText);
}

TEST_F(NyraDeviceIdTest, TwoFreshInstallationsDiffer) {
  const NyraDeviceId first = NyraDeviceId::GetUserId();
  folders_.Wipe();
  const NyraDeviceId second = NyraDeviceId::GetUserId();
  EXPECT_FALSE(SameId(first, second));
  EXPECT_NE(first.password, second.password);
}

TEST_F(NyraDeviceIdTest, TextsThatCannotBeDecipheredGiveWayToANewId) {
  ASSERT_EQ(UserDefaults::SetString("VT_VTUN", "not base64 at all!"), 0);
  ASSERT_EQ(UserDefaults::SetString("VT_PS", "abc"), 0);
  const NyraDeviceId made = NyraDeviceId::GetUserId();
  EXPECT_EQ(made.password.size(), 16u);
  EXPECT_EQ(Keychain("VT_VTUN").size(), 24u);
  NyraDeviceId::ForgetUserIdForTesting();
  EXPECT_TRUE(SameId(NyraDeviceId::GetUserId(), made));
}

TEST_F(NyraDeviceIdTest, AFourLetterPasswordIsPaddedToEightBytesAndReadBack) {
  const std::uint8_t bytes[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  NyraDeviceId record(bytes);
  record.password = "abcd";
  ASSERT_TRUE(NyraDeviceId::SaveUserIdToKeychain(record));
  const auto deciphered = NyraDeviceId::DecryptPasswordRecord(Keychain("VT_PS"));
  ASSERT_TRUE(deciphered.has_value());
  EXPECT_EQ(*deciphered, "abcd    ");
  const NyraDeviceId loaded = NyraDeviceId::GetUserId();
  EXPECT_EQ(loaded.password, "abcd");
  EXPECT_EQ(loaded.ToString(), "1 2 3 4");
}

TEST_F(NyraDeviceIdTest, TheOlderLayoutIsConvertedAndRemoved) {
  // 17 bytes: the id is the first 16.
  const std::string description = "<01020304 05060708 090a0b0c 0d0e0f10 11>";
  enum Where { kDefaults, kKeychain, kBoth, kDiffering };
  for (Where where : {kDefaults, kKeychain, kBoth, kDiffering}) {
    SCOPED_TRACE(where);
    folders_.Wipe();
    if (where != kKeychain) {
      ASSERT_EQ(UserDefaults::SetString("VANTOREL_VTUID", description.c_str()), 0);
    }
    if (where != kDefaults) {  // the older keychain item
      XKeychainItemWrapper older(Bundle(), Bundle(), "");
      // When the two differ, the keychain's id wins.
      older.setObject(where == kDiffering ? "<11121314 15161718 191a1b1c 1d1e1f20>" : description.c_str(),
                      ShareKeychainStore::kValue);
      ASSERT_TRUE(older.lastError().empty());
    }
    const NyraDeviceId converted = NyraDeviceId::GetUserId();
    const std::uint8_t first = where == kDiffering ? 0x11 : 0x01;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(converted.id[i], first + i);
    std::string letters;
    for (int i = 0; i < 4; ++i) letters += static_cast<char>('a' + converted.Word(i) % 25);
    EXPECT_EQ(converted.password, letters);
    EXPECT_EQ(Defaults("VANTOREL_VTUID"), "");
    EXPECT_FALSE(ShareKeychainStore::Instance().FindItem(
        {{ShareKeychainStore::kGeneric, Bundle()}, {ShareKeychainStore::kServiceAttribute, Bundle()}}, nullptr));
    // The next start reads the current layout.
    NyraDeviceId::ForgetUserIdForTesting();
    const NyraDeviceId again = NyraDeviceId::GetUserId();
    EXPECT_TRUE(SameId(again, converted));
    EXPECT_EQ(again.password, letters);
  }
}

TEST_F(NyraDeviceIdTest, AnIdIsSavedWhenEachTextReachesOneStore) {
  const std::uint8_t bytes[16] = {7};
  NyraDeviceId record(bytes);
  record.password = "secret";
  // Files stand where the two stores' folders would be. The id still reaches the user defaults,
  // but the password has no place but the keychain: not saved.
  std::ofstream(folders_.Keychain()) << "x";
  EXPECT_FALSE(NyraDeviceId::SaveUserIdToKeychain(record));
  EXPECT_EQ(Defaults("VT_VTUN"), NyraDeviceId::EncryptUserIdRecord(bytes, 16));
  EXPECT_EQ(Defaults("VT_PS"), "");
  std::filesystem::remove(folders_.Keychain());
  EXPECT_TRUE(NyraDeviceId::SaveUserIdToKeychain(record));
  std::filesystem::remove_all(folders_.Keychain());
  std::ofstream(folders_.Keychain()) << "x";
  std::filesystem::remove_all(folders_.Preferences());
  std::ofstream(folders_.Preferences()) << "x";
  EXPECT_FALSE(NyraDeviceId::SaveUserIdToKeychain(record));
}

TEST(NyraDeviceIdRecord, ConstructionCopiesAndText) {
  const NyraDeviceId empty;
  EXPECT_EQ(empty.type, NyraDeviceId::kTypeEmpty);
  EXPECT_EQ(empty.ToString(), "0 0 0 0");
  const std::uint8_t bytes[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  NyraDeviceId record(bytes);
  record.password = "pw";
  EXPECT_EQ(record.type, NyraDeviceId::kTypeId);
  EXPECT_EQ(record.ToString(), "1 2 3 4294967295");
  NyraDeviceId copy;
  copy = record;
  EXPECT_EQ(copy.ToString(), record.ToString());
  EXPECT_EQ(copy.password, "pw");
  EXPECT_EQ(copy.type, NyraDeviceId::kTypeId);
}

TEST(NyraDeviceIdTexts, DescriptionsOfDataObjects) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"<0a1b2c3d 4e5f>", true, {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}},
      {"<0A1B>", true, {0x0a, 0x1b}},
      {"<>", true, {}},
      {"<0a1>", false, {}},   // half a byte
      {"<0a 1b", false, {}},  // unclosed
      {"0a1b>", false, {}},
      {"< 0a>", false, {}},  // blank before the first group
      {"<0a >", false, {}},
      {"<0a  1b>", false, {}},  // two blanks
      {"<0g>", false, {}},
      {"<0a\x00"
       "1b>",
       false,
       {}},
      {"", false, {}},
      {"<", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(NyraDeviceId::ParseDataDescription(c.text, bytes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
  const std::vector<std::uint8_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 0xff};
  EXPECT_EQ(NyraDeviceId::MakeDataDescription(nine), "<01020304 05060708 ff>");
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(NyraDeviceId::ParseDataDescription(NyraDeviceId::MakeDataDescription(nine), back));
  EXPECT_EQ(back, nine);
}

TEST(NyraDeviceIdTexts, StoredRecordsRoundTripAndBadOnesAreRefused) {
  const std::uint8_t bytes[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  const std::string text = NyraDeviceId::EncryptUserIdRecord(bytes, 16);
  EXPECT_EQ(text.size(), 24u);
  const auto back = NyraDeviceId::DecryptUserIdRecord(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, std::string(reinterpret_cast<const char*>(bytes), 16));
  EXPECT_EQ(NyraDeviceId::EncryptUserIdRecord(bytes, 7), "");  // below 8 bytes
  // Nothing, a size that is no multiple of 4, and a lone character decode to nothing usable.
  for (const char* bad : {"", "AAAA", "A", "===="}) {
    EXPECT_FALSE(NyraDeviceId::DecryptUserIdRecord(bad).has_value()) << bad;
  }
  // Ids read from short texts are zero-filled; passwords end at a zero byte and at a blank.
  std::uint8_t id[16];
  NyraDeviceId::ReadIdBytes(std::string("\x05\x06", 2), id);
  EXPECT_EQ(id[0], 5);
  EXPECT_EQ(id[1], 6);
  EXPECT_EQ(id[15], 0);
  EXPECT_EQ(NyraDeviceId::ReadPassword(std::string("pass word\0x", 11)), "pass");
  EXPECT_EQ(NyraDeviceId::ReadPassword(std::string("ab\0 cd", 6)), "ab");
}

// Lower-case MD5 hex of a text, computed by OpenSSL.
std::string Md5Lower(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// An interface with a hardware address other than zero, as the kernel lists it; "" when none.
TEST_F(NyraDeviceIdTest, TheDeviceIdIsTheDigestOfThePhonesFixedHardwareAddress) {
  // The machine's interfaces play no part: every device answers the same address, as phones do.
  for (const char* name : {"", "lo", "brv-none0"}) {
    kiv::PlatformConfig::Instance().networkInterface = name;
    EXPECT_EQ(NyraPlatform::GetMacAddress(), "02:00:00:00:00:00");
    EXPECT_EQ(NyraDeviceId::GetDeviceId(), Md5Lower("02:00:00:00:00:00"));
  }
  // Nothing is kept for it.
  folders_.Wipe();
  EXPECT_EQ(NyraDeviceId::GetDeviceId(), Md5Lower("02:00:00:00:00:00"));
}

}  // namespace
