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
// The Cpu/... variants run the same three on a GL table of no-op counting entries (the scene is built
// on the real context first): no rasterizing, no GPU waits, only the CPU cost of submission, so the
// engine's own cost per item is seen against the plain loop's.
// The Submit/... variants run the same three on the real context but time only the submission: the
// frame's GL calls up to the final glFinish, which runs outside the timing. The driver's own entry
// cost per call is then counted (state validation, vertex work and binning on llvmpipe), its
// rasterizing is not.
// The ProgramAllocator/... variants run the first three again after setting the allocator as the
// program does at start (host::ConfigureAllocator), full frames and submission alone; they run last,
// since the setting stays.
// Counters: draws = glDrawElements calls per frame; programs = glUseProgram calls per frame;
// calls = GL calls per frame (no-op table only).
// On llvmpipe a merged draw is dearer than a single one: its skinned variant declares the whole
// transform array (three rows per bone of capacity), whose constants are copied per draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "host/Allocator.h"
#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/TechniqueBuilder.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GlApi.h"
#include "video/RenderItem.h"
#include "video/texture/TextureLoader.h"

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

// A GL table whose every loaded entry does nothing but count its calls (answering zero where a
// value is returned); installed over `gl` for the CPU-only variants.
enum NoOpSlot : std::size_t {
#define NOOP_SLOT_(type, name, ...) kNoOp_##name,
  KIV_GL_CORE2(NOOP_SLOT_) KIV_GL_CORE3(NOOP_SLOT_) KIV_GL_EXT(NOOP_SLOT_)
#undef NOOP_SLOT_
      kNoOpSlots
};
std::uint64_t noop_calls[kNoOpSlots];

