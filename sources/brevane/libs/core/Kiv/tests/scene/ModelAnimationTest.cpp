// Model animation: the fixed-point player, binding tracks to nodes and cameras, applying poses with
// overrides, cross-fades in local and world space, root motion in both modes, random start frames,
// camera field-of-view tracks and texture-coordinate matrices.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "core/Quaternion.h"
#include "scene/AnimPlayer.h"
#include "scene/Animation.h"
#include "scene/Model.h"
#include "stream/MemoryStream.h"
#include "testkit/AnimationWriter.h"

using kiv::Quaternion;
using kiv::String;
using kiv::anim::Animation;
using kiv::scene::AnimPlayer;
using kiv::scene::Model;
using kiv::scene::Node;
using kiv::scene::SceneStatistics;
using models_test::LoadModel;
using models_test::NamedNode;
using testkit::AnimChannel;
using testkit::AnimFile;
using testkit::AnimTrack;

namespace {

constexpr float kPi = 3.14159265f;

std::shared_ptr<Animation> MakeAnimation(const AnimFile& file) {
  const std::string bytes = testkit::WriteAnimation(file);
  auto animation = std::make_shared<Animation>(String("test.anim"));
  animation->ReadHeader(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  EXPECT_TRUE(animation->Load());
  return animation;
}

AnimChannel Keys(std::vector<std::uint16_t> ticks, std::vector<float> values) {
  AnimChannel channel;
  channel.times = std::move(ticks);
  channel.values = std::move(values);
  return channel;
}

AnimChannel Constant(float x, float y, float z, float w = 0) {
  AnimChannel channel;
  channel.constant[0] = x;
  channel.constant[1] = y;
  channel.constant[2] = z;
  channel.constant[3] = w;
  return channel;
}

// A track whose x position runs linearly from x0 to x1 over 1000 ms (125 ticks).
AnimTrack MovingX(const std::string& name, float x0, float x1) {
  AnimTrack track;
  track.name = name;
  track.position = Keys({0, 125}, {x0, 0, 0, x1, 0, 0});
  return track;
}

// A track holding one position, as keys (so it counts as animated).
AnimTrack HeldAt(const std::string& name, float x, float y = 0, float z = 0) {
  AnimTrack track;
  track.name = name;
  track.position = Keys({0, 125}, {x, y, z, x, y, z});
  return track;
}

// Quaternion of an angle about z.
std::vector<float> AboutZ(float radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

AnimTrack TurnedAboutZ(const std::string& name, float radians) {
  AnimTrack track;
  track.name = name;
  const std::vector<float> q = AboutZ(radians);
  std::vector<float> values = q;
  values.insert(values.end(), q.begin(), q.end());
  track.rotation = Keys({0, 125}, values);
  return track;
}

AnimFile File(std::vector<AnimTrack> tracks) {
  AnimFile file;
  file.tracks = std::move(tracks);
  return file;
}

void ExpectVec(const float* actual, std::vector<float> expected, float tolerance, const char* what) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

}  // namespace

// ---- The player ----

TEST(AnimPlayerTest, FractionsCarryBetweenAdvances) {
  AnimPlayer player(nullptr, true);
  player.endFrame = 1000;
  player.speed = 0x8000;
  player.Advance(3);
  EXPECT_EQ(player.frame, 1);
  EXPECT_EQ(player.fraction, 0x8000);
  EXPECT_EQ(player.previousFrame, 0);
  player.Advance(3);
  EXPECT_EQ(player.frame, 3);
  EXPECT_EQ(player.fraction, 0);
  EXPECT_EQ(player.elapsed, 3);
  EXPECT_EQ(player.previousFrame, 1);

  // Three advances of 1 ms at a third of the speed make one unit, not zero.
  AnimPlayer slow(nullptr, true);
  slow.endFrame = 1000;
  slow.speed = 0x5556;
  for (int i = 0; i < 3; ++i) slow.Advance(1);
  EXPECT_EQ(slow.frame, 1);
}

TEST(AnimPlayerTest, LoopRangeEnds) {
  struct Case {
    std::int32_t start, end, frame, ms;
    std::uint8_t looping;
    std::int32_t expectFrame, expectLoops;
    std::uint8_t expectWrapped, expectPlaying;
  };
  const Case cases[] = {
      {0, 1000, 990, 25, 1, 15, 1, 1, 1},     // wraps by the overshoot
      {0, 1000, 990, 10, 1, 0, 1, 1, 1},      // reaching the end counts as a wrap
      {0, 1000, 990, 5, 1, 995, 0, 0, 1},     // inside the range
      {200, 300, 290, 235, 1, 225, 1, 1, 1},  // overshoot 225 over a span of 100
      {0, 1000, 990, 25, 0, 1000, 0, 1, 0},   // not looping: stops at the end
      {50, 50, 40, 30, 1, 50, 1, 1, 1},       // empty span: back to the start
  };
  for (const Case& c : cases) {
    AnimPlayer player(nullptr, true);
    player.startFrame = c.start;
    player.endFrame = c.end;
    player.frame = c.frame;
    player.looping = c.looping;
    player.Advance(c.ms);
    EXPECT_EQ(player.frame, c.expectFrame) << c.frame << " + " << c.ms;
    EXPECT_EQ(player.loops, c.expectLoops) << c.frame << " + " << c.ms;
    EXPECT_EQ(player.wrapped, c.expectWrapped) << c.frame << " + " << c.ms;
    EXPECT_EQ(player.playing, c.expectPlaying) << c.frame << " + " << c.ms;
  }
}

TEST(AnimPlayerTest, RestartAndSetFrame) {
  AnimPlayer player(nullptr, true);
  player.startFrame = 100;
  player.endFrame = 500;
  player.SetFrame(900);
  EXPECT_EQ(player.frame, 500);
  EXPECT_EQ(player.previousFrame, 0);
  player.SetFrame(-3);
  EXPECT_EQ(player.frame, 100);
  EXPECT_EQ(player.previousFrame, 500);
  player.loops = 4;
  player.wrapped = 1;
  player.playing = 0;
  player.Restart();
  EXPECT_EQ(player.frame, 0);
  EXPECT_EQ(player.previousFrame, -1);
  EXPECT_EQ(player.loops, 0);
  EXPECT_EQ(player.wrapped, 0);
  EXPECT_EQ(player.playing, 1);
}

// ---- Quaternions ----

TEST(QuaternionTest, RotateMatchesTheNodeMatrix) {
  const float len = std::sqrt(0.1f * 0.1f + 0.7f * 0.7f + 0.3f * 0.3f + 0.5f * 0.5f);
  const float q[4] = {0.1f / len, -0.7f / len, 0.3f / len, 0.5f / len};
  Node node;
  node.SetRotation(q);
  node.UpdateWorld();
  const float v[3] = {1.5f, -2, 0.25f};
  float rotated[3];
  Quaternion::Rotate(q, v, rotated);
  const float* m = node.worldMatrix;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(rotated[c], v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c], 1e-5f);
}

TEST(QuaternionTest, SlerpCases) {
  const std::vector<float> id = {0, 0, 0, 1};
  float out[4];
  // Standard spherical interpolation: halfway between 0 and 90 degrees is 45 degrees.
  const std::vector<float> quarter = AboutZ(kPi / 2);
  Quaternion::Slerp(id.data(), quarter.data(), 0.5f, out);
  ExpectVec(out, AboutZ(kPi / 4), 1e-6f, "slerp");
  Quaternion::Slerp(id.data(), quarter.data(), 0.25f, out);
  ExpectVec(out, AboutZ(kPi / 8), 1e-6f, "slerp quarter");
  // Nearly equal: plain linear blend, not normalised.
  const std::vector<float> close = AboutZ(0.1f);
  Quaternion::Slerp(id.data(), close.data(), 0.5f, out);
  ExpectVec(out, {0, 0, close[2] / 2, (1 + close[3]) / 2}, 1e-7f, "linear");
  // Negative dot product: the short way, through -a. Halfway is the normalised sum of -a and b.
  const std::vector<float> far = AboutZ(kPi * 200 / 180);
  Quaternion::Slerp(id.data(), far.data(), 0.5f, out);
  const float sum[4] = {0, 0, far[2], far[3] - 1};
  const float n = std::sqrt(sum[2] * sum[2] + sum[3] * sum[3]);
  ExpectVec(out, {0, 0, sum[2] / n, sum[3] / n}, 1e-5f, "short way");
  // Opposite: no arc, a switch at t = 0.5.
  const std::vector<float> opposite = {0, 0, 0, -1};
  Quaternion::Slerp(id.data(), opposite.data(), 0.49f, out);
  ExpectVec(out, id, 0, "before switch");
  Quaternion::Slerp(id.data(), opposite.data(), 0.5f, out);
  ExpectVec(out, opposite, 0, "after switch");
}

// ---- Model animation ----

namespace {

// root (0) - hip (1, x 5) - arm (2, under hip, x 1) - hand (3, under arm); "fixed" (4, under root);
// "#scale" (5, under root, scale 2); camera "cam".
testkit::ModelFile Skeleton() {
  testkit::ModelFile file;
  file.nodes = {NamedNode("root", -1), NamedNode("hip", 0, 0, 5),   NamedNode("arm", 1, 0, 1),
                NamedNode("hand", 2),  NamedNode("fixed", 0, 0, 3), NamedNode("#scale", 0)};
  for (float& s : file.nodes[5].scale) s = 2;
  testkit::ModelFileCamera camera;
  camera.node.name = "cam";
  file.cameras.push_back(camera);
  return file;
}

}  // namespace

class ModelAnimation : public models_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    SceneStatistics::Reset();
  }
  std::unique_ptr<Model> MakeModel(const testkit::ModelFile& file = Skeleton()) {
    data_ = LoadModel(testkit::WriteModel(file));
    return std::make_unique<Model>(data_);
  }
  std::shared_ptr<kiv::scene::ModelData> data_;
};

