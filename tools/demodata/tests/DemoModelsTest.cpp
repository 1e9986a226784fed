// The models the demo-data tool writes, read back through the engine's model loader from the demo
// data's "models" folder: every one loads, every sub-mesh carries normals and texture coordinates
// in a vertex block of exactly the size its streams need, its textures are in the demo data, and
// the runner is skinned to its skeleton with its clips and state set beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/ModelLoader.h"
#include "scene/SubMesh.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// Attribute-mask bits of a sub-mesh's streams.
constexpr std::uint32_t kPositions = 1u << 0, kNormals = 1u << 1, kUv0 = 1u << 7, kUv1 = 1u << 8;

class DemoModels : public ::testing::Test {
 protected:
  DemoModels() {
    kiv::StreamManager::Destroy();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    // The plain folders the demo data writes (the archive holds the same files).
    for (const char* folder : {"models", "textures", "anims", "states"})
      kiv::StreamManager::Instance().Mount(kiv::String((fs::path(BREVANE_DEMO_DATA_DIR) / folder).c_str()), "*");
  }
  ~DemoModels() override {
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    kiv::StreamManager::Destroy();
  }

  static std::vector<std::string> ModelFiles() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(BREVANE_DEMO_DATA_DIR) / "models"))
      if (entry.path().extension() == ".kob") names.push_back(entry.path().filename().string());
    return names;
  }

  static std::shared_ptr<kiv::scene::Model> Load(const std::string& name) {
    kiv::scene::ModelLoadParams params;
    params.defaultTechnique = 0;
    params.loadTextures = 0;
    return kiv::scene::ModelLoader::Instance().LoadModel(kiv::String(name.c_str()), params);
  }

  // Bytes per vertex of the streams a sub-mesh declares (floats throughout; a skinned body adds
  // four bone numbers and four weights).
  static std::uint32_t Stride(const kiv::scene::SubMesh& sub, bool skinned) {
    std::uint32_t stride = 0;
    if (sub.attributeMask & kPositions) stride += 12;
    if (sub.attributeMask & kNormals) stride += 12;
    if (sub.attributeMask & kUv0) stride += 8;
    if (sub.attributeMask & kUv1) stride += 8;
    return stride + (skinned ? 8 : 0);
  }
};

TEST_F(DemoModels, EveryModelLoadsWithNormalsAndTextureCoordinatesAndItsTexturesAreInTheData) {
  testkit::LogCapture log;
  const std::vector<std::string> names = ModelFiles();
  // The runner, the rings, the enemy, the gimmicks, the track, the scenery, the sky and the box.
  ASSERT_GE(names.size(), 14u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::shared_ptr<kiv::scene::Model> model = Load(name);
    ASSERT_NE(model, nullptr);
    const kiv::scene::ModelData& data = *model->data;
    ASSERT_EQ(data.loaded, 1);
    std::size_t subMeshes = 0;
    for (const kiv::scene::MeshRecord& mesh : data.meshes) {
      for (const std::shared_ptr<kiv::scene::MeshBody>& body : mesh.levels) {
        if (!body) continue;
        for (const std::unique_ptr<kiv::scene::SubMesh>& sub : body->subMeshes) {
          ++subMeshes;
          EXPECT_EQ(sub->attributeMask & (kPositions | kNormals | kUv0), kPositions | kNormals | kUv0);
          EXPECT_GT(sub->vertexCount, 0);
          EXPECT_GT(sub->indexCount, 0u);
          EXPECT_EQ(sub->indexCount % 3, 0u);
          // Positions, normals and texture coordinates fill the block, then the 16-bit indices.
          EXPECT_EQ(sub->dataSize, Stride(*sub, body->skinned != 0) * sub->vertexCount + 2 * sub->indexCount);
          ASSERT_EQ(sub->textures.size(), 1u);
          EXPECT_TRUE(kiv::StreamManager::Instance().Exists(sub->textures[0])) << sub->textures[0].CStr();
        }
      }
    }
    EXPECT_GT(subMeshes, 0u);
  }
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(": error: "), std::string::npos) << line;
}

TEST_F(DemoModels, TheRunnerIsSkinnedToItsSkeletonAndItsStateSetPlaysItsClips) {
  const std::shared_ptr<kiv::scene::Model> runner = Load("runner.kob");
  ASSERT_NE(runner, nullptr);
  const kiv::scene::MeshBody* body = runner->data->meshes.at(0).levels[1].get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->skinned, 1);
  ASSERT_EQ(body->subMeshes.size(), 1u);
  const kiv::scene::SubMesh& skin = *body->subMeshes[0];
  EXPECT_GE(skin.boneCount, 10);
  // Every bone is a node of the model (after its root and mesh node), and hardware skinning takes
  // a skeleton this small.
  std::set<std::string> bones;
  for (std::uint16_t b = 0; b < skin.boneCount; ++b) {
    const std::uint16_t node = skin.BoneNode(b);
    ASSERT_LT(node, runner->data->nodes.size());
    bones.insert(runner->data->nodes[node].name.CStr());
  }
  EXPECT_EQ(bones.size(), skin.boneCount);

  // The state set the runner's character names: a state for every label the abilities ask for,
  // each on a clip that loads and turns bones of the runner.
  StateSetLibrary library;
  ASSERT_TRUE(library.Load(kiv::String("states")));
  const std::int32_t set = library.FindSetIndex(kiv::String("runner"));
  ASSERT_GE(set, 0);
  std::set<std::uint32_t> labels;
  for (const StateRecord& state : library.sets[static_cast<std::size_t>(set)].states) {
    labels.insert(state.GetParam(kiv::String("StateLabel"), 0));
    ASSERT_FALSE(state.clips.empty()) << state.name.CStr();
    const std::shared_ptr<kiv::anim::Animation> clip =
        kiv::anim::AnimationCache::Instance().Get(state.clips[0].animation);
    ASSERT_NE(clip, nullptr) << state.clips[0].animation.CStr();
    EXPECT_GT(clip->duration, 0u);
    std::size_t bound = 0;
    for (const auto& track : clip->nodeTracks) bound += bones.count(track.name.CStr());
    EXPECT_EQ(bound, bones.size()) << state.clips[0].animation.CStr();
  }
  for (std::uint32_t label : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 13u, 14u})
    EXPECT_EQ(labels.count(label), 1u) << "label " << label;
}

}  // namespace
}  // namespace demodata_test
