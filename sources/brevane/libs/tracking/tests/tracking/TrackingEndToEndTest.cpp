// Tracking from end to end: events added through the facade reach a loopback HTTPS tracking
// service in packages, the binary form decoded and both digests checked, with the data folder and
// its files private; and delivery survives kills: a child process adds events and sends while it is
// killed at random moments, and what is on disk (queues, hand-overs, backups) together with what
// the service took only ever grows; a last clean run delivers every event ever seen.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TrackingSendingSupport.h"
#include "tracking/NyraManager.h"
#include "tracking/TrackingManager.h"
#include "tracking/Uuid.h"

namespace {

using trackingtest::ReceivedPackage;
using vtotv3::TrackingManager;
using vtotv3::TrackingManagerImpl;

constexpr char kQueueNames[][17] = {"Priority.bin",     "Stream.bin",      "Batched.bin",
                                    "PointcutPriority", "PointcutBatched", "PointcutStream"};

class TrackingEndToEndTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    certificates_ = std::make_unique<testkit::TestCertificates>(dir_.Path());
    ASSERT_TRUE(certificates_->Ok());
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates_->CaFile();
    Device();
    server_ = std::make_unique<testkit::LoopbackHttpServer>(*certificates_, testkit::TestCertificates::Leaf::kLoopback);
    ASSERT_TRUE(server_->Ok());
    server_->On("/binary", [this](const testkit::HttpRecord& request) {
      // A burst of answers outside the service's table (a proxy's 500) takes nothing.
      if (failuresLeft_.load() > 0) {
        --failuresLeft_;
        return testkit::HttpReply::Text(500, "proxy error");
      }
      ReceivedPackage received = trackingtest::DecodeUpload(request);
      std::lock_guard<std::mutex> hold(lock_);
      received_.push_back(std::move(received));
      return testkit::HttpReply{};
    });
  }
  void TearDown() override {
    server_->Stop();
    PlatformStoreTest::TearDown();
  }
  std::string DataDir() const { return dir_.Str() + "/docs/gv3/"; }

  // The facade of this process, launched and resumed, its tracking service the loopback one and
  // its access token given.
  std::shared_ptr<TrackingManager> Start(std::uint32_t sendInterval = 30) {
    std::shared_ptr<TrackingManager> facade = TrackingManager::CreateSingleInstance({});
    if (!facade) return facade;
    facade->Initialize(1001, "3.1.0", trackingtest::kDescriptorText, "client", layer_);
    facade->OnResume();
    TrackingManagerImpl* manager = TrackingManagerImpl::GetInstance({});
    manager->nyraManager->serviceUrlKnown = true;
    manager->store.sendInterval = sendInterval;
    manager->store.timerPeriod = vtotv3::EventStore::TimerPeriodFor(sendInterval);
    const bool tls = true;
    manager->SetTrackingService("127.0.0.1:" + std::to_string(server_->Port()), &tls);
    auto token = std::make_shared<vtotv3::Event>(true);
    token->SetType(8);
    token->SetStringParameter(vtotv3::kFatKey, "acct-7,token-of-the-player");
    manager->store.Push(token, true, true, false);
    return facade;
  }
  // How often each event UUID reached the service.
  std::multiset<std::string> ReceivedCounts() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::multiset<std::string> uuids;
    for (const ReceivedPackage& package : received_) {
      for (const std::string& uuid : trackingtest::EventUuidsOf(package.json)) uuids.insert(uuid);
    }
    return uuids;
  }
  std::set<std::string> ReceivedUuids() const {
    const std::multiset<std::string> counts = ReceivedCounts();
    return std::set<std::string>(counts.begin(), counts.end());
  }
  // Moves the network tick on by a second every few milliseconds until every one of the UUIDs
  // reached the service (bounded).
  bool DriveUntilReceived(trackingtest::DrivenTicks& ticks, const std::set<std::string>& wanted) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < limit) {
      const std::set<std::string> got = ReceivedUuids();
      if (std::includes(got.begin(), got.end(), wanted.begin(), wanted.end())) return true;
      ticks.Advance(std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
  }
  // Every event UUID in the data folder: queue and hand-over files (and those kept aside) and
  // crash backups.
  std::set<std::string> UuidsOnDisk() const {
    std::set<std::string> uuids;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".sha1") != std::string::npos) {
        vtotv3::JsonDocument backup;
        const std::string text = dir_.Read("docs/gv3/" + name);
        backup.Parse(text.c_str());
        if (backup.HasParseError() || !backup.IsObject() || !backup.HasMember("events")) continue;
        for (const auto& event : backup["events"].GetArray()) uuids.insert(vtotv3::StringMember(event, "uuid"));
        continue;
      }
      for (const char* queue : kQueueNames) {
        if (name.rfind(queue, 0) != 0) continue;
        for (const auto& event : trackingtest::EventsIn(entry.path().string())) uuids.insert(event->GetUUID());
      }
    }
    uuids.erase("");
    return uuids;
  }

  std::unique_ptr<testkit::TestCertificates> certificates_;
  std::unique_ptr<testkit::LoopbackHttpServer> server_;
  std::atomic<int> failuresLeft_{0};
  mutable std::mutex lock_;
  std::vector<ReceivedPackage> received_;
};