TEST_F(ModelAnimation, TracksOfTheRootOnlyAreRefused) {
  auto model = MakeModel();
  auto rootOnly = MakeAnimation(File({MovingX("root", 0, 10), MovingX("nobody", 0, 1)}));
  EXPECT_EQ(model->PlayAnimation(rootOnly, 0), 0);
  EXPECT_EQ(model->primary, nullptr);
  EXPECT_TRUE(model->nodeTracks.empty());
  EXPECT_TRUE(model->poseRecords.empty());

  auto arm = MakeAnimation(File({MovingX("root", 0, 10), MovingX("arm", 0, 10), MovingX("nobody", 0, 1)}));
  EXPECT_EQ(model->PlayAnimation(arm, 0), 1);
  EXPECT_EQ(model->primary, arm);
  ASSERT_EQ(model->nodeTracks.size(), 1u);
  EXPECT_EQ(model->nodeTracks[0], (2u << 16) | 1u);
  EXPECT_EQ(model->poseRecords.size(), model->NodeCount());

  // A refused animation leaves the playing one as it was: binding, range and frame.
  model->AdvanceAnimation(300);
  AnimFile longer = File({MovingX("root", 0, 10)});
  longer.tracks[0].position = Keys({0, 250}, {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(model->PlayAnimation(MakeAnimation(longer), 0), 0);
  EXPECT_EQ(model->primary, arm);
  EXPECT_EQ(model->nodeTracks.size(), 1u);
  EXPECT_EQ(model->PrimaryPlayer().endFrame, 1000);
  EXPECT_EQ(model->PrimaryPlayer().frame, 300);
}

TEST_F(ModelAnimation, ACameraTrackAloneIsPlayable) {
  auto model = MakeModel();
  auto cameraOnly = MakeAnimation(File({HeldAt("cam", 1, 2, 3)}));
  EXPECT_EQ(model->PlayAnimation(cameraOnly, 0), 1);
  EXPECT_EQ(model->cameraTracks.size(), 1u);
  model->Update(true);
  // Through the "#scale" node (scale 2).
  ExpectVec(model->cameras[0].position, {2, 4, 6}, 1e-6f, "camera position");
  // An animation for nobody is still refused after the camera binding.
  EXPECT_EQ(model->PlayAnimation(MakeAnimation(File({MovingX("root", 0, 1)})), 0), 0);
  EXPECT_EQ(model->primary, cameraOnly);
  EXPECT_EQ(model->cameraTracks.size(), 1u);
}

TEST_F(ModelAnimation, PoseAppliedOncePerFrameAndUnanimatedNodesReset) {
  auto model = MakeModel();
  model->updateMode = 0;
  auto animation = MakeAnimation(File({MovingX("arm", 0, 10), MovingX("hand", 0, 100)}));
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  const float moved[3] = {7, 7, 7};
  model->GetNode(4)->SetPosition(moved);  // "fixed" has no track: back to its bind pose
  model->AdvanceAnimation(250);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 2.5f, 1e-5f);
  EXPECT_NEAR(model->GetNode(3)->GetPosition()[0], 25, 1e-4f);
  ExpectVec(model->GetNode(4)->GetPosition(), {3, 0, 0}, 0, "bind pose");
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kPoseApplications], 1u);
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kTrackSamples], 2u);
  // World transforms are refreshed in update mode 0: hand is under arm under hip.
  EXPECT_NEAR(model->GetNode(3)->worldMatrix[12], 5 + 2.5f + 25, 1e-4f);

  model->Update(false);  // same frame: nothing
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kPoseApplications], 1u);
  model->Update(true);
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kPoseApplications], 2u);
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kTrackSamples], 4u);
}

