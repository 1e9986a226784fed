// The remote tracking configuration: the keys applied to the store and reset at every apply, wrong
// types logged, a text that does not parse changing nothing, the same text twice, overlapping
// applies, and "Tracking.bin" kept across a restart or removed when damaged.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/FileIO.h"

namespace {

using Result = vtotv3::DomraConfigManager;

class DomraConfigTest : public trackingtest::PlatformStoreTest {
 protected:
  // Builds the manager on first use and registers it with the store, which needs the pointer to
  // refuse deactivated types in Push. Store() runs first, so store_ is set by the time it is
  // dereferenced.
  vtotv3::DomraConfigManager& Config() {
    if (!config_) {
      config_ = std::make_unique<vtotv3::DomraConfigManager>(Store());
      store_->remoteConfig = config_.get();
    }
    return *config_;
  }
  // Imitates a new process: the objects are rebuilt while the files in the test directory stay.
  // The manager goes before the store it was built on. References from an earlier Config() are
  // dangling after this call.
  vtotv3::DomraConfigManager& Restart() {
    config_.reset();
    store_.reset();
    return Config();
  }
  // The manager must be gone before the base class takes down the store.
  void TearDown() override {
    config_.reset();
    PlatformStoreTest::TearDown();
  }
  std::unique_ptr<vtotv3::DomraConfigManager> config_;
};

TEST_F(DomraConfigTest, TheKeysAreAppliedAndTheirFailuresLogged) {
  struct Row {
    const char* text;
    int result;
    std::uint32_t interval, period, limit, rate;
    const char* logged;
  };
  // The rows run in order on one manager and one store, so state carries over. An apply that does
  // not name the interval or the package limit puts them back to 30 and 100, but the rate of 80
  // stays until another row changes it. The timer period follows the interval minus 5: 45 gives
  // 40. An interval of 10 is raised to 30, and 4294967296, one more than 32 bits can hold, leaves
  // the default 30 instead of wrapping to 0.
  const Row rows[] = {
      {R"({"network_send_interval":10})", 0, 30, 25, 100, 60, "network_send_interval updated. New value: 30"},
      {R"({"network_send_interval":45})", 0, 45, 40, 100, 60, "network_send_interval updated. New value: 45"},
      {R"({"disabled_events":[51856,60001]})", 0, 30, 25, 100, 60, "Events types deactivated: 51856 60001 \n"},
      {R"({"disabled_events":[51856,"x"]})", 1, 30, 25, 100, 60,
       "Failed to parse deactivated events list. Json Content: \n"},
      {R"({"network_max_events_per_package":-5})", 1, 30, 25, 100, 60, "Failed to parse network_packages_limit"},
      {R"({"network_max_events_per_package":0})", 0, 30, 25, 0, 60, "network_packages_limit updated. New value: 0"},
      {R"({"max_events_of_one_type":80})", 0, 30, 25, 100, 80, "max_events_of_one_type updated. New value: 80"},
      {R"({})", 0, 30, 25, 100, 80, "List empty for now !"},
      {R"({"network_send_interval":4294967296,"max_events_of_one_type":1.5})", 1, 30, 25, 100, 80,
       "Failed to parse max_events_of_one_type"},
      // The package size has a ceiling the service takes in one request.
      {R"({"network_max_events_per_package":4000000000})", 0, 30, 25, 1000, 80, "brought down to 1000"},
      {R"({"network_max_events_per_package":1000})", 0, 30, 25, 1000, 80, "List empty for now !"},
  };
  vtotv3::DomraConfigManager& config = Config();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // No two neighbouring rows have the same text, since a repeated text is not applied again and
    // would return kUnchanged.
    EXPECT_EQ(config.Apply(row.text), row.result);
    EXPECT_EQ(store_->sendInterval.load(), row.interval);
    EXPECT_EQ(store_->timerPeriod.load(), row.period);
    EXPECT_EQ(store_->packagesLimit.load(), row.limit);
    EXPECT_EQ(store_->maxEventsOfOneType.load(), row.rate);
    EXPECT_NE(LogText().find(row.logged), std::string::npos) << LogText();
  }
}

