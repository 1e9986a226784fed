// The manager: the effect library (memoised misses, retried failures), instances and their pools,
// the step list and recycling during steps and views.
#include <gtest/gtest.h>

#include <memory>

#include "Particles/ParticleMgr.h"
#include "ParticleTestSupport.h"
#include "testkit/LogCapture.h"
#include "testkit/ParticleWriter.h"

namespace {

using particles_test::SimpleEmitter;
using testkit::ParticleWriter;

// Each test gets its own manager over its own folder. As a member of the derived fixture, mgr_ is
// built after the base has reset the technique cache and seeded the generator, and is destroyed
// before the base destructor runs.
class ParticleManager : public particles_test::ParticleFolderTest {
 protected:
  void Effect(const std::string& name, const ParticleWriter& writer) { File(name, writer.Bytes()); }
  // The short form writes a file with one plain emitter, enough for tests that care about the
  // manager and not about the effect.
  void Effect(const std::string& name) { Effect(name, ParticleWriter().Add(SimpleEmitter())); }

  ps::ParticleMgr mgr_;
};

TEST_F(ParticleManager, InstanceIsReachableOnlyWhileItExists) {
  EXPECT_EQ(ps::ParticleMgr::Instance(), &mgr_);
  {
    auto other = std::make_unique<ps::ParticleMgr>();
    // The newest manager takes over as the shared instance. Destroying it leaves null: the older
    // mgr_ is still alive but is not put back.
    EXPECT_EQ(ps::ParticleMgr::Instance(), other.get());
  }
  EXPECT_EQ(ps::ParticleMgr::Instance(), nullptr);
}

TEST_F(ParticleManager, MissingEffectsAreRememberedAsMissing) {
  EXPECT_EQ(mgr_.Load("fx_spark"), nullptr);
  // The file appears afterwards: the name is not looked for again.
  Effect("fx_spark");
  EXPECT_EQ(mgr_.Load("fx_spark"), nullptr);
  // The remembered miss occupies a library entry of its own, hence a size of 1 with nothing
  // loaded.
  EXPECT_EQ(mgr_.LibrarySize(), 1u);
}

TEST_F(ParticleManager, FailedFilesAreReadAgainAndSuccessIsLogged) {
  testkit::LogCapture log;
  // Here the file exists but its version is refused. Unlike a missing file this leaves no entry,
  // so the corrected file written under the same name is picked up by the next Load.
  Effect("fx_smoke", ParticleWriter().Version(99).Add(SimpleEmitter()));
  EXPECT_EQ(mgr_.Load("fx_smoke"), nullptr);
  EXPECT_EQ(mgr_.LibrarySize(), 0u) << "a failed file is not remembered";
  EXPECT_EQ(log.Count("Particle manager loaded"), 0u);
  Effect("fx_smoke");
  auto instance = mgr_.Load("fx_smoke");
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(log.Contains("Particle manager loaded: 'fx_smoke'"));
  EXPECT_EQ(instance->emitters.size(), 1u);
  EXPECT_EQ(instance->enabled, 0) << "fresh instances copy the prototype's switch";
  // A second instance comes from the prototype: no second parse, no second log line.
  auto second = mgr_.Load("fx_smoke");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, instance);
  EXPECT_EQ(log.Count("Particle manager loaded"), 1u);
  EXPECT_EQ(second->emitters[0]->def, instance->emitters[0]->def) << "instances share the definitions";
  EXPECT_NE(second->emitters[0]->spawner.get(), instance->emitters[0]->spawner.get());
  // The copied emitter must point back at its own system, not at the prototype it was copied from.
  EXPECT_EQ(second->emitters[0]->system, second.get());
}