TEST_F(ModelAnimation, PrepareAppliesThePoseInUpdateModeOne) {
  auto model = MakeModel();
  int hooks = 0;
  model->afterPose = [&](Model& m) {
    ++hooks;
    EXPECT_NEAR(m.GetNode(2)->GetPosition()[0], 5, 1e-5f);  // the hook sees the new pose
  };
  auto animation = MakeAnimation(File({MovingX("arm", 0, 10)}));
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  model->AdvanceAnimation(500);
  EXPECT_EQ(hooks, 0);  // update mode 1 waits for Prepare
  EXPECT_EQ(model->Prepare(), 1);
  EXPECT_EQ(hooks, 1);
  EXPECT_NEAR(model->GetNode(2)->worldMatrix[12], 10, 1e-5f);
  model->Prepare();
  EXPECT_EQ(hooks, 1);
}

TEST_F(ModelAnimation, GameDrivenNodesAreLeftAlone) {
  auto model = MakeModel();
  model->updateMode = 0;
  model->GetNode(3)->flags |= Node::kFlagGameDriven;  // hand: animated
  model->GetNode(4)->flags |= Node::kFlagGameDriven;  // fixed: not animated
  const float hand[3] = {-1, -2, -3}, fixed[3] = {9, 9, 9};
  model->GetNode(3)->SetPosition(hand);
  model->GetNode(4)->SetPosition(fixed);
  auto animation = MakeAnimation(File({MovingX("arm", 0, 10), MovingX("hand", 0, 10)}));
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  model->AdvanceAnimation(500);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 5, 1e-5f);
  ExpectVec(model->GetNode(3)->GetPosition(), {-1, -2, -3}, 0, "hand");
  ExpectVec(model->GetNode(4)->GetPosition(), {9, 9, 9}, 0, "fixed");
  EXPECT_EQ(SceneStatistics::counters[SceneStatistics::kTrackSamples], 1u);
}

