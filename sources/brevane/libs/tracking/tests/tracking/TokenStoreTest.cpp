// The store's access tokens and store-time parameters, on disk and across restarts (a new store and
// manager over the same folder): the temporary token, its link and the real token; the linked-record
// reader's refusals; the sending side's hold-back rule; the refusal and the credentials change; the
// running number with the previous version's markers; the paused values and the connectivity table.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/FileIO.h"
#include "tracking/NyraManager.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::EventsIn;
using vtotv3::kTemporaryTokenPrefix;

constexpr std::uint32_t kGameId = 4242;

class TokenStoreTest : public trackingtest::PlatformStoreTest {
 protected:
  vtotv3::EventStore& Restart() {
    manager_.reset();
    store_.reset();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    manager_->gameId = kGameId;
    manager_->gameVersion = "1.4.2";
    manager_->nyraManager = std::make_shared<vtotv3::NyraManager>();
    store_->manager = manager_.get();
    return *store_;
  }
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
  void WriteRecords(const std::string& name, const std::vector<std::string>& payloads) {
    Store();
    vtotv3::StreamWriter writer(PathOf(name));
    ASSERT_TRUE(writer.Open());
    for (const std::string& payload : payloads) ASSERT_TRUE(writer.Write(trackingtest::Bytes(payload)).Ok());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }
  std::string Deciphered(const std::string& stored) const {
    std::string token;
    EXPECT_TRUE(vtotv3::TokenCipher(kGameId).Decrypt(stored, token)) << stored;
    return token;
  }
  void TearDown() override {
    manager_.reset();
    PlatformStoreTest::TearDown();
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  trackingtest::HandBootClock boot_{10};
};

TEST_F(TokenStoreTest, TemporaryTokenThenLinkThenRealTokenAcrossRestarts) {
  const std::string temporary = Restart().GetTokenForEvents();
  ASSERT_EQ(temporary.rfind(kTemporaryTokenPrefix, 0), 0u) << temporary;
  EXPECT_EQ(temporary.size(), 7u + 36u);
  EXPECT_EQ(store_->GetTokenForEvents(), temporary);
  EXPECT_EQ(trackingtest::ReadStream(PathOf("TFAT.bin")).payloads, std::vector<std::string>{temporary});
  // A restart finds the same temporary token.
  EXPECT_EQ(Restart().GetTokenForEvents(), temporary);

  const std::string real = "acct-1,eyJhbGciOi.first";
  store_->OnNewToken(real);
  EXPECT_FALSE(Exists("TFAT.bin"));
  const std::string enciphered = store_->GetTokenForEvents();
  EXPECT_EQ(Deciphered(enciphered), real);
  EXPECT_EQ(trackingtest::ReadStream(PathOf("FAT.bin")).payloads, std::vector<std::string>{enciphered});
  EXPECT_EQ(trackingtest::ReadStream(PathOf("Linked.bin")).payloads,
            std::vector<std::string>{"{\"" + temporary + "\":\"" + enciphered + "\"}"});
  // The sending side reads the link back.
  const vtotv3::LinkedTokenMap links = store_->ReadLinkedTokens(PathOf("Linked.bin"));
  EXPECT_EQ(vtotv3::EventStore::ResolveTemporaryToken(temporary, links, "u-1"), enciphered);

  // After a restart events get the cached token; a renewal for the same account changes nothing.
  EXPECT_EQ(Restart().GetTokenForEvents(), enciphered);
  store_->OnNewToken("acct-1,eyJhbGciOi.renewed");
  EXPECT_EQ(store_->GetTokenForEvents(), enciphered);
  EXPECT_EQ(Deciphered(Restart().GetTokenForEvents()), real);
  // Another account replaces it; no temporary token exists, so no link is written.
  store_->OnNewToken("acct-2,other");
  EXPECT_EQ(Deciphered(store_->GetTokenForEvents()), "acct-2,other");
  EXPECT_EQ(trackingtest::ReadStream(PathOf("Linked.bin")).payloads.size(), 1u);
  EXPECT_TRUE(ErrorIds().empty());
  const std::string log = LogText();
  EXPECT_EQ(log.find(real), std::string::npos) << "a token reached the log";
  EXPECT_EQ(log.find(temporary), std::string::npos) << "a temporary token reached the log";
}

TEST_F(TokenStoreTest, TokenWithoutCommaIsReportedAndReplaces) {
  Restart().OnNewToken("acct-1,first");
  store_->OnNewToken("nocomma");
  EXPECT_EQ(Deciphered(store_->GetTokenForEvents()), "nocomma");
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{182007});
  // Both sides without a comma: two reports, and the new one is kept again.
  store_->OnNewToken("stillnone");
  EXPECT_EQ(Deciphered(store_->GetTokenForEvents()), "stillnone");
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{182007, 182007, 182007}));
}

