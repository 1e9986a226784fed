// Effect files: every shape and force, the stored clamps, key conversion, the material block, and
// damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Particles/ParticleMaterial.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticleSystem.h"
#include "ParticleTestSupport.h"
#include "core/TypeIdentity.h"
#include "testkit/LogCapture.h"
#include "testkit/ParticleWriter.h"

namespace {

using particles_test::LoadBytes;
using testkit::ParticleEmitterSpec;
using testkit::ParticleForce;
using testkit::ParticleWriter;

// Loads effects from bytes in memory and compares the resulting system with what was written:
// classes, clamped values, converted keys, material state and refusals. Except for the last test,
// which calls the blend function directly, each fills emitter specs, has ParticleWriter turn them
// into bytes and passes those to LoadBytes, which reports success through a flag and returns a
// system even on failure. Tests that look into a material use the fixture, which registers a
// technique before anything is loaded. EveryForce supplies an emitter with all seven forces for
// the letter and truncation tests.
ParticleEmitterSpec EveryForce(char shape) {
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.shape.letter = shape;
  // One triple serves all shapes, each reading it in its own way: the box takes three edges, the
  // disk a radius of 2 and an arc of 0.5, the rectangle two sides, the sphere a radius of 2 and a
  // cone of 0.5.
  e.shape.size = {2.0f, 0.5f, 3.0f};
  // The order matters, because the letter test finds forces by position: the circular magnet at 2,
  // the magnet at 5 and the wind at 6.
  e.forces = {ParticleForce::Angular({1, 2, 3}, -4.0f),
              ParticleForce::Brownian(0.2f, 0.7f, 100, 300),
              ParticleForce::CircularMagnet({0, 0, 1}, 5.0f, 2.0f, 7.0f),
              ParticleForce::Force({0, 0, 0, 1}, 3.0f),
              ParticleForce::Gravity(9.0f),
              ParticleForce::Magnet({4, 5, 6}, -2.0f, 3.0f),
              ParticleForce::Wind(1.5f)};
  return e;
}

TEST(ParticleFile, EveryShapeAndForceLetterLoadsItsClass) {
  ParticleWriter w;
  // The letters run in the same order as the table of shape names below, so emitter i is compared
  // with name i.
  for (char letter : {'b', 'd', 'r', 's'}) w.Add(EveryForce(letter));
  bool ok = false;
  auto system = LoadBytes(w.Bytes(), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(system->emitters.size(), 4u);
  EXPECT_EQ(system->enabled, 0) << "a loaded prototype is not enabled";

  const char* shapes[] = {"ps::Box", "ps::Disk", "ps::Rectangle", "ps::Sphere"};
  const char* forces[] = {"ps::Angular", "ps::Brownian", "ps::CircularMagnet", "ps::Force", "ps::Gravity",
                          "ps::Magnet",  "ps::Wind"};
  for (std::size_t i = 0; i < 4; ++i) {
    const ps::Emitter& e = *system->emitters[i];
    // Stops the test before the next line dereferences the spawner.
    ASSERT_NE(e.spawner, nullptr);
    EXPECT_STREQ(e.spawner->GetTypeName(), shapes[i]);
    EXPECT_TRUE(kiv::IsKindOf<ps::Shape>(e.spawner.get()));
    ASSERT_EQ(e.modifiers.size(), 7u);
    for (std::size_t f = 0; f < 7; ++f) {
      EXPECT_STREQ(e.modifiers[f]->GetTypeName(), forces[f]);
      EXPECT_TRUE(kiv::IsKindOf<ps::ForceBase>(e.modifiers[f].get()));
    }
    // Force, Gravity and Wind are uniform, in list order.
    ASSERT_EQ(e.uniformModifiers.size(), 3u);
    EXPECT_TRUE(kiv::IsKindOf<ps::Force>(e.uniformModifiers[0].get()));
    EXPECT_TRUE(kiv::IsKindOf<ps::Gravity>(e.uniformModifiers[1].get()));
    EXPECT_TRUE(kiv::IsKindOf<ps::Wind>(e.uniformModifiers[2].get()));
  }
  // Type identity: a circular magnet is a magnet; wind is not a Force.
  const auto& forcesOfFirst = system->emitters[0]->modifiers;
  EXPECT_TRUE(kiv::IsKindOf<ps::Magnet>(forcesOfFirst[2].get()));
  EXPECT_FALSE(kiv::IsKindOf<ps::Force>(forcesOfFirst[6].get()));

  // Cast gives null for an object of another class, so the shape is tested before its own fields
  // are read.
  const auto* box = kiv::Cast<ps::Box>(system->emitters[0]->spawner.get());
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->size.x, 2.0f);
  EXPECT_FLOAT_EQ(box->size.z, 3.0f);
  const auto* disk = kiv::Cast<ps::Disk>(system->emitters[1]->spawner.get());
  ASSERT_NE(disk, nullptr);
  EXPECT_FLOAT_EQ(disk->radius, 2.0f);
  EXPECT_FLOAT_EQ(disk->arc, 0.5f);
  const auto* rect = kiv::Cast<ps::Rectangle>(system->emitters[2]->spawner.get());
  ASSERT_NE(rect, nullptr);
  EXPECT_FLOAT_EQ(rect->sizeY, 0.5f);
  const auto* sphere = kiv::Cast<ps::Sphere>(system->emitters[3]->spawner.get());
  ASSERT_NE(sphere, nullptr);
  EXPECT_FLOAT_EQ(sphere->cone, 0.5f);

  const auto* angular = kiv::Cast<ps::Angular>(forcesOfFirst[0].get());
  EXPECT_FLOAT_EQ(angular->strength, -4.0f) << "angular strength is stored as read";
  EXPECT_FLOAT_EQ(angular->centre.z, 3.0f);
  const auto* circular = kiv::Cast<ps::CircularMagnet>(forcesOfFirst[2].get());
  EXPECT_FLOAT_EQ(circular->radius, 7.0f);
  const auto* magnet = kiv::Cast<ps::Magnet>(forcesOfFirst[5].get());
  EXPECT_FLOAT_EQ(magnet->centre.y, 5.0f);
  EXPECT_FLOAT_EQ(magnet->strength, -2.0f);
}

// One force as written and the values expected after loading. Rows for gravity, wind and the plain
// force leave the later columns at 0, and the test does not compare them.
struct ForceClampCase {
  ParticleForce force;
  float strength;       // expected stored strength (or min strength for Brownian)
  float second;         // limit, or max strength for Brownian
  std::uint32_t minMs;  // Brownian only
  std::uint32_t maxMs;
};

TEST(ParticleFile, ForceStrengthsAreClampedAsStored) {
  // Magnets and gravity keep their sign and an exact 0, but a smaller magnitude than 0.01 is
  // pushed out to it: -0.001 becomes -0.01. Wind and the plain force have no such exception, so -5
  // and 0 both become 0.01. A magnet's limit is at least 1. For Brownian the maximum is raised to
  // the minimum, never the reverse: strengths 0.5 and 0.2 give 0.5 twice, intervals 300 and 100
  // give 300 twice, and an interval of 0 becomes 1.
  const ForceClampCase cases[] = {
      {ParticleForce::Magnet({0, 0, 0}, 0.0f, 0.5f), 0.0f, 1.0f, 0, 0},
      {ParticleForce::Magnet({0, 0, 0}, -0.001f, 4.0f), -0.01f, 4.0f, 0, 0},
      {ParticleForce::CircularMagnet({0, 0, 0}, 0.002f, -3.0f, 1.0f), 0.01f, 1.0f, 0, 0},
      {ParticleForce::Gravity(-0.001f), -0.01f, 0, 0, 0},
      {ParticleForce::Gravity(0.0f), 0.0f, 0, 0, 0},
      {ParticleForce::Wind(-5.0f), 0.01f, 0, 0, 0},
      {ParticleForce::Force({0, 0, 0, 1}, 0.0f), 0.01f, 0, 0, 0},
      {ParticleForce::Brownian(0.5f, 0.2f, 0, 0), 0.5f, 0.5f, 1, 1},
      {ParticleForce::Brownian(0.001f, 2.0f, 300, 100), 0.01f, 2.0f, 300, 300},
  };
  for (const ForceClampCase& c : cases) {
    ParticleEmitterSpec e = particles_test::SimpleEmitter();
    // A single force per emitter puts the one under test at index 0.
    e.forces = {c.force};
    bool ok = false;
    auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
    ASSERT_TRUE(ok);
    const ps::ForceBase* f = system->emitters[0]->modifiers.at(0).get();
    SCOPED_TRACE(f->GetTypeName());
    // This branch also takes the circular magnet, which derives from Magnet and shares its
    // strength and limit. Exact comparison is right here, as clamped values are stored constants
    // and the others pass through unchanged.
    if (const auto* m = kiv::Cast<const ps::Magnet>(f)) {
      EXPECT_EQ(m->strength, c.strength);
      EXPECT_EQ(m->limit, c.second);
    } else if (const auto* g = kiv::Cast<const ps::Gravity>(f)) {
      EXPECT_EQ(g->strength, c.strength);
    } else if (const auto* w = kiv::Cast<const ps::Wind>(f)) {
      EXPECT_EQ(w->strength, c.strength);
    } else if (const auto* d = kiv::Cast<const ps::Force>(f)) {
      EXPECT_EQ(d->strength, c.strength);
    } else if (const auto* b = kiv::Cast<const ps::Brownian>(f)) {
      EXPECT_EQ(b->minStrength, c.strength);
      EXPECT_EQ(b->maxStrength, c.second);
      EXPECT_EQ(b->minInterval, c.minMs);
      EXPECT_EQ(b->maxInterval, c.maxMs);
    } else {
      // A class that matches no branch must fail, or its row would pass without a single
      // comparison.
      ADD_FAILURE() << "unexpected class";
    }
  }
}

TEST(ParticleFile, EmitterSettingsAreOrderedAndClamped) {
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  // Written in the wrong order on purpose; loading sorts the pair.
  e.angleA = 2.0f;
  e.angleB = -1.0f;
  e.nearDistance = 10.0f;
  e.farDistance = 5.0f;  // raised to near + 1
  e.fadeRange = 3.0f;    // cut to (far - near) / 2
  e.referenceDistance = 0.25f;
  // Tiny variations count as none, and the magnitude decides: 0.000005 switches the feature off,
  // while -0.5 in the second emitter switches it on.
  e.spinVariation = 0.000005f;
  ParticleEmitterSpec second = particles_test::SimpleEmitter();
  second.nearDistance = 0.0f;
  second.farDistance = 100.0f;
  second.fadeRange = 20.0f;
  second.spinVariation = -0.5f;
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Add(second).Bytes(), &ok);
  ASSERT_TRUE(ok);
  const ps::EmitterDef& d = *system->emitters[0]->def;
  EXPECT_EQ(d.angleMin, -1.0f);
  EXPECT_EQ(d.angleMax, 2.0f);
  EXPECT_EQ(d.farDistance, 11.0f);
  // The cut uses the far distance after it was raised, (11 - 10) / 2 = 0.5. With the 5 from the
  // file the range would have come out negative, so the far distance has to be settled first.
  EXPECT_EQ(d.fadeRange, 0.5f);
  EXPECT_EQ(system->emitters[0]->referenceDistance, 1.0f);
  EXPECT_EQ(d.spinVariationOn, 0);
  const ps::EmitterDef& d2 = *system->emitters[1]->def;
  EXPECT_EQ(d2.farDistance, 100.0f);
  // Here half the window is 50, so a fade range of 20 passes unchanged.
  EXPECT_EQ(d2.fadeRange, 20.0f);
  EXPECT_EQ(d2.spinVariationOn, 1);
  EXPECT_EQ(system->emitters[1]->referenceDistance, 20.0f);
}

