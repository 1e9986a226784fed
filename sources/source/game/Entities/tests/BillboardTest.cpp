// Billboards on a loaded level with a writer-made model whose node "flame" is listed as a billboard
// node: the keys and the fade, the screen-facing and the axial turn against a rotation computed
// here, a culled frame, a billboard without a model or without an axis, and the fade raised again
// every 6 driver frames (a driver without GL counts the frames).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/Billboard.h"
#include "GameLevel/GameLevel.h"
#include "core/Quaternion.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/ModelLoader.h"
#include "scene/Node.h"
#include "scene/Renderable.h"
#include "stream/StreamManager.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"

namespace {

using level_test::Record;

// A quad under the root and the node "flame" (index 2) one unit along x from the root.
std::string FlameModel() {
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
  testkit::ModelFileNode flame;
  flame.name = "flame";
  flame.parent = 0;
  flame.position[0] = 1.0f;
  file.nodes.push_back(flame);
  return testkit::WriteModel(file);
}

constexpr std::int32_t kFlame = 2;

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void Unit(float v[3]) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) v[i] /= n;
}

// The rotation whose matrix has the columns c0, c1, c2, through the engine's rows form: the engine
// rotates by the conjugate, so its rows are the standard matrix's columns.
void FromColumns(const float c0[3], const float c1[3], const float c2[3], float q[4]) {
  float rows[4];
  kiv::Quaternion::FromRotationRows(c0, c1, c2, rows);
  kiv::Quaternion::Conjugate(rows, q);
}

// Equal rotations: q and -q are the same.
void ExpectSameRotation(const float* actual, const float* expected) {
  float dot = 0.0f;
  for (int i = 0; i < 4; ++i) dot += actual[i] * expected[i];
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f)
      << actual[0] << " " << actual[1] << " " << actual[2] << " " << actual[3] << " vs " << expected[0] << " "
      << expected[1] << " " << expected[2] << " " << expected[3];
}

class BillboardTest : public testkit::MountedDirTest {
 protected:
  BillboardTest() {
    kiv::scene::ModelLoader::Destroy();
    File("flame.kob", FlameModel());
  }
  ~BillboardTest() override {
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
  }

  static Record Board(const std::string& name, bool axial = false) {
    return Record("Billboard", name).Text("Model", "flame.kob").Bool("AxialBillboarding", axial);
  }
  bool Load() { return level_.Load(harness_); }
  Billboard* Get(const char* name) {
    Billboard* board = harness_.Find<Billboard>(name);
    if (board && board->GetModel()) board->GetModel()->data->billboardNodes = {kFlame};
    return board;
  }
  void CameraAt(float x, float y, float z) {
    float* p = harness_.Level().GetMainCamera().position;
    p[0] = x;
    p[1] = y;
    p[2] = z;
  }
  static const float* RotationOf(Billboard& board) { return board.GetModel()->GetNode(kFlame)->rotation; }
  static const float* WorldOf(Billboard& board) {
    kiv::scene::Node* node = board.GetModel()->GetNode(kFlame);
    node->UpdateWorld();
    return node->worldMatrix + 12;
  }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(BillboardTest, KeysFadeTimeAndAxis) {
  level_.Add(Board("bare"));
  level_.Add(Board("instant").Int("FadeTime", 0));
  level_.Add(Board("flat").Floats("AlignedAxis", {1, 0, 0}));
  level_.Add(Board("axial", true).Floats("AlignedAxis", {0, 3, 4}).Bool("CheckCollision", true));
  ASSERT_TRUE(Load());

  Billboard* bare = Get("bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_STREQ(bare->GetTypeName(), "Billboard");
  EXPECT_TRUE(bare->IsKindOf(Deco::StaticTypeId()));
  EXPECT_EQ(bare->GetTemplateName(), kiv::String("deco"));
  EXPECT_TRUE(bare->IsRenderable());
  EXPECT_EQ(bare->fadeTime, 100u);
  EXPECT_EQ(bare->checkCollision, 0);

  // "FadeTime" 0: a new target is taken at once.
  Billboard* instant = Get("instant");
  instant->fade.SetTarget(0.3f);
  EXPECT_FALSE(instant->fade.running);
  EXPECT_FLOAT_EQ(instant->fade.current, 0.3f);

  // Not axial: the axis is not read.
  Billboard* flat = Get("flat");
  EXPECT_EQ(flat->axial, 0);
  EXPECT_EQ(std::vector<float>(flat->alignedAxis, flat->alignedAxis + 3), (std::vector<float>{0, 0, 0}));

  // Axial: the axis normalised; the alignment turns world up onto it.
  Billboard* axial = Get("axial");
  EXPECT_EQ(axial->axial, 1);
  EXPECT_EQ(axial->checkCollision, 1);
  EXPECT_FLOAT_EQ(axial->alignedAxis[1], 0.6f);
  EXPECT_FLOAT_EQ(axial->alignedAxis[2], 0.8f);
  const float up[3] = {0, 0, 1};
  float inverse[4], turned[3];
  kiv::Quaternion::Conjugate(axial->axisAlignment, inverse);
  kiv::Quaternion::Rotate(inverse, up, turned);  // the engine's Rotate turns by the conjugate
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], axial->alignedAxis[i], 1e-6f);
}