TEST_F(ParticleManager, DroppedInstanceComesBackFromThePoolAfterTheNextView) {
  Effect("fx_fire");
  auto instance = mgr_.Load("fx_fire");
  ASSERT_NE(instance, nullptr);
  instance->Stop();
  instance->SetActive(true);
  instance->Advance(50);
  ASSERT_GT(instance->ParticleCount(), 0u);
  // Kept as a bare pointer for the identity check below; a second shared_ptr would count as an
  // owner and keep the system from being recycled.
  ps::ParticleSystem* raw = instance.get();
  mgr_.SetCamera(ps::CameraFrame{});
  EXPECT_EQ(mgr_.DrawList().size(), 1u) << "still held by its owner";
  // The draw list still holds the system after this. The next SetCamera finds that nobody outside
  // the manager does, and moves it to the free pool.
  instance.reset();
  mgr_.SetCamera(ps::CameraFrame{});
  EXPECT_TRUE(mgr_.DrawList().empty());
  EXPECT_EQ(mgr_.FreeCount("fx_fire"), 1u);
  EXPECT_EQ(mgr_.LiveCount(), 0u);
  auto again = mgr_.Load("FX_FIRE");  // names compare ignoring case
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->ParticleCount(), 0u) << "pooled instances are reset";
  // A pooled instance comes back switched on, while a fresh one starts with the prototype's 0.
  EXPECT_EQ(again->enabled, 1);
  EXPECT_EQ(again->prewarmed, 0);
  EXPECT_EQ(mgr_.FreeCount("fx_fire"), 0u);
}

TEST_F(ParticleManager, PoolCapLimitsReusableInstances) {
  Effect("fx_dust");
  mgr_.poolCap = 1;
  auto a = mgr_.Load("fx_dust");
  auto b = mgr_.Load("fx_dust");
  // Weak pointers watch the instances without owning them, so they do not disturb the test for
  // unused ones.
  std::weak_ptr<ps::ParticleSystem> weakA = a, weakB = b;
  a.reset();
  b.reset();
  mgr_.RecycleUnused();
  EXPECT_EQ(mgr_.FreeCount("fx_dust"), 1u);
  // Exactly one of the two must have expired; which one is left open.
  EXPECT_NE(weakA.expired(), weakB.expired()) << "one is kept, the other released";
  // Empties the pool first, so that c is a new instance made under the cap of 0 and not the one
  // pooled above.
  mgr_.ClearFreePools();
  mgr_.poolCap = 0;
  auto c = mgr_.Load("fx_dust");
  std::weak_ptr<ps::ParticleSystem> weakC = c;
  c.reset();
  mgr_.RecycleUnused();
  EXPECT_EQ(mgr_.FreeCount("fx_dust"), 0u);
  EXPECT_TRUE(weakC.expired()) << "with a cap of 0 dropped instances are released";
}

TEST_F(ParticleManager, StepAdvancesHeldSystemsAndRecyclesDroppedOnes) {
  Effect("fx_rain");
  auto kept = mgr_.Load("fx_rain");
  auto dropped = mgr_.Load("fx_rain");
  kept->Stop();
  dropped->Stop();
  kept->SetStepped(true);
  dropped->SetStepped(true);
  // Being in both lists gives the manager two references of its own. The system must still be seen
  // as dropped, leave both lists and enter the pool once, which the free count of 1 below
  // confirms.
  dropped->SetActive(true);  // in both lists
  ps::ParticleSystem* rawDropped = dropped.get();
  dropped.reset();
  mgr_.Step(50);
  // 50 ms at 100 particles per second is about five particles.
  EXPECT_GT(kept->ParticleCount(), 0u);
  EXPECT_EQ(mgr_.StepList().size(), 1u);
  EXPECT_TRUE(mgr_.DrawList().empty());
  EXPECT_EQ(mgr_.FreeCount("fx_rain"), 1u);
  EXPECT_EQ(mgr_.Load("fx_rain").get(), rawDropped);
  // Disabled systems are kept but not advanced.
  const std::size_t before = kept->ParticleCount();
  kept->enabled = 0;
  mgr_.Step(50);
  EXPECT_EQ(kept->ParticleCount(), before);
}

