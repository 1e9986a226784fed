// Frame 225 of the program's own headless run on the demo data, read back from the display: where
// the level's camera puts the sky, the track and the runner, the frame shows them — sky colours
// above the horizon, the earth of the track under the runner's feet, and the runner in the blues
// of its suit, lit and textured so that its pixels are many shades rather than one colour, its
// shadow on the track beside it, and ahead of it the ring chunk's rings and the enemy over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "DemoLevel.h"
#include "Game/Game.h"
#include "GameLevel/GameLevel.h"
#include "GameStates/GS_GamePlay.h"
#include "KivSystem/System.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "ios/PlatformQueries.h"
#include "scene/Camera.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

// Points of the level relative to the runner's feet (level space: x along the course, y away from
// the camera, z up): far behind it high in the sky, the front of the track under it, its head and
// its feet; and two points of the track's surface on one row a little away from the camera: just
// right of the runner, where the sun (from the left, above and behind the camera) throws the
// runner's shadow, and 5 behind it, where nothing stands between the track and the sun.
enum Spot { kSky, kEarth, kHead, kFeet, kInShadow, kInSun, kSpotCount };
constexpr float kSpots[kSpotCount][3] = {{0, 30, 9}, {0, -2.05f, -1.2f}, {0, 0, 1.9f},
                                         {0, 0, 0},  {1.0f, 0.55f, 0},   {-5.0f, 0.55f, 0}};

// The frame as the display shows it, with where the level's camera put the spots in it.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, as the driver reads the display back
  bool level = false;
  std::array<std::array<int, 2>, kSpotCount> spots{};
  std::array<bool, kSpotCount> projected{};
  // Points of the course (level space, not moving with the runner) and where the camera put them.
  std::vector<std::array<float, 3>> course;
  std::vector<std::array<int, 2>> coursePixels;
  std::vector<bool> courseProjected;

  // The colour at a pixel counted from the top left.
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Where the camera put a spot, in pixels from the top left; false when it is off screen.
  bool Where(Spot spot, int& x, int& y) const {
    x = spots[spot][0];
    y = spots[spot][1];
    return projected[spot] && x >= 0 && x < width && y >= 0 && y < height;
  }
  bool WhereOnCourse(std::size_t point, int& x, int& y) const {
    if (point >= coursePixels.size()) return false;
    x = coursePixels[point][0];
    y = coursePixels[point][1];
    return courseProjected[point] && x >= 0 && x < width && y >= 0 && y < height;
  }
  // The pixels within `reach` of (x, y) that pass the test.
  template <typename Test>
  int CountAround(int x, int y, int reach, Test test) const {
    int count = 0;
    for (int py = std::max(0, y - reach); py <= std::min(height - 1, y + reach); ++py)
      for (int px = std::max(0, x - reach); px <= std::min(width - 1, x + reach); ++px)
        count += test(At(px, py)) ? 1 : 0;
    return count;
  }
};

class GlDemoFrame : public testkit::TempDirTest {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
  GlDemoFrame() {
    saved_ = kiv::PlatformConfig::Instance();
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
    previous_ = fs::current_path();
  }
  ~GlDemoFrame() override {
    kiv::StreamManager::Destroy();
    fs::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }

