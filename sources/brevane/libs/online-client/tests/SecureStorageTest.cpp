// The keychain store's face (current and older items, the two scopes), the user defaults and the
// keychain item wrapper, over a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "IdentityFixture.h"
#include "identity/SecureStorageManager.h"
#include "identity/UserDefaults.h"
#include "identity/XKeychainItemWrapper.h"
#include "keychain/ShareKeychainStore.h"

namespace {

using Store = ShareKeychainStore;

class SecureStorageTest : public ::testing::Test {
 protected:
  // An item as an older version wrote it: the key in the generic attribute, the value in the
  // account attribute, under the service name (and the access group in the shared scope).
  void WriteOlderItem(const std::string& key, const std::string& value, bool shared) {
    Store::Attributes item = {{Store::kGeneric, key}, {Store::kServiceAttribute, storage_.serviceName()},
                              {Store::kAccount, value}, {Store::kValue, "whatever"}};
    if (shared) item[Store::kAccessGroupAttribute] = storage_.accessGroup();
    ASSERT_EQ(Store::Instance().AddItem(item), Store::kDone);
  }
  bool HasOlderItem(const std::string& key, bool shared) {
    return Store::Instance().FindItem(storage_.MakeLegacyQuery(key, shared), nullptr);
  }

  online_test::IdentityFolders folders_;
  SecureStorageManager& storage_ = SecureStorageManager::GetInstance();
};

TEST_F(SecureStorageTest, OlderItemsMoveToTheCurrentLayoutOnFirstUse) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared);
    const std::string set_key = shared ? "set_shared" : "set_local";
    const std::string get_key = shared ? "get_shared" : "get_local";
    // Setting replaces the value and converts the item.
    WriteOlderItem(set_key, "old", shared);
    EXPECT_EQ(storage_.SetValue(set_key.c_str(), "new", shared), 0);
    EXPECT_FALSE(HasOlderItem(set_key, shared));
    EXPECT_EQ(storage_.GetValue(set_key.c_str(), shared), "new");
    // Getting returns the older value and leaves a current item with it.
    WriteOlderItem(get_key, "kept", shared);
    EXPECT_EQ(storage_.GetValue(get_key.c_str(), shared), "kept");
    EXPECT_FALSE(HasOlderItem(get_key, shared));
    EXPECT_EQ(storage_.GetValue(get_key.c_str(), shared), "kept");
    // A converted item stays in its scope.
    EXPECT_EQ(storage_.GetValue(get_key.c_str(), !shared), "");
    EXPECT_EQ(Store::Instance().Read(get_key.c_str(), shared), "kept");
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
  ASSERT_EQ(Store::Instance().Write("written_by_store", "v1", true), Store::kDone);
  EXPECT_EQ(storage_.GetValue("written_by_store", true), "v1");
  ASSERT_EQ(storage_.SetValue("written_here", "v2", false), 0);
  EXPECT_EQ(Store::Instance().ReadLocal("written_here"), "v2");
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
    EXPECT_EQ(item.objectForKey(Store::kAccount), "");
    EXPECT_EQ(item.objectForKey(Store::kGeneric), "identifier");
    item.setObject("account text", Store::kAccount);
    item.setObject(nullptr, Store::kLabel);  // ignored
    EXPECT_TRUE(item.lastError().empty());
  }
  XKeychainItemWrapper again("identifier", "service.a", "");
  EXPECT_EQ(again.objectForKey(Store::kAccount), "account text");
  EXPECT_EQ(again.objectForKey(Store::kValue), "");
  // The same value again writes nothing: an item deleted behind the wrapper's back stays deleted.
  const Store::Attributes query = again.genericPasswordQuery();
  ASSERT_EQ(Store::Instance().DeleteItem(query), Store::kDone);
  again.setObject("account text", Store::kAccount);
  EXPECT_FALSE(Store::Instance().FindItem(query, nullptr));
  // A new value writes the item again.
  again.setObject("other", Store::kValue);
  Store::Attributes found;
  ASSERT_TRUE(Store::Instance().FindItem(query, &found));
  EXPECT_EQ(found[Store::kValue], "other");
  EXPECT_EQ(found[Store::kAccount], "account text");
  folders_.ExpectPrivateKeychain();
  // Reset deletes the item and empties the held attributes.
  EXPECT_TRUE(again.resetKeychainItem());
  EXPECT_FALSE(Store::Instance().FindItem(query, nullptr));
  EXPECT_EQ(again.objectForKey(Store::kValue), "");
}

