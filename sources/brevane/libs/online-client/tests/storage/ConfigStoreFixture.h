#pragma once
// What the config store's tests share: a client whose platform layer's documents folder is a fresh
// temporary folder, the client's own config store (or a test's stand-in for it), and readers and
// writers of the store's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "online-client/storage/ConfigStore.h"
#include "testkit/TempDir.h"
#include "KivSystem/System.h"
#include "testkit/FakeVideo.h"

namespace online_test {

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Decrypt(const std::vector<std::uint8_t>& bytes, std::int32_t* code = nullptr) {
  std::string text;
  const std::int32_t result = ConfigStore::DecryptBlob(bytes.data(), bytes.data() + bytes.size(), text);
  if (code) *code = result;
  return text;
}

class ConfigStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    savedDocuments_ = config.documents;
    config.documents = dir_.Path().string();
    ios::ResetPlatformQueryCache();
    // The display: the device registration reports its resolution.
    kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1280, 720));
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("config-store", platform_);
    ASSERT_TRUE(nyra_);
    if (std::unique_ptr<ConfigStore> standIn = MakeStore()) nyra_->GetServices().Set<ConfigStore>(std::move(standIn));
    store_ = nyra_->GetServices().Get<ConfigStore>();
    ASSERT_TRUE(store_);
  }
  void TearDown() override {
    store_ = nullptr;
    nyra_.reset();
    Nyra::DispatchPendingCallbacks();
    platform_.reset();
    kiv::System::SetSubsystem(0, nullptr);
    kiv::PlatformConfig::Instance().documents = savedDocuments_;
    ios::ResetPlatformQueryCache();
  }
  // A stand-in for the client's config store, or null to keep the client's own.
  virtual std::unique_ptr<ConfigStore> MakeStore() { return nullptr; }

  std::filesystem::path Doc(const std::string& name) const { return dir_.Path() / name; }
  // Stores a configuration file and its list entry, as a download does.
  void Store(std::int64_t key, const std::string& text, const std::string& etag = "e") {
    std::vector<std::uint8_t> blob;
    ASSERT_EQ(ConfigStore::EncryptBlob(text, blob), 0);
    const std::string name = "config" + std::to_string(key);
    ASSERT_EQ(store_->WriteFile(blob, name), 0);
    store_->PutStoredFile(key, StoredConfigFile{name, etag, 0, 0.0});
  }
  // A list file holding the given JSON text.
  void WriteList(const std::string& json) {
    std::vector<std::uint8_t> blob;
    ASSERT_EQ(ConfigStore::EncryptBlob(json, blob), 0);
    WriteBytes(Doc("filesConfig.dat"), blob);
  }
  // The plain text of a stored file ("" when it is missing or damaged).
  std::string ReadStored(const std::string& name) const { return Decrypt(ReadBytes(Doc(name))); }

  testkit::TempDir dir_;
  std::string savedDocuments_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  ConfigStore* store_ = nullptr;
};

}  // namespace online_test
