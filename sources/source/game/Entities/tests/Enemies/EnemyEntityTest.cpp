// Ordinary enemies made from their prototypes by the factory on a loaded level, with a fake runner
// as the level's runner: one model child and the definition's box, the record's texts, enemies
// that cannot be built, the contact by the runner's ability (kind, defeat, payload), the defeat in
// the next update with its effect, statistic, animal and signal, reuse after a reset, the bounce
// offset, the model's movement along its route and its drift while the runner dies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EnemiesLevel.h"
#include "Entities/Deco.h"
#include "Entities/Marker.h"
#include "Entities/AnimalEntity.h"
#include "Entities/MgrAnimals.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/LevelFrameState.h"

namespace enemies_test {
namespace {

// Prototypes are loaded from records, and Make copies one through the factory, resets and
// activates it. OnRunnerContact or MarkDefeated then only marks a defeat, which the enemy's next
// Update or a level frame carries out. The fake runner reads the fixture's fields at the moment it
// is asked, so ability, dash and immunity have to be set before the contact. Results come back
// through the enemy's flags and the fixture's lists of requests and statistics, which keep growing
// until a test clears them. The fixture's destructor unlinks the copies before it destroys the
// level.
class EnemyEntityTest : public EnemiesLevel {
 protected:
  // The number of children that are decorations.
  static int ModelChildren(EnemyEntity& enemy) {
    // Children that are no decoration, such as effects, fail the cast and add nothing, so a model
    // built twice would show as 2.
    int count = 0;
    enemy.ForEachChild([&count](GameEntity* child) { count += kiv::Cast<Deco>(child) != nullptr ? 1 : 0; });
    return count;
  }
  // Gives null when the enemy has no entry for the death effect, so the result needs a check
  // before use.
  static ParticleSystemEntity* DeathEffect(EnemyEntity& enemy) {
    auto found = enemy.effects.entries.find(BaseEnemyEntity::kDeathEffect);
    return found == enemy.effects.entries.end() ? nullptr : found->second.particleSystem;
  }
  MgrAnimals& Animals() { return *MgrAnimals::Instance(); }
  // One animal to release, its throw definition and the level's downward gravity.
  void AddAnimal() {
    // These calls only queue records, so AddAnimal has to run before Load.
    Add(Record("AnimalThrow", "throw")
            .Float("SpeedDefault", 10)
            .Float("HeightAtSpeedDefault", 1)
            .Float("WidthAtSpeedDefault", 2)
            .Float("EndProgressFactor", 1));
    Add(Record("AnimalDef", "bird"));
    Add(Record("GlobalParams", "settings").Float("Gravity", 9.8f));
  }
};

TEST_F(EnemyEntityTest, AFactoryMadeEnemyHasOneModelChildPlacedOnItAndTheDefinitionsBox) {
  Add(Definition("grunt"));
  Add(Record("EnemyDef", "boxless").Path("Model", "enemyModel"));
  // Stands away from where the copy is made, so a model left at the prototype's place would fail
  // the position checks.
  Add(Enemy("proto", "grunt").At(3, 4, 5));
  Add(Enemy("plain", "boxless"));
  ASSERT_TRUE(Load());
  EnemyEntity* prototype = harness_.Find<EnemyEntity>("proto");
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(ModelChildren(*prototype), 1);
  EnemyEntity* enemy = Make("proto", 10, 2, 1);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(ModelChildren(*enemy), 1) << "the copied model stays the only one";
  ASSERT_NE(enemy->GetModel(), nullptr);
  EXPECT_NE(enemy->GetModel(), prototype->GetModel());
  // The model is the copy of the prototype's model (named after it), not a second clone.
  const std::string prototypeModel = prototype->GetModel()->GetName().CStr();
  // Searching backwards from position 0 can match only at the very start, so 0 means that the name
  // begins with the prototype model's name and an underscore.
  EXPECT_EQ(std::string(enemy->GetModel()->GetName().CStr()).rfind(prototypeModel + "_", 0), 0u)
      << enemy->GetModel()->GetName().CStr();
  EXPECT_EQ(enemy->definition, Def("grunt"));
  EXPECT_EQ(enemy->enemyDefinition, Def("grunt"));
  const float* at = enemy->GetModel()->GetPosition();
  EXPECT_FLOAT_EQ(at[0], 10.0f);
  EXPECT_FLOAT_EQ(at[1], 2.0f);
  EXPECT_FLOAT_EQ(at[2], 1.0f);
  EXPECT_EQ(enemy->GetLocalBounds(), Aabb(-1, -1, 0, 1, 1, 2));
  // The local box moved by the enemy's position (10, 2, 1): -1 + 10 = 9, -1 + 2 = 1 and 0 + 1 = 1
  // for the lower corner, 11, 3 and 3 for the upper.
  EXPECT_EQ(enemy->GetWorldBounds(), Aabb(9, 1, 1, 11, 3, 3));
  EXPECT_EQ(Make("plain")->GetLocalBounds(), Aabb()) << "no volume: a box of zero size, not the default one";
  EXPECT_TRUE(enemy->IsKindOf(BaseUpdatable::StaticTypeId()));
  EXPECT_TRUE(enemy->IsKindOf(CompoundEntity::StaticTypeId()));
  EXPECT_TRUE(enemy->IsKindOf(CameraTarget::StaticTypeId()));
  EXPECT_STREQ(enemy->GetTypeName(), "EnemyEntity");
  ASSERT_NE(enemy->GetModel()->GetModel(), nullptr);
  EXPECT_EQ(enemy->GetModel()->GetModel()->updateMode, 0);
  // Moving the enemy brings its model along.
  const float there[3] = {20, 0, 0};
  static_cast<Entity*>(enemy)->SetPosition(there, 0);
  EXPECT_FLOAT_EQ(enemy->GetModel()->GetPosition()[0], 20.0f);
  float position[3], rotation[4];
  ASSERT_TRUE(enemy->GetNodeTransform(kiv::String(), position, rotation));
  EXPECT_FLOAT_EQ(position[0], 20.0f);
}

TEST_F(EnemyEntityTest, EnemiesWithoutADefinitionOrAModelAreSkippedWithALine) {
  Add(Record("EnemyDef", "shapeless"));
  // An empty path gets a line of its own about the empty reference, besides the skip line that all
  // three broken enemies share.
  Add(Record("Enemy", "empty").Path("EnemyDef", ""));
  Add(Enemy("wrongKind", "enemyModel"));
  Add(Enemy("noModel", "shapeless"));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log_.Contains("[BaseEnemyEntity] Reference to enemy def is empty. Enemy - 'empty'"));
  for (const char* name : {"empty", "wrongKind", "noModel"}) {
    EXPECT_TRUE(log_.Contains("[BaseEnemyEntity] Enemy '" + std::string(name) +
                              "' has no definition with a model; it is skipped"))
        << name;
    EnemyEntity* prototype = harness_.Find<EnemyEntity>(name);
    ASSERT_NE(prototype, nullptr) << name;
    EXPECT_EQ(prototype->GetModel(), nullptr) << name;
    // The failure carries over to copies: the factory returns null instead of an enemy without a
    // model, so whoever spawns from a prototype has to expect null.
    EXPECT_EQ(GameEntityFactory::CreateFromTemplate(prototype), nullptr) << name;
    prototype->OnRunnerContact();  // harmless
  }
  // The name does lead to an entity, but a decoration is no enemy definition, so the reference
  // stays null.
  EXPECT_EQ(harness_.Find<EnemyEntity>("wrongKind")->definition, nullptr);
}

TEST_F(EnemyEntityTest, TheZoneOfTheCurrentLocationChoosesItsDefinitionBeforeTheReference) {
  struct Case {
    std::int32_t zone;
    const char* expected;
  };
  // Zones 0 to 3 are "mvl", "dnw", "pyx" and "vqt"; "pyx" names nothing, "vqt" is not listed.
  const Case cases[] = {{0, "forest"}, {1, "desert"}, {2, "plain"}, {3, "plain"}, {7, "plain"}, {-1, "plain"}};
  Add(Definition("plain"));
  Add(Definition("forest"));
  Add(Definition("desert"));
  // The key "MVL" serves zone "mvl", so letter case does not count. An entry with an empty path,
  // as for "pyx", falls back to the plain reference just like a zone that has no entry.
  Add(Enemy("zoned", "plain").NamedPaths("LocationDef", {{"MVL", "forest"}, {"dnw", "desert"}, {"pyx", ""}}));
  Add(Record("Enemy", "zonedOnly").NamedPaths("LocationDef", {{"dnw", "desert"}}));
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    // Has to be set before Make, because the copy chooses its definition while it is built. The
    // level was loaded with zone -1, so a copy that merely kept the choice made at loading would
    // fail for zones 0 and 1.
    zone_ = c.zone;
    EnemyEntity* enemy = Make("zoned");
    ASSERT_NE(enemy, nullptr) << c.zone;
    EXPECT_EQ(enemy->definition, Def(c.expected)) << c.zone;
  }
  // Loaded with no current location and no plain reference: nothing to build.
  EXPECT_EQ(harness_.Find<EnemyEntity>("zonedOnly")->definition, nullptr);
  EXPECT_TRUE(log_.Contains("[BaseEnemyEntity] Enemy 'zonedOnly' has no definition with a model; it is skipped"));
}

