// Particle-system entities on a loaded level with the real particle manager and effect files made
// by the particle writer: activation restarts the effect, the level advances it and switches it off
// once it has finished; the effect containers read from "EventEffects" and play their entries with
// sounds and placement; the slots through which records name their particle systems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Deco.h"
#include "Entities/ParticleSystem/EffectContainer.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "testkit/LevelRecords.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticleSystem.h"
#include "Sound/SoundMgr.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"

namespace {

using level_test::Record;

// An entity that owns the effects its record's "EventEffects" list describes.
class EffectOwner : public GameEntity {
  DECLARE_TYPE_IDENTITY(EffectOwner, "EffectOwner", GameEntity)
 public:
  // Entity is not a direct base here, so naming it is possible because it is a virtual one: the
  // most derived class has to build it, and the Entity initialiser inside GameEntity's constructor
  // is ignored.
  explicit EffectOwner(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  void SyncTransformFromNode() override {
    GameEntity::SyncTransformFromNode();
    EffectContainer::ReadEventEffects(effects, this, *this);
  }
  EffectContainer effects;
};

// One emitter that emits 200 particles a second for 100 ms, each living 4 keys of 64 ms.
testkit::ParticleEmitterSpec ShortBurst() {
  testkit::ParticleEmitterSpec emitter;
  emitter.shape.count = 200;
  emitter.shape.cycle = 100;
  emitter.shape.windowC = 0;
  emitter.shape.windowD = 100;
  // One pass: 200 a second for 100 ms comes to about 20 particles. The test that waits for the
  // system to finish depends on the emission coming to an end.
  emitter.shape.loop = 0;
  return emitter;
}

class ParticleEntityTest : public testkit::MountedDirTest {
 protected:
  // The effect file and the record type have to be in place before a level loads, since the
  // records name them by text: Effect() refers to the file "burst" by default, and the owner
  // records ask for the type "EffectOwner".
  ParticleEntityTest() {
    File("burst", testkit::ParticleWriter().Add(ShortBurst()).Bytes());
    GameEntityFactory::InstallRecordType(
        "EffectOwner", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new EffectOwner(t)); });
  }
  ~ParticleEntityTest() override {
    // The level goes first, while the particle manager and the record type of its entities still
    // exist. The registration is made through a static function and outlasts the fixture, so it is
    // taken back afterwards.
    harness_.DestroyLevel();
    GameEntityFactory::InstallRecordType("EffectOwner", nullptr);
  }

  static Record Effect(const std::string& name, const std::string& templateName = "burst") {
    return Record("ParticleSystem", name).Text("Template", templateName);
  }
  static Record Slot(const std::string& name, const std::string& type, const std::string& effect) {
    Record slot("ParticleSystemSlot", name);
    slot.Text("Type", type);
    // The path goes under a different key by type. The comparison is exact, so any other word,
    // such as "REFERENCE", "Ref" or "empty", has its path written under the reference key.
    if (type == "Object") return slot.Path("ParticleSystem", effect);
    return slot.Path("ParticleSystemRef", effect);
  }
  // An "EventEffects" element playing the effect the slot holds.
  static Record Element(const std::string& name, const std::string& slot) {
    return Record("EffectAttachment").Text("Name", name).Path("ParticleSystemSlot", slot);
  }
  bool Load() { return level_.Load(harness_); }
  template <class T>
  T* Get(const char* name) {
    return harness_.Find<T>(name);
  }

  // Members are destroyed in reverse order, so the managers and the log outlive the harness with
  // its level. The log is also open before anything loads, which lets tests count messages written
  // during loading.
  ps::ParticleMgr particles_;
  SoundMgr sounds_;
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(ParticleEntityTest, ActivationStartsTheEffectFromItsBeginning) {
  level_.Add(Effect("fx"));
  ASSERT_TRUE(Load());
  auto* fx = Get<ParticleSystemEntity>("fx");
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->GetSystem(), nullptr);
  ps::ParticleSystem& system = *fx->GetSystem();
  EXPECT_EQ(system.inDrawList, 0);  // stopped after loading

  ASSERT_TRUE(fx->Activate());
  EXPECT_EQ(system.inDrawList, 1);
  harness_.Frames(3);
  // Kept as the measure for the restart below, where three fresh frames have to give the same
  // count.
  const std::size_t afterThree = system.ParticleCount();
  ASSERT_GT(afterThree, 0u);
  harness_.Frames(1);
  EXPECT_GT(system.ParticleCount(), afterThree);

