// Gimmick definitions: the type texts (letter case ignored, exact text) and their two error lines,
// the "none" sound, the material indexes with their gaps, and each kind record's reading with its
// defaults (the jump panel's flight and launch turn, the rings' speed override, the terrain's
// minimum speed, the spring's flight).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Entities/DirectionEntity.h"
#include "Entities/MaterialEntity.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/PathEntity.h"
#include "GimmicksLevel.h"

namespace gimmicks_test {
namespace {

// Each test queues its records with Add, loads them once, and only then looks definitions up by
// name and compares the parsed fields and the kind record with literal values. The fixture
// supplies the shared entities the records refer to, such as ringModel, ringTrigger, sparkleSlot,
// ringPath and the landing marker, so a test adds just the definitions and materials it needs.
// Records must be added before Load, because that is when the queue is copied into the level. The
// log capture lives as long as one test, so line counts cover that test's whole load.
class GimmickDefTest : public GimmicksLevel {};

// Table-driven: row i becomes the definition "def" plus i, so all texts are parsed in a single
// load and checked afterwards by the same index. For example, def11 holds "Jump Spring", whose
// space in place of the underscore makes it unknown.
TEST_F(GimmickDefTest, TypeTextsIgnoreLetterCaseButNotTheirSpellingAndUnknownOnesAreLogged) {
  const struct {
    const char* text;
    std::int32_t type;
    // Null marks a text that must give no kind record and must log both error lines.
    kiv::TypeId record;
  } cases[] = {
      {"Jump_Spring", kGimmickJumpSpring, GimmickDefSpecificationJumpSpring::StaticTypeId()},
      {"jump_spring", kGimmickJumpSpring, GimmickDefSpecificationJumpSpring::StaticTypeId()},
      {"JUMP_SPRING", kGimmickJumpSpring, GimmickDefSpecificationJumpSpring::StaticTypeId()},
      {"dash_ring", kGimmickDashRing, GimmickDefSpecificationDashRing::StaticTypeId()},
      {"Rainbow_Ring", kGimmickRainbowRing, GimmickDefSpecificationRainbowRing::StaticTypeId()},
      {"CANNON", kGimmickCannon, GimmickDefSpecificationCannon::StaticTypeId()},
      {"Jump_Panel", kGimmickJumpPanel, GimmickDefSpecificationJumpPanel::StaticTypeId()},
      {"terrain", kGimmickTerrain, GimmickDefSpecificationTerrain::StaticTypeId()},
      {"Rail", kGimmickRail, GimmickDefSpecificationRail::StaticTypeId()},
      {"Road_Sign", kGimmickRoadSign, GimmickDefSpecificationRoadSign::StaticTypeId()},
      {"checkpole", kGimmickCheckpole, GimmickDefSpecificationCheckpole::StaticTypeId()},
      {"Jump Spring", kGimmickUnknown, nullptr},
      {"Jump_Spring ", kGimmickUnknown, nullptr},
      {"", kGimmickUnknown, nullptr},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    Add(Record("GimmickDef", "def" + std::to_string(i)).Text("Type", cases[i].text));
  // This has no Type at all, unlike def13, whose Type is present but empty. The empty text is
  // logged as an error, the absent one is not.
  Add(Record("GimmickDef", "untyped"));
  ASSERT_TRUE(Load());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    GimmickDef* def = Def(("def" + std::to_string(i)).c_str());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, cases[i].type);
    if (cases[i].record) {
      ASSERT_TRUE(def->specification);
      EXPECT_TRUE(def->specification->IsKindOf(cases[i].record));
      // The kind record points back to the definition that owns it.
      EXPECT_EQ(def->specification->definition, def);
    } else {
      EXPECT_FALSE(def->specification);
      // This line carries only the text, not the definition's name, so an unknown text may stand
      // in the table just once: a second row with it would raise the count to 2. For the empty
      // text, a count of 1 also shows that "untyped" did not log it.
      EXPECT_EQ(log_.Count(std::string("Can't parse GimmickType from string - '") + cases[i].text + "'"), 1u);
      EXPECT_EQ(
          log_.Count(std::string("[GimmickDef] Value of param 'Type' is wrong or unhandled. Gimmick name - 'def") +
                     std::to_string(i) + "'. Param value - '" + cases[i].text + "'"),
          1u);
    }
  }
  // Without "Type" the definition keeps type 0 and has no kind record; nothing is logged for it.
  EXPECT_EQ(Def("untyped")->type, kGimmickJumpSpring);
  // The type alone can't tell an untyped definition from a real jump spring, since both hold
  // kGimmickJumpSpring; the absent kind record does.
  EXPECT_FALSE(Def("untyped")->specification);
  EXPECT_EQ(log_.Count("Gimmick name - 'untyped'"), 0u);
  EXPECT_STREQ(GimmickTypeName(8), "Checkpole");
  // Numbers past the last name give an empty string, not null: EXPECT_STREQ treats those two as
  // different.
  EXPECT_STREQ(GimmickTypeName(9), "");
  EXPECT_STREQ(GimmickTypeName(10), "");
}

TEST_F(GimmickDefTest, PartsSoundAndMaterialsAreReadWithNoneAsNoSoundAndGapsForNonMaterials) {
  Add(Record("material", "red").Text("Shader", "red.xml"));
  Add(Record("material", "blue"));
  // Definition already gives the model, first trigger, effect slot and the sound "ring"; the calls
  // below add the optional parts. The materials list mixes two real materials with a marker and a
  // name that no record has.
  Add(Definition("ring", "Dash_Ring")
          .Path("Trigger2nd", "ringTrigger2")
          .Paths("materialsArray", {"red", "landing", "blue", "nowhere"})
          .Floats("ParticleSystemOffset", {0, 0, 2})
          .Bool("ParticleSystemUseDummy", true)
          .Text("ParticleSystemDummyName", "fx"));
  Add(Record("GimmickDef", "quiet").Text("Type", "Jump_Spring").Text("OnTriggerSound", "NONE"));
  // "nones" begins with "none" but stays a sound name, so the whole text has to match, not its
  // start.
  Add(Record("GimmickDef", "nonesuch").Text("Type", "Jump_Spring").Text("OnTriggerSound", "nones"));
  ASSERT_TRUE(Load());
  GimmickDef* ring = Def("ring");
  ASSERT_NE(ring, nullptr);
  EXPECT_NE(ring->model, nullptr);
  EXPECT_EQ(ring->trigger, harness_.Find<TriggerEntity>("ringTrigger"));
  EXPECT_EQ(ring->secondTrigger, harness_.Find<TriggerEntity>("ringTrigger2"));
  EXPECT_EQ(ring->onTriggerSound, kiv::String("ring"));
  ASSERT_NE(ring->particleEffect, nullptr);
  EXPECT_FLOAT_EQ(ring->particleOffset[2], 2.0f);
  ASSERT_TRUE(ring->particleDummyName);
  EXPECT_EQ(*ring->particleDummyName, kiv::String("fx"));
  // The marker and the missing entity leave gaps: indexes 1 and 3.
  EXPECT_EQ(ring->materials.size(), 2u);
  // HasMaterial counts from 1 over the list as written: red is 1, landing 2, blue 3 and nowhere 4.
  // Blue keeps number 3 although only two materials are stored, so gaps don't shift later entries.
  EXPECT_TRUE(ring->HasMaterial(1));
  EXPECT_FALSE(ring->HasMaterial(2));
  EXPECT_TRUE(ring->HasMaterial(3));
  EXPECT_FALSE(ring->HasMaterial(4));
  EXPECT_TRUE(harness_.Find<MaterialEntity>("red")->built);
  // Asking for a gap still gives a usable material, one with no passes.
  EXPECT_EQ(ring->GetMaterial(2).PassCount(), 0u);

  // A null string and an empty one both count as no sound here.
  EXPECT_TRUE(Def("quiet")->onTriggerSound.IsNull() || Def("quiet")->onTriggerSound.Length() == 0);
  EXPECT_EQ(Def("nonesuch")->onTriggerSound, kiv::String("nones"));
  // No slot, no dummy.
  EXPECT_EQ(Def("quiet")->particleEffect, nullptr);
  EXPECT_FALSE(Def("quiet")->particleDummyName);
}

TEST_F(GimmickDefTest, KindRecordsReadTheirParametersAndKeepTheirDefaults) {
  // A quarter turn about z, as a quaternion with w last: sin 45° and cos 45° are both about
  // 0.7071. The x scale of 4.5 is what the aimed panel takes as its flight length.
  Add(Record("DirectionEntity", "up").Turned(0, 0, 0.70710677f, 0.70710677f).Floats("Scale", {4.5f, 1, 1}));
  Add(Record("GimmickDef", "panel").Text("Type", "Jump_Panel").Path("Trigger", "ringTrigger"));
  Add(Record("GimmickDef", "aimedPanel")
          .Text("Type", "Jump_Panel")
          .Path("JumpDirection", "up")
          .Int("FlyDuration", 300)
          .Float("FallHeight", 5.0f));
  Add(Record("GimmickDef", "plainRing").Text("Type", "Dash_Ring").Path("PathRef", "ringPath"));
  Add(Record("GimmickDef", "fastRing").Text("Type", "Dash_Ring").Bool("OverrideSpeedEnabled", true));
  Add(Record("GimmickDef", "setRing")
          .Text("Type", "Dash_Ring")
          .Bool("OverrideSpeedEnabled", true)
          .Float("OverrideSpeedMultiplier", 2.5f));
  // The multiplier is given but the override is off, so the value read must be 0, not 2.5.
  Add(Record("GimmickDef", "offRing")
          .Text("Type", "Dash_Ring")
          .Bool("OverrideSpeedEnabled", false)
          .Float("OverrideSpeedMultiplier", 2.5f));
  // Both switches are on with no value beside them, which brings out the terrain's own fallbacks.
  Add(Record("GimmickDef", "terrain")
          .Text("Type", "Terrain")
          .Path("PathRef", "ringPath")
          .Bool("UseSpeedMin", true)
          .Bool("OverrideSpeedEnabled", true));
  Add(Record("GimmickDef", "slowTerrain").Text("Type", "Terrain").Bool("UseSpeedMin", true).Float("SpeedMin", 3.0f));
  Add(Record("GimmickDef", "spring")
          .Text("Type", "Jump_Spring")
          .Float("FlyLength", 7.0f)
          .Int("FlyDuration", 400)
          .Float("FallHeight", 2.0f)
          .Float("FallHorizontalSpeedMultiplier", 0.5f)
          .Bool("IsPit", true));
  Add(Record("GimmickDef", "sign").Text("Type", "Road_Sign").Text("TriggerSound", "ding"));
  Add(Record("GimmickDef", "mutePost").Text("Type", "Checkpole").Text("TriggerSound", "None"));
  ASSERT_TRUE(Load());

  const auto* panel = kiv::Cast<GimmickDefSpecificationJumpPanel>(Def("panel")->specification.get());
  ASSERT_NE(panel, nullptr);
  // "panel" sets no flight parameters and no direction, so these are the jump panel's defaults,
  // ending with the identity rotation.
  EXPECT_FLOAT_EQ(panel->flyLength, 2.85f);
  EXPECT_EQ(panel->flyDuration, 150u);
  EXPECT_FLOAT_EQ(panel->fallHeight, 3.0f);
  EXPECT_FLOAT_EQ(panel->fallHorizontalSpeedMultiplier, 1.0f);
  EXPECT_EQ(std::vector<float>(panel->launchRotation, panel->launchRotation + 4), (std::vector<float>{0, 0, 0, 1}));
  // Its trigger reports every entry.
  EXPECT_EQ(harness_.Find<TriggerEntity>("ringTrigger")->fireOnce, 0);
  const auto* aimed = kiv::Cast<GimmickDefSpecificationJumpPanel>(Def("aimedPanel")->specification.get());
  ASSERT_NE(aimed, nullptr);
  EXPECT_FLOAT_EQ(aimed->flyLength, 4.5f);
  EXPECT_NEAR(aimed->launchRotation[2], 0.70710677f, 1e-6f);
  EXPECT_NEAR(aimed->launchRotation[3], 0.70710677f, 1e-6f);
  EXPECT_EQ(aimed->flyDuration, 300u);
  EXPECT_FLOAT_EQ(aimed->fallHeight, 5.0f);

  // The override has three outcomes: absent or off gives 0, on without a value gives 1, and on
  // with a value gives that value.
  const struct {
    const char* name;
    float multiplier;
    bool path;
  } rings[] = {
      {"plainRing", 0.0f, true}, {"fastRing", 1.0f, false}, {"setRing", 2.5f, false}, {"offRing", 0.0f, false}};
  for (const auto& c : rings) {
    SCOPED_TRACE(c.name);
    const auto* ring = kiv::Cast<GimmickDefSpecificationDashRing>(Def(c.name)->specification.get());
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->speedMultiplier, c.multiplier);
    EXPECT_EQ(ring->path != nullptr, c.path);
  }
  // The ring's path is checked by its text, while the terrain below holds the path entity itself.
  EXPECT_EQ(kiv::Cast<GimmickDefSpecificationDashRing>(Def("plainRing")->specification.get())->path->ToText(),
            "ringPath");