TEST_F(TrackingEndToEndTest, EventsAddedThroughTheFacadeReachTheService) {
  trackingtest::DrivenTicks ticks;
  std::shared_ptr<TrackingManager> facade = Start();
  ASSERT_TRUE(facade);
  std::set<std::string> added;
  for (int i = 0; i < 40; ++i) {
    auto event = trackingtest::MakeEvent(i % 4 == 0 ? trackingtest::kPrioType : trackingtest::kPlainType);
    added.insert(event->GetUUID());
    ASSERT_EQ(facade->AddEvent(event), 1);
  }
  ASSERT_TRUE(DriveUntilReceived(ticks, added));
  std::size_t most = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const ReceivedPackage& package : received_) {
      EXPECT_TRUE(package.digestsMatch);
      most = std::max(most, trackingtest::EventUuidsOf(package.json).size());
    }
  }
  EXPECT_GT(most, 1u) << "events travel in packages";
  facade.reset();

  struct stat st {};
  ASSERT_EQ(stat(DataDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
    ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
  }
}

// The player's refusal of tracking: what was stored goes, nothing is taken or reaches the service
// while it holds, and an agreement later starts tracking from then on.
TEST_F(TrackingEndToEndTest, ARefusalErasesTheQueuesAndNothingIsSentUntilTheAgreement) {
  const auto within = [](const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  trackingtest::DrivenTicks ticks;
  std::shared_ptr<TrackingManager> facade = Start();
  ASSERT_TRUE(facade);
  EXPECT_TRUE(facade->ConsentGiven());
  std::set<std::string> beforeRefusal;
  for (int i = 0; i < 10; ++i) {
    auto event = trackingtest::MakeEvent(i % 2 ? trackingtest::kPrioType : trackingtest::kPlainType);
    beforeRefusal.insert(event->GetUUID());
    ASSERT_EQ(facade->AddEvent(event), 1);
  }
  ASSERT_TRUE(within([&] {
    const std::set<std::string> stored = UuidsOnDisk();
    return std::includes(stored.begin(), stored.end(), beforeRefusal.begin(), beforeRefusal.end());
  })) << "the events reach the queue files";

  facade->SetConsentGiven(false);
  EXPECT_FALSE(facade->ConsentGiven());
  ASSERT_TRUE(within([&] { return UuidsOnDisk().empty(); })) << "the refusal erases every queued event";
  std::set<std::string> refused;
  for (int i = 0; i < 5; ++i) {
    auto event = trackingtest::MakeEvent(trackingtest::kPrioType);
    refused.insert(event->GetUUID());
    EXPECT_EQ(facade->AddEvent(event), 2) << "no event is taken while refused";
  }
  for (int second = 0; second < 70; ++second) {
    ticks.Advance(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_TRUE(UuidsOnDisk().empty());
  EXPECT_TRUE(ReceivedUuids().empty()) << "nothing reaches the service while refused";

  facade->SetConsentGiven(true);
  std::set<std::string> agreed;
  for (int i = 0; i < 5; ++i) {
    auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
    agreed.insert(event->GetUUID());
    ASSERT_EQ(facade->AddEvent(event), 1);
  }
  ASSERT_TRUE(DriveUntilReceived(ticks, agreed)) << "agreeing starts tracking again";
  for (const std::string& uuid : ReceivedUuids()) {
    EXPECT_EQ(beforeRefusal.count(uuid), 0u) << uuid;
    EXPECT_EQ(refused.count(uuid), 0u) << uuid;
  }
}

// The offsets of a stream file's records (their size fields), walked by their sizes.
std::vector<std::size_t> RecordOffsets(const std::string& file) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 16; at + 8 <= file.size();) {
    offsets.push_back(at);
    const std::uint32_t size = static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8 |
                               static_cast<std::uint8_t>(file[at + 2]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 3])) << 24;
    at += 8 + size;
  }
  return offsets;
}