TEST_F(EnemyEntityTest, TheRecordTextsChooseTheBounceAndTheIdleSound) {
  struct Case {
    const char* name;
    const char* bouncing;
    const char* sound;
    std::int32_t type;
    const char* expectedSound;
  };
  // Bouncing types match as whole words in either case: "marker" and "ENEMY" are accepted, while
  // "Enemies" counts as none. The word "none" in either case means no sound, but "None " with its
  // trailing blank is another text and is kept as a sound name.
  const Case cases[] = {
      {"a", "marker", "NONE", EnemyEntity::kBounceMarker, ""},
      {"b", "Enemies", "none", EnemyEntity::kBounceNone, ""},
      {"c", "ENEMY", "growl", EnemyEntity::kBounceEnemy, "growl"},
      {"d", "", "None ", EnemyEntity::kBounceNone, "None "},
  };
  Add(Definition("grunt"));
  Add(Record("Marker", "target").At(0, 0, 3));
  for (const Case& c : cases) {
    // Each record carries both a marker and a next enemy, so the checks below show that the
    // bouncing type alone decides which of the two is read.
    Add(Enemy(c.name, "grunt")
            .Text("BouncingType", c.bouncing)
            .Path("BounceTargetMarker", "target")
            .Path("NextEnemyRef", "a")
            .Text("IdleSound", c.sound));
  }
  Add(Enemy("lonely", "grunt").Text("BouncingType", "Enemy").Path("NextEnemyRef", ""));
  Add(Enemy("notAMarker", "grunt").Text("BouncingType", "Marker").Path("BounceTargetMarker", "grunt"));
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    EnemyEntity* enemy = Make(c.name);
    ASSERT_NE(enemy, nullptr) << c.name;
    EXPECT_EQ(enemy->bouncingType, c.type) << c.bouncing;
    // A null name is turned into an empty text first, so that no string is built from a null
    // pointer and both forms of "no sound" compare equal.
    EXPECT_EQ(std::string(enemy->idleSoundName.IsNull() ? "" : enemy->idleSoundName.CStr()), c.expectedSound)
        << c.sound;
    EXPECT_EQ(enemy->bounceTarget != nullptr, c.type == EnemyEntity::kBounceMarker) << c.bouncing;
    EXPECT_EQ(enemy->nextEnemy != nullptr, c.type == EnemyEntity::kBounceEnemy) << c.bouncing;
  }
  EXPECT_EQ(Make("c")->nextEnemy->components.Count(), 1u);
  EXPECT_EQ(Make("lonely")->nextEnemy, nullptr) << "a path without components is dropped";
  EnemyEntity* notAMarker = Make("notAMarker");
  // The type is kept even though its target was refused, so kBounceMarker does not promise a
  // bounceTarget; code that uses the target must check it.
  EXPECT_EQ(notAMarker->bouncingType, EnemyEntity::kBounceMarker);
  EXPECT_EQ(notAMarker->bounceTarget, nullptr);
}

