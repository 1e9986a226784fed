// The team screen's build from the demo data's layout ("team_profile.bwick" on the demo world's
// sprite banks and text styles), against the GUI loader alone.
//   TeamProfile/Build       the screen queued on the stack and entered: its scene made from the
//                           file, the 102 carousel cards cloned and set up, the slots, grids,
//                           panels and texts bound and filled for a full roster and booster table,
//                           then taken off the stack
//   TeamProfile/LoaderOnly  the anchor: the same GUI file loaded once and its scene made from it
//                           through GUILoader (FindWidget, as the screen's LoadScene does), nothing
//                           bound
//   TeamProfile/BoosterPurchases   1 000 Spring purchases through the screen's buy handler (payment,
//                                  inventory, slot placement and the views' refresh)
//   TeamProfile/DirectPurchases    the anchor: the same 1 000 payments and inventory additions
//                                  through CurrencyManager::Spend and InventoryMgr::AddItem
// Over the fake video driver. The closing figures are the ratios of each pair.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/CharactersManager.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_TeamProfile.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "testkit/RoleFakes.h"
#include "testkit/ScreenHarness.h"
#include "testkit/ShopFixture.h"

namespace {

constexpr const char* kDatabase =
    "<vexildb><MainCharacters>"
    "<Character Name='Vexil' Team='Hero' Type='Speed'/><Character Name='Brusk' Team='Brennacks' Type='Power'/>"
    "<Character Name='Gorran' Team='Dark' Type='Fly'/><Character Name='Lissik' Team='Hero' Type='Fly'/>"
    "<Character Name='Pennit' Team='Brennacks' Type='Speed'/><Character Name='Grumbar' Team='Dark' Type='Power'/>"
    "<Character Name='Umbrax' Team='Dark' Type='Speed'/><Character Name='Cressa' Team='Brennacks' Type='Fly'/>"
    "<Character Name='Torvek' Team='Dark' Type='Power'/></MainCharacters><Boosters>"
    "<Booster Name='Magnet' Activation='Manual' IconButton='Sprites/b/magnet'><Level Multiplier='8'/></Booster>"
    "<Booster Name='Spring' Activation='Auto' IconButton='Sprites/b/spring'/>"
    "<Booster Name='Invincible' Activation='Manual' IconButton='Sprites/b/invincible'/>"
    "<Booster Name='TimeFreeze' Activation='Auto' IconButton='Sprites/b/timefreeze'/>"
    "</Boosters></vexildb>";

const std::filesystem::path kDemo = BREVANE_DEMO_DATA_DIR;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<kiv::MemoryStream> Stream(const std::string& bytes) {
  return std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The demo world's sprite banks and text styles, which the team screen's file names; false when the
// demo data is missing or does not load.
bool LoadDemoLook(GUILoader& loader) {
  const std::string sprites = Read(kDemo / "gui" / "sprites.bwick");
  const std::string widgets = Read(kDemo / "gui" / "widgets.bwick");
  return !sprites.empty() && !widgets.empty() && loader.LoadSprites(Stream(sprites)) &&
         loader.LoadWidgets(Stream(widgets));
}

std::string Layout() { return Read(kDemo / "gui" / "team_profile.bwick"); }

void TeamProfileBuild(benchmark::State& state) {
  testkit::ScreenHarness h;
  ProfileManager profiles;
  profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), true);
  InventoryMgr inventory;
  CharactersManager roster;
  ConsumablesDB table;
  testkit::RecordingHud hud;
  testkit::RecordingBuddies buddies;
  BoosterMgr boosters(hud, buddies);
  PreRenderManager icons;
  pugi::xml_document database;
  database.load_string(kDatabase);
  roster.LoadCharacters(database);
  table.Parse(database);
  if (!LoadDemoLook(h.Gui().loader) || !h.LoadGuiFile("team_profile", Layout())) {
    state.SkipWithError("the layout does not load");
    return;
  }
  std::size_t cards = 0;
  for (auto _ : state) {
    auto team = std::make_shared<GS_TeamProfile>(false);
    h.Screens().QueueScreen(team, 0);
    h.StepScreens(16);
    cards += team->carousel.coverFlow ? team->carousel.coverFlow->GetChildCount() : 0;
    h.Screens().Layer(0).PopTop();
  }
  if (cards != 102 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("the carousel is not built");
  benchmark::DoNotOptimize(cards);
}
BENCHMARK(TeamProfileBuild)->Name("TeamProfile/Build")->Unit(benchmark::kMillisecond);

void TeamProfileLoaderOnly(benchmark::State& state) {
  testkit::ScreenHarness h;
  const std::string file = Layout();
  if (!LoadDemoLook(h.Gui().loader) || file.empty()) {
    state.SkipWithError("the demo data is missing");
    return;
  }
  mirel::Path folder, scene;
  folder.Parse("team_profile", 12);
  scene.Parse("team_profile/default", 20);
  std::size_t made = 0;
  for (auto _ : state) {
    GUILoader& loader = h.Gui().loader;
    loader.LoadFile(folder, Stream(file));
    made += loader.FindWidget(scene) != nullptr ? 1 : 0;
  }
  if (made != static_cast<std::size_t>(state.iterations())) state.SkipWithError("the scene is not made");
  benchmark::DoNotOptimize(made);
}
BENCHMARK(TeamProfileLoaderOnly)->Name("TeamProfile/LoaderOnly")->Unit(benchmark::kMillisecond);

constexpr std::int32_t kPurchases = 1000;
constexpr std::int32_t kSpringPrice = 250;

// The screen's managers with the Spring priced by the shop; purchase: true buys through the screen.
void Purchases(benchmark::State& state, bool throughScreen) {
  testkit::ScreenHarness h;
  ProfileManager profiles;
  profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), true);
  InventoryMgr inventory;
  CharactersManager roster;
  ConsumablesDB table;
  testkit::RecordingHud hud;
  testkit::RecordingBuddies buddies;
  BoosterMgr boosters(hud, buddies);
  PreRenderManager icons;
  pugi::xml_document database;
  database.load_string(kDatabase);
  roster.LoadCharacters(database);
  table.Parse(database);
  testkit::ShopFixture shop;
  shop.Load({{"BoosterItem", "Booster_Spring", std::to_string(kSpringPrice)}});
  boosters.RefreshPrices();
  if (!LoadDemoLook(h.Gui().loader) || !h.LoadGuiFile("team_profile", Layout())) {
    state.SkipWithError("the layout does not load");
    return;
  }
  auto team = std::make_shared<GS_TeamProfile>(false);
  h.Screens().QueueScreen(team, 0);
  h.StepScreens(16);
  std::size_t spring = 0;
  while (spring < team->boosterCards.size() && team->boosterCards[spring].type != 1) ++spring;
  if (spring == team->boosterCards.size()) {
    state.SkipWithError("no Spring card");
    return;
  }
  team->OnBoosterCard(std::to_string(spring));
  CurrencyManager& currencies = *CurrencyManager::Instance();
  std::int64_t bought = 0;
  for (auto _ : state) {
    state.PauseTiming();
    currencies.SetAmount(CurrencyManager::kSoftCurrency, kPurchases * kSpringPrice, 0);
    inventory.Clear();
    state.ResumeTiming();
    for (std::int32_t i = 0; i < kPurchases; ++i) {
      if (throughScreen) {
        team->OnBoosterBuy();
      } else if (currencies.Spend(CurrencyManager::kSoftCurrency, kSpringPrice, 7, false) == 0) {
        inventory.AddItem(ItemBooster(1));
      }
    }
    bought += inventory.GetItemCount(ItemBooster(1));
  }
  if (bought != static_cast<std::int64_t>(kPurchases) * state.iterations()) state.SkipWithError("purchases missing");
  benchmark::DoNotOptimize(bought);
}

void TeamProfileBoosterPurchases(benchmark::State& state) { Purchases(state, true); }
void TeamProfileDirectPurchases(benchmark::State& state) { Purchases(state, false); }
BENCHMARK(TeamProfileBoosterPurchases)->Name("TeamProfile/BoosterPurchases")->Unit(benchmark::kMillisecond);
BENCHMARK(TeamProfileDirectPurchases)->Name("TeamProfile/DirectPurchases")->Unit(benchmark::kMillisecond);

}  // namespace
