// The render queue on a fake driver: bucket admission, every culling stage of Render with its
// counters, occluder boxes and their elimination, and the level-of-detail choice with hysteresis.
#include <cmath>
#include <memory>
#include <vector>

#include "ModelFixture.h"
#include "scene/Model.h"
#include "scene/RenderQueue.h"

using kiv::String;
using kiv::scene::BoundsNode;
using kiv::scene::Model;
using kiv::scene::RenderQueue;
using kiv::scene::SceneStatistics;

namespace {

// A drawable that records what the queue asked of it.
class Probe : public kiv::scene::Renderable {
 public:
  Probe(float x, float y, float z, float radius) {
    sphereCentre[0] = x;
    sphereCentre[1] = y;
    sphereCentre[2] = z;
    sphereRadius = radius;
    for (int c = 0; c < 3; ++c) {
      boxMin[c] = sphereCentre[c] - radius;
      boxMax[c] = sphereCentre[c] + radius;
    }
  }
  std::int32_t Prepare() override {
    ++prepares;
    return prepareResult;
  }
  void PrepareDraw() override { ++prepareDraws; }
  void Draw() override {
    ++draws;
    passMaskSeen = kiv::video::Driver::Instance()->passMask;
  }

  std::int32_t prepareResult = 1;
  int prepares = 0, prepareDraws = 0, draws = 0;
  std::uint32_t passMaskSeen = 0;
};

// The default camera: at the origin looking along -y, field of view pi/4, near 0.5.
class RenderQueueTest : public models_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    SceneStatistics::Reset();
    queue_.SetCamera(&camera_);
  }
  // Renders bucket 0 with the given probes; answers which were drawn.
  std::vector<bool> Run(const std::vector<Probe*>& probes) {
    for (Probe* p : probes) queue_.Add(p);
    std::vector<int> before;
    for (Probe* p : probes) before.push_back(p->draws);
    queue_.Render();
    std::vector<bool> drawn;
    for (std::size_t i = 0; i < probes.size(); ++i) drawn.push_back(probes[i]->draws > before[i]);
    return drawn;
  }
  static std::uint32_t Counter(int n) { return SceneStatistics::counters[static_cast<std::uint32_t>(n)]; }

  kiv::scene::Camera camera_;
  RenderQueue queue_;
};

}  // namespace

TEST_F(RenderQueueTest, BucketAdmissionFollowsTheModelsMeshFlags) {
  auto data = models_test::LoadModel(testkit::WriteModel(models_test::QuadModel(0, 0, 1, 1)));
  Model model(data);
  models_test::UseTechnique(model, models_test::StreamTechnique({"positions"}, 3));
  ASSERT_EQ(model.GetMeshFlags(), 1u << 3);
  queue_.Add(3u, &model);
  queue_.Add(0u, &model);  // no pass of bucket 0
  queue_.Add(3u, &model);  // duplicates are kept
  EXPECT_EQ(queue_.Count(3), 2u);
  EXPECT_EQ(queue_.Count(0), 0u);
  Probe probe(0, -10, 0, 1);
  queue_.Add(0u, &probe);  // anything that is not a model enters any bucket
  EXPECT_EQ(queue_.Get(0, 0), &probe);
  queue_.Remove(3u, &model);
  EXPECT_EQ(queue_.Count(3), 0u);

  // Buckets outside 0-31 hold nothing and refuse additions.
  queue_.Add(40u, &probe);
  EXPECT_EQ(queue_.Count(40), 0u);
  EXPECT_EQ(queue_.Get(40, 0), nullptr);
  EXPECT_EQ(queue_.Get(0, 5), nullptr);

  // Feature names are the driver's feature ids.
  const std::uint32_t feature = driver_.GetFeatureId(String("shadow"));
  queue_.Add(String("shadow"), &probe);
  EXPECT_EQ(queue_.Count(feature), 1u);
  queue_.AddToAll(&probe);
  for (std::uint32_t b = 0; b <= driver_.GetFeatureIdCount(); ++b) EXPECT_GE(queue_.Count(b), 1u) << b;
  EXPECT_EQ(queue_.Count(driver_.GetFeatureIdCount() + 1), 0u);
  queue_.RemoveFromAll(&probe);
  for (std::uint32_t b = 0; b < RenderQueue::kBuckets; ++b) EXPECT_EQ(queue_.Count(b), 0u) << b;
}

