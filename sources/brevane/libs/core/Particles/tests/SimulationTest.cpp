// The simulation: pre-warm and step lengths, the emission schedule, ageing and death, spawn
// placement inside the shapes, the direction of the forces and the transform.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Particles/ParticleSystem.h"
#include "ParticleTestSupport.h"
#include "Particles/Random.h"
#include "testkit/ParticleWriter.h"

namespace {

using particles_test::LoadBytes;
using particles_test::SimpleEmitter;
using particles_test::StepRecorder;
using testkit::ParticleEmitterSpec;
using testkit::ParticleForce;
using testkit::ParticleWriter;

// Loads a one-emitter effect and switches it on, since a freshly loaded system is disabled. The
// check is an EXPECT because gtest's ASSERT macros need a function that returns void.
std::shared_ptr<ps::ParticleSystem> Load(const ParticleEmitterSpec& e) {
  bool ok = false;
  auto system = LoadBytes(ParticleWriter().Add(e).Bytes(), &ok);
  EXPECT_TRUE(ok);
  system->enabled = 1;
  return system;
}

// Adds a recorder to the first emitter and returns the same object, so the test can read the step
// lengths while the emitter goes on using it.
std::shared_ptr<StepRecorder> Record(ps::ParticleSystem& system) {
  auto recorder = std::make_shared<StepRecorder>();
  system.emitters.at(0)->AddModifier(recorder);
  return recorder;
}

TEST(ParticleSimulation, PrewarmRunsInStepsOf33OnFirstAdvanceEvenOfZero) {
  // The 100 ms of pre-warm split into 33 + 33 + 33 + 1, which gives the four recorded steps.
  ParticleEmitterSpec e = SimpleEmitter();
  e.shape.prewarm = 100;
  auto system = Load(e);
  auto recorder = Record(*system);
  // Raised by hand to see which call lowers it: Advance(0) must leave it, and the first advance
  // with real time must clear it.
  system->transformChanged = 1;
  system->Advance(0);
  ASSERT_EQ(recorder->steps.size(), 4u);
  EXPECT_FLOAT_EQ(recorder->steps[0], 0.033f);
  EXPECT_FLOAT_EQ(recorder->steps[1], 0.033f);
  EXPECT_FLOAT_EQ(recorder->steps[2], 0.033f);
  EXPECT_FLOAT_EQ(recorder->steps[3], 0.001f);
  EXPECT_EQ(system->prewarmed, 1);
  EXPECT_EQ(system->transformChanged, 1) << "Advance(0) leaves the transform flag";
  EXPECT_EQ(system->emitters[0]->spawner->age, 100u);
  // Later advances do not pre-warm again; long steps are cut to 50 ms.
  system->Advance(120);
  ASSERT_EQ(recorder->steps.size(), 5u);
  EXPECT_FLOAT_EQ(recorder->steps[4], 0.05f);
  EXPECT_EQ(system->transformChanged, 0);
}

TEST(ParticleSimulation, EmissionScheduleSpreadsTheCountOverTheWindow) {
  ParticleEmitterSpec e = SimpleEmitter();
  // Ten particles over a window of 1000 ms are half a particle per 50 ms step. The totals
  // therefore run 0, 1, 1, 2 and so on, which is (step + 1) / 2 in whole numbers, up to 10 at step
  // 19.
  e.shape.count = 10;
  e.shape.cycle = 1000;
  e.shape.windowC = 1000;  // the window bounds are ordered
  e.shape.windowD = 0;
  // Without looping the spawner finishes at the end of its one cycle, and a further advance adds
  // nothing.
  e.shape.loop = 0;
  auto system = Load(e);
  ps::Shape& spawner = *system->emitters[0]->spawner;
  std::vector<std::uint32_t> totals;
  for (int step = 0; step < 20; ++step) {
    system->Advance(50);
    totals.push_back(spawner.emitted);
    if (step < 19) {
      EXPECT_EQ(spawner.finished, 0) << step;
    }
  }
  for (int step = 0; step < 20; ++step) EXPECT_EQ(totals[step], static_cast<std::uint32_t>((step + 1) / 2)) << step;
  EXPECT_EQ(spawner.emitted, 10u);
  EXPECT_EQ(spawner.finished, 1) << "finishes in the step that takes its age to the cycle length";
  EXPECT_EQ(system->emitters[0]->particles.size(), 10u);
  system->Advance(50);
  EXPECT_EQ(spawner.emitted, 10u);
}

TEST(ParticleSimulation, OneStepAddsAtMostTheCountPerCycle) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.shape.count = 7;
  e.shape.windowD = 100;
  auto system = Load(e);
  ps::Emitter& emitter = *system->emitters[0];
  // Milliseconds and seconds are separate arguments: the first moves the ages, the second sets the
  // amount emitted. The window is a tenth of the cycle, so 30 seconds ask for 7 * 10 * 30 = 2100
  // particles. The step is held to 7, and the excess is dropped, not carried over.
  system->SimulateEmitter(emitter, 50, 30.0f);  // a huge step in seconds
  EXPECT_EQ(emitter.spawner->emitted, 7u);
  EXPECT_EQ(emitter.spawner->accumulator, 0.0f);
}