TEST_F(DomraConfigTest, DeactivatedTypesAreRefusedByTheStore) {
  vtotv3::DomraConfigManager& config = Config();
  ASSERT_EQ(config.Apply(R"({"disabled_events":[51856,60001]})"), 0);
  EXPECT_FALSE(store_->Push(trackingtest::MakeEvent(51856), true, false, false));
  EXPECT_FALSE(store_->Push(trackingtest::MakeEvent(60001), true, false, false));
  // A type that is not in the list still passes, so the refusals above come from the list and not
  // from the way the events are pushed.
  EXPECT_TRUE(store_->Push(trackingtest::MakeEvent(60002), true, false, false));
  // The SDK's own types (the send trigger 0, the access-token events 8 to 10) stay active: a
  // configuration that lists them switches off only the others.
  ASSERT_EQ(config.Apply(R"({"disabled_events":[0,8,9,10,51856]})"), 0);
  for (const std::uint32_t own : {0u, 8u, 9u, 10u}) {
    auto control = std::make_shared<vtotv3::Event>(true);
    control->SetType(static_cast<int>(own));
    EXPECT_TRUE(store_->Push(control, true, false, false)) << own;
  }
  // The same list still switches off 51856: skipping the SDK's own types does not discard the
  // rest.
  EXPECT_FALSE(store_->Push(trackingtest::MakeEvent(51856), true, false, false));
  EXPECT_NE(LogText().find("The SDK's own event type stays active: 8"), std::string::npos);
  // A wrong element leaves the set empty.
  ASSERT_EQ(config.Apply(R"({"disabled_events":[51856,"x"]})"), 1);
  // 51856 stood before the wrong element and is accepted all the same, so a list is taken whole or
  // not at all.
  EXPECT_TRUE(store_->Push(trackingtest::MakeEvent(51856), true, false, false));
}

TEST_F(DomraConfigTest, TheSameTextTwiceIsUnchangedAndSilent) {
  vtotv3::DomraConfigManager& config = Config();
  ASSERT_EQ(config.Apply(R"({"network_send_interval":45})"), 0);
  const std::string before = LogText();
  EXPECT_EQ(config.Apply(R"({"network_send_interval":45})"), Result::kUnchanged);
  // An unchanged text must not add a single log line, so the whole log is compared.
  EXPECT_EQ(LogText(), before);
}

TEST_F(DomraConfigTest, ATextThatDoesNotParseChangesNothing) {
  vtotv3::DomraConfigManager& config = Config();
  ASSERT_EQ(config.Apply(R"({"network_send_interval":45,"max_events_of_one_type":70})"), 0);
  // The raw bytes of the stored file are kept, to show below that a rejected text does not
  // overwrite the last good configuration on disk.
  const std::string file = dir_.Read("gv3/Tracking.bin");
  // Four ways to fail: no JSON at all, valid JSON whose root is not an object, a text cut off in
  // the middle, and 500 nested arrays that are never closed.
  for (const std::string& text : std::vector<std::string>{"not json", "[1,2]", "{\"a\":", std::string(500, '[')}) {
    EXPECT_EQ(config.Apply(text), 1) << text;
    EXPECT_EQ(store_->sendInterval.load(), 45u);
    EXPECT_EQ(store_->maxEventsOfOneType.load(), 70u);
    EXPECT_EQ(dir_.Read("gv3/Tracking.bin"), file);
  }
  EXPECT_NE(LogText().find("[DomraConfigManager]: (!) Corrupt json config received!"), std::string::npos);
  // The emptied text makes the same text count as new again.
  EXPECT_EQ(config.Apply(R"({"network_send_interval":45,"max_events_of_one_type":70})"), 0);
}

