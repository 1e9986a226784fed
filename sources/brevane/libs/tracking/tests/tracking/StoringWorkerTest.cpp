// The storing worker: each control type, the stamping and enciphering of ordinary events, the
// hand-over of the queue files (never over an unconsumed hand-over file or from an empty queue,
// with the token files beside them), its conditions, the erase order, a write that keeps failing,
// and write-now pushes racing the hand-over without an event lost, repeated or a queue file
// deleted.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/FileIO.h"
#include "tracking/NyraManager.h"
#include "tracking/TokenCipher.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::EventsIn;

constexpr std::uint32_t kGameId = 5150;

std::shared_ptr<vtotv3::Event> Control(std::uint32_t type) {
  auto event = std::make_shared<vtotv3::Event>(true);
  event->SetType(static_cast<int>(type));
  return event;
}

class StoringWorkerTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    manager_->gameId = kGameId;
    manager_->gameVersion = "2.0.1";
    manager_->nyraManager = std::make_shared<vtotv3::NyraManager>();
    store_->manager = manager_.get();
  }
  void TearDown() override {
    manager_.reset();
    PlatformStoreTest::TearDown();
  }
  // Every condition of a hand-over met.
  void ReadyToSend() {
    manager_->dnsClient = std::make_shared<vtotv3::DNSClient>(io_, *manager_);
    manager_->dnsClient->state = vtotv3::DNSClient::kConnected;
    manager_->nyraManager->serviceUrlKnown = true;
    manager_->active = true;
    store_->recoveryStarted = true;
  }
  void Drain(const std::vector<std::shared_ptr<vtotv3::Event>>& events) {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    for (const auto& event : events) {
      store_->ChooseQueueKind(*event);
      store_->incomingQueue.push_back(event);
    }
    store_->DrainIncoming();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }

  boost::asio::io_context io_;
  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  trackingtest::HandBootClock boot_{10};
};

TEST_F(StoringWorkerTest, ControlTypesNeverReachAQueueFile) {
  auto ordinary = trackingtest::MakeEvent(trackingtest::kPlainType);
  auto token = std::make_shared<vtotv3::TokenControlEvent>("acct,t1");
  Drain({Control(2), Control(3), Control(4), Control(5), Control(6), token, ordinary, Control(1)});
  // The erase order came last: the ordinary event's file went with it.
  EXPECT_TRUE(EventsIn(PathOf("Stream.bin")).empty());
  EXPECT_TRUE(Exists("FAT.bin"));
  Drain({Control(9)});
  EXPECT_FALSE(Exists("FAT.bin"));
  manager_->nyraManager->tokenRefused = true;
  Drain({Control(10), trackingtest::MakeEvent(trackingtest::kPlainType)});
  const auto stored = EventsIn(PathOf("Stream.bin"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->GetTokenParameter(), "N/A");
  for (const char* file : {"Priority.bin", "PointcutPriority.bin", "Batched.bin"}) {
    for (const auto& event : EventsIn(PathOf(file))) EXPECT_GT(event->GetType(), 10u) << file;
  }
  EXPECT_TRUE(store_->incomingQueue.empty());
}

TEST_F(StoringWorkerTest, OrdinaryEventsAreStampedAndTheirMarkedParametersEnciphered) {
  auto plain = trackingtest::MakeEvent(trackingtest::kPlainType);
  auto batched = trackingtest::MakeEvent(trackingtest::kBatchedType);
  batched->SetStringParameter("email", "abc");
  manager_->sessionNumber = 3;
  Drain({plain, batched});
  const auto stream = EventsIn(PathOf("Stream.bin"));
  ASSERT_EQ(stream.size(), 1u);
  for (const char* name : {"ses_t", "gt", "ses_id", "connectivity", "ver", "fat"}) {
    EXPECT_TRUE(stream[0]->HasParameter(name)) << name;
  }
  const auto batchedFile = EventsIn(PathOf("Batched.bin"));
  ASSERT_EQ(batchedFile.size(), 1u);
  // A batched event without "promoted_batch" gets only the session, version and token.
  EXPECT_EQ(batchedFile[0]->GetSessionId(), 3u);
  EXPECT_EQ(batchedFile[0]->GetVersion(), "2.0.1");
  EXPECT_TRUE(batchedFile[0]->HasParameter("fat"));
  EXPECT_FALSE(batchedFile[0]->HasParameter("ses_t"));
  EXPECT_FALSE(batchedFile[0]->HasParameter("connectivity"));
  // "abc" was padded to 8 characters before it was enciphered.
  std::string email;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Decrypt(batchedFile[0]->GetStringParameter("email"), email));
  EXPECT_EQ(email, "abc     ");
}