TEST_F(RenderQueueTest, RenderDrawsOneBucketUnderItsPassMaskAndEmptiesIt) {
  Probe a(0, -10, 0, 1), b(0, -20, 0, 1), skipped(0, -30, 0, 1);
  skipped.prepareResult = 0;
  skipped.cullState = 2;
  queue_.Add(4u, &a);
  queue_.Add(4u, &skipped);
  queue_.Add(5u, &b);
  BoundsNode occluder(std::vector<float>{1, 1, 1}.data());
  queue_.AddOccluder(&occluder);
  queue_.Render(4u);
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(a.prepareDraws, 1);
  EXPECT_EQ(a.passMaskSeen, 1u << 4);
  EXPECT_EQ(driver_.passMask, 1u);
  EXPECT_EQ(b.draws, 0);
  EXPECT_EQ(skipped.prepares, 1);
  EXPECT_EQ(skipped.draws, 0);
  EXPECT_EQ(skipped.cullState, 2);  // not considered: keeps its state
  EXPECT_EQ(queue_.Count(4), 0u);
  EXPECT_EQ(queue_.Count(5), 1u);
  EXPECT_EQ(queue_.OccluderCount(), 0u);
  EXPECT_EQ(queue_.rendering, 0);
  EXPECT_EQ(RenderQueue::LastRendering(), &queue_);
  EXPECT_FLOAT_EQ(a.cameraDistance, 10);
  { RenderQueue other; }
  EXPECT_EQ(RenderQueue::LastRendering(), nullptr);
}

TEST_F(RenderQueueTest, WithoutAnyCameraEveryPreparedDrawableIsDrawnUntested) {
  queue_.SetCamera(nullptr);
  queue_.flags = RenderQueue::kFrustumCulling | RenderQueue::kSmallObjectCulling | RenderQueue::kOcclusionCulling;
  queue_.smallRadius = 100;
  Probe behind(0, 50, 0, 1);
  EXPECT_EQ(Run({&behind}), std::vector<bool>{true});
  EXPECT_EQ(Counter(10), 0u);
  // A culling camera alone is enough for the tests.
  queue_.SetCullCamera(&camera_);
  EXPECT_EQ(Run({&behind}), std::vector<bool>{false});
  EXPECT_EQ(Counter(10), 1u);
}

TEST_F(RenderQueueTest, SmallObjectsAreCulledBeyondTheirDistance) {
  queue_.flags = RenderQueue::kSmallObjectCulling;
  queue_.smallRadius = 1;
  queue_.smallDistance = 100;
  struct Case {
    float radius, distance;
    bool culled;
  };
  for (const Case c : {Case{0.5f, 101, true}, Case{0.5f, 100, false}, Case{2, 1000, false}, Case{1, 101, true}}) {
    SceneStatistics::Reset();
    Probe probe(0, -c.distance, 0, c.radius);
    probe.cullState = 0;
    EXPECT_EQ(Run({&probe})[0], !c.culled) << c.radius << " at " << c.distance;
    EXPECT_EQ(Counter(8), c.culled ? 1u : 0u);
    EXPECT_EQ(probe.cullState, c.culled ? 1 : 0);
  }
  Probe exempt(0, -500, 0, 0.5f);
  exempt.distanceCullable = 0;
  EXPECT_EQ(Run({&exempt}), std::vector<bool>{true});
}

TEST_F(RenderQueueTest, MinimumRadiusGrowsWithDistance) {
  queue_.flags = RenderQueue::kDistanceSizeCulling;
  queue_.nearDistance = 10;
  queue_.nearMinRadius = 1;
  queue_.farDistance = 110;
  queue_.farMinRadius = 3;
  struct Case {
    float radius, distance;
    bool culled;
  };
  // Radius 2 is the minimum half-way: distance - radius - near = 50.
  for (const Case c : {Case{2, 62, true}, Case{2, 61, false}, Case{3, 1000, true}, Case{3.5f, 1000, false},
                       Case{1, 5, true}, Case{1.5f, 5, false}}) {
    SceneStatistics::Reset();
    Probe probe(0, -c.distance, 0, c.radius);
    EXPECT_EQ(Run({&probe})[0], !c.culled) << c.radius << " at " << c.distance;
    EXPECT_EQ(Counter(8), c.culled ? 1u : 0u);
  }
  // A degenerate range is a step at the near distance, never a division by zero.
  queue_.farDistance = queue_.nearDistance;
  Probe nearProbe(0, -5, 0, 2), farProbe(0, -50, 0, 2);
  EXPECT_EQ(Run({&nearProbe, &farProbe}), (std::vector<bool>{true, false}));
}

