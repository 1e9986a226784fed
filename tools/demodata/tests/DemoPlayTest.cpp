// The program's own start on the demo data, headless and in the process: the splash starts the
// managers, the start-up screens lead to the loading screen of the demo level, the gameplay screen
// runs it, the character runs along x, and a touch of the events file on the HUD's action sensor
// makes it jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilitySpring.h"
#include "DemoLevel.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameStates/GS_GamePlay.h"
#include "KivSystem/System.h"
#include "Screens/ScreenManager.h"
#include "Profile/MgrStatistics.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "host/EglDisplay.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/EventsFile.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "DemoAssets.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// The README's course run: touches at 402, 527 and 927 and this many frames reach the gap. The
// level's loading screen runs its 18 steps one per frame: the run starts 17 frames after it would
// with the whole load in one frame.
constexpr int kReadmeCourseFrames = 1500;

// What one frame of the run showed of the level.
struct Seen {
  int frame = 0;
  bool gameplay = false;
  bool character = false;
  float x = 0, z = 0;
  std::string ability;
  // The jump panel's launches the character took by this frame.
  int launches = 0;
  // When the counter is read: the rings held (run statistic 0), whether the HUD's rings counter is
  // shown, and which of its pixels show glyphs in the HUD's text colour.
  int rings = 0;
  bool counterShown = false;
  // A pause menu is open.
  bool paused = false;
  // The animation state sets are loaded.
  bool stateSets = false;
  std::vector<bool> counterGlyphs;
  // The HUD's metres label.
  std::string metres;
};

// What the HUD shows of the distance run this frame.
void ReadDistance(Seen& s) {
  GameLevel* level = GameLevel::Current();
  auto* gui = level ? static_cast<GameModeGUI*>(level->GetGameModeGui()) : nullptr;
  const GameModeGUIBase* hud = gui ? kiv::Cast<GameModeGUIBase>(gui) : nullptr;
  if (!hud) return;
  if (const LabelWidget* label = hud->missionProgress.meters.get()) s.metres = std::string(label->GetText().View());
}

// The HUD's rings counter as this frame drew it (the main framebuffer, read back).
void ReadCounter(Seen& s) {
  GameLevel* level = GameLevel::Current();
  auto* gui = level ? static_cast<GameModeGUI*>(level->GetGameModeGui()) : nullptr;
  const GameModeGUIBase* hud = gui ? kiv::Cast<GameModeGUIBase>(gui) : nullptr;
  if (const MgrStatistics* stats = MgrStatistics::Instance()) s.rings = static_cast<int>(stats->GetStat(0));
  const LabelWidget* label = hud ? hud->ringsCounter.value.get() : nullptr;
  const GUIManager* manager = GUIManager::Instance();
  auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
  if (!label || !manager || !display) return;
  s.counterShown = label->IsVisible() && label->IsOnScreen() && hud->GetRoot()->IsVisible();
  const Vec2 at = label->GetGlobalPosition() * manager->pixelScale;
  const Vec2 size = label->GetSize() * manager->pixelScale;
  const kiv::SizeU32 screen = display->GetSize();
  const auto x0 = static_cast<std::uint32_t>(std::max(0.0f, at.x));
  const auto w = static_cast<std::uint32_t>(std::clamp(size.x, 0.0f, static_cast<float>(screen.width - x0)));
  const auto top = static_cast<std::uint32_t>(std::max(0.0f, at.y));
  const auto h = static_cast<std::uint32_t>(std::clamp(size.y, 0.0f, static_cast<float>(screen.height - top)));
  if (w == 0 || h == 0) return;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->SetFramebuffer(display->GetMainFramebuffer());
  // GL rows count from the bottom.
  kiv::video::Driver::Instance()->ReadPixels(kiv::SizeU32{x0, screen.height - top - h}, kiv::SizeU32{w, h},
                                             pixels.data());
  s.counterGlyphs.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < s.counterGlyphs.size(); ++i) {
    const std::uint8_t* p = &pixels[i * 4];
    bool text = true;
    for (int c = 0; c < 3; ++c) text = text && std::abs(p[c] - demodata::kHudTextColour[c] * 255.0f) < 40.0f;
    s.counterGlyphs[i] = text;
  }
}

