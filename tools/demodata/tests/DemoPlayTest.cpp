// The program's own start on the demo data, headless and in the process: the splash starts the
// managers, the start-up screens lead to the loading screen of the demo level, the gameplay screen
// runs it, the character runs along x, and a touch of the events file that no widget takes makes it
// jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Gimmicks/GimmicksHooks.h"
#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GameStates/GS_GamePlay.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/EventsFile.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// What one frame of the run showed of the level.
struct Seen {
  int frame = 0;
  bool gameplay = false;
  bool character = false;
  float x = 0, z = 0;
  std::string ability;
  // The launches the gimmicks requested of the character by this frame.
  int launches = 0;
};

class GlDemoPlay : public testkit::TempDirTest {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
  GlDemoPlay() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = fs::current_path();
    fs::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().application_root = BREVANE_DEMO_DATA_DIR;
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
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
  std::vector<Seen> Run(int frames, const std::string& events) {
    const GimmicksHooks savedGimmicks = GimmicksHooks::Instance();
    app::GameRunOptions options;
    options.frames = frames;
    options.width = 320;
    options.height = 180;
    options.events = host::EventsFile::Parse(events);
    EXPECT_TRUE(options.events.ok);
    std::vector<Seen> seen;
    options.make_game = [&seen](kiv::FrameTimer::Clock clock) {
      class Recorder : public Game {
       public:
        Recorder(kiv::FrameTimer::Clock clock, std::vector<Seen>* seen) : Game(std::move(clock)), seen_(seen) {}
        void Update() override {
          Game::Update();
          Seen s;
          s.frame = static_cast<int>(seen_->size());
          s.gameplay = GS_GamePlay::Instance() != nullptr;
          // Once the level has installed the characters' side of the gimmicks, count its launches.
          GimmicksHooks& hooks = GimmicksHooks::Instance();
          if (s.gameplay && !counting_ && hooks.requestLaunch) {
            counting_ = true;
            hooks.requestLaunch = [this, forward = hooks.requestLaunch](std::int32_t id,
                                                                        const GimmicksHooks::Launch& launch) {
              if (id == static_cast<std::int32_t>(AbilityEvent::Spring)) ++launches_;
              forward(id, launch);
            };
          }
          s.launches = launches_;
          const MgrCharacterMain* characters = MgrCharacterMain::Instance();
          if (characters && characters->character) {
            Character& runner = *characters->character;
            s.character = true;
            s.x = runner.Entity::GetPosition()[0];
            s.z = runner.Entity::GetPosition()[2];
            const Ability* active = runner.abilities->GetActiveAbility();
            s.ability = active ? active->GetTypeName() : "none";
          }
          seen_->push_back(s);
        }

       private:
        std::vector<Seen>* seen_;
        bool counting_ = false;
        int launches_ = 0;
      };
      return std::unique_ptr<Game>(std::make_unique<Recorder>(std::move(clock), &seen));
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    GimmicksHooks::Instance() = savedGimmicks;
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
// and the gap at the end takes the runner. The frames are the simulated clock's (60 a second).
TEST_F(GlDemoPlay, TheRunPassesTheGimmicksAndATouchOnTheJumpPanelLaunches) {
  testkit::LogCapture log;
  const std::vector<Seen> seen = Run(1300,
                                     "385 touch began 7 160 90\n387 touch ended 7 160 90\n"
                                     "510 touch began 7 160 90\n512 touch ended 7 160 90\n"
                                     "910 touch began 7 160 90\n912 touch ended 7 160 90\n");
  ASSERT_EQ(seen.size(), 1300u);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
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
  ASSERT_LT(panel, 910);
  EXPECT_EQ(seen[909].launches, 0);
  EXPECT_EQ(seen[920].launches, 1);
  EXPECT_EQ(seen.back().launches, 1);
  EXPECT_GT(first("AbilityDie"), rail) << "the gap ends the run";
}

}  // namespace
}  // namespace demodata_test