// Both turns, for an entity that is itself rotated, against q x conj(r) computed here.
TEST_F(BillboardTest, NodesTurnTowardTheCameraFreelyOrAboutTheAxis) {
  const float r[4] = {0, 0, 0.38268343f, 0.92387953f};  // 45 degrees about z
  level_.Add(Board("screen").At(2, 3, 1).Turned(r[0], r[1], r[2], r[3]));
  level_.Add(Board("axial", true).Floats("AlignedAxis", {1, 0, 1}).At(-4, 0, 0).Turned(r[0], r[1], r[2], r[3]));
  ASSERT_TRUE(Load());
  CameraAt(10, -20, 5);
  float conjR[4];
  kiv::Quaternion::Conjugate(r, conjR);

  Billboard* screen = Get("screen");
  ASSERT_NE(screen, nullptr);
  screen->Render();
  {
    const float* at = WorldOf(*screen);
    float d[3] = {10 - at[0], -20 - at[1], 5 - at[2]};
    Unit(d);
    const float e[3] = {-d[0], -d[1], -d[2]}, up[3] = {0, 0, 1};
    float c0[3], c2[3];
    Cross(up, e, c0);
    Unit(c0);
    Cross(e, c0, c2);
    float q[4], expected[4];
    FromColumns(c0, d, c2, q);
    kiv::Quaternion::Multiply(q, conjR, expected);
    ExpectSameRotation(RotationOf(*screen), expected);
  }

  Billboard* axial = Get("axial");
  axial->Render();
  {
    const float* at = WorldOf(*axial);
    const float s = std::sqrt(0.5f);
    const float axis[3] = {s, 0, s};
    float d[3] = {10 - at[0], -20 - at[1], 5 - at[2]};
    Unit(d);
    float c0[3], c1[3];
    Cross(d, axis, c0);
    Unit(c0);
    Cross(axis, c0, c1);
    Unit(c1);
    float q[4], aligned[4], expected[4];
    FromColumns(c0, c1, axis, q);
    // The shortest turn from up onto the axis: 45 degrees about y.
    const float alignment[4] = {0, std::sin(0.3926991f), 0, std::cos(0.3926991f)};
    kiv::Quaternion::Multiply(alignment, q, aligned);
    kiv::Quaternion::Multiply(aligned, conjR, expected);
    ExpectSameRotation(RotationOf(*axial), expected);
  }
}