class GlDemoPlay : public testkit::TempDirTest {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
  GlDemoPlay() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = fs::current_path();
    fs::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DEMO_DATA_DIR;
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    // The game runs in the shared demo folder: its preferences (the user defaults) and caches stay
    // in this test's own folder, out of the data and of other tests running at the same time.
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "preferences").string();
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
    kiv::video::TechniqueCache::Destroy();
  }
  ~GlDemoPlay() override {
    kiv::StreamManager::Destroy();
    fs::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  // Runs the program for frames headless with the events, recording each frame.
  std::vector<Seen> Run(int frames, const std::string& events, bool readCounter = false) {
    app::GameRunOptions options;
    options.frames = frames;
    // The demo level named as on the command line: the start-up screens lead into its run.
    options.parameters = {{"level", "demo.bmirel"}};
    options.width = 320;
    options.height = 180;
    options.events = host::EventsFile::Parse(events);
    EXPECT_TRUE(options.events.ok);
    std::vector<Seen> seen;
    options.makeGame = [&seen, readCounter](kiv::FrameTimer::Clock clock) {
      class Recorder : public Game {
       public:
        Recorder(kiv::FrameTimer::Clock clock, std::vector<Seen>* seen, bool readCounter)
            : Game(std::move(clock)), seen_(seen), readCounter_(readCounter) {}
        void Update() override {
          Game::Update();
          Seen s;
          s.frame = static_cast<int>(seen_->size());
          s.gameplay = GS_GamePlay::Instance() != nullptr;
          // A launch of the jump panel starts the character's spring flight of the panel's kind.
          const MgrCharacterMain* manager = MgrCharacterMain::Instance();
          const Character* character = manager ? manager->character.get() : nullptr;
          const auto* spring = character && character->abilities
                                   ? kiv::Cast<AbilitySpring>(character->abilities->GetActiveAbility())
                                   : nullptr;
          const bool panelFlight = spring && spring->parameters.mode == AbilitySpring::kJumpPanel;
          if (panelFlight && !inPanelFlight_) ++launches_;
          inPanelFlight_ = panelFlight;
          s.launches = launches_;
          s.stateSets = StateSetLibrary::Instance() != nullptr;
          if (const ScreenManager* screens = ScreenManager::Instance()) s.paused = screens->FindScreen(6, 0) != nullptr;
          const MgrCharacterMain* characters = MgrCharacterMain::Instance();
          if (characters && characters->character) {
            Character& runner = *characters->character;
            s.character = true;
            s.x = runner.Entity::GetPosition()[0];
            s.z = runner.Entity::GetPosition()[2];
            const Ability* active = runner.abilities->GetActiveAbility();
            s.ability = active ? active->GetTypeName() : "none";
          }
          if (readCounter_ && s.gameplay) ReadCounter(s);
          if (s.gameplay) ReadDistance(s);
          seen_->push_back(s);
        }

       private:
        std::vector<Seen>* seen_;
        bool readCounter_ = false;
        bool inPanelFlight_ = false;
        int launches_ = 0;
      };
      return std::unique_ptr<Game>(std::make_unique<Recorder>(std::move(clock), &seen, readCounter));
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    return seen;
  }

  kiv::PlatformConfig saved_;
  fs::path previous_;
};

TEST_F(GlDemoPlay, TheStartLeadsToTheDemoLevelWhoseCharacterRunsAndJumpsOnATouch) {
  testkit::LogCapture log;
  // A tap at the screen's middle at frame 150, well after the level is running.
  const std::vector<Seen> seen = Run(240, "150 touch began 7 160 90\n152 touch ended 7 160 90\n");
  ASSERT_EQ(seen.size(), 240u);
  EXPECT_EQ(log.Count("[Game] managers ready"), 1u);
  EXPECT_EQ(log.Count("[GS_Loading] the scene 'demo.bmirel' is loaded"), 1u);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;

  const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.gameplay && s.character; });
  ASSERT_NE(first, seen.end()) << "the gameplay screen never ran the demo level";
  // The loading steps made the state sets from the demo's "states" file; the shutdown deleted them.
  EXPECT_TRUE(first->stateSets);
  EXPECT_EQ(log.Count("[StepAnimsLoad]"), 0u);
  EXPECT_EQ(StateSetLibrary::Instance(), nullptr);
  // The character runs: its x grows over the frames before the touch.
  const Seen& before = seen[149];
  ASSERT_TRUE(before.character);
  EXPECT_GT(before.x, first->x + 1.0f);
  // No jump before the touch; one after it.
  auto jumped = [](const Seen& s) { return s.ability == "AbilityJump"; };
  EXPECT_TRUE(std::none_of(first, seen.begin() + 150, jumped));
  EXPECT_TRUE(std::any_of(seen.begin() + 150, seen.begin() + 180, jumped));
}