  // Switched off half-way: the particles stay where they are, the effect leaves the running list.
  EXPECT_TRUE(fx->Deactivate());
  EXPECT_EQ(system.inDrawList, 0);
  EXPECT_EQ(system.enabled, 0);
  EXPECT_FALSE(fx->Deactivate());  // already inactive: nothing, false
  // On again: from the beginning.
  ASSERT_TRUE(fx->Activate());
  // No frame has run since the activation, so the particles that Deactivate() left in place were
  // removed by Activate() itself.
  EXPECT_EQ(system.ParticleCount(), 0u);
  EXPECT_EQ(system.enabled, 1);
  harness_.Frames(3);
  // The same number as in the first run shows that the emission started over too, and that the
  // particles were not just cleared.
  EXPECT_EQ(system.ParticleCount(), afterThree);
}

TEST_F(ParticleEntityTest, AFinishedEffectSwitchesItsEntityOffAtTheNextUpdateAndPlaysAgain) {
  level_.Add(Effect("fx"));
  ASSERT_TRUE(Load());
  auto* fx = Get<ParticleSystemEntity>("fx");
  ps::ParticleSystem& system = *fx->GetSystem();
  ASSERT_TRUE(fx->Activate());
  int frames = 0;
  // The limit of 100 frames ends the loop for an effect that does not finish; the assertion after
  // it then fails instead of the test hanging.
  while (!system.finished && frames < 100) {
    harness_.Frame();
    ++frames;
  }
  ASSERT_TRUE(system.finished);
  EXPECT_TRUE(fx->active);  // the frame that finished it only advanced it
  harness_.Frame();
  EXPECT_FALSE(fx->active);
  EXPECT_FALSE(fx->activated);
  EXPECT_EQ(system.inDrawList, 0);

  ASSERT_TRUE(fx->Activate());
  // Checked before a frame runs: Activate() has to clear the flag, or the next update would switch
  // the entity off again.
  EXPECT_FALSE(system.finished);
  harness_.Frame();
  EXPECT_GT(system.ParticleCount(), 0u);
}

TEST_F(ParticleEntityTest, WithoutASystemOnlyTheEntityStateChanges) {
  level_.Add(Effect("fx", "missing"));
  ASSERT_TRUE(Load());
  auto* fx = Get<ParticleSystemEntity>("fx");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetSystem(), nullptr);
  EXPECT_TRUE(fx->Activate());
  EXPECT_TRUE(fx->active);
  const float at[3] = {1, 2, 3};
  // Moving and updating the entity would normally be passed on to its system, so both have to cope
  // with a null one. Nothing can finish either, and the entity stays active until it is switched
  // off by hand.
  fx->SetPosition(at, 1);
  harness_.Frames(2);
  EXPECT_TRUE(fx->active);
  EXPECT_TRUE(fx->Deactivate());
  EXPECT_FALSE(fx->active);
}