TEST(ParticleSimulation, RemainderBecomesOneParticleAfterTheWindow) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.shape.count = 1;
  e.shape.windowC = 0;
  e.shape.windowD = 400;  // rate factor 2.5
  auto system = Load(e);
  ps::Emitter& emitter = *system->emitters[0];
  ps::Shape& spawner = *emitter.spawner;
  // 0.2 per step inside the window (seconds given independently of the milliseconds).
  for (int i = 0; i < 4; ++i) system->SimulateEmitter(emitter, 100, 0.08f);
  EXPECT_EQ(spawner.emitted, 0u);
  EXPECT_NEAR(spawner.accumulator, 0.8f, 1e-6f);
  system->SimulateEmitter(emitter, 100, 0.08f);  // a = 400: the window is closed, a == end
  EXPECT_EQ(spawner.emitted, 0u);
  // Once the age is past the window's end the left-over 0.8 is rounded up to one particle, so an
  // effect with a small count still shows something. At exactly the end this does not happen yet.
  system->SimulateEmitter(emitter, 100, 0.08f);  // a = 500 > end
  EXPECT_EQ(spawner.emitted, 1u);
  EXPECT_EQ(spawner.accumulator, 0.0f);
}

// Checks what becomes of a fraction left when a looping cycle wraps. Box and sphere letters b and
// s keep it for the next window, while d and r turn it into a particle as soon as the next cycle
// starts.
TEST(ParticleSimulation, LoopingWindowCarryDependsOnTheShape) {
  for (char letter : {'b', 's', 'd', 'r'}) {
    ParticleEmitterSpec e = SimpleEmitter();
    e.shape.letter = letter;
    e.shape.count = 1;
    e.shape.cycle = 1000;
    e.shape.windowC = 500;
    e.shape.windowD = 1000;  // rate factor 2
    e.shape.loop = 1;
    auto system = Load(e);
    ps::Emitter& emitter = *system->emitters[0];
    ps::Shape& spawner = *emitter.spawner;
    // The steps starting at ages 500 to 900 lie in the window: 5 * 0.25 = 1.25, so one particle
    // and a rest of 0.25. The tenth step wraps the age from 1000 to 0. All these values are exact
    // in binary, so plain equality works below.
    for (int i = 0; i < 10; ++i) system->SimulateEmitter(emitter, 100, 0.125f);  // 0.25 per window step
    SCOPED_TRACE(letter);
    EXPECT_EQ(spawner.age, 0u);
    EXPECT_EQ(spawner.emitted, 1u);
    EXPECT_EQ(spawner.accumulator, 0.25f);
    system->SimulateEmitter(emitter, 100, 0.125f);  // first step of the next cycle, before the window
    const bool flushes = letter == 'd' || letter == 'r';
    EXPECT_EQ(spawner.emitted, flushes ? 2u : 1u);
    EXPECT_EQ(spawner.accumulator, flushes ? 0.0f : 0.25f);
  }
}