// The course played on by the program's own headless run: two touches jump the enemies, the dash
// ring rides, a touch on the jump panel while it waits gives the successful launch, the rail rides,
// the jump spring throws the runner up and it lands running, and the gap at the end takes the
// runner. The frames are the simulated clock's (60 a second).
TEST_F(GlDemoPlay, TheRunPassesTheGimmicksAndATouchOnTheJumpPanelLaunches) {
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(1800,
                                     "402 touch began 7 160 90\n404 touch ended 7 160 90\n"
                                     "527 touch began 7 160 90\n529 touch ended 7 160 90\n"
                                     "927 touch began 7 160 90\n929 touch ended 7 160 90\n");
  ASSERT_EQ(seen.size(), 1800u);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  // The loading step filled the pools the course needs before the run: nothing is made on the spot.
  EXPECT_EQ(log.Count("Pool size is lower than needed"), 0u);
  auto first = [&seen](const char* ability) {
    const auto at = std::find_if(seen.begin(), seen.end(), [ability](const Seen& s) { return s.ability == ability; });
    return at == seen.end() ? -1 : at->frame;
  };
  EXPECT_EQ(first("AbilityStumble"), -1) << "the jumps clear both enemies";
  const int dash = first("AbilityDashRing");
  const int panel = first("AbilityJumpPanelRun");
  const int rail = first("AbilityRail");
  ASSERT_GT(dash, 0);
  ASSERT_GT(panel, dash);
  ASSERT_GT(rail, panel);
  // The touch lands while the panel waits for it: one launch, none before.
  ASSERT_LT(panel, 927);
  EXPECT_EQ(seen[926].launches, 0);
  EXPECT_EQ(seen[937].launches, 1);
  EXPECT_EQ(seen.back().launches, 1);
  // The jump spring after the rail (the panel's launch was a spring flight too): after its flight and
  // hop the runner lands running, before the gap.
  const auto spring =
      std::find_if(seen.begin() + rail, seen.end(), [](const Seen& s) { return s.ability == "AbilitySpring"; });
  ASSERT_NE(spring, seen.end());
  const auto landed = std::find_if(spring, seen.end(), [](const Seen& s) { return s.ability != "AbilitySpring"; });
  ASSERT_NE(landed, seen.end());
  EXPECT_EQ(landed->ability, "AbilityRun");
  const int gap = first("AbilityDie");
  EXPECT_GT(gap, landed->frame) << "the gap ends the run";
  // The README's run of the course: its frames reach the gap, and the log tells the death there and
  // the revive offer after it (the jumps cleared the enemies: no hit).
  EXPECT_LT(gap, kReadmeCourseFrames);
  EXPECT_EQ(log.Count("[AbilityDie] the runner dies (fell out of the level) at x "), 1u);
  EXPECT_EQ(log.Count("[MgrCharacterMain] revive offered for "), 1u);
  EXPECT_EQ(log.Count("[AbilitiesMgr] hit"), 0u);

  // The HUD counts the metres run (the runner's x past three seconds' worth of the first chunk) and
  // the distance goal bars follow them.
  const auto metres = [&seen](int frame) { return seen[static_cast<std::size_t>(frame)].metres; };
  const int started = static_cast<int>(
      std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return !s.metres.empty(); }) - seen.begin());
  ASSERT_LT(started, 400) << "no metres label";
  EXPECT_EQ(metres(started), "0 m");
  EXPECT_NE(metres(700), "0 m");
  EXPECT_NE(metres(700), metres(1300)) << "the metres grow";
  const float offset = 3.0f * demodata::kChunkSpeed;
  EXPECT_EQ(metres(1300), std::to_string(static_cast<int>(seen[1299].x - offset)) + " m");
}

