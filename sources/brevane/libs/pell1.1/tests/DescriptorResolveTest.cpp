// Sound resolution with an engine clock the test drives and a seeded descriptor generator:
// cooldowns by plays and by time, probabilities, playlists, random choice with its penalty window,
// members unavailable on this device or patch level.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "pell_clock.h"
#include "pell_descriptor_pack.h"
#include "pell_descriptor_random.h"
#include "testkit/DescriptorPackWriter.h"
#include "testkit/PellEngine.h"
#include "testkit/TempDir.h"

namespace {

using pell::DescriptorPack;

class TestClock {
 public:
  TestClock() { pell::PellSetClock(&Read, this); }
  ~TestClock() { pell::PellSetClock(nullptr, nullptr); }
  double seconds = 100.0;

 private:
  static double Read(void* self) { return static_cast<TestClock*>(self)->seconds; }
};

struct SoundSpec {
  std::int32_t uid;
  std::vector<std::int32_t> children;
  std::vector<std::int32_t> waves;
  std::vector<std::pair<int, std::string>> rules;  // more fields (index, value)
};

enum Field {
  kChildren,
  kWaves,
  kPlaylistType,
  kCooldown,
  kMaxCooldown,
  kCooldownType,
  kPenalty,
  kProbability,
  kArchive,
  kMinDeviceLevel
};

std::string Num(float v) { return testkit::DescriptorPackWriter::CompactFloat(v); }

// A pack with the given sounds over waves 1..5; `api` decides whether archive levels count.
std::string Pack(const std::vector<SoundSpec>& sounds, const std::string& api = "1.2.0") {
  testkit::DescriptorPackWriter w;
  const int sound = w.AddType(
      "sound",
      {{"children", 9, "array link", ""},
       {"waves", 9, "array link", ""},
       {"playlisttype", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"random", "playlist", "playlistrandom"})},
       {"cooldown", 14, "num", ""},
       {"maxcooldown", 14, "num", ""},
       {"cooldowntype", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"time", "plays"})},
       {"penalty", 14, "num", ""},
       {"probability", 14, "num", ""},
       {"archive", 14, "num", ""},
       {"mindevicelevel", 14, "num", ""}});
  const int wave = w.AddType("wave", {});
  w.AddType("group", {});
  w.AddType("bank", {});
  const int config = w.AddType("config", {{"apiversion", 12, "string", ""}});
  w.AddItem(900, -1, config, {{0, testkit::DescriptorPackWriter::Text(api)}});
  for (std::int32_t uid = 1; uid <= 5; ++uid) w.AddItem(uid, -1, wave, {});
  for (const SoundSpec& s : sounds) {
    std::vector<std::pair<int, std::string>> fields = s.rules;
    if (!s.children.empty()) fields.push_back({kChildren, testkit::DescriptorPackWriter::Links(s.children)});
    if (!s.waves.empty()) fields.push_back({kWaves, testkit::DescriptorPackWriter::Links(s.waves)});
    w.AddItem(s.uid, -1, sound, fields);
  }
  w.AddNameTable("config", {{"config", 900}});
  w.AddNameTable("default", {});
  w.AddNameTable("master", {});
  w.AddNameTable("sounds", {});
  return w.Bytes();
}

struct Loaded {
  testkit::TempDir dir;
  DescriptorPack pack;
  Loaded(const std::string& bytes, std::int32_t deviceLevel = 4) {
    const std::string path = dir.Str() + "/p.pelldata";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(pack.LoadPack(path.c_str(), deviceLevel), 0);
  }
  // The wave each of `n` triggers gives (-1 when the sound does not play).
  std::vector<std::int32_t> Trigger(std::int32_t uid, int n) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) {
      std::int32_t wave = -2, holder = -2;
      const std::int32_t result = pack.Resolve(pack.GetSoundPosition(uid), &wave, &holder);
      EXPECT_TRUE(result == 0 || result == pell::kDescriptorNotNow) << std::hex << result;
      out.push_back(wave);
    }
    return out;
  }
};