TEST(ParticleSimulation, ParticlesDieExactlyAtTheirLifetime) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.keys.resize(1);  // 64 ms of life
  e.shape.count = 1;
  // A window of 1 ms squeezes the whole count into the first step, so the particle exists after
  // one call.
  e.shape.windowD = 1;
  e.shape.loop = 0;
  auto system = Load(e);
  ps::Emitter& emitter = *system->emitters[0];
  system->SimulateEmitter(emitter, 32, 0.032f);
  ASSERT_EQ(emitter.particles.size(), 1u);
  // A new particle is aged in the step that creates it, so it already stands at 32. The second
  // step brings it to 64, and an age equal to the lifetime counts as dead.
  EXPECT_EQ(emitter.particles[0].age, 32);
  EXPECT_EQ(emitter.particles[0].lifetime, 64);
  system->SimulateEmitter(emitter, 32, 0.032f);
  EXPECT_TRUE(emitter.particles.empty());
}

TEST(ParticleSimulation, StopEmittingWithKillEndsTheSystemAtTheNextStep) {
  auto system = Load(SimpleEmitter());
  system->Advance(50);
  system->Advance(50);
  ps::Emitter& emitter = *system->emitters[0];
  ASSERT_GT(emitter.particles.size(), 0u);
  system->StopEmitting(true);
  EXPECT_EQ(emitter.spawner->finished, 1);
  // Killing does not remove the particles; it moves them to their last millisecond, so the next
  // step of any length ends them.
  for (const ps::Particle& p : emitter.particles) EXPECT_EQ(p.age, p.lifetime - 1);
  // The system is not marked finished by the call itself but by the following advance, once no
  // particles are left.
  EXPECT_EQ(system->finished, 0);
  system->Advance(1);
  EXPECT_TRUE(emitter.particles.empty());
  EXPECT_EQ(system->finished, 1);
  // Stop rewinds the system for another run. It clears the finished flags and also the pre-warm
  // flag, so the next run pre-warms again.
  system->Stop();
  EXPECT_EQ(system->finished, 0);
  EXPECT_EQ(emitter.spawner->finished, 0);
  EXPECT_EQ(system->prewarmed, 0);
}

TEST(ParticleSimulation, SystemsWithoutEmittersOrSpawnersFinishAtTheirFirstRealStep) {
  auto empty = LoadBytes(ParticleWriter().Bytes());
  empty->enabled = 1;
  // An advance of zero time must not finish the system, even with nothing to simulate.
  empty->Advance(0);
  EXPECT_EQ(empty->finished, 0);
  empty->Advance(1);
  EXPECT_EQ(empty->finished, 1);

  ParticleEmitterSpec shapeless = SimpleEmitter();
  // A letter that stands for no shape leaves the emitter without a spawner. The effect still
  // loads, since Load expects success.
  shapeless.shape.letter = 'z';
  auto system = Load(shapeless);
  auto recorder = Record(*system);
  system->Advance(16);
  EXPECT_TRUE(recorder->steps.empty()) << "an emitter without a spawner is not simulated";
  EXPECT_EQ(system->finished, 1);
}

TEST(ParticleSimulation, KeylessEmittersNeverReadAKey) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.keys.clear();
  auto system = Load(e);
  for (int i = 0; i < 10; ++i) system->Advance(50);
  // Without keys a particle has no life span: it is counted as emitted and is gone again by the
  // end of the step.
  EXPECT_GT(system->emitters[0]->spawner->emitted, 0u);
  EXPECT_TRUE(system->emitters[0]->particles.empty());
}

// --- Placement ----------------------------------------------------------------------------------

struct ShapeCase {
  char letter;
  std::uint32_t fill;
  std::array<float, 3> size;
};

