// The program's own start on the demo data, headless and in the process: the splash starts the
// managers, the start-up screens lead to the loading screen of the demo level, the gameplay screen
// runs it, the character runs along x, and a touch of the events file on the HUD's action sensor
// makes it jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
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
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/VtConnectPanel.h"
#include "tutorial/MgrTutorial.h"
#include "GameModes/CameraMgr.h"
#include "Entities/CameraEntity.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "GameStates/TeamProfileRecords.h"
#include "Boosters/BoosterMgr.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/PopUps/GS_PopUpConsent.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "KivSystem/System.h"
#include "Screens/ScreenManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "host/EglDisplay.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "app/FrameTools.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/EventsFile.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "DemoRunStage.h"
#include "DemoAssets.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// The README's course run: touches at 402, 527 and 927 and this many frames reach the finish line. The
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
  // The id of the top screen of the screens' layer 0 (-1: none), and the kind of the top pop-up on
  // the pop-ups' layer (0: none).
  std::int32_t topScreen = -1;
  std::int32_t popUp = 0;
  // The id of the top screen of the pop-ups' layer (-1: none).
  std::int32_t popUpScreen = -1;
};

// How a run starts and what each frame records beyond the run's own: the demo level named on the
// command line at 320 x 180, or the menu (no level) at the size given; the probe runs after each
// frame's update.
struct RunStart {
  const char* level = "demo.bmirel";
  std::uint32_t width = 320, height = 180;
  std::function<void(Seen&)> probe;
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

// The display's main framebuffer as this frame drew it: RGBA, rows from the top.
struct FrameImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // The pixel at (x, y) from the top left as 0xRRGGBB.
  std::uint32_t Rgb(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  }
};

FrameImage ReadFrame() {
  FrameImage image;
  auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
  if (!display) return image;
  const kiv::SizeU32 screen = display->GetSize();
  image.width = screen.width;
  image.height = screen.height;
  image.rgba.resize(static_cast<std::size_t>(screen.width) * screen.height * 4);
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->SetFramebuffer(display->GetMainFramebuffer());
  // The whole frame comes top row first, as the program's PNG of it.
  kiv::video::Driver::Instance()->ReadPixels(kiv::SizeU32{0, 0}, screen, image.rgba.data());
  return image;
}

// Where a widget's centre is on the screen, in view points (the headless view's points are its
// pixels); (-1, -1) for none.
// An events file's tap at a place: the finger goes down at the frame and up two frames later.
std::string TapAt(int frame, std::pair<int, int> at) {
  const std::string where = " 1 " + std::to_string(at.first) + " " + std::to_string(at.second) + "\n";
  return std::to_string(frame) + " touch began" + where + std::to_string(frame + 2) + " touch ended" + where;
}

// A player past the tutorial's two menu chapters, through the profile's own record of them: the
// level select binds its buttons for such a player.
void CompleteMenuChapters(PlayerProfile& profile) {
  profile.SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBasicControlsChapter), true);
  profile.SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), true);
}

std::pair<int, int> CentreOf(const Widget* widget) {
  const GUIManager* manager = GUIManager::Instance();
  if (!widget || !manager) return {-1, -1};
  const Vec2 centre = (widget->GetGlobalPosition() + widget->GetSize() * 0.5f) * manager->pixelScale;
  return {static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y))};
}

class GlDemoPlay : public DemoRunStage {
 protected:
  // Runs the program for frames headless with the events, recording each frame.
  std::vector<Seen> Run(int frames, const std::string& events, bool readCounter = false,
                        const RunStart& start = RunStart()) {
    app::GameRunOptions options;
    options.frames = frames;
    // The demo level named as on the command line: the start-up screens lead into its run.
    if (start.level) options.parameters = {{"level", start.level}};
    options.width = start.width;
    options.height = start.height;
    options.events = host::EventsFile::Parse(events);
    EXPECT_TRUE(options.events.ok);
    std::vector<Seen> seen;
    const std::function<void(Seen&)>* probe = &start.probe;
    options.makeGame = [&seen, readCounter, probe](kiv::FrameTimer::Clock clock) {
      class Recorder : public Game {
       public:
        Recorder(kiv::FrameTimer::Clock clock, std::vector<Seen>* seen, bool readCounter,
                 const std::function<void(Seen&)>* probe)
            : Game(std::move(clock)), seen_(seen), readCounter_(readCounter), probe_(probe) {}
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
          if (ScreenManager* screens = ScreenManager::Instance()) {
            const auto& stack = screens->Layer(0).Stack();
            if (!stack.empty()) s.topScreen = stack.back()->id;
            const auto& popUps = screens->Layer(GS_Menu::kPopUpLayer).Stack();
            if (!popUps.empty()) {
              s.popUp = popUps.back()->groupKind;
              s.popUpScreen = popUps.back()->id;
            }
          }
          if (*probe_) (*probe_)(s);
          seen_->push_back(s);
        }

       private:
        std::vector<Seen>* seen_;
        bool readCounter_ = false;
        const std::function<void(Seen&)>* probe_;
        bool inPanelFlight_ = false;
        int launches_ = 0;
      };
      return std::unique_ptr<Game>(std::make_unique<Recorder>(std::move(clock), &seen, readCounter, probe));
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    return seen;
  }
};

TEST_F(GlDemoPlay, TheStartLeadsToTheDemoLevelWhoseCharacterRunsAndJumpsOnATouch) {
  testkit::LogCapture log;
  // A tap at the screen's middle at frame 300, well after the level is running and its start
  // countdown is over.
  const std::vector<Seen> seen = Run(390, "300 touch began 7 160 90\n302 touch ended 7 160 90\n");
  ASSERT_EQ(seen.size(), 390u);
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
  const Seen& before = seen[299];
  ASSERT_TRUE(before.character);
  EXPECT_GT(before.x, first->x + 1.0f);
  // No jump before the touch; one after it.
  auto jumped = [](const Seen& s) { return s.ability == "AbilityJump"; };
  EXPECT_TRUE(std::none_of(first, seen.begin() + 300, jumped));
  EXPECT_TRUE(std::any_of(seen.begin() + 300, seen.begin() + 330, jumped));
}

