// The result screens of finished runs, entered and counted to their end one after the other, against
// the same grants and folds made by direct calls.
//   ResultScreen/EnterAndCount  1 000 result screens on a real screen stack: each queued and
//                               entered (the run judged, the mission's reward pack rolled and
//                               granted, the statistics folded, the layout's rows and star rows
//                               built), its entries played and its rows counted to their values in
//                               frames of a second, then closed and popped
//   ResultScreen/DirectCalls    the anchor: the same 1 000 rolls, grants and folds by direct calls
// The layout comes from the shared result screen writer; the GUI is updated but not drawn. The
// closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <memory>
#include <vector>

#include "GameLevel/RunScreens.h"
#include "GameStates/GS_ResultScreen.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Rewards/RewardPack.h"
#include "Rewards/RewardsManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

constexpr int kScreens = 1000;

// Mission 1 with two star goals and a reward pack of two soft-currency rewards; the run's
// statistics as a finished run leaves them.
struct Run {
  Run() {
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
    data.Level({{"index", "1"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}, {"reward_pack", "pack_1"}},
               {{{"type", "Collect"}, {"n", "10"}}, {{"type", "Distance"}, {"n", "100"}}});
    pugi::xml_document levels;
    levels.load_string(data.Text().c_str());
    missions.LoadLevelData(levels);
    missions.ResetProgress();
    missions.SetCurrentMission(1);
    missions.SetMissionStars(1, 3);
    pugi::xml_document packs;
    packs.load_string(
        "<rewards><packs><pack name=\"pack_1\"><items>"
        "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"100\"/>"
        "<item logic=\"Value\" type=\"SoftCurrency\" amount=\"50\"/>"
        "</items></pack></packs></rewards>");
    rewards.LoadXml(packs);
    stats.AddStat(MgrStatistics::kLevelEnd, 2.0f);
    stats.AddStat(MgrStatistics::kRingsCollected, 30.0f);
    stats.AddStat(MgrStatistics::kEnemies, 7.0f);
    stats.AddStat(MgrStatistics::kDistance, 250.0f);
    inventory.GetRunInfo().bonusLevelRings.amount = 20;
  }
  CurrencyManager currencies;
  MgrStatistics stats{true};
  MissionManager missions;
  InventoryMgr inventory;
  NullRunScreens screens;
  RewardsManager rewards{screens};
};

bool Counted(const GS_ResultScreen& screen) {
  for (const auto& item : screen.grindItems)
    if (item->state != UResultScreenGrindItem::kDone) return false;
  for (const auto& item : screen.rewardItems)
    if (item->state != UResultScreenGrindItem::kDone && item->root && item->root->IsVisible()) return false;
  return !screen.grindItems.empty();
}

void ResultScreen_EnterAndCount(benchmark::State& state) {
  testkit::ScreenHarness h;
  testkit::ResultScreenLayout layout;
  layout.style.unit = 0.5;
  layout.goals.style = layout.style;
  h.LoadGuiFile("result_screen", testkit::ResultScreenFile(layout));
  Run run;
  std::int64_t counted = 0;
  for (auto _ : state) {
    for (int i = 0; i < kScreens; ++i) {
      auto screen = std::make_shared<GS_ResultScreen>(false);
      h.Screens().QueueScreen(screen, 0);
      // Entered, its entries played; the rows start counting; they count to their values.
      h.Frames(3, 1000);
      counted += Counted(*screen) ? 1 : 0;
      screen->RequestClose();
      h.Frame(16);
    }
  }
  state.counters["counted_share"] = static_cast<double>(counted) / (static_cast<double>(state.iterations()) * kScreens);
}
BENCHMARK(ResultScreen_EnterAndCount)->Name("ResultScreen/EnterAndCount")->Unit(benchmark::kMillisecond);

void ResultScreen_DirectCalls(benchmark::State& state) {
  Run run;
  std::int64_t granted = 0;
  const RewardPack* pack = run.rewards.FindPack(kiv::String("pack_1"));
  for (auto _ : state) {
    for (int i = 0; i < kScreens; ++i) {
      std::vector<RewardData> rewards;
      RewardLogic::RollAll(pack->logics, rewards, false);
      RewardData::Grant(rewards);
      run.stats.FoldRunIntoTotals();
      granted += static_cast<std::int64_t>(rewards.size());
    }
  }
  state.counters["rewards_per_run"] =
      static_cast<double>(granted) / (static_cast<double>(state.iterations()) * kScreens);
}
BENCHMARK(ResultScreen_DirectCalls)->Name("ResultScreen/DirectCalls")->Unit(benchmark::kMillisecond);

}  // namespace