  const auto* terrain = kiv::Cast<GimmickDefSpecificationTerrain>(Def("terrain")->specification.get());
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->pathEntity, harness_.Find<PathEntity>("ringPath"));
  ASSERT_TRUE(terrain->minimumSpeed);
  // UseSpeedMin without SpeedMin still sets a minimum, the largest finite float, so the comparison
  // is exact.
  EXPECT_EQ(*terrain->minimumSpeed, 3.4028235e38f);
  EXPECT_FLOAT_EQ(terrain->speedMultiplier, 0.0f);  // no default of 1.0 here
  EXPECT_FLOAT_EQ(*kiv::Cast<GimmickDefSpecificationTerrain>(Def("slowTerrain")->specification.get())->minimumSpeed,
                  3.0f);

  const auto* spring = kiv::Cast<GimmickDefSpecificationJumpSpring>(Def("spring")->specification.get());
  ASSERT_NE(spring, nullptr);
  EXPECT_FLOAT_EQ(spring->flyLength, 7.0f);
  EXPECT_EQ(spring->flyDuration, 400u);
  EXPECT_FLOAT_EQ(spring->fallHeight, 2.0f);
  EXPECT_FLOAT_EQ(spring->fallHorizontalSpeedMultiplier, 0.5f);
  EXPECT_TRUE(spring->isPit);

  EXPECT_EQ(kiv::Cast<GimmickDefSpecificationRoadSign>(Def("sign")->specification.get())->triggerSound,
            kiv::String("ding"));
  // "None" leaves the checkpole's sound unset, in yet another letter case than the "NONE" used for
  // OnTriggerSound.
  EXPECT_FALSE(kiv::Cast<GimmickDefSpecificationCheckpole>(Def("mutePost")->specification.get())->triggerSound);
}

}  // namespace
}  // namespace gimmicks_test