TEST_F(EnemyEntityTest, TheRunnersAbilityDecidesTheContactsKindDefeatAndPayload) {
  struct Case {
    const char* what;
    Runner::State ability;
    bool dash;
    bool immune;
    bool invincible;
    std::uint8_t kind;
    bool defeated;
    int countdowns;
  };
  // The countdown is armed only for a running runner against an enemy that can be beaten, and its
  // answer or the immunity then decides the defeat. In "running immune" it is armed once, answers
  // false, and the immunity still defeats the enemy. Stumbling and dying spare the enemy even with
  // dash and immunity set, while no ability or another one defeats it without asking. An
  // invincible enemy turns the kind from 3 to 2 and is not defeated.
  const Case cases[] = {
      {"no ability", Runner::State::kNone, false, false, false, 3, true, 0},
      {"running", Runner::State::kRun, false, false, false, 3, false, 1},
      {"dashing", Runner::State::kRun, true, false, false, 3, true, 1},
      {"running immune", Runner::State::kRun, false, true, false, 3, true, 1},
      {"stumbling", Runner::State::kStumble, true, true, false, 3, false, 0},
      {"dying", Runner::State::kDie, true, true, false, 3, false, 0},
      {"jumping", Runner::State::kOther, false, false, false, 3, true, 0},
      {"invincible enemy, dashing", Runner::State::kRun, true, true, true, 2, false, 0},
      {"invincible enemy, jumping", Runner::State::kOther, false, false, true, 2, false, 0},
  };
  Add(Definition("grunt"));
  Add(Definition("tank").Bool("Invincible", true));
  Add(Enemy("gruntProto", "grunt"));
  Add(Enemy("tankProto", "tank"));
  AddAnimal();
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyEntity* enemy = Make(c.invincible ? "tankProto" : "gruntProto");
    ASSERT_NE(enemy, nullptr);
    ability_ = c.ability;
    dash_ = c.dash;
    immune_ = c.immune;
    // The list and the count belong to the fixture and would otherwise carry over from the case
    // before.
    requests_.clear();
    countdownsArmed_ = 0;
    enemy->OnRunnerContact();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, c.kind);
    EXPECT_EQ(countdownsArmed_, c.countdowns);
    EXPECT_EQ(enemy->touched, 1);
    // Once the defeat is pending the payload names no source.
    EXPECT_EQ(requests_[0].producer, c.defeated ? nullptr : enemy);
    EXPECT_EQ(enemy->pendingDefeat, c.defeated ? 1 : 0);
    EXPECT_EQ(enemy->dead, 0) << "the defeat waits for the next update";
    // Called on this enemy directly rather than through a level frame, so the enemies of earlier
    // cases are not updated along with it.
    enemy->Update();
    EXPECT_EQ(enemy->dead, c.defeated ? 1 : 0);
    // A second contact before a reset does nothing.
    enemy->OnRunnerContact();
    // Holds for the enemies that survived the first contact as well as for the defeated ones.
    EXPECT_EQ(requests_.size(), 1u);
  }
}

