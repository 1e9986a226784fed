// Decorations on a loaded level with writer-made models: the render level against the device's
// limit, the fallback model, level-of-detail and shadow keys, the animation speed and texture
// animation, the level scene drawing a texture-animated decoration from its registry, a movie
// holding a decoration's animation at its frame, the snapshot (round trip; refused when its node
// count differs or it is cut short; the material names it carries), and a decoration without any
// model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Deco.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "mirel/Movie.h"
#include "scene/AnimPlayer.h"
#include "scene/Node.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "stream/MemoryStream.h"
#include "testkit/LevelRecords.h"
#include "testkit/LevelHarness.h"
#include "testkit/AnimationWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"

namespace {

using level_test::Record;

// A model of `extraNodes` nodes besides the root: a quad under the root.
std::string ModelBytes(int extraNodes) {
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
  for (int i = 0; i < extraNodes; ++i) {
    testkit::ModelFileNode node;
    node.name = "part" + std::to_string(i);
    node.parent = 0;
    node.position[0] = static_cast<float>(i + 1);
    file.nodes.push_back(node);
  }
  return testkit::WriteModel(file);
}

// A texture animation: the first layer's offset moves from 0 to 1 over 125 ticks (1000 ms).
std::string ScrollBytes() {
  testkit::AnimFile file;
  testkit::AnimUVEntry entry;
  entry.name = "mat";  // the material of the writer's meshes
  testkit::AnimLayer layer;
  layer.offset.times = {0, 125};
  layer.offset.values = {0, 0, 1, 0};
  entry.layers.push_back(layer);
  file.uvEntries.push_back(entry);
  return testkit::WriteAnimation(file);
}

// A node animation: the model's first part moves from x 0 to x 10 over 125 ticks (1000 ms).
std::string SwayBytes() {
  testkit::AnimFile file;
  testkit::AnimTrack track;
  track.name = "part0";
  track.position.times = {0, 125};
  track.position.values = {0, 0, 0, 10, 0, 0};
  file.tracks.push_back(track);
  return testkit::WriteAnimation(file);
}

// A decoration whose animated bit a test can clear (nothing in the game clears it).
class UnanimatedDeco : public Deco {
 public:
  explicit UnanimatedDeco(const EntityTemplate& t) : Entity(t), Deco(t) { SetFlag(kFlagAnimated, false); }
};

class DecoTest : public testkit::MountedDirTest {
 protected:
  DecoTest() {
    kiv::scene::ModelLoader::Destroy();
    File("box.kob", ModelBytes(0));
    File("tree.kob", ModelBytes(2));
    File("rock.kob", ModelBytes(1));
    File("scroll.anim", ScrollBytes());
    File("sway.anim", SwayBytes());
    kiv::anim::AnimationCache::Instance().UnloadAll();
    harness_.FrameState().toggles.renderLimitLevel = 1;
    GameEntityFactory::InstallRecordType("unanimated", [](const EntityTemplate& t) -> DataEntity* {
      return static_cast<Entity*>(new UnanimatedDeco(t));
    });
  }
  ~DecoTest() override {
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Instance().UnloadAll();
    GameEntityFactory::InstallRecordType("unanimated", nullptr);
  }