TEST(ParticleFile, KeysAreConverted) {
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.keys.resize(3);
  e.keys[0].colour = 0x44332211u;  // bytes 11 22 33 44
  e.keys[0].spin = 1000.0f;        // 1 radian per millisecond
  e.keys[0].u0 = 1, e.keys[0].v0 = 2, e.keys[0].u1 = 3, e.keys[0].v1 = 4, e.keys[0].frame = 77;
  e.keys[1].spin = -500.0f;  // negative steps are stored as 0
  e.keys[2].spin = 7000.0f;  // 7 rad/ms is reduced modulo 2pi
  e.keys[2].damping = 0.5f;
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
  ASSERT_TRUE(ok);
  const ps::EmitterDef& d = *system->emitters[0]->def;
  ASSERT_EQ(d.keys.size(), 3u);
  // The lifetime is derived from the number of keys, 64 ms for each.
  EXPECT_EQ(d.lifetime, 3 * 64);
  std::uint8_t bytes[4];
  // Looking at the bytes in memory shows the conversion: the first and third are exchanged, the
  // second and the alpha stay in place.
  std::memcpy(bytes, &d.keys[0].colour, 4);
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x11);
  EXPECT_EQ(bytes[3], 0x44);
  // A full turn is 2^32 units, so angles wrap by themselves in 32 bits. One radian is 2^32 / 2pi,
  // about 683565275.6, and the nearest float is 683565248 because floats of that size lie 64
  // apart.
  EXPECT_EQ(d.keys[0].spinStep, 683565248u);
  EXPECT_EQ(d.keys[1].spinStep, 0u);
  // Reduction comes before scaling, as 7 radians would exceed 32 bits: 7 - 2pi is about 0.717
  // radians.
  EXPECT_EQ(d.keys[2].spinStep, static_cast<std::uint32_t>(std::fmod(7.0f, ps::kTwoPi) * ps::kAngleUnitsPerRadian));
  EXPECT_EQ(d.keys[2].damping, 0.5f);
  // Texture rectangles are kept in a table of their own, one per key, while the frame number stays
  // in the key.
  ASSERT_EQ(d.rects.size(), 3u);
  EXPECT_EQ(d.rects[0].u0, 1);
  EXPECT_EQ(d.rects[0].v1, 4);
  EXPECT_EQ(d.keys[0].frame, 77);
}