TEST_F(EnemyEntityTest, TheDefeatPlaysItsEffectCountsReleasesAnAnimalAndHidesTheEnemyUntilItsReset) {
  Add(Definition("grunt"));
  AddAnimal();
  Add(Enemy("proto", "grunt"));
  ASSERT_TRUE(Load());
  EnemyEntity* enemy = Make("proto", 12, 0, 1);
  ASSERT_NE(enemy, nullptr);
  ParticleSystemEntity* effect = DeathEffect(*enemy);
  ASSERT_NE(effect, nullptr);
  std::vector<std::uint32_t> defeated;
  // Declared after the vector it fills, so on leaving the test the connection is cut before the
  // vector is gone. The enemy itself lives on until the fixture is destroyed.
  kiv::ScopedConnection connection = enemy->defeatedSignal->Connect([&](std::uint32_t id) { defeated.push_back(id); });
  EXPECT_EQ(enemy->active, 1);
  EXPECT_EQ(enemy->GetModel()->active, 1);
  ability_ = Runner::State::kNone;
  enemy->OnRunnerContact();
  // The contact has only marked the defeat; listeners hear of it when the update carries it out.
  EXPECT_TRUE(defeated.empty());
  harness_.Frame();  // the level's update list carries the defeat out
  EXPECT_EQ(enemy->dead, 1);
  EXPECT_TRUE(effect->active);
  EXPECT_EQ(stats_[14], 1.0f);
  ASSERT_EQ(Animals().GetInFlight().size(), 1u);
  // The animal starts where the enemy stood, at the x of 12 and z of 1 given to Make.
  EXPECT_FLOAT_EQ(Animals().GetAnimals()[0]->startX, 12.0f);
  EXPECT_FLOAT_EQ(Animals().GetAnimals()[0]->startZ, 1.0f);
  EXPECT_EQ(defeated, std::vector<std::uint32_t>{enemy->GetInstanceId()});
  EXPECT_EQ(enemy->active, 0);
  EXPECT_EQ(enemy->GetModel()->active, 0);
  EXPECT_EQ(enemy->rangeControlled, 0) << "the activity window no longer shows it";
  // Gives the dead enemy another chance to update. The fixture adds the amounts up, so a second
  // credit would read 2.
  harness_.Frame();
  EXPECT_EQ(stats_[14], 1.0f) << "defeated once";

  enemy->Reset(1);
  EXPECT_EQ(enemy->dead, 0);
  EXPECT_EQ(enemy->touched, 0);
  EXPECT_FALSE(effect->active);
  // The request from the first life is still in the list; without clearing it the count of 1 below
  // would not prove a new contact.
  requests_.clear();
  ability_ = Runner::State::kRun;
  enemy->OnRunnerContact();
  EXPECT_EQ(requests_.size(), 1u) << "touched again in its new life";

  // A defeat marked just before the reset does not follow the enemy into its next life.
  ability_ = Runner::State::kNone;
  EnemyEntity* other = Make("proto", 30);
  other->OnRunnerContact();
  other->Reset(1);
  other->Update();
  EXPECT_EQ(other->dead, 0);
}