// The course played on by the program's own headless run: two touches jump the enemies, the dash
// ring rides, a touch on the jump panel while it waits gives the successful launch, the rail rides,
// the jump spring throws the runner up and it lands running, and the finish line before the gap wins
// the run. The frames are the simulated clock's (60 a second).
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
  // The finish line before the gap wins the run: no death, and the win follows the landing. The
  // README's run of the course: its frames reach the finish line (the jumps cleared the enemies: no
  // hit).
  EXPECT_EQ(first("AbilityDie"), -1) << "the finish line comes before the gap";
  const int won = first("AbilityWin");
  EXPECT_GT(won, landed->frame);
  // The win starts after the second's fade that follows the finish line (60 frames).
  EXPECT_LT(won - 60, kReadmeCourseFrames);
  EXPECT_EQ(log.Count("[GameModeNormalSP] the run ends: the finish line is crossed"), 1u);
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
// still under it (the runner had run before); a click on the menu's resume button closes it, the
// run stands still through the resume countdown and then goes on.
TEST_F(GlDemoPlay, AClickOnThePauseButtonPausesTheRun) {
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(
      760, "400 touch began 3 312 6\n402 touch ended 3 312 6\n500 touch began 4 116 14\n502 touch ended 4 116 14\n");
  ASSERT_EQ(seen.size(), 760u);
  EXPECT_FALSE(seen[399].paused);
  ASSERT_TRUE(seen[399].character);
  EXPECT_GT(seen[399].x, seen[350].x + 1.0f) << "the runner ran before the click";
  EXPECT_TRUE(seen[410].paused);
  EXPECT_TRUE(seen[499].paused);
  EXPECT_FLOAT_EQ(seen[499].x, seen[410].x) << "the run stands still while paused";
  EXPECT_TRUE(std::none_of(seen.begin() + 400, seen.begin() + 500, [](const Seen& s) {
    return s.ability == "AbilityJump";
  })) << "the click was the pause button's, not the runner's";
  // The resume button: the menu goes, the resume countdown holds the run, then it goes on.
  EXPECT_FALSE(seen[510].paused);
  EXPECT_FLOAT_EQ(seen[600].x, seen[499].x) << "the run stands still through the resume countdown";
  EXPECT_GT(seen[759].x, seen[600].x);
  EXPECT_EQ(log.Count("[GS_PauseMenu] resume: the resume countdown runs"), 1u);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

// The road into the team screen on the menu the start leads to, at 640 x 360 (as the demo run check
// taps it). The player has completed the basic-controls chapter, so no tutorial offer covers the
// level select; the privacy notice is accepted by a tap on its accept button. With the buddy-use
// chapter completed too, a tap on the level select's profile button brings the team screen on top:
// its frame shows the carousel of cards where the map was, and its back button leads back to the
// level select. Without that chapter the level select binds none of its buttons: the same tap
// leaves it on top.
TEST_F(GlDemoPlay, TheProfileButtonOpensTheTeamScreenOnceTheBuddyUseChapterIsCompleted) {
  AskForConsent();
  // The taps, at the centres of the buttons as the demo's layout puts them (the probe checks them).
  // The first start's consent notice follows the privacy notice: its agree button answers it.
  constexpr int kAcceptFrame = 62, kAgreeFrame = 95, kCloseFrame = 120, kProfileFrame = 135, kTeamFrame = 185,
                kBackFrame = 195, kFrames = 265;
  constexpr std::pair<int, int> kAccept{320, 226}, kAgree{181, 324}, kClose{356, 332}, kProfile{18, 342}, kBack{28, 18};

  struct Road {
    std::vector<Seen> seen;
    // The buttons' centres while their screens were on top.
    std::pair<int, int> accept{-1, -1}, agree{-1, -1}, close{-1, -1}, profile{-1, -1}, back{-1, -1};
    // The profile button's centre once the level select is back on top.
    std::pair<int, int> profileAfter{-1, -1};
    // The frames before the tap on the profile button and with the team screen on top.
    FrameImage levelSelect, team;
    std::pair<int, int> card{-1, -1};
    // The chapters the level select read when it bound its buttons.
    bool buddyUseAtTap = false;
  };
  const auto run = [&](bool buddyUse, int frames, const std::string& events) {
    Road road;
    RunStart start;
    start.level = nullptr;
    start.width = 640;
    start.height = 360;
    bool prepared = false;
    start.probe = [&road, &prepared, buddyUse](Seen& s) {
      ProfileManager* profiles = ProfileManager::Instance();
      PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
      if (profile && !prepared) {
        // The player's progress, through the profile's own record of the chapters.
        prepared = true;
        profile->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBasicControlsChapter), true);
        if (buddyUse) profile->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), true);
      }
      if (const ScreenGroup* group = ScreenGroup::Instance()) {
        const ScreenPtr notice = group->FindScreen(GS_PopUpPrivacy::kPopUpKind, GS_Menu::kPopUpLayer);
        // The pop-up of the notice's kind is the notice.
        if (const auto* popUp = static_cast<const GS_PopUpPrivacy*>(notice.get()); popUp && popUp->Scene())
          road.accept = CentreOf(popUp->Scene()->FindDescendant(kiv::String("btn_accept")).get());
        const ScreenPtr consent = group->FindScreen(GS_PopUpConsentNotice::kPopUpKind, GS_Menu::kPopUpLayer);
        if (const auto* popUp = static_cast<const GS_PopUpConsentNotice*>(consent.get()); popUp && popUp->buttons[0])
          road.agree = CentreOf(popUp->buttons[0].get());
        const ScreenPtr mission = group->FindScreen(GS_PopUpMissionInfo::kKind, GS_Menu::kPopUpLayer);
        if (const auto* popUp = static_cast<const GS_PopUpMissionInfo*>(mission.get()))
          road.close = CentreOf(popUp->closeButton.get());
      }
      ScreenManager* screens = ScreenManager::Instance();
      const ScreenPtr top = screens && !screens->Layer(0).Stack().empty() ? screens->Layer(0).Stack().back() : nullptr;
      if (const GS_LevelSelect* select = GS_LevelSelect::Instance();
          select && s.topScreen == GS_LevelSelect::kStateId) {
        if (s.frame < kProfileFrame) road.profile = CentreOf(select->profileButtonLs.get());
        if (s.frame > kBackFrame) road.profileAfter = CentreOf(select->profileButtonLs.get());
        if (s.frame == kProfileFrame - 1) {
          road.levelSelect = ReadFrame();
          road.buddyUseAtTap = GS_LevelSelect::IsChapterCompleted(GS_LevelSelect::kBuddyUseChapter);
        }
      }
      if (s.topScreen == GS_TeamProfile::kStateId) {
        const auto* team = static_cast<const GS_TeamProfile*>(top.get());
        road.back = CentreOf(team->backButton.get());
        if (s.frame == kTeamFrame) {
          road.team = ReadFrame();
          const CharacterCarousel& carousel = team->carousel;
          if (carousel.coverFlow && carousel.centredCard >= 0)
            road.card =
                CentreOf(carousel.coverFlow->GetChildAt(static_cast<std::uint32_t>(carousel.centredCard)).get());
          // For a look at the screen: BREVANE_TEAM_SCREEN_PNG names a PNG file for this frame.
          auto* driver = kiv::Cast<kiv::video::GLES20Driver>(kiv::video::Driver::Instance());
          auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
          if (const char* png = std::getenv("BREVANE_TEAM_SCREEN_PNG"); png && driver && display)
            app::WriteDisplayPng(*driver, *display, png);
        }
      }
    };
    road.seen = Run(frames, events, false, start);
    return road;
  };

  testkit::LogCapture log;
  // Before the buddy-use chapter the taps leave the level select on top. (The runs share the
  // documents folder: this one goes first, on a fresh profile.)
  // The mission's pop-up the level select opens before that chapter cannot be closed yet: it stays.
  const Road fresh = run(false, kTeamFrame + 1,
                         TapAt(kAcceptFrame, kAccept) + TapAt(kAgreeFrame, kAgree) + TapAt(kCloseFrame, kClose) +
                             TapAt(kProfileFrame, kProfile));
  ASSERT_EQ(fresh.seen.size(), static_cast<std::size_t>(kTeamFrame + 1));
  EXPECT_FALSE(fresh.buddyUseAtTap);
  EXPECT_EQ(fresh.accept, kAccept);
  EXPECT_EQ(fresh.agree, kAgree);
  EXPECT_EQ(log.Count("[GS_PopUpConsentNotice] agreed to all"), 1u);
  EXPECT_EQ(fresh.close, kClose);
  EXPECT_EQ(fresh.profile, kProfile);
  EXPECT_EQ(fresh.seen[kProfileFrame - 1].popUp, GS_PopUpMissionInfo::kKind) << "the mission's pop-up stays";
  // The close tap, and the tap beside the pop-up on its background, are refused.
  EXPECT_EQ(log.Count("You cannot go back at this stage."), 2u);
  for (std::size_t f = kProfileFrame - 1; f < fresh.seen.size(); ++f)
    EXPECT_EQ(fresh.seen[f].topScreen, GS_LevelSelect::kStateId) << f;

  // The first run's acceptance of the privacy notice is kept: the second start does not ask again.
  const Road road = run(true, kFrames, TapAt(kProfileFrame, kProfile) + TapAt(kBackFrame, kBack));
  ASSERT_EQ(road.seen.size(), static_cast<std::size_t>(kFrames));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  EXPECT_EQ(road.accept, std::make_pair(-1, -1)) << "the privacy notice was asked again";
  // The taps land on the buttons' centres.
  EXPECT_EQ(road.profile, kProfile);
  EXPECT_EQ(road.back, kBack);
  EXPECT_TRUE(road.buddyUseAtTap);
  // The level select on top of the main layer with no pop-up over it before the tap; the team screen
  // on top after it; the level select again after the back button.
  const Seen& before = road.seen[kProfileFrame - 1];
  EXPECT_EQ(before.topScreen, GS_LevelSelect::kStateId);
  EXPECT_EQ(before.popUp, 0) << "no pop-up over the level select";
  EXPECT_EQ(road.seen[kTeamFrame].topScreen, GS_TeamProfile::kStateId);
  EXPECT_EQ(road.seen[kBackFrame - 1].topScreen, GS_TeamProfile::kStateId);
  EXPECT_EQ(road.seen.back().topScreen, GS_LevelSelect::kStateId);
  // The team screen's layout fits the screen: it left the menus' layer the size it was.
  EXPECT_EQ(road.profileAfter, kProfile);
  for (int f = 0; f < kProfileFrame; ++f)
    EXPECT_NE(road.seen[static_cast<std::size_t>(f)].topScreen, GS_TeamProfile::kStateId) << f;
  // The team screen's frame is its own: the map under the level select is gone from most of the
  // screen, and the screen draws more than one colour.
  ASSERT_EQ(road.levelSelect.rgba.size(), road.team.rgba.size());
  ASSERT_FALSE(road.team.rgba.empty());
  std::size_t changed = 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < static_cast<int>(road.team.height); ++y) {
    for (int x = 0; x < static_cast<int>(road.team.width); ++x) {
      changed += road.team.Rgb(x, y) != road.levelSelect.Rgb(x, y) ? 1 : 0;
      colours.insert(road.team.Rgb(x, y));
    }
  }
  EXPECT_GT(changed * 2, static_cast<std::size_t>(road.team.width) * road.team.height);
  EXPECT_GT(colours.size(), 10u);
  // The centred card lies on the screen, drawn over what the level select showed there.
  const auto [cardX, cardY] = road.card;
  ASSERT_GE(cardX, 0);
  ASSERT_GE(cardY, 0);
  ASSERT_LT(cardX, static_cast<int>(road.team.width));
  ASSERT_LT(cardY, static_cast<int>(road.team.height));
  EXPECT_NE(road.team.Rgb(cardX, cardY), road.levelSelect.Rgb(cardX, cardY)) << cardX << ", " << cardY;
}