TEST_F(TokenStoreTest, RefusalGivesNotAvailableAndClearsOnceAndLinkingClearsBoth) {
  Restart().OnNewToken("acct-1,first");
  manager_->nyraManager->tokenRefused = true;
  store_->OnTokenRefused();
  EXPECT_FALSE(Exists("FAT.bin"));
  // A file that appears afterwards is not removed again while the refusal lasts.
  store_->tfatCache.loaded = false;
  WriteRecords("TFAT.bin", {std::string(kTemporaryTokenPrefix) + "kept"});
  EXPECT_EQ(store_->GetTokenForEvents(), "N/A");
  EXPECT_EQ(store_->GetTokenForEvents(), "N/A");
  EXPECT_TRUE(Exists("TFAT.bin"));
  manager_->nyraManager->tokenRefused = false;
  EXPECT_EQ(store_->GetTokenForEvents(), std::string(kTemporaryTokenPrefix) + "kept");

  store_->OnNewToken("acct-3,x");
  ASSERT_TRUE(Exists("FAT.bin"));
  store_->GetTokenForEvents();
  store_->OnLinkingStarted();
  EXPECT_FALSE(Exists("FAT.bin"));
  EXPECT_FALSE(Exists("TFAT.bin"));
  const std::string fresh = store_->GetTokenForEvents();
  EXPECT_EQ(fresh.rfind(kTemporaryTokenPrefix, 0), 0u) << fresh;
  EXPECT_NE(fresh, std::string(kTemporaryTokenPrefix) + "kept");
}

TEST_F(TokenStoreTest, DamagedCachedTokenIsRemovedAndReported) {
  // Text that is no cipher text, and a cipher text of another game. The cipher has no check of its
  // own: another key is told by a deciphered byte below 32, which a short token misses about one
  // time in five under a random installation key; a long one all but never.
  std::string theirs;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId + 1).Encrypt("acct," + std::string(200, 't'), theirs));
  for (const std::string& stored : {std::string("not-base64"), theirs}) {
    WriteRecords("FAT.bin", {stored});
    const vtotv3::TokenRecord record = Restart().LoadCachedToken();
    EXPECT_FALSE(record.loaded) << stored;
    EXPECT_FALSE(Exists("FAT.bin")) << stored;
  }
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{182001, 182001}));
}

TEST_F(TokenStoreTest, TemporaryTokenFileWithoutPrefixIsRemovedAndAnEmptyOneIgnored) {
  WriteRecords("TFAT.bin.Async", {std::string(kTemporaryTokenPrefix) + "abc"});
  vtotv3::TemporaryTokenResult read = Restart().ReadTemporaryToken(PathOf("TFAT.bin.Async"));
  EXPECT_TRUE(read.found);
  EXPECT_EQ(read.token, std::string(kTemporaryTokenPrefix) + "abc");

  std::filesystem::remove(PathOf("TFAT.bin.Async"));
  WriteRecords("TFAT.bin.Async", {"acct,real-token"});
  read = store_->ReadTemporaryToken(PathOf("TFAT.bin.Async"));
  EXPECT_FALSE(read.found);
  EXPECT_FALSE(Exists("TFAT.bin.Async"));
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{182003});

  dir_.Write("gv3/TFAT.bin.Async", "");
  EXPECT_FALSE(store_->ReadTemporaryToken(PathOf("TFAT.bin.Async")).found);
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{182003});
}

TEST_F(TokenStoreTest, LinkedRecordsTable) {
  const std::string a = std::string(kTemporaryTokenPrefix) + "a";
  const std::string d = std::string(kTemporaryTokenPrefix) + "d";
  WriteRecords("Linked.bin.Async", {
                                       "{\"" + a + "\":\"first\"}",
                                       "{\"" + a + "\":\"second\"}",             // duplicate: the later wins
                                       "{\"" + d + "\":\"x\",\"other\":\"y\"}",  // two members
                                       "{\"" + d + "\":5}",                      // a number
                                       "[\"" + d + "\",\"x\"]",                  // no object
                                       "{\"" + d + "\":",                        // cut short
                                       "{\"" + d + "\":\"kept\"}",
                                   });
  const vtotv3::LinkedTokenMap links = Restart().ReadLinkedTokens(PathOf("Linked.bin.Async"));
  EXPECT_EQ(links, (vtotv3::LinkedTokenMap{{a, "second"}, {d, "kept"}}));
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{182005, 182005, 182005, 182005}));
  EXPECT_NE(LogText().find("Duplicate linked HbrAccessToken"), std::string::npos);
  EXPECT_TRUE(store_->ReadLinkedTokens(PathOf("missing.bin")).empty());
}