TEST_F(ModelAnimation, ConstantChannelsAtBinding) {
  AnimTrack arm = MovingX("arm", 0, 10);
  const std::vector<float> turn = AboutZ(kPi / 3);
  arm.rotation = Constant(turn[0], turn[1], turn[2], turn[3]);
  arm.scale = Constant(2, 3, 4);
  AnimTrack hand;  // constants only
  hand.name = "hand";
  hand.position = Constant(4, 5, 6);
  auto animation = MakeAnimation(File({arm, hand}));
  const float* decoded = animation->nodeTracks[0].rotation.constant;

  {
    auto model = MakeModel();
    ASSERT_EQ(model->PlayAnimation(animation, 0), 1);  // default options: constants preset
    ExpectVec(model->GetNode(2)->rotation, {decoded[0], decoded[1], decoded[2], decoded[3]}, 0, "rotation");
    ExpectVec(model->GetNode(2)->scale, {2, 3, 4}, 0, "scale");
    ExpectVec(model->GetNode(3)->GetPosition(), {4, 5, 6}, 0, "hand");
    ExpectVec(model->GetNode(2)->GetPosition(), {1, 0, 0}, 0, "keyed position waits for a pose");
    EXPECT_EQ(model->poseRecords[2].animated, 1);
    EXPECT_EQ(model->poseRecords[2].hasPositionKeys, 1);
    EXPECT_EQ(model->poseRecords[2].hasScaleKeys, 0);
    EXPECT_EQ(model->poseRecords[3].animated, 0);
  }
  {
    auto model = MakeModel();
    model->options |= Model::kCrossFade;
    ASSERT_EQ(model->PlayAnimation(animation, 0), 1);  // cross-fade mode: only the scale constant
    ExpectVec(model->GetNode(2)->rotation, {0, 0, 0, 1}, 0, "rotation");
    ExpectVec(model->GetNode(2)->scale, {2, 3, 4}, 0, "scale");
    ExpectVec(model->GetNode(3)->GetPosition(), {0, 0, 0}, 0, "hand");
  }
}

TEST_F(ModelAnimation, TrackMapIndicesOutsideTheNodesAreSkipped) {
  auto model = MakeModel();
  data_->nodeIndex.Set(String("ghost"), 99);
  data_->cameraIndex.Set(String("ghostcam"), 7);
  auto animation = MakeAnimation(File({MovingX("ghost", 0, 1), HeldAt("ghostcam", 1, 1, 1), MovingX("arm", 0, 10)}));
  model->updateMode = 0;
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  ASSERT_EQ(model->nodeTracks.size(), 1u);
  EXPECT_TRUE(model->cameraTracks.empty());
  model->AdvanceAnimation(100);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 1, 1e-5f);
  // Entries that no longer name a node (set by hand here) are skipped when the pose is applied.
  model->nodeTracks.push_back((200u << 16) | 2u);
  model->nodeTracks.push_back((3u << 16) | 50u);  // a track the animation does not have
  model->poseRecords[3].hasScaleKeys = 1;
  model->cameraTracks.push_back((9u << 16) | 1u);
  model->cameraTracks.push_back((0u << 16) | 60u);
  model->AdvanceAnimation(100);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 2, 1e-5f);
  ExpectVec(model->GetNode(3)->GetPosition(), {0, 0, 0}, 0, "hand untouched");
}