TEST(ParticleSimulation, SpawnPositionsStayWithinTheirShapes) {
  // An angle of 4 is more than half a turn and so leaves the shape whole; the entries with 1 cut
  // it down to a sector or a cone.
  const ShapeCase cases[] = {{'b', 1, {2, 4, 6}}, {'b', 0, {2, 4, 6}}, {'r', 1, {3, 5, 0}}, {'r', 0, {3, 5, 0}},
                             {'d', 1, {2, 4, 0}}, {'d', 0, {2, 4, 0}}, {'d', 1, {2, 1, 0}}, {'s', 1, {3, 4, 0}},
                             {'s', 0, {3, 4, 0}}, {'s', 0, {3, 1, 0}}};
  const ps::Vec3 offset{1, 2, 3}, where{10, 20, 30};
  for (const ShapeCase& c : cases) {
    ParticleEmitterSpec e = SimpleEmitter();
    e.shape.letter = c.letter;
    e.shape.fill = c.fill;
    e.shape.size = c.size;
    e.shape.offset = {offset.x, offset.y, offset.z};
    e.shape.count = 400;
    e.shape.speed = 2.0f;
    auto system = Load(e);
    system->SetTransform(where, ps::Quat{});
    ps::Emitter& emitter = *system->emitters[0];
    // Emit is called directly with a full second, which covers the window and yields the whole
    // count. No simulation step runs, so the particles are still where they were spawned.
    emitter.spawner->Emit(1000, 1.0f);
    ASSERT_EQ(emitter.particles.size(), 400u);
    SCOPED_TRACE(testing::Message() << c.letter << " fill " << c.fill << " size " << c.size[1]);
    const ps::Vec3 centre = where + offset;
    float largestReach = 0.0f;
    for (const ps::Particle& p : emitter.particles) {
      const ps::Vec3 d = p.position - centre;
      const float eps = 1e-3f;
      switch (c.letter) {
        case 'b': {
          // Offsets are divided by the half edges, so the largest of the three is 1 on a face.
          // With edges 2, 4 and 6, an offset of (0.5, 2, 0) gives 0.5, 1 and 0: it lies on a y
          // face.
          const float rx = std::fabs(d.x) / (c.size[0] / 2), ry = std::fabs(d.y) / (c.size[1] / 2),
                      rz = std::fabs(d.z) / (c.size[2] / 2);
          const float reach = std::max({rx, ry, rz});
          ASSERT_LE(reach, 1.0f + eps);
          if (!c.fill) {
            ASSERT_NEAR(reach, 1.0f, eps) << "boundary particles lie on a face";
          }
          if (!c.fill) {
            ASSERT_GT(ps::Dot(p.velocity, d), 0.0f) << "and move outward";
          }
          break;
        }
        case 'r': {
          ASSERT_NEAR(d.z, 0.0f, eps);
          const float reach = std::max(std::fabs(d.x) / (c.size[0] / 2), std::fabs(d.y) / (c.size[1] / 2));
          ASSERT_LE(reach, 1.0f + eps);
          if (!c.fill) {
            ASSERT_NEAR(reach, 1.0f, eps);
          }
          if (c.fill) {
            ASSERT_NEAR(p.velocity.z, 2.0f, eps) << "along the normal";
          }
          break;
        }
        case 'd': {
          ASSERT_NEAR(d.z, 0.0f, eps);
          const float r = ps::Length(d);
          ASSERT_LE(r, c.size[0] + eps);
          if (!c.fill) {
            ASSERT_NEAR(r, c.size[0], eps);
          }
          if (c.size[1] < 3.0f) {
            // Within +-arc of the main axis (0, -1, 0): the arc is a half angle.
            const float angle = std::acos(std::clamp(-d.y / std::max(r, 1e-6f), -1.0f, 1.0f));
            ASSERT_LE(angle, c.size[1] + eps);
          }
          break;
        }
        default: {
          const float r = ps::Length(d);
          ASSERT_LE(r, c.size[0] + eps);
          if (!c.fill) {
            ASSERT_NEAR(r, c.size[0], eps);
          }
          ASSERT_NEAR(ps::Length(p.velocity), 2.0f, 1e-3f);
          // Skipped for the entries with an angle of 4, which allow every direction.
          if (c.size[1] < 3.0f) {
            const float angle = std::acos(std::clamp(-d.y / std::max(r, 1e-6f), -1.0f, 1.0f));
            ASSERT_LE(angle, c.size[1] + 0.01f) << "within the cone";
          }
          break;
        }
      }
      largestReach = std::max(largestReach, ps::Length(d));
    }
    // Guards against a spawner that puts everything at the centre, which would pass the upper
    // bounds above.
    EXPECT_GT(largestReach, 0.4f) << "the particles spread over the shape";
  }
}