// Taps every 15 frames keep the runner in the air as long as they come, but a tap in the air does not
// start the jump again from the height reached: the runner never rises much above one jump's height.
TEST_F(GlDemoPlay, TapsInTheAirDoNotLiftTheRunnerAgain) {
  testkit::LogCapture log;
  std::string events;
  for (int frame = 200; frame <= 780; frame += 15)
    events += std::to_string(frame) + " touch began 7 160 90\n" + std::to_string(frame + 2) + " touch ended 7 160 90\n";
  const std::vector<Seen> seen = Run(800, events);
  ASSERT_EQ(seen.size(), 800u);
  float highest = 0.0f;
  int jumps = 0;
  for (std::size_t i = 200; i < seen.size(); ++i) {
    highest = std::max(highest, seen[i].z);
    if (seen[i].ability == "AbilityJump" && seen[i - 1].ability != "AbilityJump") ++jumps;
  }
  EXPECT_GT(jumps, 3) << "the taps jump from the ground";
  EXPECT_LT(highest, 3.0f) << "one jump is about 2 high";
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

// The HUD over the running demo level: its rings counter shows at the top left in the HUD's text
// colour once the runner holds a ring (with none it is hidden), and the frame after the runner
// collects another ring draws other glyphs there than the frame before, while frames without a new
// ring draw the same ones.
TEST_F(GlDemoPlay, TheHudShowsOverTheRunAndItsRingsCounterChangesAfterARing) {
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(380, "", true);
  int changed = -1;
  for (std::size_t i = 2; i < seen.size() && changed < 0; ++i) {
    if (!seen[i].gameplay || !seen[i - 2].gameplay || seen[i - 2].counterGlyphs.empty()) continue;
    if (seen[i].rings > seen[i - 1].rings && seen[i - 1].rings == seen[i - 2].rings && seen[i - 1].rings > 0)
      changed = static_cast<int>(i);
  }
  ASSERT_GT(changed, 0) << "the runner collected no ring";
  const Seen& before = seen[static_cast<std::size_t>(changed - 1)];
  const Seen& after = seen[static_cast<std::size_t>(changed)];
  EXPECT_TRUE(before.counterShown);
  EXPECT_TRUE(after.counterShown);
  const auto glyphPixels = [](const Seen& s) {
    return std::count(s.counterGlyphs.begin(), s.counterGlyphs.end(), true);
  };
  EXPECT_GT(glyphPixels(before), 0) << "no glyph drawn in the counter";
  EXPECT_GT(glyphPixels(after), 0);
  EXPECT_EQ(before.counterGlyphs, seen[static_cast<std::size_t>(changed - 2)].counterGlyphs)
      << "the glyphs stand still while the count does";
  EXPECT_NE(before.counterGlyphs, after.counterGlyphs)
      << "frame " << changed << ": " << before.rings << " -> " << after.rings;
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

// The HUD's pause button at the top right: a click there opens the pause menu and the run stands
// still under it (the runner had run before); a tap then goes on with the run.
TEST_F(GlDemoPlay, AClickOnThePauseButtonPausesTheRun) {
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(
      340, "200 touch began 3 312 6\n202 touch ended 3 312 6\n300 touch began 4 160 90\n302 touch ended 4 160 90\n");
  ASSERT_EQ(seen.size(), 340u);
  EXPECT_FALSE(seen[199].paused);
  ASSERT_TRUE(seen[199].character);
  EXPECT_GT(seen[199].x, seen[150].x + 1.0f) << "the runner ran before the click";
  EXPECT_TRUE(seen[210].paused);
  EXPECT_TRUE(seen[299].paused);
  EXPECT_FLOAT_EQ(seen[299].x, seen[210].x) << "the run stands still while paused";
  EXPECT_TRUE(std::none_of(seen.begin() + 200, seen.begin() + 300, [](const Seen& s) {
    return s.ability == "AbilityJump";
  })) << "the click was the pause button's, not the runner's";
  // A tap goes on with the run.
  EXPECT_FALSE(seen[339].paused);
  EXPECT_GT(seen[339].x, seen[299].x);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

}  // namespace
}  // namespace demodata_test