// The road into a run at 640 x 360, by taps, on a profile past the buddy-use chapter: the privacy
// notice's accept button, mission 1's level on the map (its pop-up opens, showing the mission), the
// pop-up's play button (the team screen opens in mission-play mode) and the team screen's play
// button, which loads the location's level through the loading screen into its run.
TEST_F(GlDemoPlay, TheMissionPopUpsPlayAndTheTeamScreensPlayLoadTheMissionsLevel) {
  constexpr int kAcceptFrame = 62, kMapFrame = 130, kPlayFrame = 170, kTeamPlayFrame = 240, kFrames = 330;
  constexpr std::pair<int, int> kAccept{320, 226}, kMission{163, 205}, kPlay{284, 332}, kTeamPlay{615, 352};
  std::pair<int, int> play{-1, -1}, teamPlay{-1, -1};
  std::string caption;
  bool missionPlay = false;
  bool prepared = false;
  RunStart start;
  start.level = nullptr;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    ProfileManager* profiles = ProfileManager::Instance();
    PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
    if (profile && !prepared) {
      prepared = true;
      CompleteMenuChapters(*profile);
    }
    if (const ScreenGroup* group = ScreenGroup::Instance()) {
      const ScreenPtr mission = group->FindScreen(GS_PopUpMissionInfo::kKind, GS_Menu::kPopUpLayer);
      if (const auto* popUp = static_cast<const GS_PopUpMissionInfo*>(mission.get()); popUp && s.frame < kPlayFrame) {
        play = CentreOf(popUp->playButton.get());
        if (popUp->panel.caption) caption = std::string(popUp->panel.caption->GetText().View());
      }
    }
    ScreenManager* screens = ScreenManager::Instance();
    const ScreenPtr top = screens && !screens->Layer(0).Stack().empty() ? screens->Layer(0).Stack().back() : nullptr;
    if (s.topScreen == GS_TeamProfile::kStateId && s.frame < kTeamPlayFrame) {
      const auto* team = static_cast<const GS_TeamProfile*>(top.get());
      teamPlay = CentreOf(team->btnPlay.get());
      missionPlay = team->missionPlay;
    }
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(kFrames,
                                     TapAt(kAcceptFrame, kAccept) + TapAt(kMapFrame, kMission) +
                                         TapAt(kPlayFrame, kPlay) + TapAt(kTeamPlayFrame, kTeamPlay),
                                     false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  // The taps land on the buttons' centres.
  EXPECT_EQ(play, kPlay);
  EXPECT_EQ(teamPlay, kTeamPlay);
  EXPECT_EQ(seen[kPlayFrame - 1].popUp, GS_PopUpMissionInfo::kKind);
  EXPECT_EQ(caption, "Mission 1");
  EXPECT_TRUE(missionPlay);
  EXPECT_EQ(seen[kTeamPlayFrame - 1].topScreen, GS_TeamProfile::kStateId);
  EXPECT_EQ(seen[kTeamPlayFrame - 1].popUp, 0) << "the pop-up closed";
  EXPECT_EQ(log.Count("[GS_TeamProfile] start the mission: 'mvl.bmirel'"), 1u);
  EXPECT_EQ(log.Count("[GS_Loading] the scene 'mvl.bmirel' is loaded"), 1u);
  EXPECT_TRUE(seen.back().gameplay) << "the run is on";
}

// The team screen's purchase on the road into a run at 640 x 360, by taps, on a profile past the
// team screen's play chapter, the Magnet's explanation and the buddy-use chapter: mission 1's pop-up opens the team
// screen for the mission; its boosters tab, the Magnet's card and the panel's buy button buy one Magnet at its price in
// the demo's shop (250 of the 500 credits a new player has), and the top bar's balance falls; the equip button puts it
// in a slot, the tab closes, and the team screen's play button starts the run with the Magnet among its boosters.
TEST_F(GlDemoPlay, TheTeamScreenBuysAndEquipsABoosterAtItsShopPriceAndTheNextRunHasIt) {
  constexpr int kAcceptFrame = 62, kMapFrame = 130, kPlayFrame = 170, kTabFrame = 205, kCardFrame = 240,
                kBuyFrame = 265, kEquipFrame = 290, kCloseFrame = 480, kTeamPlayFrame = 510, kFrames = 625;
  constexpr std::pair<int, int> kAccept{320, 226}, kMission{163, 205}, kPlay{284, 332}, kTab{45, 68}, kCard{24, 116},
      kBuy{320, 146}, kEquip{320, 157}, kClose{48, 86}, kTeamPlay{615, 352};
  // The buttons' centres just before their taps, the balance and the top bar's text along the way,
  // the Magnets owned and equipped, and the run's boosters.
  std::pair<int, int> tab{-1, -1}, card{-1, -1}, buy{-1, -1}, equip{-1, -1}, close{-1, -1}, teamPlay{-1, -1};
  std::int32_t balanceBeforeBuy = -1, balanceAfterBuy = -1, runMagnets = -1;
  std::string barBeforeBuy, barAfterBuy;
  std::int32_t slotMagnets = -1;
  bool prepared = false;
  RunStart start;
  start.level = nullptr;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    ProfileManager* profiles = ProfileManager::Instance();
    PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
    if (profile && !prepared) {
      prepared = true;
      CompleteMenuChapters(*profile);
      // Past the chapter that points a new player's team screen at its play button and the Magnet's
      // explanation, too.
      profile->SetTutorialChapterCompleted(kiv::String("SaveTeamProfilePlay"), true);
      profile->SetTutorialChapterCompleted(kiv::String("Booster_Type_Save_Magnet"), true);
    }
    const auto balance = [profile] {
      return profile ? profile->Currencies().GetAmount(CurrencyManager::kSoftCurrency) : -1;
    };
    ScreenManager* screens = ScreenManager::Instance();
    const ScreenPtr top = screens && !screens->Layer(0).Stack().empty() ? screens->Layer(0).Stack().back() : nullptr;
    if (s.topScreen == GS_TeamProfile::kStateId) {
      const auto* team = static_cast<const GS_TeamProfile*>(top.get());
      const auto bar = [team] {
        const Widget* label =
            team->creditsButton ? team->creditsButton->FindDescendant(kiv::String("txt_lbl")).get() : nullptr;
        return label ? std::string(static_cast<const LabelWidget*>(label)->GetText().View()) : std::string();
      };
      if (s.frame == kTabFrame - 1) tab = CentreOf(team->btnBoosters.get());
      if (s.frame == kCardFrame - 1)
        for (const BoosterItemCard& item : team->boosterCards)
          if (item.type == 0 && card.first < 0) card = CentreOf(item.root.get());
      if (s.frame == kBuyFrame - 1) {
        buy = CentreOf(team->boosterInfo.btnBuy.get());
        balanceBeforeBuy = balance();
        barBeforeBuy = bar();
      }
      if (s.frame == kEquipFrame - 1) {
        equip = CentreOf(team->boosterInfo.btnEquip.get());
        balanceAfterBuy = balance();
      }
      if (s.frame == kCloseFrame - 1) {
        close = CentreOf(team->btnBoostersClose.get());
        // The bar has counted down to the new balance.
        barAfterBuy = bar();
      }
      if (s.frame == kTeamPlayFrame - 1) {
        teamPlay = CentreOf(team->btnPlay.get());
        slotMagnets = 0;
        for (const TeamBoosterSlot& slot : team->boosterSlots)
          if (slot.type == 0) slotMagnets += slot.count;
      }
    }
    if (const BoosterMgr* boosters = BoosterMgr::Instance(); boosters && s.gameplay)
      runMagnets = boosters->EquippedCount(0);
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen =
      Run(kFrames,
          TapAt(kAcceptFrame, kAccept) + TapAt(kMapFrame, kMission) + TapAt(kPlayFrame, kPlay) +
              TapAt(kTabFrame, kTab) + TapAt(kCardFrame, kCard) + TapAt(kBuyFrame, kBuy) + TapAt(kEquipFrame, kEquip) +
              TapAt(kCloseFrame, kClose) + TapAt(kTeamPlayFrame, kTeamPlay),
          false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  // The taps land on the buttons' centres.
  EXPECT_EQ(tab, kTab);
  EXPECT_EQ(card, kCard);
  EXPECT_EQ(buy, kBuy);
  EXPECT_EQ(equip, kEquip);
  EXPECT_EQ(close, kClose);
  EXPECT_EQ(teamPlay, kTeamPlay);
  // Bought at the shop's price (the catalogue's Magnet week: 250 in place of 300); the top bar
  // follows the balance.
  EXPECT_EQ(balanceBeforeBuy, 500);
  EXPECT_EQ(balanceAfterBuy, 250);
  EXPECT_EQ(barBeforeBuy, "500");
  EXPECT_EQ(barAfterBuy, "250");
  EXPECT_EQ(slotMagnets, 1) << "equipped in a slot";
  EXPECT_EQ(log.Count("[GS_TeamProfile] start the mission: 'mvl.bmirel'"), 1u);
  EXPECT_TRUE(seen.back().gameplay) << "the run is on";
  EXPECT_EQ(runMagnets, 1) << "the run has the Magnet";
}

// The gacha over the menu world at 640 x 360, on a profile past the buddy-use chapter: the level
// select's gacha button opens the gacha screen, which looks at the menu world through the gacha
// camera; a tap on its back button returns to the level select and the map camera. (The level
// select hides that button and the lobby its own, and a covered lobby binds none: the release is
// raised on the button's sensor.)
TEST_F(GlDemoPlay, TheGachaButtonOpensTheGachaOverTheMenuWorldAndItsBackReturns) {
  constexpr int kAcceptFrame = 62, kGachaFrame = 100, kBackFrame = 160, kFrames = 200;
  constexpr std::pair<int, int> kAccept{320, 226}, kBack{320, 170};
  std::pair<int, int> back{-1, -1};
  // The camera the menu level shows at the map's level, on the level select and on the gacha.
  const BaseCamera *mapCamera = nullptr, *gachaCamera = nullptr, *afterCamera = nullptr;
  const BaseCamera* gachaEntityCamera = nullptr;
  FrameImage map, gacha;
  bool prepared = false, pressed = false;
  RunStart start;
  start.level = nullptr;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    ProfileManager* profiles = ProfileManager::Instance();
    PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
    if (profile && !prepared) {
      prepared = true;
      CompleteMenuChapters(*profile);
    }
    GameLevel* level = GameLevel::Current();
    const auto* cameras = level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
    const BaseCamera* shown = cameras ? cameras->GetSlot(CameraMgr::kMenuLevel).camera : nullptr;
    ScreenManager* screens = ScreenManager::Instance();
    if (s.frame == kGachaFrame - 1) {
      mapCamera = shown;
      map = ReadFrame();
    }
    // The level select's gacha button (kept hidden by the screen), as a tap on it releases it.
    if (s.frame == kGachaFrame && !pressed) {
      const GS_LevelSelect* select = GS_LevelSelect::Instance();
      if (select && select->lotteryButton && !select->lotteryButton->GetSensors().empty()) {
        const std::shared_ptr<SensorWidget> sensor = select->lotteryButton->GetSensors().front();
        sensor->OnReleased->Raise(sensor);
        pressed = true;
      }
    }
    if (s.topScreen == GS_Gacha::kStateId && s.frame < kBackFrame) {
      const auto* screen = static_cast<const GS_Gacha*>(screens->Layer(0).Stack().back().get());
      back = CentreOf(screen->btnBack.get());
      if (s.frame == kBackFrame - 1) {
        gachaCamera = shown;
        gacha = ReadFrame();
        mirel::Path path;
        path.Parse(GS_Gacha::kCameraPath, static_cast<std::uint32_t>(std::string(GS_Gacha::kCameraPath).size()));
        const mirel::Project* project = mirel::Project::Instance();
        if (auto* entity = project ? kiv::Cast<CameraEntity>(project->FindEntity(path)) : nullptr)
          gachaEntityCamera = entity->GetCamera();
      }
    }
    if (s.frame == kFrames - 1) afterCamera = shown;
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(kFrames, TapAt(kAcceptFrame, kAccept) + TapAt(kBackFrame, kBack), false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  EXPECT_TRUE(pressed);
  EXPECT_EQ(back, kBack);
  EXPECT_EQ(seen[kGachaFrame - 1].topScreen, GS_LevelSelect::kStateId);
  EXPECT_EQ(seen[kBackFrame - 1].topScreen, GS_Gacha::kStateId);
  EXPECT_EQ(seen.back().topScreen, GS_LevelSelect::kStateId) << "back returns to the level select";
  // The gacha looks through its own camera; back on the level select the map camera shows again.
  ASSERT_NE(gachaEntityCamera, nullptr);
  EXPECT_EQ(gachaCamera, gachaEntityCamera);
  ASSERT_NE(mapCamera, nullptr);
  EXPECT_NE(mapCamera, gachaCamera);
  EXPECT_EQ(afterCamera, mapCamera);
  // The gacha's frame is its own: the world seen from close by around its panel, many colours.
  ASSERT_EQ(map.rgba.size(), gacha.rgba.size());
  ASSERT_FALSE(gacha.rgba.empty());
  std::size_t changed = 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < static_cast<int>(gacha.height); ++y) {
    for (int x = 0; x < static_cast<int>(gacha.width); ++x) {
      changed += gacha.Rgb(x, y) != map.Rgb(x, y) ? 1 : 0;
      colours.insert(gacha.Rgb(x, y));
    }
  }
  EXPECT_GT(changed * 2, static_cast<std::size_t>(gacha.width) * gacha.height);
  EXPECT_GT(colours.size(), 10u);
}

// The connect panel from the top bar at 640 x 360, on a profile past the buddy-use chapter: a tap
// on the bar's connect button over the level select slides the panel in with its three buttons on
// the screen and its own button disabled; its back button returns to the level select, whose
// connect button then opens the panel again.
TEST_F(GlDemoPlay, TheTopBarsConnectButtonOpensTheConnectPanelAndItsBackReturns) {
  constexpr int kAcceptFrame = 62, kConnectFrame = 100, kBackFrame = 160, kAgainFrame = 200, kFrames = 240;
  constexpr std::pair<int, int> kAccept{320, 226}, kConnect{428, 18}, kBack{28, 18};
  // The buttons' centres while their screens were on top, and what the panel showed.
  std::pair<int, int> connect{-1, -1}, back{-1, -1};
  std::vector<std::pair<int, int>> panelButtons;
  bool panelConnectEnabled = true, prepared = false;
  FrameImage map, panel;
  RunStart start;
  start.level = nullptr;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    ProfileManager* profiles = ProfileManager::Instance();
    PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
    if (profile && !prepared) {
      prepared = true;
      CompleteMenuChapters(*profile);
    }
    const GS_LevelSelect* select = GS_LevelSelect::Instance();
    if (select && s.topScreen == GS_LevelSelect::kStateId && s.frame < kConnectFrame) {
      connect = CentreOf(select->connectButton.get());
      if (s.frame == kConnectFrame - 1) map = ReadFrame();
    }
    ScreenManager* screens = ScreenManager::Instance();
    if (s.topScreen == VtConnectPanel::kStateId && s.frame == kBackFrame - 1) {
      const auto* shown = static_cast<const VtConnectPanel*>(screens->Layer(0).Stack().back().get());
      back = CentreOf(shown->backButton.get());
      panelConnectEnabled = shown->connectButton && shown->connectButton->IsEnabled();
      for (const ButtonContainer* button :
           {shown->forumButton.get(), shown->customerCareButton.get(), shown->moreGamesButton.get()})
        if (button && button->IsVisible() && button->IsOnScreen()) panelButtons.push_back(CentreOf(button));
      panel = ReadFrame();
    }
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(kFrames,
                                     TapAt(kAcceptFrame, kAccept) + TapAt(kConnectFrame, kConnect) +
                                         TapAt(kBackFrame, kBack) + TapAt(kAgainFrame, kConnect),
                                     false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
  // The taps land on the buttons' centres.
  EXPECT_EQ(connect, kConnect);
  EXPECT_EQ(back, kBack);
  EXPECT_EQ(seen[kConnectFrame - 1].topScreen, GS_LevelSelect::kStateId);
  EXPECT_EQ(seen[kBackFrame - 1].topScreen, VtConnectPanel::kStateId) << "the connect button opens the panel";
  EXPECT_EQ(seen[kAgainFrame - 1].topScreen, GS_LevelSelect::kStateId) << "the panel's back returns";
  EXPECT_EQ(seen.back().topScreen, VtConnectPanel::kStateId) << "the button opens the panel again";
  EXPECT_FALSE(panelConnectEnabled) << "the panel's own connect button opens no second panel";
  // The panel's forum, customer-care and more-games buttons lie on the screen, drawn over the map.
  ASSERT_EQ(panelButtons.size(), 3u);
  ASSERT_EQ(map.rgba.size(), panel.rgba.size());
  ASSERT_FALSE(panel.rgba.empty());
  for (const auto& [x, y] : panelButtons) {
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    ASSERT_LT(x, static_cast<int>(panel.width));
    ASSERT_LT(y, static_cast<int>(panel.height));
    EXPECT_NE(panel.Rgb(x, y), map.Rgb(x, y)) << x << ", " << y;
  }
}

// The road of a run end to end, as the program plays it from an events file of taps at 640 x 360:
// the screens on layer 0 and the pop-ups on layer 2 at each step.
class GlDemoRoad : public GlDemoPlay {
 protected:
  // A touch at the frame and its release two frames later.
  static std::string Tap(int frame, std::pair<int, int> at) {
    const std::string where = " 1 " + std::to_string(at.first) + " " + std::to_string(at.second) + "\n";
    return std::to_string(frame) + " touch began" + where + std::to_string(frame + 2) + " touch ended" + where;
  }
  // The steps of the run: each change of the top screen of layer 0 or of the kind of the top pop-up
  // of layer 2, in order.
  static std::vector<std::pair<std::int32_t, std::int32_t>> Steps(const std::vector<Seen>& seen) {
    std::vector<std::pair<std::int32_t, std::int32_t>> steps;
    for (const Seen& s : seen)
      if (steps.empty() || steps.back() != std::make_pair(s.topScreen, s.popUp))
        steps.emplace_back(s.topScreen, s.popUp);
    return steps;
  }
  // Whether the wanted steps come in this order among the steps (others may come between them).
  static bool InOrder(const std::vector<std::pair<std::int32_t, std::int32_t>>& steps,
                      const std::vector<std::pair<std::int32_t, std::int32_t>>& wanted) {
    auto at = steps.begin();
    for (const auto& step : wanted) {
      at = std::find(at, steps.end(), step);
      if (at == steps.end()) return false;
      ++at;
    }
    return true;
  }
  static std::string Describe(const std::vector<std::pair<std::int32_t, std::int32_t>>& steps) {
    std::string text;
    for (const auto& [top, popUp] : steps) text += "(" + std::to_string(top) + ", " + std::to_string(popUp) + ") ";
    return text;
  }
  // No line of level warning or error, but the in-game browser's one refusal: headless there is no
  // window to open its pages over.
  static void ExpectNoWarnings(testkit::LogCapture& log) {
    for (const std::string& line : log.Lines()) {
      EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
      const bool browserRefusal =
          line.find(": warning: InGameBrowser::Init will be ignored - initParams.parentView is NULL.") !=
          std::string::npos;
      if (!browserRefusal) {
        EXPECT_EQ(line.find(": warning: "), std::string::npos) << line;
      }
    }
  }
  // The result screen on top of layer 0, if it is.
  static const GS_ResultScreen* TopResultScreen() {
    ScreenManager* screens = ScreenManager::Instance();
    if (!screens || screens->Layer(0).Stack().empty()) return nullptr;
    const ScreenPtr& top = screens->Layer(0).Stack().back();
    return top->id == GS_ResultScreen::kStateId ? static_cast<const GS_ResultScreen*>(top.get()) : nullptr;
  }
};

// The privacy notice accepted, the tutorial offer skipped, mission 1's pop-up and its play button,
// the team screen's play button, the level's loading and its run: jumps over the two enemies, a
// touch on the jump panel, the finish line, a tap that skips the win; the result screen's next
// button and the level select again, whose top bar counts up the credits the run earned.
TEST_F(GlDemoRoad, TheRoadLeadsFromTheStartThroughAWonRunAndTheResultScreenBackToTheLevelSelect) {
  constexpr std::pair<int, int> kAccept{320, 231}, kSkip{365, 325}, kMission{163, 205}, kPlay{284, 332},
      kTeamPlay{615, 352}, kAction{320, 180}, kNext{349, 330};
  constexpr int kWinTap = 1800, kNextFrame = 2150, kFrames = 2400;
  std::pair<int, int> next{-1, -1};
  std::int32_t stars = -1, soft = -1;
  RunStart start;
  start.level = nullptr;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    if (const GS_ResultScreen* result = TopResultScreen(); result && s.frame < kNextFrame)
      next = CentreOf(result->nextButton.get());
    if (const MissionManager* missions = MissionManager::Instance()) stars = missions->GetTotalStars();
    if (ProfileManager* profiles = ProfileManager::Instance(); profiles && profiles->GetProfile())
      soft = profiles->GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency);
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(kFrames,
                                     Tap(62, kAccept) + Tap(100, kSkip) + Tap(130, kMission) + Tap(170, kPlay) +
                                         Tap(230, kTeamPlay) + Tap(634, kAction) + Tap(759, kAction) +
                                         Tap(1159, kAction) + Tap(kWinTap, kAction) + Tap(kNextFrame, kNext),
                                     false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  ExpectNoWarnings(log);
  const auto steps = Steps(seen);
  EXPECT_TRUE(InOrder(steps, {{GS_LevelSelect::kStateId, GS_PopUpPrivacy::kPopUpKind},
                              {GS_LevelSelect::kStateId, GS_PopUpTutorialStart::kKind},
                              {GS_LevelSelect::kStateId, GS_PopUpMissionInfo::kKind},
                              {GS_TeamProfile::kStateId, 0},
                              {GS_Loading::kStateId, 0},
                              {GS_GamePlay::kStateId, 0},
                              {GS_ResultScreen::kStateId, 0},
                              {GS_Loading::kStateId, 0},
                              {GS_LevelSelect::kStateId, 0}}))
      << Describe(steps);
  // The next tap lands on the result screen's next button.
  EXPECT_EQ(next, kNext);
  EXPECT_EQ(seen[kNextFrame - 1].topScreen, GS_ResultScreen::kStateId);
  EXPECT_EQ(seen.back().topScreen, GS_LevelSelect::kStateId);
  EXPECT_EQ(log.Count("[AbilitiesMgr] hit"), 0u);
  EXPECT_EQ(log.Count("[GameModeNormalSP] the run ends: the finish line is crossed"), 1u);
  EXPECT_EQ(log.Count("[GS_ResultScreen] mission 1: success, 3 stars, 10 soft currency earned"), 1u);
  // The run's stars and earnings are the profile's: 500 to start with, the 10 rings' worth and what
  // the pack's draw gave, which the level select counts up.
  EXPECT_EQ(stars, 3);
  EXPECT_GE(soft, 510);
  EXPECT_EQ(log.Count("[GS_LevelSelect] the level select opens over screen 4, " + std::to_string(soft - 500) +
                      " credits gained"),
            1u);
}

// Without taps the second enemy defeats the runner; the revive offer shows and a tap on its no
// button declines it; the result screen shows the failure and its next button leads to the level
// select. Nothing stands still after the death: the offer shows within the death's fall, and each
// tap moves on within a second.
TEST_F(GlDemoRoad, ARoadThatDiesDeclinesTheReviveAndLeadsThroughTheFailureToTheLevelSelect) {
  constexpr std::pair<int, int> kNo{322, 324}, kNext{349, 330};
  constexpr int kDeclineFrame = 720, kNextFrame = 1000, kFrames = 1150;
  std::pair<int, int> no{-1, -1}, next{-1, -1};
  RunStart start;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    if (const ScreenGroup* group = ScreenGroup::Instance()) {
      const ScreenPtr revive = group->FindScreen(GS_PopUpRevive::kPopUpKind, GS_Menu::kPopUpLayer);
      if (const auto* popUp = static_cast<const GS_PopUpRevive*>(revive.get()); popUp && s.frame < kDeclineFrame)
        no = CentreOf(popUp->NoButton().get());
    }
    if (const GS_ResultScreen* result = TopResultScreen(); result && s.frame < kNextFrame)
      next = CentreOf(result->nextButton.get());
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(kFrames, Tap(kDeclineFrame, kNo) + Tap(kNextFrame, kNext), false, start);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
  ExpectNoWarnings(log);
  EXPECT_EQ(no, kNo);
  EXPECT_EQ(next, kNext);
  const auto frameOf = [&seen](const std::function<bool(const Seen&)>& what) {
    const auto at = std::find_if(seen.begin(), seen.end(), what);
    return at == seen.end() ? -1 : at->frame;
  };
  const int death = frameOf([](const Seen& s) { return s.ability == "AbilityDie"; });
  const int offer = frameOf([](const Seen& s) { return s.popUp == GS_PopUpRevive::kPopUpKind; });
  const int result = frameOf([](const Seen& s) { return s.topScreen == GS_ResultScreen::kStateId; });
  const int levelSelect = frameOf([](const Seen& s) { return s.topScreen == GS_LevelSelect::kStateId; });
  ASSERT_GT(death, 0);
  EXPECT_GT(offer, death);
  EXPECT_LT(offer, death + 120) << "the offer shows after the death's fall";
  EXPECT_LT(offer, kDeclineFrame);
  EXPECT_GT(result, kDeclineFrame);
  EXPECT_LT(result, kDeclineFrame + 60) << "the declined offer leads to the result screen";
  EXPECT_GT(levelSelect, kNextFrame);
  EXPECT_LT(levelSelect, kNextFrame + 120) << "the next button leads to the level select";
  const auto steps = Steps(seen);
  EXPECT_TRUE(InOrder(steps, {{GS_GamePlay::kStateId, 0},
                              {GS_GamePlay::kStateId, GS_PopUpRevive::kPopUpKind},
                              {GS_ResultScreen::kStateId, 0},
                              {GS_Loading::kStateId, 0},
                              {GS_LevelSelect::kStateId, GS_PopUpPrivacy::kPopUpKind}}))
      << Describe(steps);
  EXPECT_EQ(log.Count("[AbilityDie] the runner dies (defeated)"), 1u);
  EXPECT_EQ(log.Count("[GS_ResultScreen] mission 1: failure, 0 stars"), 1u);
}

// The seams between screens, played as a player meets them: taps at the buttons' places, the back
// key and the window's main-button key (Enter), on the real screens with the real tutorial.
class GlDemoSeams : public GlDemoRoad {
 protected:
  static std::string Wait(const std::string& text) { return "wait " + text + "\n"; }
  static std::string Key(int frame, const char* event) { return std::to_string(frame) + " " + event + "\n"; }
  static const GS_PauseMenu* TopPauseMenu() {
    ScreenManager* screens = ScreenManager::Instance();
    const ScreenPtr found = screens ? screens->FindScreen(GS_PauseMenu::kStateId, 0) : nullptr;
    return static_cast<const GS_PauseMenu*>(found.get());
  }
  RunStart Menu() {
    RunStart start;
    start.level = nullptr;
    start.width = 640;
    start.height = 360;
    return start;
  }
};

// Quitting the basic-controls tutorial from the pause menu (its button, quit, Enter on the question)
// completes its chapter and ends it: the level select that follows is not held by it. Mission 1's
// pop-up opens, and its play button opens the team screen.
TEST_F(GlDemoSeams, QuittingTheBasicControlsTutorialLeavesTheLevelSelectWorking) {
  constexpr std::pair<int, int> kAccept{320, 231}, kTutorialPlay{255, 325}, kPause{615, 15}, kQuit{412, 30},
      kPlay{284, 332};
  std::pair<int, int> quit{-1, -1};
  RunStart start = Menu();
  start.probe = [&](Seen&) {
    if (const GS_PauseMenu* menu = TopPauseMenu(); menu && quit.first < 0) quit = CentreOf(menu->quitButton.get());
  };
  testkit::LogCapture log;
  const std::string events = Wait("[GS_PopUpPrivacy] the privacy notice shows") + Tap(38, kAccept) +
                             Wait("[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows") +
                             Tap(35, kTutorialPlay) + Wait("[GS_Countdown] tick 1") + Tap(90, kPause) +
                             Wait("[GS_PauseMenu] the run is paused") + Tap(40, kQuit) +
                             Wait("[GS_PauseMenu] the question '$STR_QUIT_RACE_TITLE' shows") + Key(40, "main-button") +
                             Wait("[GS_PopUpMissionInfo] mission 1's pop-up opens") + Tap(60, kPlay) +
                             Wait("[GS_TeamProfile] the team screen opens") + Key(30, "terminate");
  const std::vector<Seen> seen = Run(5000, events, false, start);
  ExpectNoWarnings(log);
  EXPECT_EQ(quit, kQuit);
  EXPECT_EQ(log.Count("[GS_PauseMenu] quit: the menu loads"), 1u);
  EXPECT_EQ(log.Count("[MgrTutorial] the chapter 'Basic_Controls_Save' is completed"), 1u);
  EXPECT_EQ(log.Count("[GS_PopUpMissionInfo] mission 1's pop-up opens"), 1u) << "the level select stayed held";
  EXPECT_EQ(log.Count("[GS_TeamProfile] the team screen opens"), 1u);
}

// When the rings do not cover the revive's price, the offer shows its OK button only; a tap on it
// ends the run, and the result screen follows.
TEST_F(GlDemoSeams, WhenTheRingsAreShortTheReviveOffersOkButtonEndsTheRun) {
  constexpr std::pair<int, int> kOk{434, 324};
  std::pair<int, int> ok{-1, -1};
  bool spent = false;
  RunStart start;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen& s) {
    // The player has spent the rings before this run: fewer than the first revive's price are left.
    if (!spent && s.gameplay) {
      if (CurrencyManager* currencies = CurrencyManager::Instance()) {
        const auto balance = static_cast<std::int32_t>(currencies->GetAmount(CurrencyManager::kSoftCurrency));
        spent = currencies->Spend(CurrencyManager::kSoftCurrency, balance - 20, 0, false) == 0;
      }
    }
    if (const ScreenGroup* group = ScreenGroup::Instance(); group && ok.first < 0) {
      const ScreenPtr revive = group->FindScreen(GS_PopUpRevive::kPopUpKind, GS_Menu::kPopUpLayer);
      if (const auto* popUp = static_cast<const GS_PopUpRevive*>(revive.get());
          popUp && popUp->okButton && popUp->okButton->IsVisible())
        ok = CentreOf(popUp->okButton.get());
    }
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(2000,
                                     Wait("[GS_PopUpRevive] the revive offer shows") + Tap(60, kOk) +
                                         Wait("[GS_ResultScreen] mission") + Key(30, "terminate"),
                                     false, start);
  ExpectNoWarnings(log);
  ASSERT_TRUE(spent);
  EXPECT_EQ(ok, kOk);
  EXPECT_EQ(log.Count("[GS_ResultScreen] mission 1: failure, 0 stars"), 1u) << "the OK button did nothing";
  const auto steps = Steps(seen);
  EXPECT_TRUE(InOrder(steps, {{GS_GamePlay::kStateId, GS_PopUpRevive::kPopUpKind}, {GS_ResultScreen::kStateId, 0}}))
      << Describe(steps);
}

// A run started with --level is not the last: the pause menu's retry loads the
// level again and its run starts, with a gameplay state of its own (pause, retry, Enter on the
// question).
TEST_F(GlDemoSeams, AfterARunStartedByNameTheRetryStartsTheLevelAgain) {
  constexpr std::pair<int, int> kPause{615, 15}, kRetry{354, 30};
  std::pair<int, int> retry{-1, -1};
  std::set<const GS_GamePlay*> states;
  RunStart start;
  start.width = 640;
  start.height = 360;
  start.probe = [&](Seen&) {
    if (const GS_PauseMenu* menu = TopPauseMenu(); menu && retry.first < 0) retry = CentreOf(menu->retryButton.get());
    if (GS_GamePlay* state = GS_GamePlay::Instance()) states.insert(state);
  };
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(
      3000,
      Wait("[GS_Countdown] tick 1") + Tap(90, kPause) + Wait("[GS_PauseMenu] the run is paused") + Tap(40, kRetry) +
          Wait("[GS_PauseMenu] the question '$STR_RESTART_GAME_TITLE' shows") + Key(40, "main-button") +
          Wait("[GS_PauseMenu] restart: the level loads again") + Wait("[GS_Countdown] tick 1") + Key(30, "terminate"),
      false, start);
  ExpectNoWarnings(log);
  EXPECT_EQ(retry, kRetry);
  EXPECT_EQ(log.Count("[GS_GamePlay] the run starts"), 2u) << "the second load stopped at its end";
  EXPECT_EQ(log.Count("[Game] restart: 'mvl.bmirel'"), 1u);
}

// On a new player's first team screen the tutorial's hint points at the play button: Enter (the
// window's main-button key) meets the hint as a tap does, so the chapter completes with the
// mission's start, the hint is gone from the run, and the start countdown counts down by itself
// (before, the key pressed the play button past the hint: the chapter kept running and held the
// countdown on "3").
TEST_F(GlDemoSeams, EnterOnTheFirstTeamScreenPassesThroughTheTutorialsHint) {
  constexpr std::pair<int, int> kAccept{320, 231}, kSkip{365, 325}, kMission{163, 205}, kPlay{284, 332};
  bool hintInRun = false;
  int runStart = -1, countdownStart = -1, countdownEnd = -1;
  RunStart start = Menu();
  start.probe = [&](Seen& s) {
    const ScreenManager* screens = ScreenManager::Instance();
    const bool countdown = screens && screens->FindScreen(GS_Countdown::kStateId, 0);
    if (s.gameplay && IsTutorialLayerVisible()) hintInRun = true;
    if (s.gameplay && runStart < 0) runStart = s.frame;
    if (s.gameplay && countdown && countdownStart < 0) countdownStart = s.frame;
    if (s.gameplay && countdownStart >= 0 && !countdown && countdownEnd < 0) countdownEnd = s.frame;
  };
  testkit::LogCapture log;
  const std::string events = Wait("[GS_PopUpPrivacy] the privacy notice shows") + Tap(38, kAccept) +
                             Wait("[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows") +
                             Tap(35, kSkip) + Wait("[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped") +
                             Tap(30, kMission) + Wait("[GS_PopUpMissionInfo] mission 1's pop-up opens") +
                             Tap(60, kPlay) + Wait("[MgrTutorial] the step 'Tap Play Button' shows") +
                             Key(30, "main-button") + Wait("[GS_Countdown] tick 1") + Key(120, "terminate");
  const std::vector<Seen> seen = Run(4000, events, false, start);
  ExpectNoWarnings(log);
  EXPECT_EQ(log.Count("[MgrTutorial] the chapter 'SaveTeamProfilePlay' is completed"), 1u)
      << "Enter passed the hint by";
  EXPECT_EQ(log.Count("[GS_TeamProfile] start the mission: 'mvl.bmirel'"), 1u);
  EXPECT_FALSE(hintInRun) << "the hint stayed on screen into the run";
  EXPECT_EQ(log.Count("[GS_Countdown] tick 1"), 1u) << "the countdown did not count down by itself";
  ASSERT_GE(runStart, 0);
  ASSERT_GE(countdownStart, runStart);
  EXPECT_GT(countdownEnd, countdownStart);
  EXPECT_LT(countdownEnd, runStart + 240) << "the start countdown took more than its three seconds";
  EXPECT_EQ(log.Count("[AbilitiesMgr] hit"), 0u);
}

// An accepted privacy notice is the profile's: a player who accepts it and quits at once is not
// asked again at the next start.
TEST_F(GlDemoSeams, AnAcceptedPrivacyNoticeIsNotAskedAgainAfterAQuit) {
  constexpr std::pair<int, int> kAccept{320, 231};
  {
    testkit::LogCapture log;
    Run(2000, Wait("[GS_PopUpPrivacy] the privacy notice shows") + Tap(38, kAccept) + Key(60, "terminate"), false,
        Menu());
    ExpectNoWarnings(log);
    ASSERT_EQ(log.Count("[GS_PopUpPrivacy] the privacy notice shows"), 1u);
  }
  testkit::LogCapture log;
  Run(2000, Wait("[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows") + Key(30, "terminate"),
      false, Menu());
  ExpectNoWarnings(log);
  EXPECT_EQ(log.Count("[GS_PopUpPrivacy] the privacy notice shows"), 0u) << "the acceptance was not kept";
}

}  // namespace
}  // namespace demodata_test
