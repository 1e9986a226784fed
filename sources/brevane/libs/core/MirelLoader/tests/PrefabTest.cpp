// Prefabs: their children blocks, the depth-first child search, the passes and state bits they
// pass on, and children shared between prefabs and released with their last holder.
#include <string>

#include "SceneFixture.h"
#include "mirel/SceneTree.h"

using testkit::SceneChildren;
using testkit::SceneFolder;

namespace {

class PrefabTest : public SceneFileTest {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes())); }

  // Loads a scene whose root folder holds one prefab "P" with the given children; answers it.
  Prefab* LoadPrefab(const SceneChildren& children, const std::string& body = LampBody("P")) {
    if (!LoadScene("level", SceneFolder("root").AddEntity("prefab", body, children))) return nullptr;
    return kiv::Cast<Prefab>(project_.FindRootEntity("P"));
  }
};

}  // namespace

TEST_F(PrefabTest, ChildrenAreKeptInFileOrderAndAnOtherNodeTypeIsLoggedAlone) {
  SceneChildren children;
  children.AddOther('g')
      .AddEntity("lamp", LampBody("first", 1))
      .AddEntity("nowhere", LampBody("x"))
      .AddEntity("plain", LampBody("second", 2), SceneChildren().AddEntity("lamp", LampBody("dropped")));
  Prefab* prefab = LoadPrefab(children);
  ASSERT_NE(prefab, nullptr);
  EXPECT_TRUE(log_.Contains("Devs: Illegal node type found in folder 'P' - 'g'. Only entity must be as child"));
  ASSERT_EQ(prefab->ChildCount(), 2);
  EXPECT_EQ(Power(prefab->ChildAt(0)), 1.0f);
  EXPECT_EQ(Power(prefab->ChildAt(1)), 2.0f);
  EXPECT_EQ(prefab->ChildAt(2), nullptr);
  EXPECT_EQ(prefab->ChildAt(0xFFFFFFFFu), nullptr);
  // The children are neither registered nor owned by the root.
  EXPECT_EQ(project_.Entities().Size(), 1u);
  EXPECT_EQ(prefab->ChildAt(0)->GetOwner(), nullptr);

  Prefab* empty = LoadPrefab(SceneChildren());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->ChildCount(), 0);
  EXPECT_EQ(empty->ChildAt(0), nullptr);
}

