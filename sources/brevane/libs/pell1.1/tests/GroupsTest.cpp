// The mix tree: lookup by name, the 501-group limit, volume and pitch products and caps, silenced
// groups, re-parenting refusals, and the facade's clamp and mute fades.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pell_group.h"
#include "testkit/PellEngine.h"

namespace {

using pell::GroupDesc;
using pell::GroupManager;

// The defaults give an audible group directly under the master (id 0) at volume and pitch 1, so
// each case spells out only what it varies.
GroupDesc Desc(const char* name, std::uint32_t parent = 0, float volume = 1.0f, float pitch = 1.0f,
               bool audible = true) {
  GroupDesc d;
  d.name = name;
  d.parent = parent;
  d.volume = volume;
  d.pitch = pitch;
  d.audible = audible;
  return d;
}

// GroupManager holds 501 groups inline; tests keep it off the stack.
struct Groups {
  std::unique_ptr<GroupManager> manager = std::make_unique<GroupManager>();
  GroupManager* operator->() { return manager.get(); }
};

TEST(PellGroups, AFreshManagerHasOnlyTheMasterFoundByAnyCase) {
  Groups groups;
  EXPECT_EQ(groups->GetCount(), 1u);
  EXPECT_STREQ(groups->GetName(0), "master");
  EXPECT_EQ(groups->GetParent(0), GroupManager::kNoGroup);
  struct Case {
    const char* name;
    std::int32_t id;
  };
  // The whole name has to match: the prefix "mast" and the longer "masters" both miss. Empty and
  // null names give -1 like any unknown name.
  const Case cases[] = {{"MASTER", 0},   {"Master", 0}, {"master", 0}, {"mast", -1},
                        {"masters", -1}, {"", -1},      {nullptr, -1}};
  for (const Case& c : cases) EXPECT_EQ(groups->FindGroup(c.name), c.id) << (c.name ? c.name : "null");
  EXPECT_EQ(groups->EffectiveVolume(0), 1.0f);
  EXPECT_EQ(groups->EffectivePitch(0), 1.0f);
}

TEST(PellGroups, AddingRefusesNamelessGroupsUnknownParentsAndThe502ndGroup) {
  Groups groups;
  // These take ids 1 to 3, and the ids expected in the table below count on that.
  for (const char* name : {"music", "sfx", "voice"}) ASSERT_GE(groups->AddGroup(Desc(name)), 1);
  struct Case {
    const char* what;
    GroupDesc desc;
    std::int32_t id;
  };
  // The rows run in order against one manager. The three refusals use up no id, so the sub-group
  // gets 4 and the repeated name 5.
  const Case cases[] = {
      {"a null name", Desc(nullptr), -1},
      {"parent 7 while groups 0..3 exist", Desc("lost", 7), -1},
      {"no parent (-1)", Desc("root", GroupManager::kNoGroup), -1},
      {"under a sub-group", Desc("drums", 1), 4},
      {"a name used already", Desc("MUSIC", 0), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(groups->AddGroup(c.desc), c.id) << c.what;
  // The lowest id of a name wins.
  EXPECT_EQ(groups->FindGroup("music"), 1);
  EXPECT_EQ(groups->GetParent(4), 1u);

  // Ids 0 to 5 are taken, so filling starts at 6, and the master plus ids 1 to 500 makes 501. All
  // of these share one name, which is allowed.
  for (std::int32_t id = 6; id <= 500; ++id) ASSERT_EQ(groups->AddGroup(Desc("g")), id);
  EXPECT_EQ(groups->AddGroup(Desc("one too many")), -1);
  EXPECT_EQ(groups->GetCount(), 501u);
  EXPECT_EQ(groups->FindGroup("one too many"), -1);
}

TEST(PellGroups, NamesKeepTheir31FirstCharactersAndCompareOnThem) {
  Groups groups;
  const std::string longName = "abcdefghijklmnopqrstuvwxyz012345678";  // 35 characters
  const std::int32_t id = groups->AddGroup(Desc(longName.c_str()));
  // The 26 letters and "01234" make up the 31 characters kept; "5678" is dropped.
  EXPECT_EQ(std::string(groups->GetName(static_cast<std::uint32_t>(id))), longName.substr(0, 31));
  EXPECT_EQ(groups->FindGroup(longName.c_str()), id);
  // The searched name is cut to 31 characters as well, so whatever follows "01234" has no effect.
  // A 30-character name is simply a different, shorter name and finds nothing.
  EXPECT_EQ(groups->FindGroup("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-anything after"), id);
  EXPECT_EQ(groups->FindGroup(longName.substr(0, 30).c_str()), -1);
}

TEST(PellGroups, VolumesAndPitchesMultiplyDownTheTreeCappedAt2) {
  struct Case {
    float parent;
    float child;
    float grandchild;
    float effective;  // of the grandchild
  };
  // In the last row 2 * 2 * 0.25 gives 1. Capping at the child would turn 4 into 2 and leave the
  // grandchild at 0.5.
  const Case cases[] = {
      {0.5f, 0.5f, 1.0f, 0.25f}, {2.0f, 2.0f, 1.0f, 2.0f},  {1.5f, 1.0f, 1.0f, 1.5f},
      {2.0f, 0.5f, 0.5f, 0.5f},  {3.0f, 1.0f, 1.0f, 2.0f},   // each value is held to 0..2 first
      {-1.0f, 1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.25f, 1.0f},  // the cap applies to the product, not on the way
  };
  // Each row builds its own three-level chain and passes the same number as volume and pitch, so
  // one expected value checks both products.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parent << " " << c.child << " " << c.grandchild);
    Groups groups;
    const auto parent = static_cast<std::uint32_t>(groups->AddGroup(Desc("parent", 0, c.parent, c.parent)));
    const auto child = static_cast<std::uint32_t>(groups->AddGroup(Desc("child", parent, c.child, c.child)));
    const auto grand = static_cast<std::uint32_t>(groups->AddGroup(Desc("grand", child, c.grandchild, c.grandchild)));
    EXPECT_FLOAT_EQ(groups->EffectiveVolume(grand), c.effective);
    EXPECT_FLOAT_EQ(groups->EffectivePitch(grand), c.effective);
  }
  Groups groups;
  // Only the master exists here, so id 1 names no group. Such ids read as the neutral factor 1,
  // not as silence.
  EXPECT_EQ(groups->EffectiveVolume(1), 1.0f);  // beyond the array
  EXPECT_EQ(groups->EffectivePitch(GroupManager::kNoGroup), 1.0f);
}

TEST(PellGroups, ASilencedGroupStaysSilentUntilItIsMadeAudibleAgain) {
  Groups groups;
  const auto id = static_cast<std::uint32_t>(groups->AddGroup(Desc("music", 0, 1.0f, 1.0f, false)));
  EXPECT_EQ(groups->EffectiveVolume(id), 0.0f);
  // The stored volume changes while the group is silenced, but what is heard stays 0. GetVolume
  // reports the 0.8 that was set, not the audible level.
  groups->SetVolume(id, 0.8f, 0.0f);
  groups->Update(0.1f);
  EXPECT_EQ(groups->EffectiveVolume(id), 0.0f);
  EXPECT_FLOAT_EQ(groups->GetVolume(id), 0.8f);
  // Audible again: a fade from silence to 0.8 over 1 s.
  groups->SetAudible(id, true, 1.0f);
  // The fade rises 0.8 per second, so each 0.25 s step adds 0.2. The fifth value checks that it
  // holds at 0.8 instead of running past.
  const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.8f};
  for (float value : expected) {
    groups->Update(0.25f);
    EXPECT_NEAR(groups->EffectiveVolume(id), value, 1e-5);
  }
  // Silenced halfway through a fade: down from where it is.
  groups->SetVolume(id, 0.4f, 1.0f);
  groups->Update(0.5f);
  EXPECT_NEAR(groups->EffectiveVolume(id), 0.6f, 1e-5);
  // The volume fade from 0.8 to 0.4 has reached 0.6 here. Silencing starts from that level, so 0.6
  // s takes it down by 1 per second: 0.3 after the first step, 0 after the second.
  groups->SetAudible(id, false, 0.6f);
  groups->Update(0.3f);
  EXPECT_NEAR(groups->EffectiveVolume(id), 0.3f, 1e-5);
  groups->Update(0.3f);
  EXPECT_NEAR(groups->EffectiveVolume(id), 0.0f, 1e-6);
  // Invalid ids change nothing.
  groups->SetAudible(99, false, 0.0f);
  groups->SetVolume(99, 0.0f, 0.0f);
  groups->SetPitch(99, 0.0f, 0.0f);
  // The master and "music" are still the only groups; setting an unknown id does not create one.
  EXPECT_EQ(groups->GetCount(), 2u);
}

TEST(PellGroups, ReParentingKeepsATreeAndARefusalKeepsTheOtherChanges) {
  // master(0) -> a(1) -> b(2) -> c(3); d(4) under the master.
  struct Case {
    const char* what;
    std::uint32_t group;
    std::uint32_t parent;
    bool result;
    std::uint32_t parentAfter;
  };
  // Group 1 under group 3 would close the loop 1, 3, 2, 1 and cut all three off from the master.
  // Asking for the parent a group already has succeeds, and for the master both 0 and kNoGroup
  // count as that.
  const Case cases[] = {
      {"under its own child", 1, 2, false, 0},
      {"under its grandchild", 1, 3, false, 0},
      {"under itself", 2, 2, false, 1},
      {"the master under another group", 0, 4, false, GroupManager::kNoGroup},
      {"the master under the master", 0, 0, true, GroupManager::kNoGroup},
      {"the master keeping no parent", 0, GroupManager::kNoGroup, true, GroupManager::kNoGroup},
      {"under the parent it has", 2, 1, true, 1},
      {"under a group beyond the array", 2, 9, false, 1},
      {"under no parent", 2, GroupManager::kNoGroup, false, 1},
      {"under a sibling branch", 3, 4, true, 4},
      {"up under the master", 3, 0, true, 0},
  };
  // The tree is rebuilt for each row, because even a refused call changes the group it names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Groups groups;
    groups->AddGroup(Desc("a", 0));
    groups->AddGroup(Desc("b", 1));
    groups->AddGroup(Desc("c", 2));
    groups->AddGroup(Desc("d", 0));
    EXPECT_EQ(groups->SetGroup(c.group, Desc("renamed", c.parent, 0.5f, 1.5f, false)), c.result);
    EXPECT_EQ(groups->GetParent(c.group), c.parentAfter);
    // Volume, pitch, audibility and name were applied whatever the answer.
    EXPECT_STREQ(groups->GetName(c.group), "renamed");
    EXPECT_FLOAT_EQ(groups->GetVolume(c.group), 0.5f);
    EXPECT_FLOAT_EQ(groups->GetPitch(c.group), 1.5f);
    EXPECT_FALSE(groups->IsAudible(c.group));
    // The group is silenced at this point, yet its effective pitch is still 1.5: audibility acts
    // on volume only.
    EXPECT_FLOAT_EQ(groups->EffectivePitch(c.group), 1.5f);  // every ancestor is at pitch 1
  }
  Groups groups;
  EXPECT_FALSE(groups->SetGroup(1, Desc("none")));  // no such group
  // A null name is refused and the old name stays, unlike a refused parent, where the new name is
  // still applied.
  EXPECT_FALSE(groups->SetGroup(0, Desc(nullptr)));
  EXPECT_STREQ(groups->GetName(0), "master");
}

