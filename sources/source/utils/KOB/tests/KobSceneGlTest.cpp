// A Kob scene written by the Kob writer, loaded by the engine's model loader from the memory
// stream and drawn on the headless OpenGL ES context: the quantised positions land on the pixels
// they were written for, and a mirrored scene draws mirrored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "KobTestMeshes.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "testkit/PixelCamera.h"
#include "video/technique/TechniqueCache.h"

namespace {

class GlKobScene : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  void TearDown() override {
    kiv::scene::ModelLoader::Destroy();
    testkit::GlTechniquesTest::TearDown();
  }

  // A scene whose mesh node "body" carries one quad in pixel coordinates (x0, y0)-(x1, y1), z 0.
  static void AddQuad(KobScene& scene, float x0, float y0, float x1, float y1) {
    scene.tag = 100;
    scene.sceneTag = 100;
    auto body = std::make_unique<KobMeshNode>();
    body->name = "body";
    body->tag = 100;
    body->flags = 1;
    body->meshTag = 100;
    KobMeshLevel& level = body->levels.emplace_back();
    level.mesh.tag = 100;
    KobSubMesh s = kobtest::Quad(0);
    s.tag = 100;
    s.material = "kob_quad";
    s.positions = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    // "_default3d" culls back faces: wound to face the pixel camera (whose y runs downwards).
    s.triangles = {{0, 2, 1}, {0, 3, 2}};
    s.triangleCount = 2;
    s.ComputeBounds();
    level.mesh.subMeshes.push_back(s);
    level.mesh.ComputeBounds();
    scene.AddChild(std::move(body));
  }

  // Writes the scene as the game's loader does, reads it back as a Kob scene, writes that again
  // and hands the bytes to the engine's model loader.
  kiv::scene::Model* LoadThroughTheEngine(KobScene& scene, const char* name) {
    const KobWriteOptions options = KobWriteOptions::GameLoader();
    kiv::MemoryStream first;
    EXPECT_TRUE(scene.Write(first, options));
    KobScene reread;
    first.Seek(0);
    EXPECT_TRUE(reread.Parse(first));
    auto second = std::make_unique<kiv::MemoryStream>();
    EXPECT_TRUE(reread.Write(*second, options));
    second->Seek(0);
    std::unique_ptr<kiv::IStream> stream = std::move(second);
    return kiv::scene::ModelLoader::Instance().LoadFromStream(kiv::String(name), stream, kiv::scene::ModelLoadParams{});
  }

  void Draw(kiv::scene::Model& model) {
    kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
    ASSERT_TRUE(driver_->BeginFrame());
    const kiv::video::View view = camera.MakeView();
    driver_->AddView(&view);
    model.RefreshTransforms();
    int prepared = 0;
    for (int i = 0; i < 10 && prepared == 0; ++i) prepared = model.Prepare();
    ASSERT_NE(prepared, 0);
    model.PrepareDraw();
    model.Draw();
    EXPECT_EQ(model.drawCalls, 1);
    driver_->FlushJobs();
    driver_->Present();
    driver_->EndFrame();
  }

  // Whether the pixel at (x, y), y counted from the top, shows something other than the black
  // clear colour.
  bool Lit(int x, int y) { return (Pixel(x, static_cast<int>(kHeight) - 1 - y) & 0xFFFFFFu) != 0; }
};

TEST_F(GlKobScene, AWrittenSceneDrawsWhereItsQuantisedPositionsSay) {
  KobScene scene;
  AddQuad(scene, 16, 8, 48, 24);  // extent 32: 16-bit positions under the game's precision
  kiv::scene::Model* model = LoadThroughTheEngine(scene, "kob_quad");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->data->meshes.size(), 1u);
  EXPECT_EQ(model->data->meshes[0].levels[0]->subMeshes[0]->formatFlags & 3, 1u);
  Draw(*model);
  EXPECT_TRUE(Lit(17, 9));
  EXPECT_TRUE(Lit(32, 16));
  EXPECT_TRUE(Lit(46, 22));
  EXPECT_FALSE(Lit(14, 16));
  EXPECT_FALSE(Lit(50, 16));
  EXPECT_FALSE(Lit(32, 6));
  EXPECT_FALSE(Lit(32, 26));
}

TEST_F(GlKobScene, AMirroredSceneDrawsMirrored) {
  KobScene scene;
  AddQuad(scene, 4, 8, 20, 24);
  const float mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The quad now spans x -20 .. -4; it still faces the camera only because its triangles flip.
  scene.Transform(mirror);
  scene.children[0]->position[0] += 64;  // the node moves it to 44 .. 60
  kiv::scene::Model* model = LoadThroughTheEngine(scene, "kob_mirrored");
  ASSERT_NE(model, nullptr);
  Draw(*model);
  EXPECT_TRUE(Lit(45, 9));
  EXPECT_TRUE(Lit(58, 22));
  EXPECT_FALSE(Lit(12, 16));
  EXPECT_FALSE(Lit(42, 16));
  EXPECT_FALSE(Lit(62, 16));
}

}  // namespace
