// Queued customer-care gifts of 10 rings each (1 000, and 10 for the test command's smoke run),
// granted by the lobby's gift processing (CCGiftSave::Process once per gift, every gift pop-up
// answered at once), against granting the same entries by direct calls.
//   BM_GiftSaveProcess   each gift checked, granted (CCGift::Apply: its rings earned, its id
//                        recorded), the profile and the local settings written, then its message
//                        taken out of the inbox and the inbox written; the cloud save after the
//                        last one
//   BM_DirectEarn        the anchor: CurrencyManager::Earn of the same 1 000 amounts, nothing
//                        written
// The figure to read is the ratio: the processing pays three atomic file writes per gift, which is
// what keeps a gift granted exactly once across a kill.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "GameModes/PopUpGate.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/InboxMessages.h"
#include "Inbox/InboxMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "testkit/RoleFakes.h"

namespace {

constexpr std::int32_t kRings = 10;

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/gift_save_bench_XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "/tmp";
    saved_ = kiv::PlatformConfig::Instance().documents;
    kiv::PlatformConfig::Instance().documents = path_;
    ios::ResetPlatformQueryCache();
    previous_ = ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 40; });
  }
  ~Folder() {
    ios::SetFreeDiskSpaceProvider(previous_);
    kiv::PlatformConfig::Instance().documents = saved_;
    ios::ResetPlatformQueryCache();
    std::filesystem::remove_all(path_);
  }

 private:
  std::string path_;
  std::string saved_;
  ios::FreeDiskSpaceProvider previous_;
};

// The profile, the inbox with the gifts stored and pending, the configuration applied and the
// tutorial done, as the lobby finds them.
struct Lobby {
  explicit Lobby(int gifts) {
    profiles.Load(nullptr);
    profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String(CCGiftSave::kTutorialChapter), true);
    config.appliedOnce = true;
    store.Init();
    for (int i = 0; i < gifts; ++i) {
      auto gift = std::make_shared<CCGift>();
      gift->id = kiv::String::Format("cc_gift_%d", i);
      gift->source = CCGift::kCustomerCare;
      gift->entries = {{CCGift::kSoftCurrency, kRings, kiv::String("soft")}};
      store.Add(gift);
      profiles.GetLocalSettings()->AddPendingGift(gift->id, gift);
    }
    store.Save();
  }
  std::int64_t Rings() { return profiles.GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency); }

  ProfileManager profiles;
  InboxMessages store;
  InboxMgr inbox;
  CrmConfigMgr config;
  PopUpGate gate;
  testkit::RecordingScreens screens;
  testkit::RecordingTime time;
};

void BM_GiftSaveProcess(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder;
    auto lobby = std::make_unique<Lobby>(count);
    CCGiftSave gifts(lobby->screens, lobby->time);
    state.ResumeTiming();
    while (lobby->profiles.GetLocalSettings()->PendingGiftCount() > 0) gifts.Process();
    state.PauseTiming();
    if (lobby->Rings() != std::int64_t{count} * kRings) state.SkipWithError("the gifts were not granted once each");
    lobby.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GiftSaveProcess)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectEarn(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CurrencyManager currencies;
    for (int i = 0; i < count; ++i) currencies.Earn(CurrencyManager::kSoftCurrency, kRings, 0);
    benchmark::DoNotOptimize(currencies.GetAmount(CurrencyManager::kSoftCurrency));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DirectEarn)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
