// 10 000 pointcuts fired at a manager holding 200 campaigns, each campaign listening to one name of
// its own; a quarter of the pointcuts name a campaign, which is then held back by its impression
// limit after its first fire. The events and log records go to a sink that drops them. Against it,
// the same 10 000 names matched against the 200 campaign names in a plain std::vector loop. The
// ratio is what the evaluation (its log record, the campaign lock, the checks of a matched
// campaign) costs over finding the campaigns by name.
#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crm/CrmManager.h"
#include "crm/CrmTracking.h"

namespace {

constexpr int kCampaigns = 200;
constexpr int kPointcuts = 10'000;

std::string CampaignName(int i) { return "pointcut_" + std::to_string(i); }

// Every fourth pointcut names a campaign; the others name none.
std::vector<std::string> FiredNames() {
  std::vector<std::string> names;
  names.reserve(kPointcuts);
  for (int i = 0; i < kPointcuts; ++i) names.push_back(CampaignName(i % 4 == 0 ? (i / 4) % kCampaigns : 1000 + i));
  return names;
}

Json::Value Configuration() {
  Json::Value configuration(Json::objectValue);
  Json::Value& campaigns = configuration["pointcut_actions"];
  for (int i = 0; i < kCampaigns; ++i) {
    Json::Value campaign(Json::objectValue);
    campaign["id"] = i;
    campaign["priority"] = i % 7;
    campaign["priority_group"] = "no_prio_group";
    campaign["frequency"] = 1;
    campaign["type"] = "launch_store";
    Json::Value limit(Json::objectValue);
    limit["max"] = 1;
    limit["interval"] = 86400;
    campaign["limit"].append(limit);
    Json::Value pointcut(Json::objectValue);
    pointcut["name"] = CampaignName(i);
    pointcut["conditions"].append("level > 2");
    campaign["pointcuts"].append(pointcut);
    campaigns.append(campaign);
  }
  return configuration;
}

void BM_CrmTrigger(benchmark::State& state) {
  SetCrmEventSink([](const std::shared_ptr<vtotv3::Event>&) { return 1; });
  const std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
  manager->clock = [] { return 1'700'000'000u; };
  if (manager->Initialize(Configuration(), false) != 0) state.SkipWithError("the configuration was refused");
  const std::vector<std::string> names = FiredNames();
  Json::Value arguments(Json::objectValue);
  arguments["level"] = 3;
  std::int64_t fired = 0;
  for (auto _ : state) {
    for (const std::string& name : names) {
      bool any = false;
      manager->Trigger(name, any, true, arguments, 0);
      fired += any ? 1 : 0;
    }
    manager->Update();
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * kPointcuts);
  SetCrmEventSink(nullptr);
}
BENCHMARK(BM_CrmTrigger)->Unit(benchmark::kMillisecond);

void BM_PlainNameLoop(benchmark::State& state) {
  std::vector<std::string> campaigns;
  for (int i = 0; i < kCampaigns; ++i) campaigns.push_back(CampaignName(i));
  const std::vector<std::string> names = FiredNames();
  std::int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& name : names)
      for (const std::string& campaign : campaigns) matched += campaign == name ? 1 : 0;
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(state.iterations() * kPointcuts);
}
BENCHMARK(BM_PlainNameLoop)->Unit(benchmark::kMillisecond);

}  // namespace