TEST(PellGroups, DescendantsAreFoundByWalkingUp) {
  Groups groups;
  groups->AddGroup(Desc("a", 0));  // 1
  groups->AddGroup(Desc("b", 1));  // 2
  groups->AddGroup(Desc("c", 0));  // 3
  struct Case {
    std::uint32_t a;
    std::uint32_t b;
    bool descendant;
  };
  // A group counts as its own descendant. Group 2 reaches 0 through 1, while an id without a
  // group, such as 7, descends from nothing.
  const Case cases[] = {{2, 1, true}, {2, 0, true}, {1, 2, false}, {3, 1, false},
                        {0, 0, true}, {2, 2, true}, {7, 0, false}, {0, 3, false}};
  for (const Case& c : cases) EXPECT_EQ(groups->IsDescendant(c.a, c.b), c.descendant) << c.a << " " << c.b;
}

TEST(PellGroups, TheFacadeClampsGroupVolumesAndFadesMutedGroupsOnEmitterSteps) {
  testkit::FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  // Changes go in through the facade and are read back from the manager behind it, so the checks
  // see the values after the facade's clamping.
  const GroupManager& groups = harness.Internal().GetGroupManager();
  EXPECT_EQ(engine.GetGroupId("MASTER"), 0);
  EXPECT_TRUE(engine.HasGroup("Master"));
  const std::int32_t music = engine.AddGroup(Desc("music", 0, 1.5f));
  const auto id = static_cast<std::uint32_t>(music);
  EXPECT_FLOAT_EQ(groups.GetVolume(id), 1.5f);  // adding keeps up to 2
  engine.SetGroupVolume(music, 1.5f, 0.0f);     // the facade holds it to 1
  EXPECT_FLOAT_EQ(groups.GetVolume(id), 1.0f);
  engine.SetGroupVolume(music, -0.5f, 0.0f);
  EXPECT_FLOAT_EQ(groups.GetVolume(id), 0.0f);
  engine.SetGroupVolume(music, 0.8f, 0.0f);

  // Muted over 1 s, then back over 1 s, as the emitter steps advance.
  engine.SetGroupMute(music, false, 1.0f);
  const float down[] = {0.6f, 0.4f, 0.2f, 0.0f};
  // The three steps count as 0.1 + 0.1 + 0.05 = 0.25 s, a quarter of the fade, so each round
  // lowers 0.8 by 0.2.
  for (float value : down) {
    harness.StepEmitters(0.25f);  // held to 0.1 s per step: three steps and a bit
    harness.StepEmitters(0.1f);
    harness.StepEmitters(0.05f);
    EXPECT_NEAR(groups.EffectiveVolume(id), value, 1e-5);
  }
  engine.SetGroupMute(music, true, 1.0f);
  for (int step = 0; step < 5; ++step) harness.StepEmitters(0.1f);
  EXPECT_NEAR(groups.EffectiveVolume(id), 0.4f, 1e-5);
  // With the five steps before, this makes 1.1 s for a 1 s fade. The extra step keeps rounding of
  // 0.1 from leaving the fade short, and the volume must stop at 0.8.
  for (int step = 0; step < 6; ++step) harness.StepEmitters(0.1f);
  EXPECT_NEAR(groups.EffectiveVolume(id), 0.8f, 1e-5);

  // SetGroup goes by name; unknown names and ids change nothing.
  EXPECT_TRUE(engine.SetGroup("MUSIC", Desc("Music", 0, 0.3f)));
  EXPECT_FLOAT_EQ(groups.GetVolume(id), 0.3f);
  EXPECT_FALSE(engine.SetGroup("nothing", Desc("x")));
  EXPECT_FALSE(engine.SetGroup(nullptr, Desc("x")));
  // -1 is what a failed lookup or add returns, so passing such a result straight on must do
  // nothing.
  engine.SetGroupVolume(-1, 0.0f, 0.0f);
  engine.SetGroupMute(42, false, 0.0f);
  EXPECT_EQ(groups.GetCount(), 2u);
}

}  // namespace