TEST_F(DomraConfigTest, TheStoredTextSurvivesARestart) {
  ASSERT_EQ(Config().Apply(R"({"network_send_interval":90,"disabled_events":[7001]})"), 0);
  vtotv3::DomraConfigManager& again = Restart();
  // Building the manager does not read the file. The defaults hold until Load is called, so a
  // restart without it would run with an interval of 30.
  EXPECT_EQ(store_->sendInterval.load(), 30u);
  again.Load();
  EXPECT_EQ(store_->sendInterval.load(), 90u);
  EXPECT_TRUE(again.IsDeactivated(7001));
  // The text comes back character for character, not rebuilt from the parsed values.
  EXPECT_EQ(again.ConfigText(), R"({"network_send_interval":90,"disabled_events":[7001]})");
  // Loading at the next resume again changes nothing.
  again.Load();
  EXPECT_EQ(store_->sendInterval.load(), 90u);
}

TEST_F(DomraConfigTest, ADamagedFileIsReportedAndRemoved) {
  ASSERT_EQ(Config().Apply(R"({"network_send_interval":90})"), 0);
  std::string bytes = dir_.Read("gv3/Tracking.bin");
  // Flips one bit of the last byte and keeps the length, so the damage can only be noticed from
  // the content.
  bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 0x10);
  dir_.Write("gv3/Tracking.bin", bytes);
  Restart().Load();
  EXPECT_FALSE(std::filesystem::exists(PathOf("Tracking.bin")));
  // The damaged 90 is not applied even in part, and the default interval stays.
  EXPECT_EQ(store_->sendInterval.load(), 30u);
  const auto errors = trackingtest::EventsIn(PathOf("Priority.bin"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetIntParameter("error_tracker_id"), 131764u);

  // A record that is no event is damaged too; an empty file is simply no configuration.
  std::vector<std::uint8_t> text = trackingtest::Bytes("garbage");
  // The garbage is stored as a properly written record, so reading the record succeeds and the
  // failure comes from its content.
  ASSERT_TRUE(vtotv3::FileIO::ReplaceStateRecord(PathOf("Tracking.bin"), text).Ok());
  Restart().Load();
  EXPECT_FALSE(std::filesystem::exists(PathOf("Tracking.bin")));
  dir_.Write("gv3/Tracking.bin", "");
  Restart().Load();
  // The total is two: one error for the flipped bit and one for the garbage. The empty file adds
  // none.
  EXPECT_EQ(trackingtest::EventsIn(PathOf("Priority.bin")).size(), 2u);
}

TEST_F(DomraConfigTest, OverlappingAppliesDropTheLaterOne) {
  // Logging slows each apply down enough for two threads to meet; repeat until they do.
  vtotv3::DomraConfigManager& config = Config();
  int busy = 0;
  for (int round = 0; round < 200 && busy == 0; ++round) {
    // A starting gate: each thread adds one and spins until both have arrived, so the two applies
    // begin as close together as possible.
    std::atomic<int> go{0};
    int results[2] = {};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
      // The index t is captured by value because the loop changes it; the rest is captured by
      // reference, which is valid because both threads are joined before the round ends.
      threads[t] = std::thread([&, t] {
        go.fetch_add(1);
        while (go.load() < 2) {
        }
        // Each thread and round gets its own interval: 100 and 101 in round 0, 102 and 103 in
        // round 1. No text is repeated, so kUnchanged cannot hide an overlap.
        results[t] = config.Apply(R"({"network_send_interval":)" + std::to_string(100 + round * 2 + t) + "}");
      });
    }
    for (auto& thread : threads) thread.join();
    const int fours = (results[0] == 4) + (results[1] == 4);
    // 4 is the result of an apply dropped because another was running. Both cannot get it, since
    // one of them must have entered first.
    ASSERT_LE(fours, 1);
    if (fours == 1) {
      busy = 1;
      // With one result being 4, a sum of 4 means that the other apply returned 0.
      EXPECT_EQ(results[0] + results[1], 4) << "the other one applied";
    }
  }
  // Fails if the threads never met in 200 rounds, so the test cannot pass without having seen an
  // overlap.
  EXPECT_EQ(busy, 1);
}

}  // namespace