TEST(DescriptorResolve, CooldownsByPlaysAndByTime) {
  TestClock clock;  // before the engine, whose start time it gives
  testkit::FreshPellEngine harness;
  pell::DescriptorRandom::Seed(1, 2);
  const std::string plays = testkit::DescriptorPackWriter::Varint(1);
  Loaded l(Pack({{10, {}, {1}, {{kCooldown, Num(2)}, {kMaxCooldown, Num(2)}, {kCooldownType, plays}}},
                 {11, {}, {2}, {{kCooldown, Num(1)}, {kCooldownType, plays}}},
                 {12, {}, {3}, {{kCooldownType, plays}}},
                 {13, {}, {4}, {{kCooldown, Num(1)}, {kMaxCooldown, Num(1)}}}}));
  EXPECT_EQ(l.Trigger(10, 6), (std::vector<std::int32_t>{1, -1, 1, -1, 1, -1}));
  EXPECT_EQ(l.Trigger(11, 3), (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(l.Trigger(12, 3), (std::vector<std::int32_t>{3, 3, 3}));
  // Time: a second after a play it may play again, not before.
  EXPECT_EQ(l.Trigger(13, 1), (std::vector<std::int32_t>{4}));
  clock.seconds += 0.9;
  EXPECT_EQ(l.Trigger(13, 1), (std::vector<std::int32_t>{-1}));
  clock.seconds += 0.2;
  EXPECT_EQ(l.Trigger(13, 1), (std::vector<std::int32_t>{4}));
}

TEST(DescriptorResolve, ProbabilitiesZeroAndHundred) {
  testkit::FreshPellEngine harness;
  Loaded l(Pack({{10, {}, {1}, {{kProbability, testkit::DescriptorPackWriter::Compact(0, 0)}}}, {11, {}, {2}, {}}}));
  pell::DescriptorRandom::Seed(5, 6);
  EXPECT_EQ(l.Trigger(10, 5), (std::vector<std::int32_t>(5, -1)));
  // Probability 100 (the default) draws nothing from the generator.
  pell::DescriptorRandom::Seed(5, 6);
  const std::uint32_t first = pell::DescriptorRandom::Next();
  pell::DescriptorRandom::Seed(5, 6);
  EXPECT_EQ(l.Trigger(11, 3), (std::vector<std::int32_t>{2, 2, 2}));
  EXPECT_EQ(pell::DescriptorRandom::Next(), first);
}

TEST(DescriptorResolve, PlaylistsAndRandomChoice) {
  testkit::FreshPellEngine harness;
  pell::DescriptorRandom::Seed(12345, 678);
  const std::string playlist = testkit::DescriptorPackWriter::Varint(1),
                    fromRandom = testkit::DescriptorPackWriter::Varint(2);
  Loaded l(Pack({{10, {}, {1, 2, 3}, {{kPlaylistType, playlist}}},
                 {11, {}, {1, 2, 3}, {{kPlaylistType, fromRandom}}},
                 {12, {}, {1, 2, 3}, {{kPenalty, testkit::DescriptorPackWriter::Compact(0, 0)}}},
                 {13, {}, {1, 2, 3}, {}},
                 {14, {}, {1, 2, 3}, {{kPenalty, testkit::DescriptorPackWriter::Compact(2, 0)}}}}));
  EXPECT_EQ(l.Trigger(10, 7), (std::vector<std::int32_t>{1, 2, 3, 1, 2, 3, 1}));
  const auto shifted = l.Trigger(11, 6);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(shifted[i], shifted[i - 1] % 3 + 1) << i;  // in order from a random start
  // Penalty 0: draws are independent, so some member repeats at once.
  const auto independent = l.Trigger(12, 60);
  int repeats = 0;
  for (int i = 1; i < 60; ++i) repeats += independent[i] == independent[i - 1];
  EXPECT_GT(repeats, 0);
  // Penalty 1 (the default): never the member just played.
  const auto penalty1 = l.Trigger(13, 60);
  for (int i = 1; i < 60; ++i) ASSERT_NE(penalty1[i], penalty1[i - 1]) << i;
  // Penalty 2 over three: a fixed cycle after the first three.
  const auto cycle = l.Trigger(14, 12);
  EXPECT_EQ(std::set<std::int32_t>(cycle.begin(), cycle.begin() + 3), (std::set<std::int32_t>{1, 2, 3}));
  for (int i = 3; i < 12; ++i) EXPECT_EQ(cycle[i], cycle[i - 3]) << i;
}

TEST(DescriptorResolve, UnavailableMembersAndPatchLevels) {
  testkit::FreshPellEngine harness;
  pell::DescriptorRandom::Seed(9, 9);
  {
    // The only child needs a higher device level.
    Loaded l(
        Pack({{20, {}, {1}, {{kMinDeviceLevel, testkit::DescriptorPackWriter::Compact(3, 0)}}}, {21, {20}, {}, {}}}),
        1);
    std::int32_t wave = 0, holder = 0;
    EXPECT_EQ(l.pack.Resolve(l.pack.GetSoundPosition(21), &wave, &holder), pell::kDescriptorDeviceTooLow);
  }
  // A versioned pack: the child of archive level 2 plays once the patch level reaches 2.
  Loaded l(Pack({{20, {}, {1}, {{kArchive, testkit::DescriptorPackWriter::Compact(2, 0)}}},
                 {22, {}, {2}, {{kArchive, testkit::DescriptorPackWriter::Compact(1, 0)}}},
                 {21,
                  {20, 22},
                  {},
                  {{kArchive, testkit::DescriptorPackWriter::Compact(1, 0)},
                   {kPenalty, testkit::DescriptorPackWriter::Compact(0, 0)}}}},
                "1.3.0"));
  ASSERT_TRUE(l.pack.IsVersioned());
  EXPECT_EQ(l.Trigger(21, 10), (std::vector<std::int32_t>(10, 2)));  // 20 is blocked
  l.pack.SetPatchLevel(2);
  const auto after = l.Trigger(21, 30);
  EXPECT_EQ(std::set<std::int32_t>(after.begin(), after.end()), (std::set<std::int32_t>{1, 2}));
  std::int32_t wave = 0, holder = 0;
  EXPECT_EQ(l.pack.Resolve(l.pack.GetSoundPosition(20), &wave, &holder), 0);
  EXPECT_EQ(holder, 20);
}

}  // namespace