TEST(ParticleSimulation, LocalSpaceEmittersSpawnInTheSystemFrame) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.localSpace = 1;
  e.shape.letter = 's';
  e.shape.fill = 0;
  e.shape.size = {1, 4, 0};
  e.shape.count = 50;
  auto system = Load(e);
  system->SetTransform({100, 0, 0}, ps::Quat{});
  ps::Emitter& emitter = *system->emitters[0];
  emitter.spawner->Emit(1000, 1.0f);
  // The distance is taken from the origin and not from x = 100: positions of a local-space emitter
  // are stored relative to the system.
  for (const ps::Particle& p : emitter.particles) ASSERT_NEAR(ps::Length(p.position), 1.0f, 1e-3f);
  // In the world the frame moves with the system.
  const ps::Vec3 world = system->ToWorld(emitter.particles[0].position);
  EXPECT_NEAR(ps::Length(world - ps::Vec3{100, 0, 0}), 1.0f, 1e-3f);
}

TEST(ParticleSimulation, ClonesShareTheDefinitionButNotTheSeed) {
  auto system = Load(SimpleEmitter());
  // Declared before the clone, so the system it refers to outlives it.
  ps::ParticleSystem other;
  auto clone = system->emitters[0]->Clone(&other);
  EXPECT_EQ(clone->def, system->emitters[0]->def);
  ASSERT_NE(clone->spawner, nullptr);
  EXPECT_EQ(clone->spawner->owner, clone.get());
  // Equal seeds would make both copies spawn the same pattern. The rest of the spawner's settings,
  // such as the count, are carried over.
  EXPECT_NE(clone->spawner->seed, system->emitters[0]->spawner->seed);
  EXPECT_EQ(clone->spawner->count, system->emitters[0]->spawner->count);
}

// --- Forces -------------------------------------------------------------------------------------

// One particle at rest at `at`, one step of a force of the given kind.
ps::Vec3 VelocityAfter(const ParticleForce& force, ps::Vec3 at, std::uint8_t localSpace = 0,
                       ps::Quat rotation = ps::Quat{}, ps::Vec3 where = ps::Vec3{}) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.localSpace = localSpace;
  // Four keys of 64 ms give 256 ms of life, which the particle below is given too, so it survives
  // the step of 100 ms.
  e.keys.assign(4, testkit::ParticleKey{});
  e.forces = {force};
  // With a count of 0 and, further down, a finished spawner, the particle placed by hand is the
  // only one.
  e.shape.count = 0;
  auto system = Load(e);
  system->SetTransform(where, rotation);
  ps::Emitter& emitter = *system->emitters[0];
  ps::Particle p;
  p.lifetime = 256;
  p.position = at;
  // With no countdown left, a Brownian force gives its kick within this one step.
  p.kickCountdown = 0;
  emitter.particles.push_back(p);
  emitter.spawner->finished = 1;
  // A step of 0.1 s makes the resulting velocity a tenth of the acceleration, which explains the
  // expected numbers in the force tests.
  system->SimulateEmitter(emitter, 100, 0.1f);
  EXPECT_EQ(emitter.particles.size(), 1u);
  // The size check above does not stop the function, so the empty case needs a value of its own.
  return emitter.particles.empty() ? ps::Vec3{} : emitter.particles[0].velocity;
}