TEST_F(ModelAnimation, OverridesChangeTheSampledPosition) {
  struct Case {
    std::int32_t kind;
    std::vector<float> expected;
  };
  // Sampled position (4, 0, 0); override position (1, 2, 3), origin (1, 1, 1), scale (2, 3, 4).
  const Case cases[] = {
      {0, {4, 0, 0}}, {1, {1, 2, 3}}, {2, {8, 0, 0}}, {3, {4, 1, 2}}, {4, {7, -1, -1}}, {9, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    auto model = MakeModel();
    model->updateMode = 0;
    std::vector<Model::PoseOverride> overrides(model->NodeCount());
    Model::PoseOverride& o = overrides[2];
    o = {{1, 2, 3}, {1, 1, 1}, {2, 3, 4}, c.kind};
    model->overrides = &overrides;
    auto animation = MakeAnimation(File({HeldAt("arm", 4)}));
    ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
    model->AdvanceAnimation(10);
    ExpectVec(model->GetNode(2)->GetPosition(), c.expected, 1e-6f, ("kind " + std::to_string(c.kind)).c_str());
  }
}

TEST_F(ModelAnimation, CrossFadeInLocalSpace) {
  auto model = MakeModel();
  model->updateMode = 0;
  model->options = 0xFF & ~Model::kBlendWorldSpace;
  auto first = MakeAnimation(File({HeldAt("arm", 0), TurnedAboutZ("hand", 0)}));
  AnimTrack arm = HeldAt("arm", 8);
  auto second = MakeAnimation(File({arm, TurnedAboutZ("hand", kPi / 2)}));

  // Right after construction no pose was applied: no cross-fade.
  ASSERT_EQ(model->PlayAnimation(first, 300), 1);
  EXPECT_EQ(model->blendDuration, 0);
  model->AdvanceAnimation(10);
  ASSERT_EQ(model->PlayAnimation(second, 100), 1);
  EXPECT_EQ(model->blendDuration, 100);
  model->AdvanceAnimation(25);
  EXPECT_EQ(model->blendElapsed, 25);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 2, 1e-5f);  // 0 + (8 - 0) * 0.25
  ExpectVec(model->GetNode(3)->rotation, AboutZ(kPi / 8), 1e-4f, "rotation at 0.25");
  model->AdvanceAnimation(50);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 6, 1e-5f);
  model->AdvanceAnimation(50);  // done
  EXPECT_EQ(model->blendElapsed, 100);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 8, 1e-5f);
  ExpectVec(model->GetNode(3)->rotation, AboutZ(kPi / 2), 1e-4f, "final rotation");
}

TEST_F(ModelAnimation, CrossFadeNeedsItsModeChannelsAndVisibility) {
  auto first = MakeAnimation(File({HeldAt("arm", 0)}));
  auto second = MakeAnimation(File({HeldAt("arm", 8)}));
  struct Case {
    std::uint8_t options;
    std::int32_t cullState;
    float expected;
  };
  const Case cases[] = {
      {0xFF, 0, 4},                            // blended halfway
      {0x7F, 0, 8},                            // bit 7 clear: never a cross-fade
      {0xFF & ~Model::kBlendPositions, 0, 8},  // positions not blended
      {0xFF, 1, 8},                            // culled in its last drawing
      {0xFF, 2, 4},                            // partly inside: still blended
  };
  for (const Case& c : cases) {
    auto model = MakeModel();
    model->updateMode = 0;
    model->options = c.options;
    ASSERT_EQ(model->PlayAnimation(first, 0), 1);
    model->AdvanceAnimation(10);
    ASSERT_EQ(model->PlayAnimation(second, 200), 1);
    model->cullState = c.cullState;
    model->AdvanceAnimation(100);
    EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], c.expected, 1e-5f) << int(c.options) << " " << c.cullState;
  }
}

TEST_F(ModelAnimation, CrossFadeElapsedSaturatesAtItsLength) {
  auto model = MakeModel();
  model->options = 0xFF;
  auto animation = MakeAnimation(File({MovingX("arm", 0, 10)}));
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  model->Update(true);
  ASSERT_EQ(model->PlayAnimation(animation, 30000), 1);
  model->AdvanceAnimation(20000);
  EXPECT_EQ(model->blendElapsed, 20000);
  model->AdvanceAnimation(20000);  // 40 000 does not fit 16 bits: it must not wrap negative
  EXPECT_EQ(model->blendElapsed, 30000);
  model->PrimaryPlayer().speed = -0x20000;  // runs backwards: the cross-fade still moves forwards
  model->Update(true);
  ASSERT_EQ(model->PlayAnimation(animation, 300), 1);
  model->AdvanceAnimation(100);
  EXPECT_EQ(model->blendElapsed, 200);
}

namespace {

// parent (1) with a child (2, flag 0x4) at local x 1, and a spare node (3) to link under.
testkit::ModelFile WorldBlendModel() {
  testkit::ModelFile file;
  file.nodes = {NamedNode("root", -1), NamedNode("parent", 0), NamedNode("child", 1, Node::kFlagWorldSpaceBlend, 1),
                NamedNode("other", 0, 0, 50)};
  return file;
}

}  // namespace

