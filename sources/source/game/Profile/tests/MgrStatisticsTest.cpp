// The run statistics: amounts add to their kind, and the metres passed (11) follow the start offset
// (9) and the runner's position (10) whichever of the two changes.
#include <gtest/gtest.h>

#include "Profile/MgrStatistics.h"

namespace {

// A run figure is set by resetting its entry and adding the value, as the game does.
void Set(MgrStatistics& stats, std::int32_t kind, float value) {
  stats.ResetStat(kind);
  stats.AddStat(kind, value);
}

TEST(MgrStatisticsTest, TheMetresPassedAreThePositionPastTheStartOffset) {
  struct Step {
    std::int32_t kind;
    float value;
    float metres;
  };
  MgrStatistics stats;
  const Step steps[] = {
      {MgrStatistics::kStartOffset, 24.0f, 0.0f},  // set once at the start
      {MgrStatistics::kRunPosition, 6.0f, 0.0f},   // not yet past it: nothing
      {MgrStatistics::kRunPosition, 30.5f, 6.5f},   {MgrStatistics::kRunPosition, 124.0f, 100.0f},
      {MgrStatistics::kRunPosition, 20.0f, 100.0f},  // back behind the offset: the metres stay
      {MgrStatistics::kStartOffset, 10.0f, 10.0f},   // a new offset counts from the position held
  };
  for (const Step& step : steps) {
    Set(stats, step.kind, step.value);
    EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kDistance), step.metres) << step.kind << " " << step.value;
  }
  // Other kinds leave the metres alone.
  stats.AddStat(0, 5.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(MgrStatistics::kDistance), 10.0f);
  EXPECT_FLOAT_EQ(stats.GetStat(0), 5.0f);
}

}  // namespace