TEST_F(ParticleEntityTest, PlayingAnEffectPlaysItsSoundsAndPlacesItsParticlesOnTheOwner) {
  level_.Add(Effect("fx"));
  level_.Add(Slot("slot", "Object", "fx"));
  // The owner at (2, 3, 0), turned 90 degrees about +Z.
  const float half = std::sqrt(0.5f);
  // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5), hence
  // the equal z and w.
  level_.Add(Record("EffectOwner", "owner")
                 .At(2, 3, 0)
                 .Turned(0, 0, half, half)
                 .Entities("EventEffects", {Element("hit", "slot").Text("Sound", "None").Floats("Offset", {1, 0, 0}),
                                            Element("boom", "slot").Text("Sound", "boom").Text("LinkedSound", "NONE"),
                                            Element("HIT", "slot").Text("Sound", "other")}));
  ASSERT_TRUE(Load());
  auto* owner = Get<EffectOwner>("owner");
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(owner->effects.entries.size(), 2u);  // "HIT" is "hit" again: the first stays
  const EffectEntry& hit = owner->effects.entries.at(kiv::String("hit"));
  EXPECT_EQ(hit.sound, kiv::String("None"));
  ParticleSystemEntity* effect = hit.particleSystem;
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(effect, Get<ParticleSystemEntity>("fx"));  // an entity of its own, made from the slot's
  ASSERT_NE(effect->GetSystem(), nullptr);

  owner->effects.PlayEffect(kiv::String("HIT"));
  // The fixture loads no sounds, so an attempt to play one leaves this message; its absence shows
  // that none was made.
  EXPECT_FALSE(log_.Contains("Couldn't find UID"));  // "None": no sound at all
  EXPECT_TRUE(effect->active);
  // The offset is added along the world axes: (2, 3, 0) + (1, 0, 0) = (3, 3, 0). Turned with the
  // owner's 90 degrees it would have changed y instead of x.
  EXPECT_EQ(effect->GetPosition()[0], 3.0f);
  EXPECT_EQ(effect->GetPosition()[1], 3.0f);
  EXPECT_EQ(effect->GetPosition()[2], 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(effect->GetRotation()[i], owner->GetRotation()[i]) << i;
  EXPECT_EQ(effect->GetSystem()->position.x, 3.0f);  // the effect follows its entity
  EXPECT_EQ(effect->GetSystem()->rotation.z, owner->GetRotation()[2]);

  owner->effects.PlayEffect(kiv::String("boom"));
  EXPECT_EQ(log_.Count("[SoundMgr] Couldn't find UID for boom"), 1u);
  EXPECT_EQ(log_.Count("Couldn't find UID"), 1u);  // the linked "NONE" is not played

  owner->effects.StopEffect(kiv::String("hit"));
  EXPECT_FALSE(effect->active);
  // A name without an entry must simply make the call return; reaching the end of the test is the
  // check.
  owner->effects.PlayEffect(kiv::String("unknown"));  // nothing
}

TEST_F(ParticleEntityTest, TheAttachmentTypeIsReadInAnyCaseAndOtherWordsAreOffsets) {
  level_.Add(Effect("fx"));
  level_.Add(Slot("slot", "Object", "fx"));
  level_.Add(Record("EffectOwner", "owner")
                 .Entities("EventEffects",
                           {Element("a", "slot").Text("AttachmentType", "attachpoint").Text("AttachPointName", "hand"),
                            Element("b", "slot").Text("AttachmentType", "Attach Point").Text("AttachPointName", "hand"),
                            Element("c", "slot").Text("AttachmentType", "OFFSET").Bool("IsAttached", true),
                            Element("d", "").Text("AttachmentType", "AttachPoint")}));
  ASSERT_TRUE(Load());
  const auto& entries = Get<EffectOwner>("owner")->effects.entries;
  const struct {
    const char* name;
    std::uint8_t type;
    const char* pointName;
    bool attached;
    bool effect;
  } expected[] = {
      {"a", EffectEntry::kAttachPoint, "hand", false, true},
      {"b", EffectEntry::kOffset, "", false, true},
      {"c", EffectEntry::kOffset, "", true, true},
      {"d", EffectEntry::kOffset, "", false, false},  // no particle system: the defaults, unread
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const EffectEntry& entry = entries.at(kiv::String(e.name));
    EXPECT_EQ(entry.attachmentType, e.type);
    // The point name may be a null string where it was not read, and std::string must not be built
    // from a null pointer.
    EXPECT_EQ(std::string(entry.attachPointName.IsNull() ? "" : entry.attachPointName.CStr()), e.pointName);
    EXPECT_EQ(entry.attached, e.attached);
    EXPECT_EQ(entry.particleSystem != nullptr, e.effect);
  }
  EXPECT_EQ(log_.Count("[AttachmentTypeDef] Name of value is wrong or unhandled. Value - 'Attach Point'."), 1u);
  // The total equals the count for "b" alone, so "OFFSET" was accepted and the type of "d" was not
  // parsed.
  EXPECT_EQ(log_.Count("[AttachmentTypeDef]"), 1u);
}

TEST_F(ParticleEntityTest, ASlotIsEmptyHoldsItsSystemOrNamesItByPath) {
  level_.Add(Effect("fx"));
  level_.Add(Record("deco", "rock"));
  // The type and the system are checked apart, because a slot can keep its type and still hold
  // null: the path of "decoration" leads to an entity of another class, that of "missing" leads
  // nowhere.
  const struct {
    const char* slot;
    const char* type;
    const char* target;
    std::uint8_t slotType;
    bool holds;
  } cases[] = {
      {"object", "Object", "fx", ParticleSystemSlot::kObject, true},
      {"reference", "REFERENCE", "fx", ParticleSystemSlot::kReference, true},
      {"short", "Ref", "fx", ParticleSystemSlot::kEmpty, false},
      {"decoration", "Object", "rock", ParticleSystemSlot::kObject, false},
      {"missing", "Reference", "nowhere", ParticleSystemSlot::kReference, false},
      {"unnamed", "Reference", "", ParticleSystemSlot::kReference, false},
      {"empty", "empty", "fx", ParticleSystemSlot::kEmpty, false},
  };
  // All slots go into one level, so the message counts at the end are totals over the seven cases.
  for (const auto& c : cases) level_.Add(Slot(c.slot, c.type, c.target));
  ASSERT_TRUE(Load());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    auto* slot = Get<ParticleSystemSlot>(c.slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->slotType, c.slotType);
    EXPECT_EQ(slot->particleSystem, c.holds ? Get<ParticleSystemEntity>("fx") : nullptr);
  }
  EXPECT_EQ(log_.Count("[SlotTypeDef] Name of value is wrong or unhandled. Value - 'Ref'."), 1u);
  // "empty" is a known word and stays silent, although it gives the same slot type as the unknown
  // "Ref".
  EXPECT_EQ(log_.Count("[SlotTypeDef]"), 1u);
  // Comes from "unnamed" alone: "missing" does have a path, even if no entity is behind it.
  EXPECT_EQ(log_.Count("[ParticleSystemSlot] Designers: Empty path in slot!"), 1u);
}

}  // namespace