  // Runs the program headless for that many frames on a 320 x 180 screen and keeps the last one,
  // with where the camera put those points of the course.
  Shot Run(int frames, std::vector<std::array<float, 3>> course = {}) {
    app::GameRunOptions options;
    options.frames = frames;
    // The demo level named as on the command line: the start-up screens lead into its run.
    options.parameters = {{"level", "demo.bmirel"}};
    options.width = 320;
    options.height = 180;
    Shot shot;
    shot.course = std::move(course);
    options.makeGame = [&shot, frames](kiv::FrameTimer::Clock clock) {
      class Recorder : public Game {
       public:
        Recorder(kiv::FrameTimer::Clock clock, Shot* shot, int frames)
            : Game(std::move(clock)), shot_(shot), frames_(frames) {}
        void Update() override {
          Game::Update();
          if (++frame_ != frames_) return;
          GameLevel* level = GameLevel::Current();
          const MgrCharacterMain* characters = MgrCharacterMain::Instance();
          auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
          if (!level || !GS_GamePlay::Instance() || !characters || !characters->character || !display) return;
          shot_->level = true;
          const float* feet = characters->character->Entity::GetPosition();
          kiv::scene::Camera& camera = level->GetMainCamera();
          for (int s = 0; s < kSpotCount; ++s) {
            const float point[3] = {feet[0] + kSpots[s][0], feet[1] + kSpots[s][1], feet[2] + kSpots[s][2]};
            float pixel[3];
            shot_->projected[s] = camera.Project(pixel, point);
            shot_->spots[s] = {static_cast<int>(pixel[0]), static_cast<int>(pixel[1])};
          }
          for (const std::array<float, 3>& point : shot_->course) {
            float pixel[3];
            shot_->courseProjected.push_back(camera.Project(pixel, point.data()));
            shot_->coursePixels.push_back({static_cast<int>(pixel[0]), static_cast<int>(pixel[1])});
          }
          const kiv::SizeU32 size = display->GetSize();
          shot_->width = static_cast<int>(size.width);
          shot_->height = static_cast<int>(size.height);
          shot_->rgba.resize(static_cast<std::size_t>(size.width) * size.height * 4);
          if (auto* cache = kiv::video::GLES20Interface::Current())
            cache->SetFramebuffer(display->GetMainFramebuffer());
          kiv::video::Driver::Instance()->ReadPixels(kiv::SizeU32{0, 0}, size, shot_->rgba.data());
        }

       private:
        Shot* shot_;
        int frames_;
        int frame_ = 0;
      };
      return std::unique_ptr<Game>(std::make_unique<Recorder>(std::move(clock), &shot, frames));
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    return shot;
  }

  kiv::PlatformConfig saved_;
  fs::path previous_;
};

TEST_F(GlDemoFrame, Frame225ShowsTheSkyTheTrackAndALitRunnerWhereTheCameraPutsThem) {
  testkit::LogCapture log;
  // The ring chunk's last ring (its middle is the hole) and the middle of the enemy hovering over it.
  const std::vector<std::string> sequence = demodata::DemoMission().sequence;
  const auto ringChunk = std::find(sequence.begin(), sequence.end(), "chunkRings") - sequence.begin();
  const float ringChunkX = static_cast<float>(ringChunk) * demodata::kChunkLength;
  // Frame 225: the run's start countdown and its bars are gone.
  const Shot shot = Run(225, {{ringChunkX + demodata::kRingsAt + 8.0f, 0.0f, 0.5f},
                              {ringChunkX + demodata::kHoverEnemyAt, 0.0f, demodata::kHoverEnemyHeight + 0.75f}});
  ASSERT_TRUE(shot.level) << "frame 225 is not in the demo level";
  int x = 0, y = 0;

  // The sky: a point far behind the runner and high above the horizon is a light sky colour, blue
  // above red.
  ASSERT_TRUE(shot.Where(kSky, x, y));
  const Rgb sky = shot.At(x, y);
  EXPECT_GT(sky[2], sky[0] + 20) << "sky at " << x << "," << y;
  EXPECT_GT(sky[2], 120);

  // The track: the earth of its front under the runner, brown (red over blue). Its checks and the
  // light make it dark in places, so the test asks for red at least twice blue, not a fixed gap.
  ASSERT_TRUE(shot.Where(kEarth, x, y));
  const Rgb earth = shot.At(x, y);
  EXPECT_GT(earth[0], 2 * earth[2]) << "track at " << x << "," << y;
  EXPECT_GT(earth[0], earth[2] + 15) << "track at " << x << "," << y;

  // The runner: the box from its feet to its head is on screen, the head above the feet.
  int headX = 0, headY = 0, feetX = 0, feetY = 0;
  ASSERT_TRUE(shot.Where(kHead, headX, headY));
  ASSERT_TRUE(shot.Where(kFeet, feetX, feetY));
  ASSERT_LT(headY, feetY);
  const int half = std::max(2, (feetY - headY) / 3);
  // Its suit's blue fills part of that box, in many shades: the light, the texture and the
  // outline make them differ, and the darkest and lightest are far apart.
  std::set<Rgb> suit;
  int darkest = 255 * 3, lightest = 0;
  for (int py = headY; py <= feetY; ++py) {
    for (int px = headX - half; px <= headX + half; ++px) {
      if (px < 0 || px >= shot.width || py < 0 || py >= shot.height) continue;
      const Rgb c = shot.At(px, py);
      if (c[2] < c[0] + 90 || c[2] < c[1] + 40) continue;  // not the suit's deep blue (the sky is paler)
      suit.insert(c);
      darkest = std::min(darkest, c[0] + c[1] + c[2]);
      lightest = std::max(lightest, c[0] + c[1] + c[2]);
    }
  }
  EXPECT_GE(suit.size(), 12u) << "the runner's pixels are too few or one colour";
  EXPECT_GT(lightest - darkest, 60) << "the runner is not shaded";
  // The sky's blue is lighter than the suit's: the runner is no hole in the sky.
  EXPECT_LT(darkest, sky[0] + sky[1] + sky[2] - 150);

  // The runner's shadow on the track: the desktop's quality profile draws shadows, and the track
  // beside the runner, away from the sun, is clearly darker than the same row of track in the sun
  // (three pixels along the row each, so that the surface's grain does not decide).
  const auto brightness = [&shot](int px, int py) {
    int sum = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      const Rgb c = shot.At(std::clamp(px + dx, 0, shot.width - 1), py);
      sum += c[0] + c[1] + c[2];
    }
    return sum / 3;
  };
  int shadeX = 0, shadeY = 0, sunX = 0, sunY = 0;
  ASSERT_TRUE(shot.Where(kInShadow, shadeX, shadeY));
  ASSERT_TRUE(shot.Where(kInSun, sunX, sunY));
  const int shade = brightness(shadeX, shadeY), sun = brightness(sunX, sunY);
  EXPECT_LT(shade * 10, sun * 8) << "track in the shadow at " << shadeX << "," << shadeY << ": " << shade
                                 << ", in the sun at " << sunX << "," << sunY << ": " << sun;

  // Ahead of the runner: the ring chunk's rings in their gold, and the enemy hovering over the last
  // of them in its red shell.
  int ringX = 0, ringY = 0, enemyX = 0, enemyY = 0;
  ASSERT_TRUE(shot.WhereOnCourse(0, ringX, ringY)) << "the last ring is not in view";
  ASSERT_TRUE(shot.WhereOnCourse(1, enemyX, enemyY)) << "the enemy is not in view";
  EXPECT_GT(ringX, feetX);
  EXPECT_GT(enemyX, feetX);
  const int gold =
      shot.CountAround(ringX, ringY, 8, [](const Rgb& c) { return c[0] > 170 && c[1] > 110 && c[2] < c[1] - 60; });
  EXPECT_GE(gold, 10) << "ring at " << ringX << "," << ringY;
  const int red =
      shot.CountAround(enemyX, enemyY, 6, [](const Rgb& c) { return c[0] > c[1] + 80 && c[0] > c[2] + 80; });
  EXPECT_GE(red, 10) << "enemy at " << enemyX << "," << enemyY;
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

}  // namespace
}  // namespace demodata_test