TEST_F(ModelAnimation, CrossFadeInWorldSpace) {
  AnimTrack parentFirst = HeldAt("parent", 0);
  AnimTrack parentSecond = HeldAt("parent", 10);
  parentSecond.rotation =
      Keys({0, 125}, {0, 0, std::sin(kPi / 4), std::cos(kPi / 4), 0, 0, std::sin(kPi / 4), std::cos(kPi / 4)});
  auto first = MakeAnimation(File({parentFirst, HeldAt("child", 1)}));
  auto second = MakeAnimation(File({parentSecond, HeldAt("child", 1)}));

  auto model = MakeModel(WorldBlendModel());
  model->updateMode = 0;
  // Only world-space blending: the parent (no flag 0x4) takes its new pose at once.
  model->options = Model::kCrossFade | Model::kBlendWorldSpace;
  ASSERT_EQ(model->PlayAnimation(first, 0), 1);
  model->AdvanceAnimation(10);
  ASSERT_EQ(model->PlayAnimation(second, 100), 1);
  ExpectVec(model->poseRecords[2].position, {1, 0, 0}, 1e-6f, "captured world position");
  model->AdvanceAnimation(50);
  Node* child = model->GetNode(2);
  child->UpdateWorld();
  // The world position runs from (1, 0, 0) to the new world pose (10, -1, 0) (the parent turned a
  // quarter about z), halfway now; the world rotation from identity to the parent's quarter turn,
  // halfway (45 degrees).
  ExpectVec(child->worldMatrix + 12, {5.5f, -0.5f, 0}, 1e-4f, "world position");
  ExpectVec(child->worldRotation, AboutZ(kPi / 4), 1e-4f, "world rotation");
  model->AdvanceAnimation(60);
  child->UpdateWorld();
  ExpectVec(child->worldMatrix + 12, {10, -1, 0}, 1e-4f, "end position");
}

TEST_F(ModelAnimation, RunTimeParentsBlendInLocalSpace) {
  auto first = MakeAnimation(File({HeldAt("parent", 0), HeldAt("child", 1)}));
  auto second = MakeAnimation(File({HeldAt("parent", 10), HeldAt("child", 3)}));
  auto model = MakeModel(WorldBlendModel());
  model->updateMode = 0;
  model->options = 0xFF;
  model->GetNode(2)->LinkTo(model->GetNode(3));  // run-time parent at x 50
  ASSERT_EQ(model->PlayAnimation(first, 0), 1);
  model->AdvanceAnimation(10);
  ASSERT_EQ(model->PlayAnimation(second, 100), 1);
  ExpectVec(model->poseRecords[2].position, {1, 0, 0}, 1e-6f, "captured local position");
  model->AdvanceAnimation(50);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 2, 1e-5f);  // 1 + (3 - 1) * 0.5, local
}

namespace {

// "arm" keeps the animation bindable; the root track moves x from 40 to 140 over 1000 ms.
AnimFile RootMotionFile() { return File({HeldAt("arm", 0), MovingX("Movement_Dummy", 40, 140)}); }

}  // namespace

TEST_F(ModelAnimation, RootMotionDeltaModeAcrossAWrap) {
  auto model = MakeModel();
  auto animation = MakeAnimation(RootMotionFile());
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  EXPECT_EQ(model->rootTrack, 1);
  model->AdvanceAnimation(300);
  ExpectVec(model->rootDelta, {30, 0, 0}, 1e-4f, "first delta");
  model->AdvanceAnimation(600);
  ExpectVec(model->rootDelta, {60, 0, 0}, 1e-4f, "second delta");
  model->AdvanceAnimation(250);  // 900 -> 1150 = frame 150 in loop 1
  EXPECT_EQ(model->PrimaryPlayer().frame, 150);
  EXPECT_EQ(model->PrimaryPlayer().loops, 1);
  ExpectVec(model->rootDelta, {(140 - 130) + (55 - 40), 0, 0}, 1e-4f, "delta across the wrap");
  ExpectVec(model->rootAccumulated, {0, 0, 0}, 0, "accumulated");

  // Moving the player moves the reference: the next delta starts at the new frame.
  model->PrimaryPlayer().SetFrame(500);
  model->AdvanceAnimation(100);
  ExpectVec(model->rootDelta, {10, 0, 0}, 1e-4f, "after SetFrame");
}

TEST_F(ModelAnimation, RootMotionAccumulateMode) {
  auto model = MakeModel();
  model->rootMode = 0;
  auto animation = MakeAnimation(RootMotionFile());
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  model->AdvanceAnimation(300);
  model->AdvanceAnimation(200);
  ExpectVec(model->rootAccumulated, {50, 0, 0}, 1e-4f, "accumulated");
  ExpectVec(model->rootDelta, {0, 0, 0}, 0, "delta");
  model->AdvanceAnimation(600);  // wraps: accumulation starts again from the new frame
  ExpectVec(model->rootAccumulated, {0, 0, 0}, 0, "after the wrap");
  ExpectVec(model->rootReference, {50, 0, 0}, 1e-4f, "reference");
  model->AdvanceAnimation(100);
  ExpectVec(model->rootAccumulated, {10, 0, 0}, 1e-4f, "again");
}