TEST_F(SecureStorageTest, AttributeItemsOfTheStore) {
  Store& store = Store::Instance();
  const Store::Attributes item = {{Store::kGeneric, "g"}, {Store::kServiceAttribute, "svc"},
                                  {Store::kAccount, "a"}, {Store::kLabel, "l"},
                                  {Store::kDescription, "d"}, {Store::kValue, std::string("v\0\n9\n", 5)}};
  ASSERT_EQ(store.AddItem(item), Store::kDone);
  EXPECT_EQ(store.AddItem(item), Store::kAddFailed);  // same service and account
  EXPECT_EQ(store.AddItem({{Store::kAccount, "no service"}}), Store::kAddFailed);
  Store::Attributes found;
  ASSERT_TRUE(store.FindItem({{Store::kServiceAttribute, "svc"}, {Store::kLabel, "l"}}, &found));
  EXPECT_EQ(found, item);
  EXPECT_FALSE(store.FindItem({{Store::kServiceAttribute, "svc"}, {Store::kLabel, "other"}}, nullptr));
  EXPECT_FALSE(store.FindItem({{Store::kGeneric, "g"}}, nullptr));  // no service named
  EXPECT_EQ(store.UpdateItem({{Store::kServiceAttribute, "svc"}, {Store::kGeneric, "g"}}, {{Store::kLabel, "l2"}}),
            Store::kDone);
  ASSERT_TRUE(store.FindItem({{Store::kServiceAttribute, "svc"}, {Store::kAccount, "a"}}, &found));
  EXPECT_EQ(found[Store::kLabel], "l2");
  EXPECT_EQ(store.UpdateItem({{Store::kServiceAttribute, "none"}}, {{Store::kLabel, "x"}}), Store::kUpdateFailed);
  EXPECT_EQ(store.DeleteItem({{Store::kServiceAttribute, "svc"}, {Store::kGeneric, "g"}}), Store::kDone);
  EXPECT_EQ(store.DeleteItem({{Store::kServiceAttribute, "svc"}, {Store::kGeneric, "g"}}), Store::kDeleteFailed);
  // A file that is no item is passed over.
  const auto folder = folders_.Keychain() / Store::EncodeKey("svc");
  std::ofstream(folder / "g_broken") << "BKI1\nname\n99\nshort\n";
  EXPECT_FALSE(store.FindItem({{Store::kServiceAttribute, "svc"}}, nullptr));
}

TEST(ShareKeychainStoreItems, TheFileFormRoundTripsAndRejectsDamage) {
  const Store::Attributes item = {{"account", ""}, {"value", std::string("a\nb\0c", 5)}, {"generic", "g"}};
  Store::Attributes back;
  ASSERT_TRUE(Store::DecodeItem(Store::EncodeItem(item), back));
  EXPECT_EQ(back, item);
  ASSERT_TRUE(Store::DecodeItem("BKI1\n", back));
  EXPECT_TRUE(back.empty());
  const std::string good = Store::EncodeItem({{"a", "xyz"}});
  for (const std::string& bad : {std::string(""), std::string("BKI2\n"), good.substr(0, good.size() - 1),
                                 std::string("BKI1\na\n4\nxyz\n"), std::string("BKI1\na\n-1\n\n"),
                                 std::string("BKI1\na\n\nxyz\n"), std::string("BKI1\n\n3\nxyz\n"),
                                 good + "a\n3\nxyz\n", std::string("BKI1\na\n9999999999\nx\n"),
                                 std::string("BKI1\na\n3\nxyzz")}) {
    EXPECT_FALSE(Store::DecodeItem(bad, back)) << bad;
  }
}

}  // namespace