TEST(ParticleSimulation, ForcesPushTheRightWay) {
  // Gravity of 10 over 0.1 s gives -1 along z. Wind of 2 gives 0.2 along y, and an unturned force
  // of 3 gives -0.3 along y.
  const ps::Vec3 g = VelocityAfter(ParticleForce::Gravity(10.0f), {0, 0, 0});
  EXPECT_NEAR(g.z, -1.0f, 1e-5f);
  EXPECT_NEAR(g.x, 0.0f, 1e-6f);
  const ps::Vec3 w = VelocityAfter(ParticleForce::Wind(2.0f), {0, 0, 0});
  EXPECT_NEAR(w.y, 0.2f, 1e-6f);
  const ps::Vec3 f = VelocityAfter(ParticleForce::Force({0, 0, 0, 1}, 3.0f), {0, 0, 0});
  EXPECT_NEAR(f.y, -0.3f, 1e-6f);
  // A force turned a quarter about z points along the turned (0, -1, 0).
  const float h = std::sqrt(0.5f);
  const ps::Vec3 turned = VelocityAfter(ParticleForce::Force({0, 0, h, h}, 1.0f), {0, 0, 0});
  // The absolute value leaves open which way the turn goes; the size must be 1 * 0.1.
  EXPECT_NEAR(std::fabs(turned.x), 0.1f, 1e-5f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-5f);

  const ps::Vec3 pull = VelocityAfter(ParticleForce::Magnet({5, 0, 0}, 10.0f, 100.0f), {0, 0, 0});
  EXPECT_GT(pull.x, 0.0f) << "a positive magnet attracts";
  EXPECT_NEAR(pull.y, 0.0f, 1e-6f);
  const ps::Vec3 push = VelocityAfter(ParticleForce::Magnet({5, 0, 0}, -10.0f, 100.0f), {0, 0, 0});
  EXPECT_LT(push.x, 0.0f) << "a negative magnet repels";
  // The particle is 3 away from the axis and 7 above the centre, yet gets 2 * 0.1 = 0.2; neither
  // distance enters the result.
  const ps::Vec3 spin = VelocityAfter(ParticleForce::Angular({0, 0, 0}, 2.0f), {3, 0, 7});
  EXPECT_NEAR(spin.y, 0.2f, 1e-6f) << "a turn about the vertical, independent of the distance";
  EXPECT_NEAR(spin.x, 0.0f, 1e-6f);
  // The circular magnet pulls toward the ring of radius 4 around its centre: outward from inside.
  const ps::Vec3 ring = VelocityAfter(ParticleForce::CircularMagnet({0, 0, 0}, 50.0f, 100.0f, 4.0f), {1, 0, 0});
  EXPECT_GT(ring.x, 0.0f);
  const ps::Vec3 outside = VelocityAfter(ParticleForce::CircularMagnet({0, 0, 0}, 50.0f, 100.0f, 4.0f), {9, 0, 0});
  EXPECT_LT(outside.x, 0.0f);
  const ps::Vec3 kick = VelocityAfter(ParticleForce::Brownian(5.0f, 5.0f, 100, 100), {0, 0, 0});
  EXPECT_GT(ps::Length(kick), 0.0f);
  // The kick is at most 5 * 0.1 = 0.5 along each axis, so its length cannot exceed 0.5 times the
  // square root of 3.
  EXPECT_LE(ps::Length(kick), 0.5f * std::sqrt(3.0f) + 1e-5f);
}

