#pragma once
// The save-game cloud tests: the save-game test library with the back end's cloud storage (the
// online client tests' storage service, with its "@savegamelib" quota) at the storage address, a
// server date for uploads, and the secrets check over the back end's tokens and the files the
// library leaves in the documents folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "testkit/CloudStorageBackEnd.h"
#include "SaveGameFixture.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Nyra_Tavik.h"
#include "testkit/SecretsCheck.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace save_test {

// What a completion callback reported, waited for on the test's thread.
struct Completion {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::int32_t kind = 0;
  std::int32_t code = 0;
  SaveGameManager::Results results;
  std::string workerName;  // the slot's worker as the callback ran

  SaveGameManager::Callback Callback(SaveGameManager& saves, int slot) {
    owner = &saves;
    ownSlot = slot;
    return [this, &saves, slot](std::int32_t k, SaveGameManager::Results& r, std::int32_t c, void*) {
      std::lock_guard<std::mutex> lock(mutex);
      kind = k;
      code = c;
      for (auto& save : r) results.push_back(std::make_unique<CloudSave>(*save));
      const char* name = saves.WorkerName(slot);
      workerName = name ? name : "";
      done = true;
      changed.notify_all();
    };
  }
  // The callback has run and its worker has ended (the slot is free again); false when ten
  // seconds pass first.
  bool Wait() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (!changed.wait_until(lock, limit, [this] { return done; })) return false;
    }
    while (owner && owner->IsWorkerRunning(ownSlot)) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }
  SaveGameManager* owner = nullptr;
  int ownSlot = 0;
};

class SaveGameCloudTest : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    if (HasFatalFailure()) return;
    backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    backend_.SetDate("Thu, 01 Jan 2026 00:00:00 GMT");
    storage_ = std::make_unique<online_test::CloudStorageBackEnd>(backend_);
    tavik_ = nyra_->GetServices().Get<Nyra_Tavik>();
    ASSERT_TRUE(tavik_);
    secrets_.Watch(backend_);
  }
  void TearDown() override {
    // No file the library leaves may hold a token.
    if (std::filesystem::exists(Documents())) {
      for (const auto& entry : std::filesystem::directory_iterator(Documents()))
        secrets_.Collect(ReadWhole(entry.path()));
    }
    saves_.reset();
    backend_.server.Stop();
    SaveGameTest::TearDown();
  }

  std::string Me() {
    std::string name;
    EXPECT_EQ(nyra_->GetCredentialInfo(20, NyraContext::kCredentialUsername, name), 0);
    return "anonymous:" + name;
  }
  // Stores a cloud object of the player directly.
  void Put(const std::string& key, const std::string& text) {
    ASSERT_EQ(tavik_->SetData(key, text, 20, 20, "me", 0, false, {}, nullptr), 0) << key;
  }
  std::string Stored(const std::string& key) {
    online_test::CloudStorageBackEnd::Entry entry;
    return storage_->GetEntry(Me(), key, entry) ? entry.value : std::string("<none>");
  }
  Json::Value StoredToc() {
    Json::Value toc;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(toc, Stored(SaveGameManager::kTocKey)), 0);
    return toc;
  }
  // A save file of the chunks keyed with the 16 bytes, as another device would write it.
  static std::string FileKeyedWith(const std::uint8_t key[16], const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::string file;
    for (const auto& chunk : chunks) {
      EXPECT_EQ(savegame::EncodeChunk(key, chunk.data(), static_cast<std::uint32_t>(chunk.size()), file), 0);
    }
    savegame::AppendWord(file, static_cast<std::uint32_t>(chunks.size()));
    return file;
  }
  static std::string Base64(const std::string& bytes) {
    std::string text;
    vtwebtools::Codec::EncodeBase64(bytes.data(), bytes.size(), text, 0);
    return text;
  }
  static std::string Base64(const std::uint8_t* bytes, std::size_t count) {
    return Base64(std::string(reinterpret_cast<const char*>(bytes), count));
  }
  // Commits the chunks and uploads them; the upload's completion.
  std::int32_t Upload(const std::vector<std::vector<std::uint8_t>>& chunks, const std::string& description = "d") {
    EXPECT_EQ(saves_->BeginSave("savefile.dat"), 0);
    for (const auto& chunk : chunks) {
      EXPECT_EQ(saves_->WriteSaveChunk(chunk.data(), static_cast<std::uint32_t>(chunk.size())), 0);
    }
    Completion upload;
    const std::int32_t started = saves_->EndSave(description, true, upload.Callback(*saves_, 1), this);
    if (started != 0) return started;
    EXPECT_TRUE(upload.Wait());
    EXPECT_EQ(upload.kind, SaveGameManager::kKindUpload);
    EXPECT_EQ(upload.workerName, "UploadSaveToCloud Thread");
    return upload.code;
  }

  std::unique_ptr<online_test::CloudStorageBackEnd> storage_;
  Nyra_Tavik* tavik_ = nullptr;
  testkit::SecretsCheck secrets_;
};

}  // namespace save_test