TEST_F(ModelAnimation, RandomStartOffsetIsDrawnOnce) {
  AnimFile file = File({MovingX("arm", 0, 10)});
  file.tracks[0].position = Keys({0, 250}, {0, 0, 0, 10, 0, 0});  // 2000 ms
  auto animation = MakeAnimation(file);
  ASSERT_EQ(animation->GetDuration(), 2000u);
  auto model = MakeModel();
  std::srand(1234);
  const std::int32_t expected = std::rand() % 2000;
  std::srand(1234);
  model->startOffset = -1;
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  EXPECT_EQ(model->startOffset, expected);
  EXPECT_EQ(model->PrimaryPlayer().frame, expected);
  EXPECT_EQ(model->PrimaryPlayer().previousFrame, expected - 1);
  for (int i = 0; i < 3; ++i) {
    model->AdvanceAnimation(77);
    ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
    EXPECT_EQ(model->PrimaryPlayer().frame, expected);
  }
  EXPECT_EQ(model->startOffset, expected);
  EXPECT_EQ(model->PlayAnimation(nullptr, 0), 1);
  EXPECT_EQ(model->primary, nullptr);
}

TEST_F(ModelAnimation, CameraTracksDriveTheFieldOfView) {
  auto model = MakeModel();
  AnimTrack cam;
  cam.name = "cam";
  cam.position = Keys({0, 125}, {0, 0, 0, 10, 0, 0});
  cam.scale = Keys({0, 125}, {90, 2, 1, 60, 1, 1});  // horizontal degrees, aspect
  auto animation = MakeAnimation(File({cam, HeldAt("arm", 0)}));
  model->updateMode = 0;
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  kiv::scene::Camera& camera = model->cameras[0];
  camera.UpdateMatrices();
  ASSERT_FALSE(camera.projectionStale);
  model->Update(true);
  EXPECT_NEAR(camera.fieldOfView, 2 * std::atan(1.0f / 2), 1e-5f);
  EXPECT_TRUE(camera.projectionStale);
  camera.UpdateMatrices();
  model->PrimaryPlayer().looping = 0;
  model->AdvanceAnimation(1000);  // last key: 60 degrees, aspect 1
  EXPECT_NEAR(camera.fieldOfView, kPi / 3, 1e-5f);
  ExpectVec(camera.position, {20, 0, 0}, 1e-4f, "position through #scale");
  EXPECT_TRUE(camera.transformStale);
  camera.UpdateMatrices();
  model->Update(true);  // same values: nothing goes stale
  EXPECT_FALSE(camera.projectionStale);
  EXPECT_FALSE(camera.transformStale);

  // A camera track without scale keys sets the field of view from its constant scale at binding.
  AnimTrack still;
  still.name = "cam";
  still.scale = Constant(90, 1, 1);
  auto constant = MakeAnimation(File({still}));
  ASSERT_EQ(model->PlayAnimation(constant, 0), 1);
  EXPECT_NEAR(camera.fieldOfView, kPi / 2, 1e-5f);
}

namespace {

// One mesh on "hip" whose sub-mesh uses material "mat".
testkit::ModelFile TexturedModel() {
  testkit::ModelFile file = Skeleton();
  testkit::ModelFileMesh mesh;
  mesh.node = 1;
  testkit::ModelFileBody body;
  body.subMeshes.push_back(models_test::Triangle("mat"));
  mesh.entries.emplace_back(1, std::move(body));
  file.meshes.push_back(std::move(mesh));
  return file;
}

testkit::AnimLayer Layer(AnimChannel offset) {
  testkit::AnimLayer layer;
  layer.offset = std::move(offset);
  return layer;
}

}  // namespace

