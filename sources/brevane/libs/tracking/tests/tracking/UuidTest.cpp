// UUID texts and install ids: the version-4 form of every draw, no repeats (also across threads),
// the five tries before the fallback text, a seeded generator that repeats, and the install-id range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tracking/Uuid.h"

namespace {

using vtotv3::Uuid;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

TEST(TrackingUuidTest, DrawsAreLowerCaseVersionFourTextsWithoutRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::string text = Uuid::Generate();
    ASSERT_EQ(text.size(), 36u) << text;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (at == 8 || at == 13 || at == 18 || at == 23) {
        ASSERT_EQ(text[at], '-') << text;
      } else {
        ASSERT_TRUE(IsLowerHex(text[at])) << text;
      }
    }
    ASSERT_EQ(text[14], '4') << text;
    ASSERT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    ASSERT_TRUE(seen.insert(text).second) << "repeated: " << text;
  }
}

TEST(TrackingUuidTest, ThreadsDrawUnderOneLockWithoutRepeats) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::vector<std::string>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kEach; ++i) drawn[t].push_back(Uuid::Generate());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& texts : drawn) all.insert(texts.begin(), texts.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(TrackingUuidTest, ASourceWithoutTheFormIsTriedFiveTimesThenFails) {
  struct Case {
    std::vector<std::string> texts;  // what the source gives, in turn (the last one repeats)
    std::string expected;
    int tries;
  };
  const std::string good = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const Case cases[] = {
      {{"not-a-uuid"}, Uuid::kFailedText, 5},
      {{""}, Uuid::kFailedText, 5},
      {{"0f8fad5b-d9cb-469f-a165-70867728950"}, Uuid::kFailedText, 5},
      {{"x", "y", good}, good, 3},
      {{"1", "2", "3", "4", good}, good, 5},
      {{"1", "2", "3", "4", "5", good}, Uuid::kFailedText, 5},
      {{"0F8FAD5B-D9CB-469F-A165-70867728950E"}, "0F8FAD5B-D9CB-469F-A165-70867728950E", 1},
  };
  for (const Case& c : cases) {
    int tries = 0;
    const std::string text = Uuid::Generate([&] {
      const std::string& given = c.texts[std::min<std::size_t>(tries, c.texts.size() - 1)];
      ++tries;
      return given;
    });
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(tries, c.tries) << c.expected;
  }
  EXPECT_EQ(std::string(Uuid::kFailedText), "FAILED-TO-GENERATE");
}

TEST(TrackingUuidTest, ASeededGeneratorRepeatsItsDraws) {
  Uuid::Seed(20240601);
  const std::string first = Uuid::Generate();
  const std::string second = Uuid::Generate();
  Uuid::Seed(20240601);
  EXPECT_EQ(Uuid::Generate(), first);
  EXPECT_EQ(Uuid::Generate(), second);
  EXPECT_NE(first, second);
}

TEST(TrackingUuidTest, InstallIdsLieInOneToAMillion) {
  std::uint32_t lowest = 1000000;
  std::uint32_t highest = 1;
  for (std::uint32_t seed : {1u, 2u, 4000000000u}) {
    Uuid::SeedInstallIds(seed);
    for (int i = 0; i < 20000; ++i) {
      const std::uint32_t id = Uuid::DrawInstallId();
      ASSERT_GE(id, 1u);
      ASSERT_LE(id, 1000000u);
      lowest = std::min(lowest, id);
      highest = std::max(highest, id);
    }
  }
  // Uniform over the whole range: 60 000 draws reach near both ends.
  EXPECT_LT(lowest, 1000u);
  EXPECT_GT(highest, 999000u);
  Uuid::SeedInstallIds(77);
  const std::uint32_t a = Uuid::DrawInstallId();
  Uuid::SeedInstallIds(77);
  EXPECT_EQ(Uuid::DrawInstallId(), a);
}

}  // namespace