TEST_F(EnemyEntityTest, AnInvincibleEnemyOrASuppressedReleaseLetsNoAnimalGo) {
  Add(Definition("grunt"));
  Add(Definition("tank").Bool("Invincible", true));
  Add(Enemy("gruntProto", "grunt"));
  Add(Enemy("tankProto", "tank"));
  AddAnimal();
  ASSERT_TRUE(Load());
  EnemyEntity* tank = Make("tankProto");
  // Marks the defeat without going through OnRunnerContact, which is where invincibility spares an
  // enemy. So even an invincible one dies and is counted, but it releases no animal.
  tank->MarkDefeated(nullptr);  // as a buddy's shield does
  tank->Update();
  EXPECT_EQ(tank->dead, 1);
  EXPECT_EQ(stats_[14], 1.0f);
  EXPECT_TRUE(Animals().GetInFlight().empty());
  // Set before the update, since the release happens there and not when the defeat is marked. The
  // tank let nothing go, so the level's one animal is still available and only this flag holds it
  // back.
  harness_.FrameState().suppressAnimalRelease = true;
  EnemyEntity* grunt = Make("gruntProto");
  grunt->MarkDefeated(nullptr);
  grunt->Update();
  EXPECT_EQ(grunt->dead, 1);
  EXPECT_TRUE(Animals().GetInFlight().empty());
  harness_.FrameState().suppressAnimalRelease = false;
}

TEST_F(EnemyEntityTest, AMarkerBounceCarriesTheOffsetFromTheRunnerToTheTurnedTarget) {
  Add(Definition("grunt"));
  // The bounce treats this position as an offset from the enemy, not as a place in the level, so
  // it turns with the enemy.
  Add(Record("Marker", "target").At(2, 0, 1));
  Add(Record("Marker", "runner"));
  // The sine and cosine of 45 degrees, half of the quarter turn, which makes (0, 0, h, h) a
  // rotation of unit length.
  const float h = std::sqrt(0.5f);
  Add(Enemy("proto", "grunt").Text("BouncingType", "Marker").Path("BounceTargetMarker", "target"));
  ASSERT_TRUE(Load());
  // The fake runner hands this entity out as the main character. A plain marker is enough, as only
  // its position enters the offset.
  runner_ = harness_.Find<GameEntity>("runner");
  const float runnerAt[3] = {5, 1, 0};
  static_cast<Entity*>(runner_)->SetPosition(runnerAt, 1);
  EnemyEntity* enemy = Make("proto", 10, 0, 2);
  // A quarter turn about z: the engine's rotation takes the target's (2, 0, 1) to (0, -2, 1).
  const float quarter[4] = {0, 0, h, h};
  static_cast<Entity*>(enemy)->SetRotation(quarter, 1);
  // Stumbling leaves the enemy undefeated, so the payload still names it as the producer; a
  // pending defeat would make that null.
  ability_ = Runner::State::kStumble;
  enemy->OnRunnerContact();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].producer, enemy);
  // The offset is the enemy's position minus the runner's plus the turned target: (10, 0, 2) - (5,
  // 1, 0) = (5, -1, 2), and adding (0, -2, 1) gives (5, -3, 3). The tolerance takes up the
  // rounding of the rotation.
  EXPECT_NEAR(requests_[0].offset[0], 10 - 5 + 0, 1e-5f);
  EXPECT_NEAR(requests_[0].offset[1], 0 - 1 - 2, 1e-5f);
  EXPECT_NEAR(requests_[0].offset[2], 2 - 0 + 1, 1e-5f);
}

}  // namespace
}  // namespace enemies_test
