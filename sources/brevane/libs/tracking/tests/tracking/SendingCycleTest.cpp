// The batching worker: a stop reaches it while it waits, a cycle takes the kinds in their order
// and the batches after them, and a cycle before the launch keeps the queue hand-overs and folds
// the links back.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/Descriptor.h"
#include "tracking/TokenCipher.h"

namespace {

using trackingtest::Stamped;
using trackingtest::WriteEvents;

class SendingCycleTest : public trackingtest::SendingTest {};

TEST_F(SendingCycleTest, AStopReachesTheWaitingWorker) {
  WriteEvents(store_->streamAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "tok")});
  auto worker = std::async(std::launch::async, [this] { store_->BatchWorker(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard<std::mutex> hold(store_->batchLock);
    store_->batchReady = false;
    store_->batchStop = true;
  }
  store_->batchSignal.notify_one();
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(std::filesystem::exists(store_->streamAsyncPath));
}

TEST_F(SendingCycleTest, KindsGoInTheirOrderAndBatchesLast) {
  Serve();
  WriteEvents(store_->priorityAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "tok-0")});
  WriteEvents(store_->pointcutPriorityAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "tok-4")});
  WriteEvents(store_->streamAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "tok-1")});
  WriteEvents(store_->pointcutStreamAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "tok-6")});
  // A batched event of an earlier session is promoted at the end of its pass.
  auto batched = Stamped(trackingtest::kBatchedType, "1.0.0", "tok-2");
  vtotv3::Value earlier(std::uint32_t{0});
  batched->SetParameter("ses_id", earlier.ToJson());
  WriteEvents(store_->batchedAsyncPath, {batched});
  store_->RunSendingCycle();
  ASSERT_TRUE(WaitForPackages(4));

  const std::string log = LogText();
  const std::vector<std::size_t> at = {
      log.find("[Network]: Adding Priority events to package"),
      log.find("[Network]: Adding Priority Pointcut events to package"),
      log.find("[Network]: Adding Streamed events to package"),
      log.find("[Network]: Adding Streamed Pointcut events to package"),
      log.find("[Network]: Batching UUID # " + batched->GetUUID()),
  };
  for (std::size_t i = 0; i < at.size(); ++i) {
    ASSERT_NE(at[i], std::string::npos) << i;
    if (i > 0) {
      EXPECT_LT(at[i - 1], at[i]) << i;
    }
  }
  // The promoted event is sent after the next trigger, not in this cycle.
  EXPECT_EQ(Received().size(), 4u);
  for (const std::string* path :
       {&store_->priorityAsyncPath, &store_->pointcutPriorityAsyncPath, &store_->streamAsyncPath,
        &store_->pointcutStreamAsyncPath, &store_->batchedAsyncPath}) {
    EXPECT_FALSE(std::filesystem::exists(*path)) << *path;
  }
}

TEST_F(SendingCycleTest, ACycleBeforeTheLaunchKeepsTheQueuesAndTheLinks) {
  manager_->launched = false;
  WriteEvents(store_->streamAsyncPath, {Stamped(trackingtest::kPlainType, "1.0.0", "!TEMP!_a")});
  vtotv3::StreamWriter links(store_->linkedAsyncPath);
  ASSERT_TRUE(links.Open());
  ASSERT_TRUE(links.Write(trackingtest::Bytes(R"({"!TEMP!_a":"linked"})")).Ok());
  links.Close();
  store_->RunSendingCycle();
  EXPECT_TRUE(std::filesystem::exists(store_->streamAsyncPath));
  EXPECT_FALSE(std::filesystem::exists(store_->linkedAsyncPath));
  EXPECT_EQ(trackingtest::ReadStream(store_->linkedPath).payloads,
            (std::vector<std::string>{R"({"!TEMP!_a":"linked"})"}));
}

TEST_F(SendingCycleTest, EventsOfATemporaryTokenLinkedAfterTheHandOverGoOutWithThePlayersToken) {
  Serve();
  const std::string temporary = "!TEMP!_0f0e0d0c-0b0a-4908-8706-050403020100";
  std::string enciphered;
  ASSERT_TRUE(vtotv3::TokenCipher(trackingtest::kSendingGameId).Encrypt("acct-1,the-players-token", enciphered));
  // The hand-over copied the temporary token; the player's token arrived right after it: the
  // link is made and the temporary token's own file is gone.
  auto event = Stamped(trackingtest::kPlainType, "1.0.0", temporary);
  WriteEvents(store_->streamAsyncPath, {event});
  vtotv3::StreamWriter copy(store_->tfatAsyncPath);
  ASSERT_TRUE(copy.Open());
  ASSERT_TRUE(copy.Write(trackingtest::Bytes(temporary)).Ok());
  copy.Close();
  vtotv3::StreamWriter links(store_->linkedAsyncPath);
  ASSERT_TRUE(links.Open());
  ASSERT_TRUE(links.Write(trackingtest::Bytes("{\"" + temporary + "\":\"" + enciphered + "\"}")).Ok());
  links.Close();

  // This cycle still takes the token as current and holds the event back.
  store_->RunSendingCycle();
  EXPECT_TRUE(Received().empty());
  ASSERT_EQ(trackingtest::EventsIn(store_->streamPath).size(), 1u);
  // The next hand-over: the queue and the links move over; no temporary token is current now.
  std::filesystem::rename(store_->streamPath, store_->streamAsyncPath);
  ASSERT_TRUE(std::filesystem::exists(store_->linkedPath)) << "the links were kept for the held-back event";
  std::filesystem::rename(store_->linkedPath, store_->linkedAsyncPath);
  store_->RunSendingCycle();
  ASSERT_TRUE(WaitForPackages(1));
  const std::vector<trackingtest::ReceivedPackage> received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(trackingtest::EventUuidsOf(received[0].json), std::vector<std::string>{event->GetUUID()});
  EXPECT_NE(received[0].json.find(R"("hbr_access_token":"acct-1,the-players-token")"), std::string::npos)
      << received[0].json;
}

}  // namespace