TEST_F(StoringWorkerTest, AWriteThatKeepsFailingIsTriedOnceMoreAndEncipheredOnce) {
  vtotv3::StreamWriter::Io failing;
  failing.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  failing.truncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  store_->batchedWriter.SetIo(failing);
  auto batched = trackingtest::MakeEvent(trackingtest::kBatchedType);
  batched->SetStringParameter("email", "someone@example.org");
  Drain({batched});
  EXPECT_TRUE(store_->incomingQueue.empty());
  EXPECT_EQ(batched->failedWrites, 2);
  std::string email;
  ASSERT_TRUE(vtotv3::TokenCipher(kGameId).Decrypt(batched->GetStringParameter("email"), email));
  EXPECT_EQ(email, "someone@example.org");
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{2, 2}));
}

TEST_F(StoringWorkerTest, SendTriggerHandsOverFilledQueuesOnly) {
  ReadyToSend();
  Drain({trackingtest::MakeEvent(trackingtest::kPrioType), trackingtest::MakeEvent(trackingtest::kPlainType)});
  // An unconsumed hand-over of Priority: that queue stays and keeps growing.
  dir_.Write("gv3/Priority.bin.Async", "earlier");
  store_->GetTokenForEvents();  // a temporary token exists
  Drain({Control(0), trackingtest::MakeEvent(trackingtest::kPrioType)});
  EXPECT_EQ(dir_.Read("gv3/Priority.bin.Async"), "earlier");
  EXPECT_EQ(EventsIn(PathOf("Priority.bin")).size(), 2u);
  EXPECT_EQ(EventsIn(PathOf("Stream.bin.Async")).size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(PathOf("Stream.bin")), 0u);
  EXPECT_TRUE(Exists("TFAT.bin.Async"));
  EXPECT_TRUE(Exists("TFAT.bin"));
  // Empty queues make no hand-over file.
  for (const char* name :
       {"Batched.bin.Async", "PointcutPriority.bin.Async", "PointcutStream.bin.Async", "PointcutBatched.bin.Async"}) {
    EXPECT_FALSE(Exists(name)) << name;
  }
  EXPECT_TRUE(store_->batchReady);
  EXPECT_EQ(manager_->sendTriggerCount.load(), 1u);
}