// Over runs whose queue file was damaged between them, a clean shutdown right after a burst of
// events, and a burst of 500 answers, every event the manager accepted reaches the service exactly
// once; only an event whose own bytes were destroyed is gone.
TEST_F(TrackingEndToEndTest, DamagedQueueFilesAShutdownAndA500BurstLoseNothing) {
  struct Case {
    const char* name;
    // Damages the queue file's bytes; answers the position of the record it destroyed (-1: none).
    std::function<int(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"damaged header",
       [](std::string& f) {
         f[0] ^= 0x5a;
         return -1;
       }},
      {"damaged length field",
       [](std::string& f) {
         const std::vector<std::size_t> at = RecordOffsets(f);
         f[at[3] + 3] = static_cast<char>(0x7f);  // a size far past the file
         return 3;
       }},
      {"torn tail",
       [](std::string& f) {
         const std::vector<std::size_t> at = RecordOffsets(f);
         const int last = static_cast<int>(at.size()) - 1;
         f.resize(at.back() + 8 + (f.size() - at.back() - 8) / 2);
         return last;
       }},
      {"empty file",
       [](std::string& f) {
         f.clear();
         return -2;  // every earlier record gone with the bytes
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DataDir());
    {
      std::lock_guard<std::mutex> hold(lock_);
      received_.clear();
    }
    trackingtest::DrivenTicks ticks;
    std::vector<std::string> first;
    {
      // Accepted, then shut down at once: whatever the storing worker had not written yet is
      // written at the shutdown.
      std::shared_ptr<TrackingManager> facade = Start(4);
      ASSERT_TRUE(facade);
      for (int i = 0; i < 120; ++i) {
        auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
        if (facade->AddEvent(event) == 1) first.push_back(event->GetUUID());
      }
      ASSERT_EQ(first.size(), 120u);
      facade.reset();
    }
    const std::string queue = DataDir() + "Stream.bin";
    std::vector<std::string> onDisk;
    for (const auto& event : trackingtest::EventsIn(queue)) onDisk.push_back(event->GetUUID());
    for (const std::string& uuid : first) {
      ASSERT_NE(std::find(onDisk.begin(), onDisk.end(), uuid), onDisk.end()) << "accepted but not written";
    }
    std::string bytes = dir_.Read("docs/gv3/Stream.bin");
    const int destroyed = c.damage(bytes);
    {
      std::ofstream out(queue, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::set<std::string> expected;
    for (std::size_t i = 0; i < onDisk.size(); ++i) {
      if (destroyed == -2 || static_cast<int>(i) == destroyed) continue;
      expected.insert(onDisk[i]);
    }

    failuresLeft_ = 3;
    std::shared_ptr<TrackingManager> facade = Start(4);
    ASSERT_TRUE(facade);
    for (int i = 0; i < 30; ++i) {
      auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
      ASSERT_EQ(facade->AddEvent(event), 1);
      expected.insert(event->GetUUID());
    }
    EXPECT_TRUE(DriveUntilReceived(ticks, expected));
    EXPECT_EQ(failuresLeft_.load(), 0) << "the 500 burst was answered";
    facade.reset();
    const std::multiset<std::string> counts = ReceivedCounts();
    std::size_t missing = 0;
    std::size_t repeated = 0;
    for (const std::string& uuid : expected) {
      const std::size_t n = counts.count(uuid);
      missing += n == 0 ? 1 : 0;
      repeated += n > 1 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0u) << "of " << expected.size();
    EXPECT_EQ(repeated, 0u) << "of " << expected.size();
  }
}

TEST_F(TrackingEndToEndTest, DeliveryIsAtLeastOnceThroughKills) {
  constexpr int kRounds = 50;
  std::mt19937 random(26110);
  std::set<std::string> seen;
  std::size_t sentDuringRounds = 0;
  int restarts = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      vtotv3::Uuid::Seed(static_cast<std::uint32_t>(round) * 7919u + 17u);
      // The QA log writes a line per event handled: without it a child gets through its recovery
      // and on to sending within its round.
      VTOTv3::SetLogSwitch(false);
      trackingtest::DrivenTicks ticks;
      // A send every four ticks, a tick every two milliseconds: the kills fall in every phase.
      std::shared_ptr<TrackingManager> facade = Start(4);
      if (!facade) _exit(2);
      std::thread clock([&ticks] {
        for (;;) {
          ticks.Advance(std::chrono::seconds(1));
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
      if (write(ready[1], "r", 1) != 1) _exit(3);
      for (;;) {
        facade->AddEvent(trackingtest::MakeEvent(trackingtest::kPlainType));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    close(ready[1]);
    // A child forked from this threaded process can hang before it starts (a lock another thread
    // held at the fork); such a child added nothing, so it is killed and the round runs again.
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    const bool started = poll(&wait, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!started) {
      kill(child, SIGKILL);
      ASSERT_EQ(waitpid(child, nullptr, 0), child);
      ASSERT_LT(++restarts, 5) << "children keep hanging before they start";
      --round;
      continue;
    }
    const int pause = std::uniform_int_distribution<int>(100, 2000)(random);
    if (round % 10 == 9) {
      // Every tenth child is killed only once the service has taken something from it, so that
      // kills fall while sending however slow the machine is.
      const std::size_t before = ReceivedUuids().size();
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ReceivedUuids().size() == before && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(pause % 50));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // The service may still be reading what the child sent; what it took counts once it took it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::set<std::string> now = UuidsOnDisk();
    const std::set<std::string> received = ReceivedUuids();
    now.insert(received.begin(), received.end());
    std::vector<std::string> lost;
    std::set_difference(seen.begin(), seen.end(), now.begin(), now.end(), std::back_inserter(lost));
    ASSERT_TRUE(lost.empty()) << lost.size() << " events gone, the first " << lost.front();
    sentDuringRounds = received.size();
    seen = std::move(now);
  }
  ASSERT_GT(seen.size(), static_cast<std::size_t>(kRounds));
  // The kills fell while the children were sending, not only before.
  EXPECT_GT(sentDuringRounds, 0u);

  trackingtest::DrivenTicks ticks;
  std::shared_ptr<TrackingManager> facade = Start(4);
  ASSERT_TRUE(facade);
  EXPECT_TRUE(DriveUntilReceived(ticks, seen));
  facade.reset();
  const std::set<std::string> received = ReceivedUuids();
  std::vector<std::string> missing;
  std::set_difference(seen.begin(), seen.end(), received.begin(), received.end(), std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << missing.size() << " of " << seen.size() << " never reached the service";
}

}  // namespace