TEST_F(RenderQueueTest, ProjectedSizeIsMeasuredOnTheViewport) {
  queue_.flags = RenderQueue::kSizeCulling;
  queue_.minSize = 10;
  queue_.sizeFarDistance = 150;
  queue_.farMinSize = 20;
  // 768 pixels high, tan(pi / 8): a unit sphere at distance d is 768 / (0.4142 d) pixels.
  const float perUnit = 768.0f / std::tan(0.7853982f / 2);
  Probe nearProbe(0, -100, 0, 1), small(0, -200, 0, 1), farProbe(0, -160, 0, 1), exempt(0, -1000, 0, 1);
  exempt.sizeCullable = 0;
  EXPECT_EQ(Run({&nearProbe, &small, &farProbe, &exempt}), (std::vector<bool>{true, false, false, true}));
  EXPECT_NEAR(nearProbe.projectedSize, perUnit / 100, 1e-3);
  EXPECT_NEAR(small.projectedSize, perUnit / 200, 1e-3);
  EXPECT_NEAR(farProbe.projectedSize, perUnit / 160, 1e-3);  // above minSize but beyond the far distance
  EXPECT_EQ(exempt.projectedSize, kiv::scene::Renderable::kSizeNotComputed);
  EXPECT_EQ(Counter(7), 2u);
  EXPECT_EQ(Counter(10), 4u + 3u);  // one test per drawable, one per size test
  EXPECT_EQ(small.cullState, 1);
}

