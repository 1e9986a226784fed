// The keychain store's face (current and older items, the two scopes), the user defaults and the
// keychain item wrapper, over a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IdentityFixture.h"
#include "online-client/identity/SecureStorageManager.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/identity/XKeychainItemWrapper.h"
#include "keychain/ShareKeychainStore.h"
#include "testkit/LogCapture.h"

namespace {

class SecureStorageTest : public ::testing::Test {
 protected:
  // An item as an older version wrote it: the key in the generic attribute, the value in the
  // account attribute, under the service name (and the access group in the shared scope).
  void WriteOlderItem(const std::string& key, const std::string& value, bool shared) {
    ShareKeychainStore::Attributes item = {{ShareKeychainStore::kGeneric, key},
                                           {ShareKeychainStore::kServiceAttribute, storage_.serviceName()},
                                           {ShareKeychainStore::kAccount, value},
                                           {ShareKeychainStore::kValue, "whatever"}};
    if (shared) item[ShareKeychainStore::kAccessGroupAttribute] = storage_.accessGroup();
    ASSERT_EQ(ShareKeychainStore::Instance().AddItem(item), ShareKeychainStore::kDone);
  }
  bool HasOlderItem(const std::string& key, bool shared) {
    return ShareKeychainStore::Instance().FindItem(storage_.MakeLegacyQuery(key, shared), nullptr);
  }

  online_test::IdentityFolders folders_;
  SecureStorageManager& storage_ = SecureStorageManager::GetInstance();
};

TEST_F(SecureStorageTest, OlderItemsMoveToTheCurrentLayoutOnFirstUse) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    const std::string setKey = shared ? "set_shared" : "set_local";
    const std::string getKey = shared ? "get_shared" : "get_local";
    // Setting replaces the value and converts the item.
    WriteOlderItem(setKey, "old", shared);
    EXPECT_EQ(storage_.SetValue(setKey.c_str(), "new", shared), 0);
    EXPECT_FALSE(HasOlderItem(setKey, shared));
    EXPECT_EQ(storage_.GetValue(setKey.c_str(), shared), "new");
    // Getting returns the older value and leaves a current item with it.
    WriteOlderItem(getKey, "kept", shared);
    EXPECT_EQ(storage_.GetValue(getKey.c_str(), shared), "kept");
    EXPECT_FALSE(HasOlderItem(getKey, shared));
    EXPECT_EQ(storage_.GetValue(getKey.c_str(), shared), "kept");
    // A converted item stays in its scope.
    EXPECT_EQ(storage_.GetValue(getKey.c_str(), !shared), "");
    EXPECT_EQ(ShareKeychainStore::Instance().Read(getKey.c_str(), shared), "kept");
  }
  folders_.ExpectPrivateKeychain();
}

