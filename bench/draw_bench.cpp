// Frame drawing through the driver's job path against a plain GL loop, on the headless context.
//
// Each frame draws 2 000 render items: small squares at scattered places, 8 materials over 4
// techniques, every item on a geometry that bakes 4 copies of its square (so pseudo-instancing can
// merge up to 4 items into one draw).
//   Draw/DriverJobs   BeginFrame, SubmitItem x 2000, Present (sort by state, batch, execute
//                     through the state cache), EndFrame, glFinish
//   Draw/DriverJobsSingleCopies  the same with items that declare one copy (no batching: the
//                     sorting and state cache alone)
//   Draw/PlainLoop    the same items in submission order: glUseProgram, the two uniforms, the
//                     attribute pointer, the index buffer and glDrawElements per item, glFinish
// Counters: draws = glDrawElements calls per frame; programs = glUseProgram calls per frame.
// On llvmpipe a merged draw is dearer than a single one: its skinned variant declares the whole
// transform array (three rows per bone of capacity), whose constants are copied per draw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/TechniqueBuilder.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GlApi.h"
#include "video/RenderItem.h"
#include "video/TextureLoader.h"

namespace {

using kiv::String;
using namespace kiv::video;

constexpr int kItems = 2000;
constexpr int kTechniques = 4;
constexpr int kMaterials = 8;
constexpr std::uint32_t kCopies = 4;

std::string TechniqueXml(int k) {
  // Four programs that differ in their fragment arithmetic, so they are distinct GL programs.
  return "<technique name=\"bench" + std::to_string(k) + R"("><pass><shader>
    <vshader>attribute highp vec4 a_pos; uniform highp mat4 u_world;
      void main() { gl_Position = u_world * vec4(a_pos.xyz, 1.0); }</vshader>
    <fshader>uniform mediump vec4 u_colour;
      void main() { gl_FragColor = u_colour * )" +
         std::to_string(1.0 - 0.1 * k) + R"(; }</fshader></shader>
    <input name="a_pos" stream="positions"/>
    <uniform name="u_world" bind="matrix.world"/><uniform name="u_colour" type="vec4" value="1 1 1 1"/>
  </pass></technique>)";
}

struct Scene {
  std::unique_ptr<GLES20Driver> driver;
  std::unique_ptr<testkit::GlContext> context;
  std::vector<std::shared_ptr<RenderTechnique>> techniques;
  std::vector<std::unique_ptr<Material>> materials;
  std::shared_ptr<GLES20Geometry> geometry;
  std::vector<RenderItem> items;
  bool ok = false;

  Scene() {
    if (!testkit::GlAvailable()) return;
    driver = std::make_unique<GLES20Driver>();
    Driver::SetInstance(driver.get());
    context = std::make_unique<testkit::GlContext>(256, 256);
    if (!context->Init()) return;
    for (int k = 0; k < kTechniques; ++k) techniques.push_back(testkit::TechniqueFromXml(TechniqueXml(k)));
    for (int m = 0; m < kMaterials; ++m) {
      materials.push_back(testkit::MakeMaterial(techniques[static_cast<std::size_t>(m % kTechniques)]));
      const float c = 0.5f + 0.05f * static_cast<float>(m);
      testkit::SetMaterialFloats(*materials.back(), 0, "u_colour", {c, 1.0f - c, 0.5f, 1.0f});
    }
    geometry = testkit::MakeSquares(*driver, kCopies, 0.02f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-0.95f, 0.95f);
    std::uniform_int_distribution<int> pick(0, kMaterials - 1);
    items.resize(kItems);
    for (RenderItem& item : items) {
      item.SetGeometry(geometry);
      item.SetMaterial(materials[static_cast<std::size_t>(pick(random))].get());
      item.world[12] = place(random);
      item.world[13] = place(random);
      item.flags = static_cast<std::uint8_t>(item.flags & ~RenderItem::kFlagRefreshWorld);
      item.instanceCount = kCopies;
      item.indexCount = 6;
    }
    ok = true;
  }
  ~Scene() {
    items.clear();
    materials.clear();
    techniques.clear();
    geometry.reset();
    TextureLoader::Instance().Clear();
    context.reset();
    driver.reset();
    Driver::SetInstance(nullptr);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Counters(benchmark::State& state) {
  const auto frames = static_cast<double>(state.iterations());
  state.counters["draws"] = static_cast<double>(glcalls::Count("glDrawElements")) / frames;
  state.counters["programs"] = static_cast<double>(glcalls::Count("glUseProgram")) / frames;
  glcalls::SetCounting(false);
}

void DriverJobs(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  const auto copies = static_cast<std::uint16_t>(state.range(0));
  for (RenderItem& item : scene.items) item.instanceCount = copies;
  glcalls::SetCounting(true);
  glcalls::Reset();
  for (auto _ : state) {
    scene.driver->BeginFrame();
    scene.driver->AddView(nullptr);
    for (RenderItem& item : scene.items) scene.driver->SubmitItem(&item);
    scene.driver->Present();
    scene.driver->EndFrame();
    scene.driver->Finish();
  }
  Counters(state);
  for (RenderItem& item : scene.items) item.instanceCount = kCopies;
}

void PlainLoop(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  GLES20Interface* lane = GLES20Interface::Current();
  const std::uint32_t framebuffer = scene.context->Display().GetMainFramebuffer();
  const GeometryStream& positions = *scene.geometry->Stream(0);
  glcalls::SetCounting(true);
  glcalls::Reset();
  for (auto _ : state) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, 256, 256);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    for (const RenderItem& item : scene.items) {
      ShaderVariant* v = item.material->technique->passes[0]->shaderProgram->GetDefaultVariant();
      gl.UseProgram(v->program);
      gl.UniformMatrix4fv(gl.GetUniformLocation(v->program, "u_world"), 1, GL_FALSE, item.world.data());
      gl.Uniform4fv(gl.GetUniformLocation(v->program, "u_colour"), 1,
                    reinterpret_cast<const float*>(item.material->values.data()));
      gl.BindBuffer(GL_ARRAY_BUFFER, positions.buffer);
      gl.EnableVertexAttribArray(0);
      gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.geometry->GetIndexBuffer());
      gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    gl.Finish();
  }
  Counters(state);
  // The loop went around the state cache: make it read GL again.
  if (lane) lane->ReadState();
}

BENCHMARK(DriverJobs)->Name("Draw/DriverJobs")->Arg(kCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(DriverJobs)->Name("Draw/DriverJobsSingleCopies")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Name("Draw/PlainLoop")->Unit(benchmark::kMillisecond);

}  // namespace
