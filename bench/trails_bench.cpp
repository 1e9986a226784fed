// 64 ribbon trails of about 300 points each, updated and drawn every frame, on the headless
// context.
//   Trails/Pool      each frame: every trail's head moves one step along its circle
//                    (Trail::AddSegment), TrailPool::Update (16 ms: fades, the 50-unit cut keeps
//                    about 300 points), TrailPool::Render through the pool's painter (frustum and
//                    distance tests, one quad per pair of points), Present, glFinish
//   Trails/PlainLoop the same trail steps and updates, then the same quads written by a plain loop
//                    into one vertex array (position and colour, two triangles a quad), uploaded
//                    into one buffer and drawn with one glDrawArrays, glFinish (the limit)
// Counters: quads = quads drawn a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Trails/TrailPool.h"
#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/HeadlessGl.h"
#include "testkit/PixelCamera.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace {

using namespace kiv::video;

constexpr std::uint32_t kSize = 512;
constexpr std::uint32_t kView = 64;  // the camera sees 64 x 64 units
constexpr int kTrails = 64;
constexpr float kRadius = 10.0f;
constexpr float kStep = 50.0f / 300.0f;  // the 50-unit cut leaves about 300 points

struct Scene {
  testkit::HeadlessGl host{kSize, BREVANE_DATA_DIR "/shaders"};
  bool ok = host.ok();
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// 64 trails taken from a pool, each running around its own circle, filled to about 300 points.
struct Trails {
  explicit Trails(TrailPool& pool) : pool(pool) {
    pool.GetPainter().Begin();
    for (int i = 0; i < kTrails; ++i) {
      Trail* trail = pool.Acquire();
      trail->material = pool.GetPainter().Materials().front();
      trail->fadeOutMs = 1000000;
      trail->colour1 = 0xFF2080FFu;
      trail->colour2 = 0xFFFF8020u;
      trails.push_back(trail);
      centres.push_back({8.0f + 16.0f * static_cast<float>(i % 4), 8.0f + 16.0f * static_cast<float>((i / 4) % 4),
                         static_cast<float>(i / 16)});
    }
    for (int s = 0; s < 320; ++s) Step();
  }
  // Moves every head one step and updates the pool by one 16 ms frame.
  void Step() {
    const float angle = static_cast<float>(step++) * kStep / kRadius;
    for (int i = 0; i < kTrails; ++i) {
      const auto& c = centres[static_cast<std::size_t>(i)];
      const float dx = std::cos(angle), dy = std::sin(angle);
      const float a[3] = {c[0] + dx * (kRadius - 0.5f), c[1] + dy * (kRadius - 0.5f), c[2]};
      const float b[3] = {c[0] + dx * (kRadius + 0.5f), c[1] + dy * (kRadius + 0.5f), c[2]};
      trails[static_cast<std::size_t>(i)]->AddSegment(a, b, 1.0f);
    }
    pool.Update(16);
  }

  TrailPool& pool;
  std::vector<Trail*> trails;
  std::vector<std::array<float, 3>> centres;
  std::uint32_t step = 0;
};

void Pool(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  auto pool = std::make_unique<TrailPool>();
  Trails trails(*pool);
  kiv::scene::Camera camera = testkit::PixelCamera(kView, kView);
  std::uint64_t quads = 0;
  for (auto _ : state) {
    trails.Step();
    scene.host.driver->BeginFrame();
    pool->Render(0, &camera);
    scene.host.driver->Present();
    scene.host.driver->EndFrame();
    gl.Finish();
    for (const Trail* trail : trails.trails) quads += trail->points.size() - 1;
  }
  state.counters["quads"] = static_cast<double>(quads) / static_cast<double>(state.iterations());
}

GLuint Program() {
  const char* vs =
      "attribute vec3 a_pos; attribute vec4 a_colour; varying vec4 v_colour; uniform mat4 u_vp;\n"
      "void main() { v_colour = a_colour; gl_Position = u_vp * vec4(a_pos, 1.0); }\n";
  const char* fs = "precision mediump float; varying vec4 v_colour; void main() { gl_FragColor = v_colour; }\n";
  return testkit::LinkProgram(vs, fs, {"a_pos", "a_colour"});
}

void PlainLoop(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  struct Vertex {
    float x, y, z;
    std::uint32_t colour;  // bytes R, G, B, A
  };
  auto pool = std::make_unique<TrailPool>();
  Trails trails(*pool);
  kiv::scene::Camera camera = testkit::PixelCamera(kView, kView);
  const float* viewProjection = camera.GetViewProjection();
  std::vector<Vertex> vertices;
  GLES20Interface* lane = GLES20Interface::Current();
  const GLuint program = Program();
  GLuint buffer = 0;
  gl.GenBuffers(1, &buffer);
  const std::uint32_t framebuffer = scene.host.context->Display().GetMainFramebuffer();
  std::uint64_t quads = 0;
  for (auto _ : state) {
    trails.Step();
    vertices.clear();
    for (const Trail* trail : trails.trails) {
      for (std::size_t i = 0; i + 1 < trail->points.size(); ++i) {
        const TrailPoint& p = trail->points[i];
        const TrailPoint& q = trail->points[i + 1];
        const Vertex a{p.edgeA[0], p.edgeA[1], p.edgeA[2], p.colourA}, b{p.edgeB[0], p.edgeB[1], p.edgeB[2], p.colourB};
        const Vertex c{q.edgeB[0], q.edgeB[1], q.edgeB[2], q.colourB}, d{q.edgeA[0], q.edgeA[1], q.edgeA[2], q.colourA};
        vertices.insert(vertices.end(), {a, b, c, a, c, d});
      }
    }
    quads += vertices.size() / 6;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, kSize, kSize);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    gl.UniformMatrix4fv(gl.GetUniformLocation(program, "u_vp"), 1, GL_FALSE, viewProjection);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                  GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    gl.Finish();
  }
  state.counters["quads"] = static_cast<double>(quads) / static_cast<double>(state.iterations());
  gl.DisableVertexAttribArray(1);
  gl.DeleteBuffers(1, &buffer);
  gl.DeleteProgram(program);
  // The loop went around the state cache: make it read GL again.
  if (lane) lane->ReadState();
}

BENCHMARK(Pool)->Name("Trails/Pool")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoop)->Name("Trails/PlainLoop")->Unit(benchmark::kMillisecond);

}  // namespace