TEST_F(SecureStorageTest, DeletingAndEmptyItems) {
  EXPECT_EQ(storage_.DeleteValue("nowhere", false), SecureStorageManager::kStorageDeleteFailed);
  ASSERT_EQ(storage_.SetValue("both", "current", false), 0);
  WriteOlderItem("both", "older", false);
  // The older item goes first; the current one stays.
  EXPECT_EQ(storage_.DeleteValue("both", false), 0);
  EXPECT_FALSE(HasOlderItem("both", false));
  EXPECT_EQ(storage_.GetValue("both", false), "current");
  EXPECT_EQ(storage_.DeleteValue("both", false), 0);
  EXPECT_EQ(storage_.GetValue("both", false), "");
  // An item with empty data reads as the empty text.
  ASSERT_EQ(storage_.SetValue("empty", "", false), 0);
  EXPECT_EQ(storage_.GetValue("empty", false), "");
  // Null arguments.
  EXPECT_EQ(storage_.SetValue(nullptr, "v", false), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(storage_.SetValue("k", nullptr, false), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(storage_.DeleteValue(nullptr, true), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(storage_.GetValue(nullptr, true), "");
}

TEST_F(SecureStorageTest, ScopesAndItemsOfTheStoreItself) {
  ASSERT_EQ(storage_.SetValue("scoped", "app", false), 0);
  EXPECT_EQ(storage_.GetValue("scoped", true), "");
  ASSERT_EQ(storage_.SetValue("scoped", "group", true), 0);
  EXPECT_EQ(storage_.GetLocalValue("scoped"), "app");
  EXPECT_EQ(storage_.GetValue("scoped", true), "group");
  // Items the keychain store wrote read back through this face, and the reverse.
  ASSERT_EQ(ShareKeychainStore::Instance().Write("written_by_store", "v1", true), ShareKeychainStore::kDone);
  EXPECT_EQ(storage_.GetValue("written_by_store", true), "v1");
  ASSERT_EQ(storage_.SetValue("written_here", "v2", false), 0);
  EXPECT_EQ(ShareKeychainStore::Instance().ReadLocal("written_here"), "v2");
  // The identifiers come from the platform configuration.
  EXPECT_EQ(storage_.serviceName(), "com.vantorel.brevane");
  EXPECT_EQ(storage_.accessGroup(), "BRVNTEAM01.com.vantorel.SingleSignonGames");
  folders_.ExpectPrivateKeychain();
}

TEST_F(SecureStorageTest, AnUnwritableKeychainReportsFailures) {
  std::ofstream(folders_.Keychain()) << "not a folder";
  EXPECT_EQ(storage_.SetValue("k", "v", false), SecureStorageManager::kStorageAddFailed);
  EXPECT_EQ(storage_.GetValue("k", false), "");
}

TEST_F(SecureStorageTest, UserDefaults) {
  EXPECT_EQ(UserDefaults::SetString("name", nullptr), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(UserDefaults::SetString(nullptr, "v"), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(UserDefaults::GetString("name"), "");
  ASSERT_EQ(UserDefaults::SetString("name", "value"), 0);
  EXPECT_EQ(UserDefaults::SetString("name", nullptr), SecureStorageManager::kStorageMissingArgument);
  EXPECT_EQ(UserDefaults::GetString("name"), "value");
  EXPECT_EQ(UserDefaults::Remove("name"), 0);
  EXPECT_EQ(UserDefaults::GetString("name"), "");
  EXPECT_EQ(UserDefaults::Remove("name"), 0);
  EXPECT_EQ(UserDefaults::Remove(nullptr), SecureStorageManager::kStorageMissingArgument);
  // The preferences folder cannot be written.
  std::filesystem::remove_all(folders_.Preferences());
  std::ofstream(folders_.Preferences()) << "x";
  EXPECT_EQ(UserDefaults::SetString("name", "value"), SecureStorageManager::kStorageNoUserDefaults);
}

TEST_F(SecureStorageTest, TheItemWrapperWritesThroughOnlyOnChange) {
  {
    XKeychainItemWrapper item("identifier", "service.a", "");
    EXPECT_EQ(item.objectForKey(ShareKeychainStore::kAccount), "");
    EXPECT_EQ(item.objectForKey(ShareKeychainStore::kGeneric), "identifier");
    item.setObject("account text", ShareKeychainStore::kAccount);
    item.setObject(nullptr, ShareKeychainStore::kLabel);  // ignored
    EXPECT_TRUE(item.lastError().empty());
  }
  XKeychainItemWrapper again("identifier", "service.a", "");
  EXPECT_EQ(again.objectForKey(ShareKeychainStore::kAccount), "account text");
  EXPECT_EQ(again.objectForKey(ShareKeychainStore::kValue), "");
  // The same value again writes nothing: an item deleted behind the wrapper's back stays deleted.
  const ShareKeychainStore::Attributes query = again.genericPasswordQuery();
  ASSERT_EQ(ShareKeychainStore::Instance().DeleteItem(query), ShareKeychainStore::kDone);
  again.setObject("account text", ShareKeychainStore::kAccount);
  EXPECT_FALSE(ShareKeychainStore::Instance().FindItem(query, nullptr));
  // A new value writes the item again.
  again.setObject("other", ShareKeychainStore::kValue);
  ShareKeychainStore::Attributes found;
  ASSERT_TRUE(ShareKeychainStore::Instance().FindItem(query, &found));
  EXPECT_EQ(found[ShareKeychainStore::kValue], "other");
  EXPECT_EQ(found[ShareKeychainStore::kAccount], "account text");
  folders_.ExpectPrivateKeychain();
  // Reset deletes the item and empties the held attributes.
  EXPECT_TRUE(again.resetKeychainItem());
  EXPECT_FALSE(ShareKeychainStore::Instance().FindItem(query, nullptr));
  EXPECT_EQ(again.objectForKey(ShareKeychainStore::kValue), "");
}

TEST_F(SecureStorageTest, TheItemWrapperLogsARefusalNamingTheItemNeverItsSecrets) {
  enum Refusal { kTakenByAnotherItem, kFolderUnusable };
  for (Refusal refusal : {kTakenByAnotherItem, kFolderUnusable}) {
    SCOPED_TRACE(refusal);
    folders_.Wipe();
    if (refusal == kTakenByAnotherItem) {
      // Same service and account, another identifier: the wrapper finds nothing and cannot add.
      ASSERT_EQ(ShareKeychainStore::Instance().AddItem({{ShareKeychainStore::kGeneric, "other identifier"},
                                                        {ShareKeychainStore::kServiceAttribute, "service.b"},
                                                        {ShareKeychainStore::kAccount, ""},
                                                        {ShareKeychainStore::kValue, "other-secret"}}),
                ShareKeychainStore::kDone);
    } else {
      std::ofstream(folders_.Keychain()) << "x";
    }
    XKeychainItemWrapper item("identifier", "service.b", "");
    testkit::LogCapture log;
    item.setObject("the-secret-value", ShareKeychainStore::kValue);
    EXPECT_EQ(item.lastError(), XKeychainItemWrapper::kAddError);
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
      if (line.find("[XKeychainItemWrapper]") != std::string::npos) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("warning"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(XKeychainItemWrapper::kAddError), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"identifier\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"service.b\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
    std::filesystem::remove_all(folders_.Keychain());
  }
}

TEST_F(SecureStorageTest, AttributeItemsOfTheStore) {
  ShareKeychainStore& store = ShareKeychainStore::Instance();
  const ShareKeychainStore::Attributes item = {
      {ShareKeychainStore::kGeneric, "g"},     {ShareKeychainStore::kServiceAttribute, "svc"},
      {ShareKeychainStore::kAccount, "a"},     {ShareKeychainStore::kLabel, "l"},
      {ShareKeychainStore::kDescription, "d"}, {ShareKeychainStore::kValue, std::string("v\0\n9\n", 5)}};
  ASSERT_EQ(store.AddItem(item), ShareKeychainStore::kDone);
  EXPECT_EQ(store.AddItem(item), ShareKeychainStore::kAddFailed);  // same service and account
  EXPECT_EQ(store.AddItem({{ShareKeychainStore::kAccount, "no service"}}), ShareKeychainStore::kAddFailed);
  ShareKeychainStore::Attributes found;
  ASSERT_TRUE(
      store.FindItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kLabel, "l"}}, &found));
  EXPECT_EQ(found, item);
  EXPECT_FALSE(
      store.FindItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kLabel, "other"}}, nullptr));
  EXPECT_FALSE(store.FindItem({{ShareKeychainStore::kGeneric, "g"}}, nullptr));  // no service named
  EXPECT_EQ(store.UpdateItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kGeneric, "g"}},
                             {{ShareKeychainStore::kLabel, "l2"}}),
            ShareKeychainStore::kDone);
  ASSERT_TRUE(
      store.FindItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kAccount, "a"}}, &found));
  EXPECT_EQ(found[ShareKeychainStore::kLabel], "l2");
  EXPECT_EQ(store.UpdateItem({{ShareKeychainStore::kServiceAttribute, "none"}}, {{ShareKeychainStore::kLabel, "x"}}),
            ShareKeychainStore::kUpdateFailed);
  EXPECT_EQ(store.DeleteItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kGeneric, "g"}}),
            ShareKeychainStore::kDone);
  EXPECT_EQ(store.DeleteItem({{ShareKeychainStore::kServiceAttribute, "svc"}, {ShareKeychainStore::kGeneric, "g"}}),
            ShareKeychainStore::kDeleteFailed);
  // A file that is no item is passed over.
  const auto folder = folders_.Keychain() / ShareKeychainStore::EncodeKey("svc");
  std::ofstream(folder / "g_broken") << "BKI1\nname\n99\nshort\n";
  EXPECT_FALSE(store.FindItem({{ShareKeychainStore::kServiceAttribute, "svc"}}, nullptr));
}

