// The demo data's models, made by code from the shapes of DemoMeshes: the runner (a low-poly
// figure skinned to a small skeleton), the rings, the enemy, the gimmicks, the track, the scenery
// beside it and the sky; and the runner's animation clips and state sets.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "DemoAssets.h"
#include "DemoData.h"
#include "DemoLevel.h"
#include "DemoMeshes.h"
#include "testkit/AnimationWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/StateSetWriter.h"

namespace demodata {

namespace {

constexpr float kPi = 3.14159265f;

// A closed cylinder standing on the frame's origin along its z axis.
void AddCylinder(Mesh& mesh, const Frame& frame, float radius, float length, const UvRect& uv, int segments = 12) {
  AddLathe(mesh, frame, {{0, 0}, {radius, 0}, {radius, 0}, {radius, length}, {radius, length}, {0, length}}, segments,
           uv);
}

// A cone standing on the frame's origin along its z axis.
void AddCone(Mesh& mesh, const Frame& frame, float radius, float length, const UvRect& uv, int segments = 10) {
  AddLathe(mesh, frame, {{0, 0}, {radius, 0}, {radius, 0}, {0, length}}, segments, uv);
}

// A frame at o whose z axis points along d (its x axis across it).
Frame Along(const Vec3& o, const Vec3& d) {
  Frame f = Frame::At(o);
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  f.z = {d[0] / length, d[1] / length, d[2] / length};
  const Vec3 reference = std::fabs(f.z[2]) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  // x = reference x z (normalised), y = z x x.
  Vec3 x{reference[1] * f.z[2] - reference[2] * f.z[1], reference[2] * f.z[0] - reference[0] * f.z[2],
         reference[0] * f.z[1] - reference[1] * f.z[0]};
  const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  f.x = {x[0] / xl, x[1] / xl, x[2] / xl};
  f.y = {f.z[1] * f.x[2] - f.z[2] * f.x[1], f.z[2] * f.x[0] - f.z[0] * f.x[2], f.z[0] * f.x[1] - f.z[1] * f.x[0]};
  return f;
}

Mesh AtlasMesh() {
  Mesh mesh;
  mesh.texture = kAtlasTexture;
  mesh.material = kAtlasMaterial;
  return mesh;
}

bool Write(const std::filesystem::path& folder, const char* name, const std::vector<Mesh>& meshes,
           const std::vector<Bone>& skeleton = {}) {
  return WriteFile(folder / name, testkit::WriteModel(ModelOf(meshes, skeleton)));
}

// The runner's skeleton: the bones in parent-first order, each at its bind position relative to its
// parent (the pelvis relative to the model's origin between the feet). It faces +x.
enum RunnerBone : std::uint8_t {
  kPelvis,
  kSpine,
  kHead,
  kArmLeft,
  kForearmLeft,
  kArmRight,
  kForearmRight,
  kLegLeft,
  kShinLeft,
  kLegRight,
  kShinRight,
};
const std::vector<Bone>& RunnerSkeleton() {
  static const std::vector<Bone> skeleton = {
      {"pelvis", -1, {0, 0, 0.95f}},           {"spine", kPelvis, {0, 0, 0.15f}},
      {"head", kSpine, {0, 0, 0.5f}},          {"arm_l", kSpine, {0, 0.27f, 0.42f}},
      {"forearm_l", kArmLeft, {0, 0, -0.3f}},  {"arm_r", kSpine, {0, -0.27f, 0.42f}},
      {"forearm_r", kArmRight, {0, 0, -0.3f}}, {"leg_l", kPelvis, {0, 0.12f, -0.05f}},
      {"shin_l", kLegLeft, {0, 0, -0.43f}},    {"leg_r", kPelvis, {0, -0.12f, -0.05f}},
      {"shin_r", kLegRight, {0, 0, -0.43f}}};
  return skeleton;
}

Mesh RunnerMesh() {
  Mesh m = AtlasMesh();
  const auto on = [&m](std::uint8_t bone) { m.bone = bone; };
  on(kPelvis);
  AddSphere(m, Frame::At({0, 0, 0.97f}), {0.15f, 0.2f, 0.14f}, 12, 6, AtlasRect(kSuit));
  on(kSpine);
  AddSphere(m, Frame::At({0.01f, 0, 1.32f}), {0.17f, 0.24f, 0.27f}, 12, 8, AtlasRect(kSuit));
  on(kHead);
  AddCylinder(m, Frame::At({0, 0, 1.52f}), 0.07f, 0.1f, AtlasRect(kSkin), 8);
  AddSphere(m, Frame::At({0, 0, 1.78f}), {0.2f, 0.2f, 0.21f}, 14, 10, AtlasRect(kSkin));
  // Hair: a cap and three spikes swept back.
  AddSphere(m, Frame::At({-0.03f, 0, 1.83f}), {0.2f, 0.21f, 0.19f}, 14, 8, AtlasRect(kSuit));
  for (int k = -1; k <= 1; ++k)
    AddCone(m,
            Along({-0.12f, 0.09f * static_cast<float>(k), 1.86f - 0.05f * static_cast<float>(k * k)},
                  {-1, 0.25f * static_cast<float>(k), 0.25f}),
            0.09f, 0.32f, AtlasRect(kSuit), 8);
  // Eyes: white with dark pupils, looking ahead.
  for (const float y : {0.075f, -0.075f}) {
    AddSphere(m, Frame::At({0.15f, y, 1.8f}), {0.06f, 0.05f, 0.07f}, 8, 6, AtlasRect(kGlove));
    AddSphere(m, Frame::At({0.2f, y, 1.8f}), {0.025f, 0.025f, 0.035f}, 6, 4, AtlasRect(kDark));
  }
  for (int side = 0; side < 2; ++side) {
    const float y = side == 0 ? 0.27f : -0.27f;
    on(side == 0 ? kArmLeft : kArmRight);
    AddSphere(m, Frame::At({0, y, 1.52f}), {0.08f, 0.08f, 0.08f}, 8, 6, AtlasRect(kSuit));
    AddCylinder(m, Frame::At({0, y, 1.22f}), 0.06f, 0.3f, AtlasRect(kSkin), 8);
    on(side == 0 ? kForearmLeft : kForearmRight);
    AddCylinder(m, Frame::At({0, y, 0.98f}), 0.055f, 0.24f, AtlasRect(kSkin), 8);
    AddSphere(m, Frame::At({0, y, 0.94f}), {0.085f, 0.08f, 0.09f}, 8, 6, AtlasRect(kGlove));
    const float hip = side == 0 ? 0.12f : -0.12f;
    on(side == 0 ? kLegLeft : kLegRight);
    AddCylinder(m, Frame::At({0, hip, 0.47f}), 0.085f, 0.43f, AtlasRect(kSuit), 8);
    on(side == 0 ? kShinLeft : kShinRight);
    AddCylinder(m, Frame::At({0, hip, 0.08f}), 0.07f, 0.4f, AtlasRect(kSkin), 8);
    AddBox(m, Frame(), {-0.1f, hip - 0.075f, 0}, {0.2f, hip + 0.075f, 0.12f}, AtlasRect(kShoe));
  }
  return m;
}

// The track under one chunk: the running surface (its top at the floor's height, 4 wide), the
// earth under it down to 3.2 deep and a grass kerb along both edges. Both track materials also
// carry the chunk's light map in the second texture coordinates: the upper half of the map lies on
// the surface, the lower half on the front.
std::vector<Mesh> TrackMeshes() {
  Mesh top, side, kerb = AtlasMesh();
  top.texture = kTrackTopTexture;
  top.material = kTrackTopMaterial;
  side.texture = kTrackSideTexture;
  side.material = kTrackSideMaterial;
  AddBox(top, Frame(), {0, -2, -0.3f}, {kChunkLength, 2, 0}, UvRect(), 0.25f);
  AddBox(side, Frame(), {0, -2, -3.2f}, {kChunkLength, 2, -0.3f}, UvRect(), 0.25f);
  for (const float y : {-2.0f, 2.0f})
    AddBox(kerb, Frame(), {0, y - 0.12f, -0.35f}, {kChunkLength, y + 0.12f, 0.06f}, AtlasRect(kLeaves));
  for (Mesh* mesh : {&top, &side}) {
    for (std::size_t v = 0; v < mesh->VertexCount(); ++v) {
      const float x = mesh->positions[v * 3], y = mesh->positions[v * 3 + 1], z = mesh->positions[v * 3 + 2];
      const float ny = mesh->normals[v * 3 + 1], nz = mesh->normals[v * 3 + 2];
      mesh->uv1[v * 2] = x / kChunkLength;
      mesh->uv1[v * 2 + 1] = nz > 0.5f    ? (y + 2) / 4 * 0.5f
                             : ny < -0.5f ? 0.5f + std::min(-z / 3.2f, 1.0f) * 0.5f
                                          : 0.75f;
    }
  }
  return {top, side, kerb};
}

// The scenery behind one chunk: a meadow a little below the track and, on it, trees, bushes and
// rocks; `variant` moves them about so that neighbouring chunks differ.
std::vector<Mesh> SceneryMeshes(int variant) {
  Mesh meadow, things = AtlasMesh();
  meadow.texture = kGrassTexture;
  meadow.material = kGrassMaterial;
  AddBox(meadow, Frame(), {0, 2.12f, -3.2f}, {kChunkLength, 14, -0.15f}, UvRect(), 0.25f);
  const auto tree = [&things](float x, float y, float height) {
    AddCylinder(things, Frame::At({x, y, -0.2f}), 0.18f, height, AtlasRect(kBark), 8);
    AddSphere(things, Frame::At({x, y, height + 0.5f}), {1.1f, 1.1f, 0.95f}, 12, 8, AtlasRect(kLeaves));
    AddSphere(things, Frame::At({x + 0.5f, y - 0.3f, height}), {0.75f, 0.7f, 0.65f}, 10, 6, AtlasRect(kLeaves));
    AddSphere(things, Frame::At({x - 0.55f, y + 0.2f, height + 0.1f}), {0.7f, 0.7f, 0.6f}, 10, 6, AtlasRect(kLeaves));
  };
  const auto bush = [&things](float x, float y, float size) {
    AddSphere(things, Frame::At({x, y, 0.1f}), {size, size * 0.8f, size * 0.6f}, 10, 6, AtlasRect(kLeaves));
  };
  const auto rock = [&things](float x, float y, float size) {
    AddSphere(things, Frame::At({x, y, -0.05f}), {size * 1.3f, size, size * 0.7f}, 8, 5, AtlasRect(kMetal));
  };
  if (variant == 0) {
    tree(4, 6, 2.2f);
    tree(15, 9, 2.8f);
    bush(9, 3.4f, 0.6f);
    bush(18, 4, 0.5f);
    rock(11, 5, 0.45f);
  } else {
    tree(9, 7.5f, 3.0f);
    bush(2, 3.6f, 0.7f);
    bush(14, 3.3f, 0.55f);
    rock(5, 4, 0.6f);
    rock(17, 6, 0.4f);
  }
  return {meadow, things};
}

}  // namespace

bool WriteModels(const Context&, const std::filesystem::path& folder) {
  // The fallback of decorations whose own model does not load: a unit cube about the origin.
  Mesh box = AtlasMesh();
  AddBox(box, Frame(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, AtlasRect(kMetal));

  // A ring stands across the track, facing the camera, and spins about z.
  Frame facing;
  facing.y = {0, 0, -1};
  facing.z = {0, 1, 0};
  Mesh ring = AtlasMesh();
  AddTorus(ring, facing, 0.38f, 0.09f, 20, 8, AtlasRect(kGold));

  // The dash ring: a large ring of light turned towards the runner, its centre a unit up.
  Mesh dash = AtlasMesh();
  Frame turned = Frame::At({0, 0, 1.05f});
  turned.z = {0.8f, -0.6f, 0};
  turned.x = {0, 0, 1};
  turned.y = {-0.6f, -0.8f, 0};
  AddTorus(dash, turned, 1.0f, 0.11f, 28, 8, AtlasRect(kEnergy));
  AddTorus(dash, turned, 1.14f, 0.05f, 28, 6, AtlasRect(kMetal));

  // The enemy: a beetle of a robot standing on four legs, its eyes towards the runner (-x).
  Mesh enemy = AtlasMesh();
  AddSphere(enemy, Frame::At({0, 0, 0.78f}), {0.9f, 0.55f, 0.58f}, 16, 10, AtlasRect(kEnemyShell));
  AddSphere(enemy, Frame::At({0, 0, 0.55f}), {0.86f, 0.5f, 0.34f}, 16, 8, AtlasRect(kEnemyBelly));
  for (const float y : {0.22f, -0.22f}) {
    AddSphere(enemy, Frame::At({-0.72f, y, 0.98f}), {0.17f, 0.17f, 0.17f}, 10, 8, AtlasRect(kGlove));
    AddSphere(enemy, Frame::At({-0.86f, y, 0.98f}), {0.06f, 0.08f, 0.09f}, 8, 6, AtlasRect(kDark));
  }
  for (const float x : {-0.35f, 0.0f, 0.35f}) AddCone(enemy, Frame::At({x, 0, 1.25f}), 0.1f, 0.3f, AtlasRect(kMetal));
  for (const float x : {-0.5f, 0.5f})
    for (const float y : {-0.38f, 0.38f}) AddCylinder(enemy, Frame::At({x, y, 0}), 0.06f, 0.35f, AtlasRect(kDark), 6);

  // The jump spring: a plate, a coil and a red top.
  Mesh spring = AtlasMesh();
  AddCylinder(spring, Frame(), 0.45f, 0.1f, AtlasRect(kMetal), 16);
  std::vector<Vec3> coil;
  for (int k = 0; k <= 64; ++k) {
    const float turn = static_cast<float>(k) / 64 * 4 * 2 * kPi;
    coil.push_back({0.28f * std::cos(turn), 0.28f * std::sin(turn), 0.12f + 0.5f * static_cast<float>(k) / 64});
  }
  AddTube(spring, coil, 0.045f, 6, AtlasRect(kMetal));
  AddCylinder(spring, Frame::At({0, 0, 0.62f}), 0.42f, 0.12f, AtlasRect(kSpringRed), 16);

  // The jump panel: a striped ramp rising towards +x on a block.
  Mesh panel = AtlasMesh();
  AddBox(panel, Frame::At({0, 0, 0.24f}).TurnedY(-0.22f), {-1, -0.9f, -0.08f}, {1, 0.9f, 0.08f}, AtlasRect(kPanel));
  AddBox(panel, Frame(), {0.2f, -0.8f, 0}, {0.95f, 0.8f, 0.35f}, AtlasRect(kMetal));

  // The rail: a bar along the rail's path, just under the rider's feet, on posts.
  Mesh rail = AtlasMesh();
  const auto railZ = [](float x) {
    return 0.12f + kRailHeight * (1 - std::fabs(x - kRailLength / 2) / (kRailLength / 2));
  };
  std::vector<Vec3> bar;
  for (int k = 0; k <= 10; ++k) {
    const float x = kRailLength * static_cast<float>(k) / 10;
    bar.push_back({x, 0, railZ(x)});
  }
  AddTube(rail, bar, 0.06f, 8, AtlasRect(kMetal));
  for (int k = 0; k <= 4; ++k) {
    const float x = kRailLength * static_cast<float>(k) / 4;
    AddCylinder(rail, Frame::At({x, 0, -0.1f}), 0.05f, railZ(x) + 0.05f, AtlasRect(kDark), 6);
  }

  // The road sign: a striped post and a board with an arrow, facing the camera.
  Mesh sign = AtlasMesh();
  AddCylinder(sign, Frame(), 0.06f, 2.1f, AtlasRect(kSignPost), 8);
  AddBox(sign, Frame(), {-0.6f, -0.06f, 1.35f}, {0.6f, 0.06f, 2.05f}, AtlasRect(kSignBoard));

  // The buddy: a round little creature with wings.
  Mesh buddy = AtlasMesh();
  AddSphere(buddy, Frame(), {0.3f, 0.3f, 0.28f}, 12, 8, AtlasRect(kEnemyBelly));
  for (const float y : {0.1f, -0.1f})
    AddSphere(buddy, Frame::At({0.24f, y, 0.07f}), {0.05f, 0.05f, 0.07f}, 6, 4, AtlasRect(kDark));
  for (const float y : {0.32f, -0.32f})
    AddSphere(buddy, Frame::At({-0.05f, y, 0.12f}), {0.16f, 0.05f, 0.1f}, 8, 4, AtlasRect(kGlove));

  // The sky: a dome round the camera from below the horizon to the zenith; and the level's distant
  // background, a band of hills just inside the dome (a model of its own: the background layer
  // carries it).
  Mesh dome, hills;
  dome.texture = kSkyTexture;
  dome.material = kSkyDomeMaterial;
  hills.texture = kHillsTexture;
  hills.material = kSkyHillsMaterial;
  std::vector<std::array<float, 2>> arc;
  for (int k = 0; k <= 12; ++k) {
    const float elevation = (-30.0f + 120.0f * static_cast<float>(k) / 12) * kPi / 180;
    arc.push_back({kSkyRadius * std::cos(elevation), kSkyRadius * std::sin(elevation)});
  }
  arc.back()[0] = 0;
  AddLathe(dome, Frame(), arc, 24, {0, 0, 2, 1});
  AddLathe(hills, Frame(), {{kSkyRadius * 0.9f, -6}, {kSkyRadius * 0.9f, 6}}, 32, {0, 0, 4, 1});

  return Write(folder, "box.kob", {box}) && Write(folder, "runner.kob", {RunnerMesh()}, RunnerSkeleton()) &&
         Write(folder, "ring.kob", {ring}) && Write(folder, "dash_ring.kob", {dash}) &&
         Write(folder, "enemy.kob", {enemy}) && Write(folder, "spring.kob", {spring}) &&
         Write(folder, "jump_panel.kob", {panel}) && Write(folder, "rail.kob", {rail}) &&
         Write(folder, "sign.kob", {sign}) && Write(folder, "buddy.kob", {buddy}) &&
         Write(folder, "track.kob", TrackMeshes()) && Write(folder, "scenery_a.kob", SceneryMeshes(0)) &&
         Write(folder, "scenery_b.kob", SceneryMeshes(1)) && Write(folder, "sky.kob", {dome}) &&
         Write(folder, "hills.kob", {hills});
}

namespace {

// A turn of `degrees` about the x or y axis, as the quaternion (x, y, z, w) of the engine's
// convention (points are row vectors, p' = p M): a positive angle about y takes the z axis towards
// +x, about x it takes the z axis towards -y.
std::array<float, 4> AboutX(float degrees) {
  const float half = -degrees * kPi / 360;
  return {std::sin(half), 0, 0, std::cos(half)};
}
std::array<float, 4> AboutY(float degrees) {
  const float half = -degrees * kPi / 360;
  return {0, std::sin(half), 0, std::cos(half)};
}

// One clip of the runner: every bone's track (its bind position unless keyed), and the keys given
// per bone as rotations at times in 8 ms ticks.
struct Clip {
  Clip(std::string clipName, std::uint16_t ticks) : name(std::move(clipName)), lastTick(ticks) {}

  std::string name;
  std::uint16_t lastTick = 0;
  std::map<std::uint8_t, std::vector<std::pair<std::uint16_t, std::array<float, 4>>>> rotations;
  std::vector<std::pair<std::uint16_t, float>> pelvisHeight;

  // The same rotation all through.
  Clip& Hold(std::uint8_t bone, const std::array<float, 4>& rotation) {
    rotations[bone] = {{0, rotation}};
    return *this;
  }
  // Rotations at evenly spaced times over the clip.
  Clip& Keys(std::uint8_t bone, const std::vector<std::array<float, 4>>& keys) {
    auto& track = rotations[bone];
    track.clear();
    for (std::size_t k = 0; k < keys.size(); ++k)
      track.emplace_back(static_cast<std::uint16_t>(lastTick * k / (keys.size() - 1)), keys[k]);
    return *this;
  }
  std::string Bytes() const {
    testkit::AnimFile file;
    const std::vector<Bone>& skeleton = RunnerSkeleton();
    for (std::size_t b = 0; b < skeleton.size(); ++b) {
      testkit::AnimTrack track;
      track.name = skeleton[b].name;
      std::copy(skeleton[b].at.begin(), skeleton[b].at.end(), track.position.constant);
      if (b == kPelvis && !pelvisHeight.empty()) {
        for (const auto& [tick, z] : pelvisHeight) {
          track.position.times.push_back(tick);
          track.position.values.insert(track.position.values.end(), {skeleton[b].at[0], skeleton[b].at[1], z});
        }
      }
      const auto keys = rotations.find(static_cast<std::uint8_t>(b));
      if (keys != rotations.end() && keys->second.size() == 1) {
        std::copy(keys->second[0].second.begin(), keys->second[0].second.end(), track.rotation.constant);
      } else if (keys != rotations.end()) {
        for (const auto& [tick, q] : keys->second) {
          track.rotation.times.push_back(tick);
          track.rotation.values.insert(track.rotation.values.end(), q.begin(), q.end());
        }
      }
      file.tracks.push_back(track);
    }
    return testkit::WriteAnimation(file);
  }
  std::uint16_t DurationMs() const { return static_cast<std::uint16_t>(lastTick * 8); }
};

// The runner's clips. Angles about y swing a limb forward when negative (a leg or an arm hangs
// down its -z) and lean the body forward when positive; about x they lift the left limbs out when
// positive and the right ones when negative.
std::vector<Clip> RunnerClips() {
  Clip run("runner_run.anim", 80);
  run.Keys(kLegLeft, {AboutY(-40), AboutY(0), AboutY(40), AboutY(0), AboutY(-40)})
      .Keys(kLegRight, {AboutY(40), AboutY(0), AboutY(-40), AboutY(0), AboutY(40)})
      .Keys(kShinLeft, {AboutY(10), AboutY(25), AboutY(85), AboutY(50), AboutY(10)})
      .Keys(kShinRight, {AboutY(85), AboutY(50), AboutY(10), AboutY(25), AboutY(85)})
      .Keys(kArmLeft, {AboutY(45), AboutY(0), AboutY(-45), AboutY(0), AboutY(45)})
      .Keys(kArmRight, {AboutY(-45), AboutY(0), AboutY(45), AboutY(0), AboutY(-45)})
      .Hold(kForearmLeft, AboutY(-80))
      .Hold(kForearmRight, AboutY(-80))
      .Hold(kSpine, AboutY(14))
      .Hold(kHead, AboutY(-10));
  run.pelvisHeight = {{0, 0.95f}, {20, 1.0f}, {40, 0.95f}, {60, 1.0f}, {80, 0.95f}};

  Clip idle("runner_idle.anim", 200);
  idle.Keys(kSpine, {AboutY(2), AboutY(5), AboutY(2)})
      .Hold(kArmLeft, AboutX(10))
      .Hold(kArmRight, AboutX(-10))
      .Hold(kForearmLeft, AboutY(-20))
      .Hold(kForearmRight, AboutY(-20));
  idle.pelvisHeight = {{0, 0.95f}, {100, 0.935f}, {200, 0.95f}};

  // The jump: curled up and rolling forward about the hips.
  Clip jump("runner_jump.anim", 48);
  jump.Keys(kPelvis, {AboutY(0), AboutY(90), AboutY(180), AboutY(270), AboutY(360)})
      .Hold(kSpine, AboutY(40))
      .Hold(kHead, AboutY(-20))
      .Hold(kLegLeft, AboutY(-100))
      .Hold(kLegRight, AboutY(-95))
      .Hold(kShinLeft, AboutY(130))
      .Hold(kShinRight, AboutY(125))
      .Hold(kArmLeft, AboutY(-60))
      .Hold(kArmRight, AboutY(-60))
      .Hold(kForearmLeft, AboutY(-70))
      .Hold(kForearmRight, AboutY(-70));

  Clip fall("runner_fall.anim", 100);
  fall.Keys(kArmLeft, {AboutX(100), AboutX(125), AboutX(100)})
      .Keys(kArmRight, {AboutX(-125), AboutX(-100), AboutX(-125)})
      .Hold(kLegLeft, AboutX(18))
      .Hold(kLegRight, AboutX(-18))
      .Hold(kShinLeft, AboutY(30))
      .Hold(kShinRight, AboutY(35))
      .Hold(kSpine, AboutY(-10));

  // A hit: thrown back, arms flailing.
  Clip hit("runner_hit.anim", 75);
  hit.Keys(kArmLeft, {AboutY(-120), AboutY(-60), AboutY(-120)})
      .Keys(kArmRight, {AboutY(-60), AboutY(-120), AboutY(-60)})
      .Hold(kSpine, AboutY(-25))
      .Hold(kHead, AboutY(-15))
      .Hold(kLegLeft, AboutY(-25))
      .Hold(kLegRight, AboutY(20))
      .Hold(kShinLeft, AboutY(40))
      .Hold(kShinRight, AboutY(45));
  return {run, idle, jump, fall, hit};
}

}  // namespace

bool WriteAnimations(const Context&, const std::filesystem::path& folder) {
  for (const Clip& clip : RunnerClips())
    if (!WriteFile(folder / clip.name, clip.Bytes())) return false;
  return true;
}

// The runner's state set: one looping state per label the abilities ask for (the labels the
// characters' abilities use: 1 idle, 2 run, 3 jump, 5 fast run, 6 fall, 7 stumble, 8 spring,
// 9 dash, 10 dash ring, 13 damage, 14 revive flight, 25 and 26 the win), each on one of the clips.
bool WriteStateSets(const Context&, const std::filesystem::path& folder) {
  std::map<std::string, std::uint16_t> durations;
  for (const Clip& clip : RunnerClips()) durations[clip.name] = clip.DurationMs();
  struct State {
    const char* name;
    std::uint16_t label;
    const char* clip;
    std::uint16_t speedPercent;
  };
  static const State kStates[] = {
      {"Entry Point", 0, "runner_idle.anim", 100}, {"idle", 1, "runner_idle.anim", 100},
      {"run", 2, "runner_run.anim", 100},          {"jump", 3, "runner_jump.anim", 100},
      {"fast_run", 5, "runner_run.anim", 125},     {"fall", 6, "runner_fall.anim", 100},
      {"stumble", 7, "runner_hit.anim", 100},      {"spring", 8, "runner_jump.anim", 100},
      {"dash", 9, "runner_run.anim", 150},         {"dash_ring", 10, "runner_jump.anim", 100},
      {"damage", 13, "runner_hit.anim", 100},      {"revive", 14, "runner_fall.anim", 100},
      {"win", 25, "runner_idle.anim", 100},        {"win_loop", 26, "runner_idle.anim", 100}};
  testkit::StateSetSpec set;
  set.name = kRunnerStateSet;
  for (const State& s : kStates) {
    testkit::StateSetStateSpec state;
    state.name = s.name;
    state.params = {{"StateLabel", s.label}, {"AnimSpeed", s.speedPercent}};
    testkit::StateSetClipSpec clip;
    clip.animation = s.clip;
    clip.start = 0;
    clip.frameCount = durations[s.clip];
    clip.extraValue = 120;  // blend time, ms
    clip.hasSubRange = 1;
    clip.subStart = 0;
    clip.subLength = durations[s.clip];
    state.clips.push_back(clip);
    set.states.push_back(state);
  }
  return WriteFile(folder / "states", testkit::WriteStateSets({set}));
}

}  // namespace demodata