TEST(ParticleFile, VersionDecidesAndEmptySystemsLoad) {
  // Starting from true makes the failing load prove that it writes the flag; the empty system then
  // has to set it back to true.
  bool ok = true;
  auto bad = LoadBytes(ParticleWriter().Version(99).Add(particles_test::SimpleEmitter()).Bytes(), &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(bad->emitters.empty());
  // A file with no emitters is valid, so an empty list alone does not tell a failed load from a
  // good one.
  auto empty = LoadBytes(ParticleWriter().Bytes(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(empty->emitters.empty());
}

TEST(ParticleFile, EveryTruncationFailsCleanly) {
  ParticleEmitterSpec e = EveryForce('s');
  // A technique, both kinds of parameter and texture entries are included so that cuts also land
  // inside the variable-length parts of the material block.
  e.technique = "fx_tech";
  e.floatParams = {{"u_scale", 2.0f}};
  e.vectorParams = {{"u_tint", {1, 2, 3}}};
  e.textures = {{"label", "u"}, {"", "- None -"}};
  const std::string full = ParticleWriter().Add(e).Add(EveryForce('d')).Bytes();
  // The complete bytes must load first, otherwise the failures below could come from the content
  // and not from the cut.
  ASSERT_TRUE([&] {
    bool ok = false;
    LoadBytes(full, &ok);
    return ok;
  }());
  // Runs over every proper prefix, from the empty file to one byte short of the end.
  for (std::size_t n = 0; n < full.size(); ++n) {
    bool ok = true;
    auto system = LoadBytes(full.substr(0, n), &ok);
    EXPECT_FALSE(ok) << "prefix of " << n << " bytes";
    // Failure is all or nothing: emitters read before the cut must not remain, even when the first
    // one was complete.
    EXPECT_TRUE(system->emitters.empty());
  }
}

TEST(ParticleFile, CountsBeyondTheFileFailWithoutAllocating) {
  ParticleEmitterSpec keys = particles_test::SimpleEmitter();
  // Replaces only the count that is written; the keys behind it stay few, so the file promises far
  // more than it holds.
  keys.keyCount = 0xFFFFFFFFu;
  bool ok = true;
  LoadBytes(ParticleWriter().Add(keys).Bytes(), &ok);
  EXPECT_FALSE(ok);
  ParticleEmitterSpec forces = particles_test::SimpleEmitter();
  forces.forceCount = 0x7FFFFFFFu;
  LoadBytes(ParticleWriter().Add(forces).Bytes(), &ok);
  EXPECT_FALSE(ok);
  // More emitters announced than present.
  LoadBytes(ParticleWriter().Add(particles_test::SimpleEmitter()).Count(3).Bytes(), &ok);
  EXPECT_FALSE(ok);
}

// The limits are tested from both sides: 0 is raised to 1 without a message, 16000 is kept as it
// is, and 16001 is the first value to be cut and logged.
TEST(ParticleFile, ParticlesPerCycleAreCappedWithALogLine) {
  struct Case {
    std::uint32_t stored;
    float kept;
    bool logged;
  } cases[] = {{0, 1.0f, false},
               {100, 100.0f, false},
               {16000, 16000.0f, false},
               {16001, 16000.0f, true},
               {0xFFFFFFFFu, 16000.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new capture for each case keeps a message of one case from satisfying the next.
    testkit::LogCapture log;
    ParticleEmitterSpec e = particles_test::SimpleEmitter();
    e.shape.count = c.stored;
    bool ok = false;
    // The tested emitter comes second, so the log line has to carry its zero-based index 1 and not
    // just a default 0.
    auto system = LoadBytes(ParticleWriter().Add(particles_test::SimpleEmitter()).Add(e).Bytes(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(system->emitters.at(1)->spawner, nullptr);
    EXPECT_EQ(system->emitters[1]->spawner->count, c.kept);
    EXPECT_EQ(log.Contains("emitter 1 asks for " + std::to_string(c.stored) + " particles per cycle; capped at 16000"),
              c.logged);
  }
  // One step of a capped emitter makes no more than the cap.
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.shape.count = 0xFFFFFFFFu;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes());
  // A loaded prototype starts with enabled at 0, so it is switched on before being advanced.
  system->enabled = 1;
  system->Advance(50);
  EXPECT_LE(system->emitters[0]->particles.size(), 16000u);
}

TEST(ParticleFile, UnknownLettersHaveNoBodyAndAreReported) {
  testkit::LogCapture log;
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.shape.letter = 'x';
  // The known force after the unknown one shows that reading goes on directly behind the letter.
  e.forces = {ParticleForce::Unknown('q'), ParticleForce::Gravity(2.0f)};
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Add(particles_test::SimpleEmitter()).Bytes(), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(system->emitters.size(), 2u);
  // An unknown shape leaves the emitter in place without a spawner, so code that walks the
  // emitters has to expect null here.
  EXPECT_EQ(system->emitters[0]->spawner, nullptr);
  // An unknown force is left out altogether instead of leaving a null entry, so the gravity moves
  // up to index 0.
  ASSERT_EQ(system->emitters[0]->modifiers.size(), 1u);
  EXPECT_TRUE(kiv::IsKindOf<ps::Gravity>(system->emitters[0]->modifiers[0].get()));
  EXPECT_NE(system->emitters[1]->spawner, nullptr) << "the next emitter is read in step";
  EXPECT_TRUE(log.Contains("unknown shape letter 0x78"));
  EXPECT_TRUE(log.Contains("unknown force letter 0x71"));
}

class ParticleFileMaterial : public particles_test::ParticleFolderTest {
 protected:
  // Registers the technique before any test body runs, since materials are built from it during
  // loading.
  ParticleFileMaterial() { Technique("fx_tech"); }
};

TEST_F(ParticleFileMaterial, BlendModesWriteTheirStateIntoTheFirstPass) {
  struct Row {
    std::uint32_t mode;
    std::uint8_t src, dst;
  };
  // Each row holds the mode from the file and the source and destination factors expected in the
  // render state. Mode 5 writes the same 1 and 0 that the technique starts with, so only the blend
  // flag tells it from a mode that writes nothing.
  const Row rows[] = {{0, 1, 1}, {1, 6, 7}, {2, 0, 3}, {3, 1, 3}, {4, 4, 1}, {5, 1, 0}};
  for (const Row& r : rows) {
    ParticleEmitterSpec e = particles_test::SimpleEmitter();
    e.technique = "fx_tech";
    e.blendMode = r.mode;
    bool ok = false;
    auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
    ASSERT_TRUE(ok);
    const auto& material = system->emitters[0]->def->material;
    ASSERT_EQ(material.passes.size(), 1u);
    const auto& s = material.passes[0].renderState;
    SCOPED_TRACE(r.mode);
    EXPECT_TRUE(s.flags & kiv::video::RenderState::kBlend);
    // Colour and alpha use the same pair of factors in all six modes.
    EXPECT_EQ(s.srcColor, r.src);
    EXPECT_EQ(s.srcAlpha, r.src);
    EXPECT_EQ(s.dstColor, r.dst);
    EXPECT_EQ(s.dstAlpha, r.dst);
    EXPECT_EQ(s.blendEquation, 0);
    EXPECT_EQ(system->emitters[0]->def->blendMode, r.mode);
  }
  // A mode above 5 keeps the technique's own state.
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "fx_tech";
  e.blendMode = 7;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes());
  const auto& s = system->emitters[0]->def->material.passes[0].renderState;
  EXPECT_FALSE(s.flags & kiv::video::RenderState::kBlend);
  EXPECT_EQ(s.srcColor, 1);
  EXPECT_EQ(s.dstColor, 0);
}

TEST_F(ParticleFileMaterial, ParametersSwitchesAndFadeWindow) {
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "fx_tech";
  e.renderOrder = -3;
  e.nearDistance = 2.0f;
  e.farDistance = 50.0f;
  e.fadeRange = 4.0f;
  // The second name in each list does not exist in the technique; such entries are passed over and
  // the load still succeeds.
  e.floatParams = {{"u_scale", 2.5f}, {"not_there", 1.0f}};
  e.vectorParams = {{"u_tint", {0.25f, 0.5f, 0.75f}}, {"nor_this", {1, 1, 1}}};
  e.doubleSided = 1;
  e.depthTest = 0;
  e.depthWrite = 1;
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
  ASSERT_TRUE(ok);
  ps::EmitterDef& d = *system->emitters[0]->def;
  auto& m = d.material;
  EXPECT_EQ(m.renderOrder, -3);
  // The cached hash must be 0 after the state was changed, so that no value from before the change
  // is used.
  EXPECT_EQ(m.stateHash, 0u);
  float scale = 0, tint[3] = {0, 0, 0}, window[2] = {0, 0};
  ASSERT_TRUE(ps::GetMaterialParameter(m, ps::FindMaterialParameter(m, "u_scale"), &scale, 1));
  EXPECT_EQ(scale, 2.5f);
  ASSERT_TRUE(ps::GetMaterialParameter(m, ps::FindMaterialParameter(m, "u_tint"), tint, 3));
  EXPECT_EQ(tint[2], 0.75f);
  ASSERT_GE(d.distancesParam, 0);
  ASSERT_TRUE(ps::GetMaterialParameter(m, d.distancesParam, window, 2));
  EXPECT_EQ(window[0], 2.0f);
  // The window ends at the near distance plus the fade range, 2 + 4. The range of 4 is below half
  // the distance window, (50 - 2) / 2 = 24, and so is not cut.
  EXPECT_EQ(window[1], 6.0f);
  EXPECT_GE(d.cameraPositionParam, 0);
  const std::uint8_t flags = m.passes[0].renderState.flags;
  EXPECT_FALSE(flags & kiv::video::RenderState::kCull) << "double-sided switches culling off";
  EXPECT_FALSE(flags & kiv::video::RenderState::kDepthTest);
  EXPECT_TRUE(flags & kiv::video::RenderState::kDepthWrite);
}

TEST_F(ParticleFileMaterial, MissingTechniqueOrFadeParameterStillLoads) {
  Technique("fx_plain", true);
  ParticleEmitterSpec none = particles_test::SimpleEmitter();
  none.technique = "no_such_technique";
  // A texture entry without a material to hold it must not make the load fail either.
  none.textures = {{"l", "some_texture"}};
  ParticleEmitterSpec plain = particles_test::SimpleEmitter();
  plain.technique = "fx_plain";
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(none).Add(plain).Bytes(), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(system->emitters[0]->def->material.technique, nullptr);
  EXPECT_TRUE(system->emitters[0]->def->material.passes.empty());
  // An index of -1 marks a parameter the technique does not have; the camera position is looked up
  // separately and is still found.
  EXPECT_EQ(system->emitters[1]->def->distancesParam, -1);
  EXPECT_GE(system->emitters[1]->def->cameraPositionParam, 0);
}

TEST_F(ParticleFileMaterial, TextureEntriesWithoutTextureLeaveTheirSlotsAlone) {
  ParticleEmitterSpec e = particles_test::SimpleEmitter();
  e.technique = "fx_tech";
  // Two slots in the pass; the list runs past them.
  e.textures = {{"a", "u"}, {"b", "- None -"}, {"c", ""}, {"d", "#checker 8 4"}};
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
  ASSERT_TRUE(ok);
  const auto& m = system->emitters[0]->def->material;
  ASSERT_EQ(m.textureSlots.size(), 2u);
  EXPECT_EQ(m.textureSlots[0].texture, nullptr);
  EXPECT_EQ(m.textureSlots[1].texture, nullptr);
  EXPECT_EQ(ps::ParticleMgr::BlendModeNames().size(), 11u);
  EXPECT_STREQ(ps::ParticleMgr::BlendModeNames()[1].CStr(), "- None -");
}

TEST(ParticleBlend, ModesAboveFiveWriteNothing) {
  kiv::video::RenderState s;
  // A false result means the state was left alone, which the next three checks confirm against a
  // default state.
  EXPECT_FALSE(ps::ApplyBlendMode(s, 6));
  EXPECT_EQ(s.flags, 0x8E);
  EXPECT_EQ(s.srcColor, 1);
  EXPECT_EQ(s.dstColor, 0);
  // Values other than the defaults are put in first, so the checks after mode 3 show that applying
  // a mode resets the blend colour and the equation, not only the factors.
  s.blendColor[0] = 0.5f;
  s.blendEquation = 1;
  EXPECT_TRUE(ps::ApplyBlendMode(s, 3));
  EXPECT_EQ(s.blendColor[0], 0.0f);
  EXPECT_EQ(s.blendEquation, 0);
}

}  // namespace