TEST_F(ParticleManager, EmptyEffectsLoadAndFinishAtTheirFirstAdvance) {
  Effect("fx_nothing", ParticleWriter());
  auto instance = mgr_.Load("fx_nothing");
  ASSERT_NE(instance, nullptr);
  instance->Stop();
  instance->Advance(16);
  EXPECT_EQ(instance->finished, 1);
}

TEST_F(ParticleManager, ListsFollowTheSwitches) {
  Effect("fx_glow");
  auto s = mgr_.Load("fx_glow");
  s->SetActive(true);
  // Switching on twice must not add a second entry, or the system would be drawn twice per view.
  s->SetActive(true);
  EXPECT_EQ(mgr_.DrawList().size(), 1u);
  s->SetStepped(true);
  EXPECT_EQ(mgr_.StepList().size(), 1u);
  // Stop removes the system from both lists at once, without waiting for a step or a view, and
  // clears the two membership flags with them.
  s->Stop();
  EXPECT_TRUE(mgr_.DrawList().empty());
  EXPECT_TRUE(mgr_.StepList().empty());
  EXPECT_EQ(s->inDrawList, 0);
  EXPECT_EQ(s->inStepList, 0);
}

TEST_F(ParticleManager, ViewsQueueEnabledSystemsAndThinDistantEmitters) {
  Effect("fx_far");
  auto s = mgr_.Load("fx_far");
  s->Stop();
  s->SetActive(true);
  s->SetTransform({0, 100, 0}, ps::Quat{});
  s->Advance(50);
  ps::CameraFrame frame;
  frame.forward = {0, 1, 0};
  mgr_.SetCamera(frame);
  // A reference, so the checks below see the values written by each later SetCamera.
  const ps::Emitter& e = *s->emitters[0];
  EXPECT_NEAR(e.cameraDistance, 100.0f, 1e-4f);
  EXPECT_NEAR(e.thinning, 0.2f, 1e-6f) << "reference distance 20 over 100";
  EXPECT_EQ(mgr_.Counters().visitedSystems, 1u);
  EXPECT_EQ(mgr_.Counters().drawnSystems, 1u);
  // The counter holds the full particle count even though the emitter is thinned to 0.2.
  EXPECT_EQ(mgr_.Counters().queuedParticles, s->ParticleCount());
  frame.forwardAxis = 1;  // orthographic: no distance, no thinning
  mgr_.SetCamera(frame);
  EXPECT_EQ(e.cameraDistance, 0.0f);
  EXPECT_EQ(e.thinning, 1.0f);
  // A disabled system stays in the draw list but is passed over, so the per-view counters come out
  // as 0.
  s->enabled = 0;
  mgr_.SetCamera(frame);
  EXPECT_EQ(mgr_.Counters().drawnSystems, 0u);
  EXPECT_EQ(mgr_.Counters().queuedParticles, 0u);
}

// Angles are 32-bit fractions of a turn, with the sine at index 0 and the cosine at index 1, so
// 0x40000000 is a quarter turn. The byte table maps 0, 127 and 255 exactly to -1, 0 and 1; no
// single straight line passes through all three, as one side has 127 steps and the other 128.
TEST(ParticleTables, SineAndSignedByteTables) {
  ps::ParticleMgr mgr;
  EXPECT_EQ(mgr.SinCos(0)[0], 0.0f);
  EXPECT_EQ(mgr.SinCos(0)[1], 1.0f);
  EXPECT_NEAR(mgr.SinCos(0x40000000u)[0], 1.0f, 1e-6f);  // a quarter turn
  EXPECT_NEAR(mgr.SinCos(0x80000000u)[1], -1.0f, 1e-6f);
  EXPECT_EQ(mgr.SignedByte(0), -1.0f);
  EXPECT_EQ(mgr.SignedByte(127), 0.0f);
  EXPECT_EQ(mgr.SignedByte(255), 1.0f);
  EXPECT_EQ(mgr.axisCacheMask, 1u);
  EXPECT_EQ(mgr.globalNear, 0.0f);
}

}  // namespace