TEST_F(PrefabTest, FindChildSearchesDepthFirstInListOrder) {
  SceneChildren children;
  children
      .AddEntity("prefab", LampBody("Q"),
                 SceneChildren().AddEntity("lamp", LampBody("Lamp", 1)).AddEntity("plain", LampBody("Record", 3)))
      .AddEntity("lamp", LampBody("Lamp", 2))
      .AddEntity("lamp", LampBody("Other", 4));
  Prefab* prefab = LoadPrefab(children);
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(Power(prefab->FindChild("lamp")), 1.0f);
  EXPECT_EQ(Power(prefab->FindChild("Other")), 4.0f);
  Entity* q = prefab->FindChild("Q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q, kiv::Cast<Entity>(prefab->ChildAt(0)));
  // Plain records are not entities and are not found.
  EXPECT_EQ(prefab->FindChild("Record"), nullptr);
  EXPECT_EQ(prefab->FindChild("P"), nullptr);
}

TEST_F(PrefabTest, PassesAndStateBitsReachTheChildrenOnlyOnAChange) {
  const SceneChildren children =
      SceneChildren()
          .AddEntity("lamp", LampBody("a", 1))
          .AddEntity("prefab", LampBody("inner"), SceneChildren().AddEntity("lamp", LampBody("b", 2)));
  Prefab* prefab = LoadPrefab(children);
  ASSERT_NE(prefab, nullptr);
  DataEntity* a = prefab->ChildAt(0);
  DataEntity* b = kiv::Cast<Prefab>(prefab->ChildAt(1))->ChildAt(0);

  // Through the record's table, as the project runs the passes, down to the grandchild.
  DataEntity* record = prefab;
  record->Init();
  record->RunPostInit();
  EXPECT_EQ(b->GetFlags() & 3, 3);

  // A prefab that counts as initialised already does not initialise its children.
  prefab = LoadPrefab(children);
  a = prefab->ChildAt(0);
  const char state[] = {12, 0, 0, 0, 0};  // update and render bits, nothing else saved
  kiv::MemoryStream saved(state, sizeof state);
  prefab->LoadState(saved);
  ASSERT_EQ(prefab->GetFlags() & 3, 3);
  prefab->Init();
  prefab->PostInit();
  EXPECT_EQ(a->GetFlags() & 3, 0);

  // Switching a bit reaches the children; setting the bit it already has does not.
  const std::uint8_t render = DataEntity::kFlagRender;
  prefab->SetRenderEnabled(false);
  EXPECT_EQ(a->GetFlags() & render, 0);
  a->SetRenderEnabled(true);
  prefab->SetRenderEnabled(false);
  EXPECT_EQ(a->GetFlags() & render, render);
  a->SetRenderEnabled(false);
  prefab->SetRenderEnabled(true);
  EXPECT_EQ(a->GetFlags() & render, render);
  EXPECT_EQ(prefab->GetFlags() & render, render);
  prefab->SetUpdateEnabled(false);
  EXPECT_EQ(a->GetFlags() & DataEntity::kFlagUpdate, 0);
  prefab->SetStateBit6(true);
  EXPECT_NE(a->GetFlags() & DataEntity::kFlagRegistered, 0);
}

TEST_F(PrefabTest, CloneFromSharesTheChildrenWhichGoWithTheirLastHolder) {
  ASSERT_TRUE(LoadScene(
      "level", SceneFolder("root")
                   .AddEntity("prefab", LampBody("Three"),
                              SceneChildren()
                                  .AddEntity("lamp", LampBody("x", 1))
                                  .AddEntity("lamp", LampBody("y", 2))
                                  .AddEntity("prefab", LampBody("z")))
                   .AddEntity("prefab", LampBody("One"), SceneChildren().AddEntity("lamp", LampBody("old", 9)))));
  Prefab* three = kiv::Cast<Prefab>(project_.FindRootEntity("Three"));
  Prefab* one = kiv::Cast<Prefab>(project_.FindRootEntity("One"));
  ASSERT_TRUE(three && one);
  auto* old = static_cast<Counted<Entity>*>(kiv::Cast<Entity>(one->ChildAt(0)));
  const std::uint32_t oldId = old->GetInstanceId();
  std::multiset<std::uint32_t> shared;
  for (std::uint32_t i = 0; i < 3; ++i) shared.insert(three->ChildAt(i)->GetInstanceId());

  one->CloneFrom(three);
  // The old child had its parameters cleared and went with its only holder.
  EXPECT_EQ(factory_.destroyed.ids, (std::multiset<std::uint32_t>{oldId}));
  ASSERT_EQ(one->ChildCount(), 3);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(one->ChildAt(i), three->ChildAt(i));
  EXPECT_EQ(kiv::Cast<Entity>(one)->GetName(),
            kiv::String::Format("Three_%u", kiv::Cast<Entity>(one)->GetInstanceId()));
  // Both hold the children: releasing one prefab leaves them to the other.
  const std::uint32_t threeId = kiv::Cast<Entity>(three)->GetInstanceId();
  const std::uint32_t oneId = kiv::Cast<Entity>(one)->GetInstanceId();
  project_.UnregisterEntity(three);
  delete three;
  EXPECT_EQ(factory_.destroyed.ids, (std::multiset<std::uint32_t>{oldId, threeId}));
  EXPECT_EQ(Power(one->FindChild("y")), 2.0f);
  // The last holder takes them along, each once.
  project_.UnloadAll();
  shared.insert({oldId, threeId, oneId});
  EXPECT_EQ(factory_.destroyed.ids, shared);
}