template <std::size_t Slot, class Fn>
struct NoOp;
template <std::size_t Slot, class R, class... Args>
struct NoOp<Slot, R (*)(Args...)> {
  static R Call(Args...) {
    ++noop_calls[Slot];
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// Swaps the no-op table in for its lifetime; the state cache reads the real GL state afterwards.
class NoOpGl {
 public:
  NoOpGl() : saved_(gl) {
    std::fill(std::begin(noop_calls), std::end(noop_calls), 0);
#define NOOP_ENTRY_(type, name, ...) gl.name = saved_.name ? &NoOp<kNoOp_##name, type>::Call : nullptr;
    KIV_GL_CORE2(NOOP_ENTRY_)
    KIV_GL_CORE3(NOOP_ENTRY_)
    KIV_GL_EXT(NOOP_ENTRY_)
#undef NOOP_ENTRY_
  }
  ~NoOpGl() {
    gl = saved_;
    if (GLES20Interface* lane = GLES20Interface::Current()) lane->ReadState();
  }
  NoOpGl(const NoOpGl&) = delete;
  NoOpGl& operator=(const NoOpGl&) = delete;

  static void Counters(benchmark::State& state) {
    const auto frames = static_cast<double>(state.iterations());
    std::uint64_t total = 0;
    for (std::uint64_t n : noop_calls) total += n;
    state.counters["draws"] = static_cast<double>(noop_calls[kNoOp_DrawElements]) / frames;
    state.counters["programs"] = static_cast<double>(noop_calls[kNoOp_UseProgram]) / frames;
    state.counters["calls"] = static_cast<double>(total) / frames;
  }

 private:
  GlApi saved_;
};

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
    // One frame on the real context links the programs and makes what the driver makes lazily, so
    // that the no-op table never stands in for a creation.
    DriverFrame();
    ok = true;
  }
  [[gnu::noinline]] void DriverFrame() {
    DriverSubmit();
    driver->Finish();
  }
  void DriverSubmit() {
    driver->BeginFrame();
    driver->AddView(nullptr);
    for (RenderItem& item : items) driver->SubmitItem(&item);
    driver->Present();
    driver->EndFrame();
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

void PlainSubmit(Scene& scene, std::uint32_t framebuffer, const GeometryStream& positions) {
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
}

[[gnu::noinline]] void PlainFrame(Scene& scene, std::uint32_t framebuffer, const GeometryStream& positions) {
  PlainSubmit(scene, framebuffer, positions);
  gl.Finish();
}

// Times the submission of each frame; the wait for its drawing runs outside the timing.
template <class Submit>
void SubmitFrames(benchmark::State& state, Submit submit) {
  for (auto _ : state) {
    submit();
    state.PauseTiming();
    gl.Finish();
    state.ResumeTiming();
  }
}

// The timed loop of the CPU-only runs. It and the frames stay out of line so that an instruction
// counter can take these runs alone and count their frames (the calls of the frame function), a
// figure the machine's load does not move:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*CpuFrames*' draw_bench ...
template <class Frame>
[[gnu::noinline]] void CpuFrames(benchmark::State& state, Frame frame) {
  for (auto _ : state) frame();
}

void DriverJobs(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  const auto copies = static_cast<std::uint16_t>(state.range(0));
  for (RenderItem& item : scene.items) item.instanceCount = copies;
  if (state.range(1) == 1) {
    NoOpGl table;
    CpuFrames(state, [&scene] { scene.DriverFrame(); });
    NoOpGl::Counters(state);
  } else if (state.range(1) == 2) {
    SubmitFrames(state, [&scene] { scene.DriverSubmit(); });
  } else {
    glcalls::SetCounting(true);
    glcalls::Reset();
    for (auto _ : state) scene.DriverFrame();
    Counters(state);
  }
  for (RenderItem& item : scene.items) item.instanceCount = kCopies;
}

void PlainLoop(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  const std::uint32_t framebuffer = scene.context->Display().GetMainFramebuffer();
  const GeometryStream& positions = *scene.geometry->Stream(0);
  if (state.range(0) == 1) {
    NoOpGl table;
    CpuFrames(state, [&] { PlainFrame(scene, framebuffer, positions); });
    NoOpGl::Counters(state);
    return;
  }
  if (state.range(0) == 2) {
    SubmitFrames(state, [&] { PlainSubmit(scene, framebuffer, positions); });
    if (GLES20Interface* lane = GLES20Interface::Current()) lane->ReadState();
    return;
  }
  glcalls::SetCounting(true);
  glcalls::Reset();
  for (auto _ : state) PlainFrame(scene, framebuffer, positions);
  Counters(state);
  // The loop went around the state cache: make it read GL again.
  if (GLES20Interface* lane = GLES20Interface::Current()) lane->ReadState();
}

// The program's allocator settings are process-wide and stay once made, so the cases that run with
// them come last.
void WithProgramAllocator(benchmark::State& state) {
  host::ConfigureAllocator();
  if (state.range(2) != 0) {
    PlainLoop(state);
  } else {
    DriverJobs(state);
  }
}

BENCHMARK(DriverJobs)->Name("Draw/DriverJobs")->Args({kCopies, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(DriverJobs)->Name("Draw/DriverJobsSingleCopies")->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Name("Draw/PlainLoop")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(DriverJobs)->Name("Draw/Cpu/DriverJobs")->Args({kCopies, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(DriverJobs)->Name("Draw/Cpu/DriverJobsSingleCopies")->Args({1, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("Draw/Cpu/PlainLoop")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(DriverJobs)->Name("Draw/Submit/DriverJobs")->Args({kCopies, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(DriverJobs)->Name("Draw/Submit/DriverJobsSingleCopies")->Args({1, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("Draw/Submit/PlainLoop")->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/DriverJobs")
    ->Args({kCopies, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/DriverJobsSingleCopies")
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/PlainLoop")
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/Submit/DriverJobs")
    ->Args({kCopies, 2, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/Submit/DriverJobsSingleCopies")
    ->Args({1, 2, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WithProgramAllocator)
    ->Name("Draw/ProgramAllocator/Submit/PlainLoop")
    ->Args({2, 0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