TEST(ParticleSimulation, ForceCentresFollowTheSystemForWorldSpaceEmitters) {
  // Centre (5, 0, 0) of a system at (10, 0, 0) is the world point (15, 0, 0).
  const ParticleForce magnet = ParticleForce::Magnet({5, 0, 0}, 10.0f, 100.0f);
  // Particles on both sides of x = 15 are tried: the one at 20 must be pulled back and the one at
  // 12 forward. A centre left at x = 5 would pull both back.
  EXPECT_LT(VelocityAfter(magnet, {20, 0, 0}, 0, ps::Quat{}, {10, 0, 0}).x, 0.0f);
  EXPECT_GT(VelocityAfter(magnet, {12, 0, 0}, 0, ps::Quat{}, {10, 0, 0}).x, 0.0f);
  // A local-space emitter keeps the centre in its own frame.
  EXPECT_LT(VelocityAfter(magnet, {7, 0, 0}, 1, ps::Quat{}, {10, 0, 0}).x, 0.0f);
  const ParticleForce angular = ParticleForce::Angular({5, 0, 0}, 1.0f);
  // The particle is straight above the centre in y, so a turn about the vertical pushes it along
  // -x with no y part. An unmoved centre would give a y part as well.
  EXPECT_LT(VelocityAfter(angular, {15, 3, 0}, 0, ps::Quat{}, {10, 0, 0}).x, 0.0f);
  EXPECT_NEAR(VelocityAfter(angular, {15, 3, 0}, 0, ps::Quat{}, {10, 0, 0}).y, 0.0f, 1e-6f);
}

TEST(ParticleSimulation, LocalSpaceGravityIsTurnedIntoTheSystemFrame) {
  // The system is turned a quarter about x: the world's down is along the frame's +-y.
  const float h = std::sqrt(0.5f);
  const ps::Vec3 g = VelocityAfter(ParticleForce::Gravity(10.0f), {0, 0, 0}, 1, ps::Quat{h, 0, 0, h});
  EXPECT_NEAR(std::fabs(g.y), 1.0f, 1e-5f);
  EXPECT_NEAR(g.z, 0.0f, 1e-5f);
  // Mapped back into the world it is down again.
  ps::ParticleSystem frame;
  // The system inside VelocityAfter is gone by now, so a second one with the same rotation maps
  // the result back.
  frame.SetTransform({0, 0, 0}, ps::Quat{h, 0, 0, h});
  const ps::Vec3 world = frame.DirectionToWorld(g);
  EXPECT_NEAR(world.z, -1.0f, 1e-5f);
}

TEST(ParticleSimulation, DampingAndVelocityScaleApplyPerStep) {
  ParticleEmitterSpec e = SimpleEmitter();
  e.keys.assign(4, testkit::ParticleKey{});
  // Both factors differ from 1, so the order in which they are applied shows in the result.
  for (auto& k : e.keys) k.damping = 0.5f, k.velocityScale = 2.0f;
  e.shape.count = 0;
  auto system = Load(e);
  ps::Emitter& emitter = *system->emitters[0];
  ps::Particle p;
  p.lifetime = 256;
  p.velocity = {1, 0, 0};
  p.carried = {0, 0, 3};
  emitter.particles.push_back(p);
  system->SimulateEmitter(emitter, 100, 0.1f);
  const ps::Particle& q = emitter.particles.at(0);
  // The move uses the velocity from before damping: 1 * 2 * 0.1 = 0.2. Damping first would give
  // 0.1. The stored velocity is halved afterwards and does not take on the scale of 2.
  EXPECT_FLOAT_EQ(q.position.x, 0.2f);
  EXPECT_FLOAT_EQ(q.position.z, 0.3f) << "the carried velocity is added undamped and unscaled";
  EXPECT_FLOAT_EQ(q.velocity.x, 0.5f);
}