TEST_F(RenderQueueTest, FrustumTestsTheSphereThenTheBox) {
  queue_.flags = RenderQueue::kFrustumCulling;
  // At 50 units the top plane is 50 tan(pi / 8) = 20.71 above the line of sight.
  Probe inside(0, -50, 0, 1), behind(0, 50, 0, 1), edge(0, -50, 20.7f, 1);
  // Sphere across the near plane, box entirely on the camera's side of it.
  Probe boxOut(0, 0.6f, 0, 1.8f);
  boxOut.boxMin[1] = -0.4f;
  boxOut.boxMax[1] = 1.6f;
  EXPECT_EQ(Run({&inside, &behind, &edge, &boxOut}), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(inside.cullState, 0);
  EXPECT_EQ(behind.cullState, 1);
  EXPECT_EQ(edge.cullState, 2);
  EXPECT_EQ(boxOut.cullState, 1);
  EXPECT_EQ(Counter(6), 2u);

  SceneStatistics::Reset();
  boxOut.boxTestable = 0;
  behind.frustumTestable = 0;
  EXPECT_EQ(Run({&boxOut, &behind}), (std::vector<bool>{true, true}));
  EXPECT_EQ(boxOut.cullState, 2);
  EXPECT_EQ(behind.cullState, 0);
  EXPECT_EQ(Counter(6), 0u);
}

TEST_F(RenderQueueTest, OccludersHideWhatLiesBehindThemAndNearerOnesDropFartherOnes) {
  queue_.flags = RenderQueue::kOcclusionCulling;
  const float wallSize[3] = {10, 2, 10}, postSize[3] = {4, 2, 4};
  BoundsNode wall(wallSize), post(postSize);
  wall.position[1] = -20;
  post.position[1] = -30;  // behind the wall
  queue_.AddOccluder(&post);
  queue_.AddOccluder(&wall);
  Probe hidden(0, -40, 0, 1), beside(30, -40, 0, 1), inFront(0, -10, 0, 1);
  EXPECT_EQ(Run({&hidden, &beside, &inFront}), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Counter(9), 1u);
  EXPECT_EQ(Counter(11), 1u);       // the post was eliminated by the wall
  EXPECT_EQ(Counter(10), 3u + 3u);  // a visibility test and an occlusion pass per drawable
  EXPECT_EQ(hidden.cullState, 1);
  EXPECT_EQ(queue_.OccluderCount(), 0u);  // occluders are per Render

  // Occluders hide nothing in a render they were not added to.
  SceneStatistics::Reset();
  EXPECT_EQ(Run({&hidden}), std::vector<bool>{true});
  EXPECT_EQ(Counter(11), 0u);
}

TEST_F(RenderQueueTest, AnOccluderAroundTheCameraHidesNothing) {
  queue_.flags = RenderQueue::kOcclusionCulling;
  const float size[3] = {4, 4, 4};
  BoundsNode around(size);  // the camera at the origin is inside, and it never built planes
  ASSERT_EQ(around.planeCount, 0u);
  queue_.AddOccluder(&around);
  Probe probe(0, -40, 0, 1);
  EXPECT_EQ(Run({&probe}), std::vector<bool>{true});
  EXPECT_EQ(Counter(9), 0u);
  EXPECT_EQ(Counter(11), 0u);

  // Planes built from outside are not used once the camera has walked in.
  const float outside[3] = {0, 20, 0};
  camera_.SetTransform(outside, camera_.rotation);
  around.position[1] = 10;
  queue_.AddOccluder(&around);
  Probe behind(0, -40, 0, 1);
  EXPECT_EQ(Run({&behind}), std::vector<bool>{false});
  const float inside[3] = {0, 10, 0};
  camera_.SetTransform(inside, camera_.rotation);
  queue_.AddOccluder(&around);
  EXPECT_EQ(Run({&behind}), std::vector<bool>{true});
}

TEST(BoundsNodeTest, PlanesOfTheHiddenVolume) {
  kiv::scene::Camera camera;
  const float size[3] = {2, 2, 2};
  BoundsNode box(size);
  struct Case {
    float eye[3];
    std::uint32_t planes;
  };
  // One face: 4 silhouette edges; two or three faces: 6 edges; plus the faces.
  for (const Case c : {Case{{0, 10, 0}, 5}, Case{{10, 10, 0}, 8}, Case{{10, 10, 10}, 9}, Case{{0, 0, -3}, 5}}) {
    camera.SetTransform(c.eye, camera.rotation);
    EXPECT_EQ(box.Setup(camera), 1);
    EXPECT_EQ(box.planeCount, c.planes) << c.eye[0] << " " << c.eye[1] << " " << c.eye[2];
  }
  const float eye[3] = {0, 10, 0};
  camera.SetTransform(eye, camera.rotation);
  ASSERT_EQ(box.Setup(camera), 1);
  const float behind[3] = {0, -5, 0}, beside[3] = {5, -5, 0}, before[3] = {0, 5, 0}, edge[3] = {1.5f, -5, 0};
  EXPECT_TRUE(box.ContainsSphere(behind, 0.5f));
  EXPECT_FALSE(box.ContainsSphere(beside, 0.5f));
  EXPECT_FALSE(box.ContainsSphere(before, 0.5f));
  EXPECT_TRUE(box.ContainsSphere(edge, 0.1f));   // the shadow widens with distance
  EXPECT_FALSE(box.ContainsSphere(edge, 1.0f));  // but not the whole sphere fits

  // On the surface the camera sees no face: Setup answers 0 and keeps the previous planes.
  const float surface[3] = {0, 1, 0};
  camera.SetTransform(surface, camera.rotation);
  EXPECT_EQ(box.Setup(camera), 0);
  EXPECT_EQ(box.planeCount, 5u);

  float centre[3], radius = 0;
  box.GetSphere(centre, radius);
  EXPECT_FLOAT_EQ(radius, 1);
}

TEST(BoundsNodeTest, RotationTurnsTheBox) {
  kiv::scene::Camera camera;
  const float eye[3] = {0, 10, 0};
  camera.SetTransform(eye, camera.rotation);
  const float size[3] = {8, 2, 2};  // long along its x axis
  BoundsNode box(size);
  const float probe[3] = {3, -5, 0};
  ASSERT_EQ(box.Setup(camera), 1);
  EXPECT_TRUE(box.ContainsSphere(probe, 0.5f));
  // A quarter turn about z lays the long axis along the line of sight: the shadow is narrow.
  const float half = std::sqrt(0.5f);
  const float turn[4] = {0, 0, half, half};
  std::copy(turn, turn + 4, box.rotation);
  ASSERT_EQ(box.Setup(camera), 1);
  EXPECT_EQ(box.planeCount, 5u);
  EXPECT_FALSE(box.ContainsSphere(probe, 0.5f));
  const float onAxis[3] = {0, -5, 0};
  EXPECT_TRUE(box.ContainsSphere(onAxis, 0.5f));
}

// --- level of detail -----------------------------------------------------------------------------

TEST(LevelOfDetail, HysteresisMovesOneStepPastWidenedThresholds) {
  const std::array<float, 4> t = {500, 250, 150, 70};
  auto bound = [&t](int k) { return 1.05f * t[static_cast<std::size_t>(k - 1)]; };
  auto below = [&](int k) { return std::nextafter(bound(k), 0.0f); };
  auto above = [&](int k) { return std::nextafter(bound(k), 1e9f); };
  struct Case {
    std::int32_t current;
    float size;
    std::int32_t expected;
  };
  const Case cases[] = {
      {1, bound(1), 1}, {1, below(1), 2}, {1, 1e6f, 1},     {2, bound(1), 2}, {2, above(1), 1}, {2, bound(2), 2},
      {2, below(2), 3}, {3, above(2), 2}, {3, below(3), 4}, {3, bound(3), 3}, {4, below(4), 5}, {4, above(3), 3},
      {4, 0.0f, 5},     {5, above(4), 4}, {5, bound(4), 5}, {5, 1e6f, 4},     {0, 1.0f, 0},     {6, 1e6f, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Model::NextLevel(c.current, c.size, t), c.expected) << c.current << " " << c.size;
}

class ModelLevelOfDetail : public RenderQueueTest {
 protected:
  // Three levels of one triangle mesh of box +-1 (sphere radius sqrt 3) at (0, -distance, 0).
  std::unique_ptr<Model> ModelAt(float distance) {
    testkit::ModelFile file = models_test::QuadModel(-1, -1, 1, 1);
    file.lodCount = 3;
    testkit::ModelFileBody body = file.meshes[0].entries[0].second;
    body.boundsMin[2] = -1;
    body.boundsMax[2] = 1;
    file.meshes[0].entries[0].second = body;
    for (std::uint8_t slot : {2, 3}) file.meshes[0].entries.emplace_back(slot, body);
    data_ = models_test::LoadModel(testkit::WriteModel(file));
    auto model = std::make_unique<Model>(data_);
    models_test::UseTechnique(*model, models_test::StreamTechnique({"positions"}));  // enters bucket 0
    const float position[3] = {0, -distance, 0};
    model->GetNode(0)->SetPosition(position);
    return model;
  }
  void Frame(Model& model) {
    queue_.Add(&model);
    queue_.Render();
  }
  std::shared_ptr<kiv::scene::ModelData> data_;
};

TEST_F(ModelLevelOfDetail, ProjectedSizeStepsTheLevelAndTheDataClampsIt) {
  // Sphere radius sqrt(3): the size is sqrt(3) / (d tan(pi / 8)) x 768 pixels; about 80 at 40.
  auto model = ModelAt(40);
  Frame(*model);
  EXPECT_EQ(model->lod, 2);  // one step per frame
  Frame(*model);
  EXPECT_EQ(model->lod, 3);
  Frame(*model);
  EXPECT_EQ(model->lod, 3);  // level 4 would be next, but the data has 3
  const float nearPosition[3] = {0, -0.5f, 0};
  model->GetNode(0)->SetPosition(nearPosition);  // the camera is inside the sphere
  Frame(*model);
  EXPECT_EQ(model->lod, 1);
  model->nearForcesFinest = 0;
  Frame(*model);
  EXPECT_EQ(model->lod, 1);  // a huge projected size stays at the finest level
}

TEST_F(ModelLevelOfDetail, OrthographicCamerasAndDisabledModelsKeepTheirLevel) {
  auto model = ModelAt(400);
  model->lodEnabled = 0;
  Frame(*model);
  EXPECT_EQ(model->lod, 1);
  model->lodEnabled = 1;
  camera_.SetOrthographic(true, 10);
  Frame(*model);
  EXPECT_EQ(model->lod, 1);
  camera_.SetOrthographic(false, 10);
  Frame(*model);
  EXPECT_EQ(model->lod, 2);
  EXPECT_FLOAT_EQ(model->cameraDistance, 400);
}