TEST_F(ModelAnimation, TextureOffsetsBecomeSlotMatrices) {
  auto model = MakeModel(TexturedModel());
  ASSERT_EQ(model->materials.size(), 1u);
  kiv::video::Material& material = model->materials[0];
  // A first pass with two texture slots starting at slot 1 (slot 0 belongs to no layer).
  material.passes.clear();
  material.passes.push_back(kiv::video::MaterialPass());
  material.passes[0].firstTextureSlot = 1;
  material.passes[0].textureSlotCount = 2;
  material.textureSlots.clear();
  for (int i = 0; i < 4; ++i) material.textureSlots.push_back(kiv::video::TextureSlot());

  AnimFile file;
  testkit::AnimUVEntry entry;
  entry.name = "MAT";  // names compare ignoring case
  entry.layers.push_back(Layer(Keys({0, 125}, {0, 0, 1, -2})));
  AnimChannel tiny;
  tiny.constant[0] = 1e-8f;
  tiny.constant[1] = -1e-8f;
  entry.layers.push_back(Layer(tiny));
  entry.layers.push_back(Layer(Keys({0, 125}, {5, 5, 5, 5})));  // beyond the pass's slots
  file.uvEntries.push_back(entry);
  testkit::AnimUVEntry stranger;
  stranger.name = "glass";
  stranger.layers.push_back(Layer(Keys({0, 125}, {0, 0, 1, 1})));
  file.uvEntries.push_back(stranger);
  auto animation = MakeAnimation(file);

  material.textureSlots[2].SetHasMatrix(true);
  material.stateHash = 77;
  ASSERT_EQ(model->SetSecondaryAnimation(animation), 1);
  ASSERT_EQ(model->materialTracks.size(), 1u);
  EXPECT_EQ(model->materialTracks[0], 0u);
  model->AdvanceAnimation(500);
  model->PrepareDraw();
  const kiv::video::TextureSlot& first = material.textureSlots[1];
  ASSERT_EQ(first.hasMatrix, 1);
  ASSERT_TRUE(first.matrix.has_value());
  const std::vector<float> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -1, 0, 1};
  ExpectVec(first.matrix->data(), expected, 1e-6f, "layer 0 matrix");
  EXPECT_EQ(material.textureSlots[2].hasMatrix, 0);  // offsets under 2^-23
  EXPECT_EQ(material.textureSlots[3].hasMatrix, 0);  // layer 2 has no slot in the pass
  EXPECT_FALSE(material.textureSlots[0].matrix.has_value());
  EXPECT_EQ(material.stateHash, 0u);

  // The same frame is not written again.
  (*material.textureSlots[1].matrix)[12] = 42;
  model->PrepareDraw();
  EXPECT_EQ((*material.textureSlots[1].matrix)[12], 42);
  model->AdvanceAnimation(250);
  model->PrepareDraw();
  EXPECT_NEAR((*material.textureSlots[1].matrix)[12], 0.75f, 1e-6f);
}

TEST_F(ModelAnimation, SecondaryAnimationRules) {
  auto model = MakeModel(TexturedModel());
  AnimFile file;
  testkit::AnimUVEntry entry;
  entry.name = "mat";
  entry.layers.push_back(Layer(Keys({0, 125}, {0, 0, 1, 1})));
  file.uvEntries.push_back(entry);
  auto animation = MakeAnimation(file);
  AnimFile other;
  entry.name = "glass";
  entry.layers[0].offset = Keys({0, 250}, {0, 0, 1, 1});  // 2000 ms
  other.uvEntries.push_back(entry);
  auto foreign = MakeAnimation(other);

  ASSERT_EQ(model->SetSecondaryAnimation(animation), 1);
  model->AdvanceAnimation(300);
  EXPECT_EQ(model->SecondaryPlayer().frame, 300);
  // The same animation again keeps playing.
  EXPECT_EQ(model->SetSecondaryAnimation(animation), 1);
  EXPECT_EQ(model->SecondaryPlayer().frame, 300);
  // One naming no material is refused; the current one stays bound.
  EXPECT_EQ(model->SetSecondaryAnimation(foreign), 0);
  EXPECT_EQ(model->secondaryAnimation, animation);
  EXPECT_EQ(model->materialTracks.size(), 1u);
  EXPECT_EQ(model->SecondaryPlayer().endFrame, 1000);
  EXPECT_EQ(model->SecondaryPlayer().frame, 300);
  // After a wrap the same animation restarts.
  model->AdvanceAnimation(800);
  ASSERT_EQ(model->SecondaryPlayer().wrapped, 1);
  EXPECT_EQ(model->SetSecondaryAnimation(animation), 1);
  EXPECT_EQ(model->SecondaryPlayer().frame, 0);
  EXPECT_EQ(model->SecondaryPlayer().wrapped, 0);
  EXPECT_EQ(model->SetSecondaryAnimation(nullptr), 1);
  EXPECT_EQ(model->secondaryAnimation, nullptr);
  EXPECT_EQ(model->SecondaryPlayer().endFrame, 0);
}

TEST_F(ModelAnimation, ReloadedAnimationsAreBoundAgain) {
  auto model = MakeModel();
  model->updateMode = 0;
  auto animation = MakeAnimation(File({MovingX("arm", 0, 10)}));
  ASSERT_EQ(model->PlayAnimation(animation, 0), 1);
  const std::int32_t version = model->boundVersion;
  animation->Unload();
  model->nodeTracks.clear();  // a stale binding that only a rebind restores
  model->AdvanceAnimation(500);
  EXPECT_NE(model->boundVersion, version);
  EXPECT_EQ(model->nodeTracks.size(), 1u);
  EXPECT_NEAR(model->GetNode(2)->GetPosition()[0], 5, 1e-5f);
}