TEST_F(StoringWorkerTest, SendTriggerConditions) {
  ReadyToSend();
  store_->recoveryStarted = false;
  int posted = 0;
  store_->postRecovery = [&] { ++posted; };
  Drain({trackingtest::MakeEvent(trackingtest::kPlainType), Control(0)});
  EXPECT_EQ(posted, 1);
  EXPECT_FALSE(Exists("Stream.bin.Async"));
  EXPECT_NE(LogText().find("[Manager]: Timer has not fired for network!"), std::string::npos);
  EXPECT_NE(LogText().find("[Manager]: Detected timer for recovery not yet fired: 0"), std::string::npos);

  // Sending blocked: the lock is taken, nothing moves, the batching worker is still woken.
  store_->recoveryStarted = true;
  store_->sendingEnabled = false;
  Drain({Control(0)});
  EXPECT_FALSE(Exists("Stream.bin.Async"));
  EXPECT_TRUE(store_->batchReady);
  EXPECT_NE(LogText().find("[Manager]: Sending of events is blocked!"), std::string::npos);

  // The service overwhelmed: triggers are blocked and counted, the tenth lifts the block, and the
  // next one hands the queues over again.
  store_->sendingEnabled = true;
  manager_->networkOverwhelmed = true;
  manager_->sendTriggerCount = 0;
  for (int i = 0; i < 9; ++i) Drain({Control(0)});
  EXPECT_TRUE(manager_->networkOverwhelmed);
  EXPECT_NE(LogText().find("[Manager]: Timer has fired but is blocked at: 9"), std::string::npos);
  EXPECT_FALSE(Exists("Stream.bin.Async"));
  Drain({Control(0)});
  EXPECT_FALSE(manager_->networkOverwhelmed);
  Drain({Control(0)});
  EXPECT_TRUE(Exists("Stream.bin.Async"));
  std::filesystem::remove(PathOf("Stream.bin.Async"));
  Drain({trackingtest::MakeEvent(trackingtest::kPlainType)});

  // Without a probe nothing counts as connected.
  store_->sendingEnabled = true;
  manager_->dnsClient.reset();
  Drain({Control(0)});
  EXPECT_FALSE(Exists("Stream.bin.Async"));
  EXPECT_NE(LogText().find("[Manager]: Detected has connectivity: 0"), std::string::npos);
}

TEST_F(StoringWorkerTest, EraseRemovesQueuesAndHandOversButNotTokens) {
  Drain({trackingtest::MakeEvent(trackingtest::kPrioType), trackingtest::MakeEvent(trackingtest::kPlainType)});
  dir_.Write("gv3/Stream.bin.Async", "handed over");
  store_->GetTokenForEvents();
  Drain({Control(1)});
  EXPECT_FALSE(Exists("Stream.bin.Async"));
  EXPECT_EQ(std::filesystem::file_size(PathOf("Stream.bin")), 0u);
  EXPECT_EQ(std::filesystem::file_size(PathOf("Priority.bin")), 0u);
  EXPECT_TRUE(Exists("TFAT.bin"));
  // The writers were reopened.
  Drain({trackingtest::MakeEvent(trackingtest::kPlainType)});
  EXPECT_EQ(EventsIn(PathOf("Stream.bin")).size(), 1u);
}

TEST_F(StoringWorkerTest, HandOverConcurrencyWithWriteNowPushesLosesNothing) {
  ReadyToSend();
  std::thread worker([this] { store_->StoreWorker(); });
  constexpr int kEvents = 3000;
  std::vector<std::string> uuids;
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    for (int i = 0; i < kEvents; ++i) {
      auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
      uuids.push_back(event->GetUUID());
      store_->Push(event, true, false, true);
    }
    done = true;
  });
  // Triggers, each hand-over consumed as the batching worker would, under batchLock.
  int consumed = 0;
  while (!done) {
    store_->Push(Control(0), true, true, false);
    std::lock_guard<std::mutex> batch(store_->batchLock);
    if (std::filesystem::exists(PathOf("Stream.bin.Async"))) {
      std::filesystem::rename(PathOf("Stream.bin.Async"), PathOf("consumed-" + std::to_string(consumed++)));
    }
  }
  pusher.join();
  {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    store_->storeStop = true;
  }
  store_->storeSignal.notify_one();
  worker.join();

  std::map<std::string, int> seen;
  std::vector<std::string> files{"Stream.bin", "Stream.bin.Async"};
  for (int i = 0; i < consumed; ++i) files.push_back("consumed-" + std::to_string(i));
  for (const std::string& file : files) {
    for (const auto& event : EventsIn(PathOf(file))) ++seen[event->GetUUID()];
  }
  ASSERT_EQ(uuids.size(), static_cast<std::size_t>(kEvents));
  for (const std::string& uuid : uuids) EXPECT_EQ(seen[uuid], 1) << uuid;
  EXPECT_EQ(seen.size(), uuids.size());
  EXPECT_TRUE(ErrorIds().empty());
  EXPECT_FALSE(Exists("Stream.bin.damaged"));
}

}  // namespace