  static Record Decoration(const std::string& name) { return Record("deco", name); }
  static Record Material(const std::string& name) { return Record("material", name).Text("Shader", "none.xml"); }
  void Place(Record record) { level_.Add(std::move(record)); }
  bool Load() { return level_.Load(harness_); }
  Deco* Get(const char* name) { return harness_.Find<Deco>(name); }
  // The model's meshes drawn in the main pass (its materials' technique has that pass; without a
  // driver none is compiled here), and the model set up again.
  static void MainPass(Deco* deco) {
    for (kiv::video::Material& material : deco->GetModel()->materials) material.passMask = 1;
    ++deco->GetModel()->materialVersion;
    deco->SetUpModel();
  }
  static std::string ModelOf(Deco* deco) {
    return deco && deco->GetModel() && deco->GetModel()->data ? deco->GetModel()->data->name.CStr() : "";
  }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(DecoTest, TheRenderLevelDecidesOnceWhetherTheDecorationExistsOnTheDevice) {
  Place(Decoration("high").Text("RenderLevel", "2-Hight").Text("Model", "tree.kob"));
  Place(Decoration("medium").Text("RenderLevel", "1-MEDIUM").Text("Model", "tree.kob"));
  ASSERT_TRUE(Load());
  Deco* high = Get("high");
  Deco* medium = Get("medium");
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->renderLevel, 2);
  EXPECT_EQ(high->GetModel(), nullptr);  // nothing loaded
  EXPECT_EQ(high->startActive, 0);
  EXPECT_EQ(high->activated, 0);
  EXPECT_EQ(medium->renderLevel, 1);
  EXPECT_EQ(ModelOf(medium), "tree.kob");
}

TEST_F(DecoTest, WithoutAModelNameTheBoxIsShownAndTheKeysReadAsTheirSwitchesSay) {
  Place(Decoration("plain").Float("LOD1ScreenSize", 40).Float("ShadowRadius", 3));
  Place(Decoration("lods")
            .Bool("OverrideLODs", true)
            .Float("LOD1ScreenSize", 40)
            .Float("LOD4ScreenSize", 5)
            .Text("Model", "rock.kob"));
  Place(Decoration("shadow").Int("ShadowType", 1).Float("ShadowRadius", 3));
  Place(Decoration("noshadow").Int("ShadowType", 2).Float("ShadowRadius", 3));
  ASSERT_TRUE(Load());
  Deco* plain = Get("plain");
  EXPECT_EQ(ModelOf(plain), "box.kob");
  EXPECT_TRUE(plain->modelName.IsNull());
  // OverrideLODs false: the sizes are not read and the model keeps its own.
  EXPECT_EQ(plain->lodScreenSizes[0], 0.0f);
  EXPECT_EQ(plain->GetModel()->lodThresholds, kiv::scene::Model::defaultLodThresholds);
  Deco* lods = Get("lods");
  EXPECT_EQ(lods->GetModel()->lodThresholds[0], 40.0f);
  EXPECT_EQ(lods->GetModel()->lodThresholds[3], 5.0f);
  EXPECT_EQ(plain->shadowType, 0);
  EXPECT_EQ(plain->shadowRadius, 0.0f);  // "ShadowRadius" only with "ShadowType" 1
  EXPECT_EQ(Get("shadow")->shadowRadius, 3.0f);
  EXPECT_EQ(Get("noshadow")->shadowRadius, 0.0f);
}

TEST_F(DecoTest, SpeedIsClampedAndTheCurrentTextureAnimationRestarts) {
  Place(Decoration("tree").Text("Model", "tree.kob"));
  ASSERT_TRUE(Load());
  Deco* tree = Get("tree");
  ASSERT_NE(tree->GetModel(), nullptr);
  const struct {
    float speed;
    std::int32_t fixed;
  } speeds[] = {{0.0f, 6554}, {50.0f, 655360}, {1.0f, 65536}, {2.5f, 163840}};
  for (const auto& s : speeds) {
    tree->SetAnimationSpeed(s.speed);
    EXPECT_EQ(tree->GetModel()->PrimaryPlayer().speed, s.fixed) << s.speed;
  }
  tree->SetTexAnimation(kiv::String("scroll.anim"));
  ASSERT_NE(tree->GetModel()->secondaryAnimation, nullptr);
  kiv::scene::AnimPlayer& secondary = tree->GetModel()->SecondaryPlayer();
  secondary.frame = 40;
  tree->SetTexAnimation(kiv::String("SCROLL.ANIM"));  // the current one: back to frame 0
  EXPECT_EQ(secondary.frame, 0);
}

TEST_F(DecoTest, ADecorationWithOnlyATextureAnimationIsDrawnByTheLevelSceneUnderItsBatchKey) {
  Place(Decoration("water").Text("Model", "rock.kob").Text("TexAnimation", "scroll.anim").At(4, 0, 0));
  Place(Decoration("stone").Text("Model", "rock.kob").At(8, 0, 0));
  ASSERT_TRUE(Load());
  Deco* water = Get("water");
  Deco* stone = Get("stone");
  ASSERT_NE(water->GetModel(), nullptr);
  ASSERT_NE(water->GetModel()->secondaryAnimation, nullptr);
  ASSERT_TRUE(water->Activate());
  ASSERT_TRUE(stone->Activate());
  GameLevel& level = harness_.Level();
  LevelScene& scene = *level.GetLevelScene();
  auto renders = [&level](Deco* deco) {
    bool found = false;
    level.Renderables().ForEach([&](BaseRenderable* r) { found = found || r == static_cast<BaseRenderable*>(deco); });
    return found;
  };
  auto registered = [&scene](Deco* deco) {
    return std::count_if(scene.registrations.begin(), scene.registrations.end(),
                         [deco](const LevelScene::Registration& r) { return r.model == deco->GetModel(); });
  };

  // Batch-linked, but its meshes lack the main pass the scene's registry draws: it stays in the
  // render list and is drawn on its own.
  EXPECT_EQ(water->batchLinked, 1);
  EXPECT_EQ(water->GetRegisteredScene(), nullptr);
  EXPECT_TRUE(renders(water));

  // With the main pass, the level scene draws it from its registry, keyed by "name_id/model".
  MainPass(water);
  EXPECT_EQ(water->GetRegisteredScene(), &scene);
  ASSERT_EQ(registered(water), 1);
  const std::string key = "water_" + std::to_string(water->GetInstanceId()) + "/rock.kob";
  EXPECT_EQ(water->batchKey, kiv::String(key.c_str()));
  EXPECT_EQ(scene.registrations.back().key, kiv::String(key.c_str()).GetHash());
  EXPECT_FALSE(renders(water));
  EXPECT_TRUE(renders(stone)) << "a still decoration is drawn on its own";
  // Its texture animation still runs.
  harness_.Frames(5);
  EXPECT_GT(water->GetModel()->SecondaryPlayer().frame, 0);

  // Hidden, it leaves the registry; shown again, it comes back.
  water->SetRenderEnabled(false);
  EXPECT_EQ(registered(water), 0);
  EXPECT_FALSE(renders(water));
  water->SetRenderEnabled(true);
  EXPECT_EQ(registered(water), 1);
  EXPECT_FALSE(renders(water));

  // Moved, it leaves the batch and is drawn on its own from then on.
  const float moved[3] = {5, 0, 0};
  water->SetPosition(moved);
  EXPECT_EQ(water->batchLinked, 0);
  EXPECT_EQ(registered(water), 0);
  EXPECT_TRUE(renders(water));
}

TEST_F(DecoTest, ADeactivatedOrDestroyedBatchLinkedDecorationLeavesTheRegistry) {
  Place(Decoration("water").Text("Model", "rock.kob").Text("TexAnimation", "scroll.anim"));
  ASSERT_TRUE(Load());
  Deco* water = Get("water");
  ASSERT_TRUE(water->Activate());
  MainPass(water);
  LevelScene& scene = *harness_.Level().GetLevelScene();
  ASSERT_EQ(scene.registrations.size(), 1u);
  water->Deactivate();
  EXPECT_TRUE(scene.registrations.empty());
  EXPECT_EQ(water->GetRegisteredScene(), nullptr);
  water->Activate();
  ASSERT_EQ(scene.registrations.size(), 1u);
  // Out of the activity window, then back in.
  water->SetActive(false, false);
  EXPECT_TRUE(scene.registrations.empty());
  water->SetActive(true, false);
  EXPECT_EQ(scene.registrations.size(), 1u);
  // Its model goes back to the loader: the registry holds nothing of it.
  water->ReleaseModel();
  EXPECT_TRUE(scene.registrations.empty());
}

TEST_F(DecoTest, WhileAMovieHoldsTheBindingThePlayerStandsAtItsFrame) {
  Place(Decoration("tree").Text("Model", "tree.kob"));
  Place(Record("unanimated", "still").Text("Model", "tree.kob"));
  ASSERT_TRUE(Load());
  Deco* tree = Get("tree");
  ASSERT_NE(tree->GetModel(), nullptr);
  ASSERT_NE(tree->GetFlags() & DataEntity::kFlagAnimated, 0);

  // A movie whose entity track starts "sway.anim" on the tree.
  Movie movie;
  movie.clock.startTime = 0;
  movie.clock.endTime = 1000;
  movie.clock.loop = 0;
  MovieTrack track;
  track.entity = tree;
  track.animationKeys.push_back(MovieAnimationKey{0, kiv::String("sway.anim"), 0, 1000, 0});
  movie.tracks.push_back(track);
  movie.clock.playing = 1;
  movie.SetPlaying(true);
  kiv::scene::AnimPlayer& player = tree->GetModel()->PrimaryPlayer();
  ASSERT_NE(tree->GetModel()->primary, nullptr);
  EXPECT_EQ(player.playing, 0) << "held by the movie";

  // The movie poses the tree: the player stands at the movie's frame, whatever the frames between.
  movie.Update(400);
  EXPECT_EQ(player.frame, 400);
  EXPECT_EQ(player.playing, 0);
  kiv::scene::Node* part = tree->GetModel()->FindNode(kiv::String("part0"));
  ASSERT_NE(part, nullptr);
  part->UpdateWorld();
  EXPECT_NEAR(part->worldMatrix[12], 4.0f, 1e-3f);
  harness_.Frames(3);
  EXPECT_EQ(player.frame, 400) << "the level's updates do not move a held player";

  // Frames beyond the player's range are clamped to it.
  tree->GetAnimation()->currentFrame = 5000;
  tree->ApplyAnimation();
  EXPECT_EQ(player.frame, 1000);

  // The movie stops: the animation plays on from there.
  movie.SetPlaying(false);
  EXPECT_EQ(player.playing, 1);

  // Without the animated bit the binding's hold stops nothing.
  Deco* still = Get("still");
  ASSERT_NE(still, nullptr);
  ASSERT_EQ(still->GetFlags() & DataEntity::kFlagAnimated, 0);
  Entity::AnimationSettings settings;
  settings.currentFrame = 300;
  settings.endFrame = 1000;
  still->SetAnimation(kiv::String("sway.anim"), settings);
  still->GetAnimation()->playing = 1;
  still->OnAnimationPlayingChanged();
  EXPECT_EQ(still->GetModel()->PrimaryPlayer().playing, 1);
}

TEST_F(DecoTest, ASnapshotRoundTripsAndABadOneIsRefusedWhole) {
  Place(Material("red"));
  Place(Material("blue"));
  Place(Decoration("tree").Text("Model", "tree.kob").Path("Materials", "red"));
  Place(Decoration("rock").Text("Model", "rock.kob"));
  ASSERT_TRUE(Load());
  Deco* tree = Get("tree");
  ASSERT_EQ(tree->GetMaterials().size(), 1u);
  kiv::scene::Model& model = *tree->GetModel();
  const std::size_t nodes = model.NodeCount();
  ASSERT_EQ(Get("rock")->GetModel()->NodeCount(), nodes - 1);
  model.PrimaryPlayer().speed = 3 * 65536;
  const float at[3] = {4, 5, 6};
  tree->SetPosition(at, 0);
  kiv::MemoryStream saved;
  ASSERT_TRUE(tree->SaveState(saved));

  // Changed, then restored.
  const float elsewhere[3] = {9, 9, 9};
  tree->SetPosition(elsewhere, 0);
  model.PrimaryPlayer().speed = 65536;
  auto* blue = harness_.Find<MaterialEntity>("blue");
  tree->SetAllMaterials(blue);
  saved.Seek(0);
  tree->LoadState(saved);
  EXPECT_EQ(saved.Tell(), saved.GetSize());
  EXPECT_EQ(tree->GetPosition()[0], 4.0f);
  EXPECT_EQ(model.PrimaryPlayer().speed, 3 * 65536);
  EXPECT_EQ(tree->GetMaterials()[0].second, harness_.Find<MaterialEntity>("red"));

  // Every bad snapshot leaves the decoration as it is.
  Deco* rock = Get("rock");
  kiv::MemoryStream other;
  ASSERT_TRUE(rock->SaveState(other));  // one node fewer than the tree
  std::string whole(saved.GetSize(), '\0');
  saved.Seek(0);
  saved.Read(whole.data(), static_cast<std::uint32_t>(whole.size()));
  std::string otherBytes(other.GetSize(), '\0');
  other.Seek(0);
  other.Read(otherBytes.data(), static_cast<std::uint32_t>(otherBytes.size()));
  tree->SetPosition(elsewhere, 0);
  tree->SetAllMaterials(blue);
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } bad[] = {
      {"another model's pose", otherBytes,
       "holds " + std::to_string(nodes - 1) + " nodes where its model has " + std::to_string(nodes)},
      {"cut in the pose", whole.substr(0, 40), "cut short"},
      {"cut in the entity state", whole.substr(0, whole.size() - 3), "cut short"},
      {"cut in the header", whole.substr(0, 5), "cut short"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    log_.Clear();
    kiv::MemoryStream stream(b.bytes.data(), static_cast<std::uint32_t>(b.bytes.size()));
    tree->LoadState(stream);
    EXPECT_EQ(log_.Count(b.line), 1u);
    EXPECT_EQ(tree->GetPosition()[0], 9.0f);
    EXPECT_EQ(tree->GetMaterials()[0].second, blue);
  }
}

TEST_F(DecoTest, ASnapshotCarriesItsMaterialNamesAndTheCurrentEntriesTakeTheFirstOnes) {
  Place(Material("red"));
  Place(Material("blue"));
  Place(Decoration("tree").Text("Model", "tree.kob"));
  ASSERT_TRUE(Load());
  Deco* tree = Get("tree");
  auto* red = harness_.Find<MaterialEntity>("red");
  auto* blue = harness_.Find<MaterialEntity>("blue");
  tree->SetMaterials({{kiv::String("a"), red}, {kiv::String("b"), blue}, {kiv::String("c"), red}});
  kiv::MemoryStream three;
  ASSERT_TRUE(tree->SaveState(three));
  // One entry now: it takes the first saved name, the other two are read and passed over.
  tree->SetMaterials({{kiv::String("a"), blue}});
  three.Seek(0);
  tree->LoadState(three);
  EXPECT_EQ(three.Tell(), three.GetSize());
  EXPECT_EQ(tree->GetMaterials()[0].second, red);
}

TEST_F(DecoTest, ADecorationWithoutAnyModelDoesNothingWithItsModel) {
  kiv::StreamManager::Destroy();  // not even "box.kob" can be found
  kiv::scene::ModelLoader::Destroy();
  Place(Decoration("plain").Text("Model", "missing.kob"));
  ASSERT_TRUE(Load());
  Deco* deco = Get("plain");
  ASSERT_NE(deco, nullptr);
  EXPECT_EQ(deco->GetModel(), nullptr);
  deco->SetTexAnimation(kiv::String("scroll"));
  deco->SetAnimationSpeed(2.0f);
  deco->SetAnimationFrame(10);
  deco->PlayAnimation(kiv::String("run"), true, 1);
  ASSERT_TRUE(deco->Activate());
  harness_.Frames(2);
  deco->Render();
  deco->AddToShadowPass();
  EXPECT_EQ(deco->GetTargetRadius(), 0.0f);
  EXPECT_EQ(deco->GetLocalBounds(), Aabb());
  float position[3], rotation[4];
  EXPECT_TRUE(deco->GetNodeTransform(kiv::String("anything"), position, rotation));
  EXPECT_EQ(position[0], deco->GetPosition()[0]);
  kiv::MemoryStream saved;
  ASSERT_TRUE(deco->SaveState(saved));
  saved.Seek(0);
  deco->LoadState(saved);
  EXPECT_EQ(saved.Tell(), saved.GetSize());
}

TEST(DemoDataFallback, TheDemoDataHoldsTheBoxADecorationFallsBackTo) {
  kiv::StreamManager::Destroy();
  kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DEMO_DATA_DIR "/models"), "*");
  kiv::scene::ModelLoader::Destroy();
  {
    testkit::LevelHarness harness;
    level_test::RecordLevel level;
    level.Add(Record("deco", "crate").Text("Model", "no_such_model.kob").At(3, 0, 0));
    ASSERT_TRUE(level.Load(harness));
    Deco* crate = harness.Find<Deco>("crate");
    ASSERT_NE(crate->GetModel(), nullptr);
    EXPECT_EQ(crate->GetModel()->data->name, kiv::String("box.kob"));
    // A unit cube about the entity.
    const Aabb& box = crate->GetLocalBounds();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(box.min[i], -0.5f, 1e-5f) << i;
      EXPECT_NEAR(box.max[i], 0.5f, 1e-5f) << i;
    }
    harness.DestroyLevel();
    harness.Project().UnloadAllFolders();
  }
  kiv::scene::ModelLoader::Destroy();
  kiv::StreamManager::Destroy();
}

}  // namespace