TEST_F(TokenStoreTest, LinksWrittenWhileTheHandOverIsFoldedBackAreAllKeptWhole) {
  // The storing worker links a new temporary token each round while the sending side moves the
  // file away and folds it back: every link ends in one readable file, none twice.
  constexpr int kLinks = 150;
  vtotv3::EventStore& store = Restart();
  std::atomic<bool> linking{true};
  std::thread folder([&] {
    while (linking.load()) {
      std::error_code ignored;
      if (!std::filesystem::exists(PathOf("Linked.bin.Async")))
        std::filesystem::rename(PathOf("Linked.bin"), PathOf("Linked.bin.Async"), ignored);
      store.FoldLinkedHandOver();
    }
  });
  std::vector<std::string> temporaries;
  for (int i = 0; i < kLinks; ++i) {
    // A new linking drops both tokens, so that the next event gets a new temporary one.
    store.OnLinkingStarted();
    temporaries.push_back(store.GetTokenForEvents());
    store.OnNewToken("acct-" + std::to_string(i) + ",t");
  }
  linking.store(false);
  folder.join();
  store.FoldLinkedHandOver();

  const trackingtest::StreamContent linked = trackingtest::ReadStream(PathOf("Linked.bin"));
  EXPECT_TRUE(linked.skipped.empty());
  EXPECT_EQ(linked.lastCode, vtotv3::kReaderNoData);
  EXPECT_EQ(linked.payloads.size(), static_cast<std::size_t>(kLinks));
  const vtotv3::LinkedTokenMap links = store.ReadLinkedTokens(PathOf("Linked.bin"));
  EXPECT_EQ(links.size(), static_cast<std::size_t>(kLinks));
  for (const std::string& temporary : temporaries) EXPECT_EQ(links.count(temporary), 1u) << temporary;
  EXPECT_TRUE(ErrorIds().empty());
}

TEST_F(TokenStoreTest, HeldBackEventIsWrittenBackUncountedAndOthersResolve) {
  const std::string current = std::string(kTemporaryTokenPrefix) + "current";
  const std::string older = std::string(kTemporaryTokenPrefix) + "older";
  const vtotv3::LinkedTokenMap links{{older, "ENCIPHERED"}};
  Restart();
  auto held = trackingtest::MakeEvent(trackingtest::kPlainType);
  held->SetStringParameter("fat", current);
  EXPECT_TRUE(store_->HoldBackOrResolve(held, current, links));
  const auto written = EventsIn(PathOf("Stream.bin"));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]->GetUUID(), held->GetUUID());
  EXPECT_EQ(store_->typeCounters.CountOf(trackingtest::kPlainType), 0u);

  auto linked = trackingtest::MakeEvent(trackingtest::kPlainType);
  linked->SetStringParameter("fat", older);
  EXPECT_FALSE(store_->HoldBackOrResolve(linked, current, links));
  EXPECT_EQ(linked->GetTokenParameter(), "ENCIPHERED");
  // Without a current temporary token every temporary token resolves; an unlinked one to "N/A".
  auto unlinked = trackingtest::MakeEvent(trackingtest::kPlainType);
  unlinked->SetStringParameter("fat", current);
  EXPECT_FALSE(store_->HoldBackOrResolve(unlinked, "", {}));
  EXPECT_EQ(unlinked->GetTokenParameter(), "N/A");
  EXPECT_NE(LogText().find("Cannot determine HbrAccessToken: " + unlinked->GetUUID()), std::string::npos);
  EXPECT_EQ(EventsIn(PathOf("Stream.bin")).size(), 1u);
}

