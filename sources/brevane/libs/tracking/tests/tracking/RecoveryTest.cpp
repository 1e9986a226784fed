// The recovery of unsent events: crash backups and leftover hand-over files go back into the queue
// files (backups with their stored token, or "N/A" when it does not decipher), empty leftovers and
// the stale temporary token go, links fold back into "Linked.bin", unreadable files are kept
// aside, and the job runs once per store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/TokenCipher.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::Event;

class RecoveryTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    Store();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(*store_);
    manager_->gameId = trackingtest::kSendingGameId;
    store_->manager = manager_.get();
  }
  void TearDown() override {
    store_->manager = nullptr;
    manager_.reset();
    PlatformStoreTest::TearDown();
  }
  // A crash backup of the events under the token text; its name is the SHA-1 of its text.
  std::string Backup(const std::vector<std::shared_ptr<Event>>& events, const std::string& token,
                     std::vector<std::string>& uuids) {
    std::string text = "{\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) {
      std::vector<std::uint8_t> bytes;
      events[i]->Serialize(bytes);
      text += (i > 0 ? "," : "") + trackingtest::Text(bytes);
      uuids.push_back(events[i]->GetUUID());
    }
    text += "],\"hbr_access_token\":\"" + token + "\"}";
    const std::string path = store_->dataDir + sdkutils::Sha1Hex(text) + ".sha1";
    std::ofstream(path) << text;
    return path;
  }
  std::string Enciphered(const std::string& token) const {
    std::string enciphered;
    EXPECT_TRUE(vtotv3::TokenCipher(trackingtest::kSendingGameId).Encrypt(token, enciphered));
    return enciphered;
  }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = LogText();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
};

TEST_F(RecoveryTest, BackupsAndLeftoversComeBackOnce) {
  const std::string token = Enciphered("hbr-token-of-the-player");
  std::vector<std::string> crashed;
  const std::string first = Backup({trackingtest::MakeEvent(trackingtest::kPlainType)}, token, crashed);
  const std::string second =
      Backup({trackingtest::MakeEvent(trackingtest::kPlainType), trackingtest::MakeEvent(trackingtest::kPlainType)},
             token, crashed);
  const std::string empty = store_->dataDir + std::string(40, 'a') + ".sha1";
  std::ofstream{empty};
  std::vector<std::shared_ptr<Event>> unsent = {trackingtest::Stamped(trackingtest::kPlainType, "1.0.0", "tok")};
  trackingtest::WriteEvents(store_->streamAsyncPath, unsent);
  std::ofstream{store_->priorityAsyncPath};
  std::ofstream{store_->tfatAsyncPath};
  vtotv3::StreamWriter links(store_->linkedAsyncPath);
  ASSERT_TRUE(links.Open());
  for (const char* record : {R"({"!TEMP!_a":"x"})", R"({"!TEMP!_b":"y"})", R"({"!TEMP!_c":"z"})"}) {
    ASSERT_TRUE(links.Write(trackingtest::Bytes(record)).Ok());
  }
  links.Close();

  store_->RecoverUnsent();

  std::multiset<std::string> back;
  for (const auto& event : EventsIn(store_->streamPath)) {
    back.insert(event->GetUUID());
    if (event->GetUUID() != unsent[0]->GetUUID()) {
      EXPECT_EQ(event->GetTokenParameter(), token);
    }
  }
  EXPECT_EQ(back, (std::multiset<std::string>{crashed[0], crashed[1], crashed[2], unsent[0]->GetUUID()}));
  EXPECT_EQ(LogCount("[Recover]: Pushing back from: CRASH. UUID: "), 3u);
  EXPECT_EQ(LogCount("[Recover]: Pushing back from: RESUME. UUID: " + unsent[0]->GetUUID()), 1u);
  EXPECT_EQ(LogCount("Older format"), 0u);
  for (const std::string& path : {first, second, empty, store_->streamAsyncPath, store_->priorityAsyncPath,
                                  store_->tfatAsyncPath, store_->linkedAsyncPath}) {
    EXPECT_FALSE(Exists(path)) << path;
  }
  EXPECT_EQ(trackingtest::ReadStream(store_->linkedPath).payloads.size(), 3u);
  EXPECT_TRUE(store_->recoveryStarted);
  EXPECT_FALSE(store_->recoveryRunning);

  // Once per store: a later trigger finds what a new crash left, and leaves it.
  std::vector<std::string> later;
  const std::string third = Backup({trackingtest::MakeEvent(trackingtest::kPlainType)}, token, later);
  store_->RecoverUnsent();
  EXPECT_TRUE(Exists(third));
  EXPECT_EQ(LogCount("[Manager]: First timer enters recovery mode!"), 1u);
}

TEST_F(RecoveryTest, OuterBytesAreCheckedAndUnreadableFilesKeptAside) {
  std::vector<std::string> uuids;
  // A token that does not decipher: its events come back under "N/A".
  const std::string older = Backup({trackingtest::MakeEvent(trackingtest::kPlainType)}, "plain-old-token", uuids);
  // Not JSON, a non-event element, too large, a hand-over file that is no stream file.
  const std::string garbled = store_->dataDir + std::string(40, 'b') + ".sha1";
  std::ofstream(garbled) << "{\"events\":[{\"type\":";
  const std::string mixed = store_->dataDir + std::string(40, 'c') + ".sha1";
  std::ofstream(mixed) << "{\"events\":[7,{\"type\":60030,\"uuid\":\"" +
                              std::string("0c4cd27d-aaf5-4dc0-ac93-a521873ba52b") + "\",\"ts\":1,\"data\":{}}]}";
  const std::string huge = store_->dataDir + std::string(40, 'd') + ".sha1";
  std::ofstream{huge};
  ASSERT_EQ(truncate(huge.c_str(), (std::int64_t{64} << 20) + 1), 0);
  std::ofstream(store_->pointcutStreamAsyncPath) << "not a stream file at all";

  store_->RecoverUnsent();

  std::vector<std::string> tokens;
  std::set<std::string> back;
  for (const auto& event : EventsIn(store_->streamPath)) {
    back.insert(event->GetUUID());
    tokens.push_back(event->GetTokenParameter());
  }
  EXPECT_EQ(back, (std::set<std::string>{uuids[0], "0c4cd27d-aaf5-4dc0-ac93-a521873ba52b"}));
  EXPECT_EQ(tokens, (std::vector<std::string>{"N/A", "N/A"}));
  EXPECT_EQ(LogCount("[Manager]: Older format of hbr_access_token parameter found in backup path! 'fat' on events will "
                     "be set to N/A"),
            2u);
  EXPECT_EQ(LogCount("is not an event"), 1u);
  for (const std::string& path : {garbled, huge, store_->pointcutStreamAsyncPath}) {
    EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(Exists(path + ".damaged")) << path;
  }
  EXPECT_FALSE(Exists(older));
  EXPECT_FALSE(Exists(mixed));
}

}  // namespace