TEST(ParticleSimulation, TransformChangesAreComparedBitForBit) {
  ps::ParticleSystem s;
  const std::int32_t v0 = s.transformVersion;
  s.SetTransform({0, 0, 0}, ps::Quat{});
  // Setting the values already stored is no change, so the version stays.
  EXPECT_EQ(s.transformVersion, v0);
  s.SetTransform({-0.0f, 0, 0}, ps::Quat{});
  EXPECT_EQ(s.transformVersion, v0 + 1) << "-0.0 where 0.0 was stored is a change";
  EXPECT_EQ(s.transformChanged, 0) << "a move alone does not set the flag";
  // The rotation differs here, and so does the scale further down; these raise the flag, while a
  // new position raises just the version.
  s.SetTransform({-0.0f, 0, 0}, ps::Quat{0, 0, 1, 0});
  EXPECT_EQ(s.transformChanged, 1);
  s.transformChanged = 0;
  s.SetScale({1, 1, 1});
  EXPECT_EQ(s.transformChanged, 0);
  s.SetScale({2, 1, 1});
  EXPECT_EQ(s.transformChanged, 1);
  EXPECT_NEAR(s.RowLengths().x, 2.0f, 1e-6f);
}

TEST(ParticleRandom, SharedGeneratorIsSeededAndPerObjectValuesStayInRange) {
  kiv::GameRandom a(1, 2, 3, 4), b(1, 2, 3, 4);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(), b.Next());
  // One step by hand: t = s0 ^ (s0 << 11); n = s3 ^ (s3 >> 19) ^ t ^ (t >> 8).
  kiv::GameRandom c(5, 6, 7, -8);
  // With these inputs t is 5 ^ 10240 = 10245. The shifted -8 is -1, so the first two terms give 7,
  // and 7 ^ 10245 ^ 40 = 10282. The negative word makes sure that the right shift keeps the sign.
  const std::int64_t t = 5 ^ (5 << 11);
  const std::int64_t expected = -8 ^ (-8 >> 19) ^ t ^ (t >> 8);
  EXPECT_EQ(c.Step(), expected);
  std::uint32_t seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    seed *= ps::kMul1;
    const float v = ps::SignedUnit(seed);
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
  // One multiplication by kMul4 moves a seed on by four steps of kMul1, so the two constants must
  // be changed together.
  EXPECT_EQ(ps::kMul1 * ps::kMul1 * ps::kMul1 * ps::kMul1, ps::kMul4);
}

TEST(ParticleRandom, SeedingTheSharedGeneratorMakesRunsRepeatable) {
  kiv::GameRandom::SeedInstance(1234);
  // The time of day fills the first state word; the other three are fixed, so these values must
  // match the ones used by SeedInstance.
  kiv::GameRandom expected(1234, 0x32378FC7, 0xD55F8767, 0x104AA1AD);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(kiv::GameRandom::Instance().Next(), expected.Next()) << i;
  // Spawners take their seeds and the particles their start angles from it: a run started from
  // one time of day is made again from that time, and differs from another time's.
  struct Spawned {
    std::vector<float> coordinates;
    std::vector<std::uint32_t> angles;
    bool operator==(const Spawned&) const = default;
  };
  auto run = [](std::int64_t timeOfDayMs) {
    // Seeding comes before loading, because the spawner draws its seed from the shared generator.
    kiv::GameRandom::SeedInstance(timeOfDayMs);
    ParticleEmitterSpec e = SimpleEmitter();
    e.angleA = 0.0f;
    // Two different bounds give the start angles a range to vary in; with equal bounds the last
    // check of this test could not hold.
    e.angleB = 6.0f;
    auto system = Load(e);
    // Cut to a single step of 50 ms, which gives about five particles.
    system->Advance(200);
    Spawned out;
    for (const ps::Particle& p : system->emitters.at(0)->particles) {
      out.coordinates.insert(out.coordinates.end(), {p.position.x, p.position.y, p.position.z});
      out.angles.push_back(p.angle);
    }
    return out;
  };
  const Spawned first = run(1234);
  // Two empty runs would compare equal and prove nothing.
  ASSERT_FALSE(first.angles.empty());
  EXPECT_EQ(run(1234), first);
  const Spawned other = run(99);
  EXPECT_NE(other.coordinates, first.coordinates);
  EXPECT_NE(other.angles, first.angles);
}

}  // namespace