TEST(ShareKeychainStoreItems, TheFileFormRoundTripsAndRejectsDamage) {
  const ShareKeychainStore::Attributes item = {{"account", ""}, {"value", std::string("a\nb\0c", 5)}, {"generic", "g"}};
  ShareKeychainStore::Attributes back;
  ASSERT_TRUE(ShareKeychainStore::DecodeItem(ShareKeychainStore::EncodeItem(item), back));
  EXPECT_EQ(back, item);
  ASSERT_TRUE(ShareKeychainStore::DecodeItem("BKI1\n", back));
  EXPECT_TRUE(back.empty());
  const std::string good = ShareKeychainStore::EncodeItem({{"a", "xyz"}});
  for (const std::string& bad :
       {std::string(""), std::string("BKI2\n"), good.substr(0, good.size() - 1), std::string("BKI1\na\n4\nxyz\n"),
        std::string("BKI1\na\n-1\n\n"), std::string("BKI1\na\n\nxyz\n"), std::string("BKI1\n\n3\nxyz\n"),
        good + "a\n3\nxyz\n", std::string("BKI1\na\n9999999999\nx\n"), std::string("BKI1\na\n3\nxyzz")}) {
    EXPECT_FALSE(ShareKeychainStore::DecodeItem(bad, back)) << bad;
  }
}

}  // namespace