TEST_F(TokenStoreTest, RunningNumberStartsAtOneOrAfterTheMarkersAndContinuesAfterRestart) {
  Device();
  Restart().manager->platform = layer_;
  EXPECT_EQ(store_->NextTokenNumber(), 1u);
  EXPECT_NE(LogText().find("No previous (v2) markers found!"), std::string::npos);
  EXPECT_EQ(store_->NextTokenNumber(), 2u);

  std::filesystem::remove(PathOf("Token.bin"));
  const unsigned char markers[4] = {41, 0, 0, 0};
  dir_.Write("docs/tracking_markers.dat", std::string(reinterpret_cast<const char*>(markers), 4));
  Restart().manager->platform = layer_;
  EXPECT_EQ(store_->NextTokenNumber(), 42u);
  EXPECT_EQ(store_->NextTokenNumber(), 43u);
  Restart().manager->platform = layer_;
  EXPECT_EQ(store_->NextTokenNumber(), 44u);

  // A markers file of another size counts for nothing; an empty "Token.bin" counts as missing.
  dir_.Write("docs/tracking_markers.dat", std::string("\x29\0\0\0\0", 5));
  dir_.Write("gv3/Token.bin", "");
  Restart().manager->platform = layer_;
  EXPECT_EQ(store_->NextTokenNumber(), 1u);
  // A damaged one restarts at 1, reported.
  dir_.Write("gv3/Token.bin", "garbage that is no stream file");
  EXPECT_EQ(Restart().NextTokenNumber(), 1u);
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{131756});
}

TEST_F(TokenStoreTest, StampingKeepsWhatTheEventCarriesAndUsesPausedValues) {
  Device().connection = ConnectionType::WiFi;
  Restart().manager->platform = layer_;
  manager_->sessionNumber = 7;
  auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
  store_->StampStoreParameters(event);
  EXPECT_EQ(event->GetIntParameter("ses_id"), 7u);
  EXPECT_EQ(event->GetIntParameter("connectivity"), 152142u);
  EXPECT_EQ(event->GetVersion(), "1.4.2");
  EXPECT_EQ(event->GetTokenParameter().rfind(kTemporaryTokenPrefix, 0), 0u);
  EXPECT_EQ(vtotv3::EventRoot_GetType(event->GetRoot()), trackingtest::kPlainType);
  const vtotv3::JsonValue* token = vtotv3::FindMemberValue(event->GetRoot(), "token");
  ASSERT_TRUE(token && token->IsUint());
  EXPECT_EQ(token->GetUint(), 1u);

  // An event that carries a number keeps it, and "Token.bin" is left alone.
  const std::string before = dir_.Read("gv3/Token.bin");
  auto numbered = trackingtest::MakeEvent(trackingtest::kPlainType);
  vtotv3::Value own(std::uint32_t{900});
  numbered->SetMember("token", own.ToJson());
  numbered->SetStringParameter("ver", "0.9");
  store_->StampStoreParameters(numbered);
  EXPECT_EQ(vtotv3::FindMemberValue(numbered->GetRoot(), "token")->GetUint(), 900u);
  EXPECT_EQ(numbered->GetVersion(), "0.9");
  EXPECT_EQ(dir_.Read("gv3/Token.bin"), before);

  // Added while paused: the values of the pause, although a new session has begun.
  manager_->pausedSessionTime = 12.5;
  manager_->pausedGameTime = 300.25;
  manager_->pausedSessionNumber = 6;
  auto paused = trackingtest::MakeEvent(trackingtest::kPlainType);
  paused->addedWhilePaused = true;
  store_->StampStoreParameters(paused);
  EXPECT_EQ(paused->GetDoubleParameter("ses_t"), 12.5);
  EXPECT_EQ(paused->GetDoubleParameter("gt"), 300.25);
  EXPECT_EQ(paused->GetIntParameter("ses_id"), 6u);
  EXPECT_EQ(vtotv3::FindMemberValue(paused->GetRoot(), "token")->GetUint(), 2u);
}

TEST_F(TokenStoreTest, ConnectivityTable) {
  const struct {
    std::int32_t code;
    std::int32_t id;
  } cases[] = {{1, 152141}, {2, 152148}, {3, 152145}, {4, 152146},  {5, 152147}, {6, 152150},
               {7, 152143}, {8, 160040}, {9, 152142}, {10, 152144}, {0, 152148}, {11, 152148}};
  for (const auto& c : cases) EXPECT_EQ(vtotv3::EventStore::ConnectivityValueId(c.code), c.id) << c.code;
  // No platform: the unknown value.
  auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
  Restart().StampStoreParameters(event);
  EXPECT_EQ(event->GetIntParameter("connectivity"), 152148u);
}

}  // namespace
