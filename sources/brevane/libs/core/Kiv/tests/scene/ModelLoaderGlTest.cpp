// The model loader on the GLES driver: a model read with the plain parameters gets the project's
// default technique, the preparation pass builds its GPU geometry, and the operations that wait for
// the driver's queued jobs before dropping GPU objects run through the real present.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "testkit/ModelWriter.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/TechniqueCache.h"

namespace {

using kiv::String;
using kiv::scene::ModelLoader;
using kiv::scene::SubMesh;

class GlModelLoader : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    testkit::GlDriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ModelLoader::Destroy();
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(String(BREVANE_DATA_DIR "/shaders"), "*");
  }
  void TearDown() override {
    ModelLoader::Destroy();
    kiv::video::TechniqueCache::Destroy();
    kiv::StreamManager::Destroy();
    testkit::GlDriverTest::TearDown();
  }
  // A one-triangle model read through the loader with the parameters.
  static kiv::scene::Model* LoadTriangle(const char* name, const kiv::scene::ModelLoadParams& params) {
    const std::string bytes = testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    return ModelLoader::Instance().LoadFromStream(
        name, std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())), params);
  }
};

TEST_F(GlModelLoader, PlainLoadIsPreparedOnTheGpuAndReleasedAfterPresent) {
  ModelLoader& loader = ModelLoader::Instance();
  kiv::scene::Model* model = LoadTriangle("tri.mdl", kiv::scene::ModelLoadParams{});
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->materials.size(), 1u);
  ASSERT_TRUE(model->materials[0].technique);  // "_default3d" from the project's techniques
  EXPECT_NE(model->materials[0].attributeMask & SubMesh::kPositions, 0u);

  std::uint32_t cursor = 0;
  EXPECT_TRUE(loader.Update(cursor, 0));
  SubMesh& sub = *model->data->meshes[0].levels[1]->subMeshes[0];
  ASSERT_NE(sub.geometry, nullptr);
  EXPECT_EQ(sub.geometry->GetVertexCount(), 3u);
  EXPECT_EQ(sub.geometry->GetIndexCount(), 3u);
  // The rigid mesh node's item is ready to draw with that geometry.
  kiv::scene::MeshNode& node = *model->meshes[0].levels[1];
  EXPECT_TRUE(node.HoldsSubMesh(0));
  EXPECT_EQ(node.entries[0].item.geometry, sub.geometry);

  loader.ReleaseGpu();
  EXPECT_EQ(sub.geometry, nullptr);
  EXPECT_FALSE(node.HoldsSubMesh(0));
  EXPECT_EQ(node.entries[0].item.geometry, nullptr);

  std::weak_ptr<kiv::scene::ModelData> data = model->data;
  loader.Release(model);
  EXPECT_TRUE(loader.GetCache().empty());
  EXPECT_TRUE(data.expired());
}

TEST_F(GlModelLoader, GeometryTagAndFlagReachEveryGeometry) {
  kiv::scene::ModelLoadParams params;
  params.geometryTag = 7;
  params.geometryFlag = 0x21;
  ModelLoader& loader = ModelLoader::Instance();
  kiv::scene::Model* model = LoadTriangle("tagged.mdl", params);
  ASSERT_NE(model, nullptr);
  std::uint32_t cursor = 0;
  EXPECT_TRUE(loader.Update(cursor, 0));
  SubMesh& sub = *model->data->meshes[0].levels[1]->subMeshes[0];
  ASSERT_NE(sub.geometry, nullptr);
  EXPECT_EQ(sub.geometry->GetTag(), 7u);
  EXPECT_EQ(sub.geometry->GetFlagByte(), 0x21u);
  // Made again after a release, the geometry gets them again.
  loader.ReleaseGpu();
  ASSERT_EQ(sub.geometry, nullptr);
  cursor = 0;
  EXPECT_TRUE(loader.Update(cursor, 0));
  ASSERT_NE(sub.geometry, nullptr);
  EXPECT_EQ(sub.geometry->GetTag(), 7u);
  EXPECT_EQ(sub.geometry->GetFlagByte(), 0x21u);
  loader.Release(model);
}

}  // namespace