TEST_F(BillboardTest, CulledFramesKeepTheLastTurnAndNothingTurnsWithoutAnAxis) {
  level_.Add(Board("board"));
  level_.Add(Board("noaxis", true));
  ASSERT_TRUE(Load());
  CameraAt(0, -10, 0);
  Billboard* board = Get("board");
  board->Render();
  const std::vector<float> seen(RotationOf(*board), RotationOf(*board) + 4);
  CameraAt(10, 10, 10);
  board->GetModel()->cullState = kiv::scene::Renderable::kCulled;
  board->Render();
  EXPECT_EQ(std::vector<float>(RotationOf(*board), RotationOf(*board) + 4), seen);
  board->GetModel()->cullState = kiv::scene::Renderable::kVisible;
  board->Render();
  EXPECT_NE(std::vector<float>(RotationOf(*board), RotationOf(*board) + 4), seen);

  // Axial without an axis: the node keeps its own rotation.
  Billboard* noAxis = Get("noaxis");
  const std::vector<float> own(RotationOf(*noAxis), RotationOf(*noAxis) + 4);
  noAxis->Render();
  EXPECT_EQ(std::vector<float>(RotationOf(*noAxis), RotationOf(*noAxis) + 4), own);
  for (float v : own) EXPECT_FALSE(std::isnan(v));
}

TEST_F(BillboardTest, WithoutAModelTheFadeIsLeftAlone) {
  kiv::StreamManager::Destroy();  // not even the fallback model can be found
  kiv::scene::ModelLoader::Destroy();
  level_.Add(Record("Billboard", "nomodel")
                 .Text("Model", "missing.kob")
                 .Bool("AxialBillboarding", false)
                 .Bool("CheckCollision", true));
  ASSERT_TRUE(Load());
  CameraAt(0, -10, 0);
  Billboard* noModel = harness_.Find<Billboard>("nomodel");
  ASSERT_NE(noModel, nullptr);
  ASSERT_EQ(noModel->GetModel(), nullptr);
  // Driver frames go by: a billboard with a model would raise the fade again within 6 of them.
  testkit::FakeDisplay display;
  testkit::FakeDriver driver;
  driver.Init(&display);
  kiv::video::Driver::SetInstance(&driver);
  noModel->fade.SetTarget(0.25f);
  for (int i = 0; i < 10; ++i) {
    driver.BeginFrame();
    noModel->Render();
    driver.EndFrame();
  }
  EXPECT_EQ(kiv::video::Driver::CurrentFrameNumber(), 10u);
  EXPECT_EQ(noModel->fade.target, 0.25f);
  kiv::video::Driver::SetInstance(nullptr);
}

// What lowers the fade is the level's collision handling; the billboard raises it again at most
// once every 6 driver frames and, while it runs, tints its meshes with the value.
TEST_F(BillboardTest, WithCheckCollisionALoweredFadeIsRaisedWithin6DriverFrames) {
  testkit::FakeDisplay display;
  testkit::FakeDriver driver;
  driver.Init(&display);
  kiv::video::Driver::SetInstance(&driver);
  level_.Add(Board("board").Bool("CheckCollision", true).Int("FadeTime", 200));
  level_.Add(Board("unchecked").Int("FadeTime", 200));
  ASSERT_TRUE(Load());
  Billboard* board = Get("board");
  Billboard* unchecked = Get("unchecked");
  CameraAt(0, -10, 0);
  harness_.FrameState().frameTimeUs = 10000;
  auto frame = [&] {
    driver.BeginFrame();
    for (Billboard* b : {board, unchecked}) {
      b->Update();
      b->Render();
    }
    driver.EndFrame();
  };
  frame();  // the first reset frame
  board->fade.SetTarget(0.0f);
  unchecked->fade.SetTarget(0.0f);
  int frames = 0;
  while (board->fade.target != 1.0f && frames < 20) {
    frame();
    ++frames;
  }
  EXPECT_LE(frames, 6);
  EXPECT_EQ(unchecked->fade.target, 0.0f);
  // Running back up: the meshes carry the fade as their tint.
  ASSERT_TRUE(board->fade.running);
  frame();
  const auto channel = static_cast<std::uint32_t>(static_cast<std::uint8_t>(board->fade.current * 255.0f));
  bool tinted = false;
  for (kiv::scene::ModelMesh& mesh : board->GetModel()->meshes)
    for (auto& level : mesh.levels)
      if (level)
        for (kiv::scene::SubMeshEntry& entry : level->entries) {
          EXPECT_EQ(entry.item.lodColor, channel * 0x01010101u);
          tinted = true;
        }
  EXPECT_TRUE(tinted);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FLOAT_EQ(board->fade.current, 1.0f);
  kiv::video::Driver::SetInstance(nullptr);
}

}  // namespace
