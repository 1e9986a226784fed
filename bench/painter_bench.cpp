// 10 000 rectangles a frame through the painter, clipped against a rectangle outline, against the
// same rectangles drawn unclipped from one vertex buffer by plain GL (the limit), on the headless
// context.
//   Painter/ClippedRects  BeginFrame, the pixel camera, FillRect x 10 000 with a clip outline
//                         pushed (most rectangles lie inside and pass whole, about one in ten
//                         crosses the outline and is split, some lie outside and are dropped),
//                         Flush, Present, EndFrame, glFinish
//   Painter/PlainGl       one program, the same rectangles as 60 000 vertices (position and
//                         colour) uploaded into one buffer, one glDrawArrays, glFinish
// Counters: vertices = vertices the painter recorded a frame (after clipping).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/HeadlessGl.h"
#include "testkit/PixelCamera.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "video/Painter.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace {

using namespace kiv::video;

constexpr int kRects = 10000;
constexpr std::uint32_t kSize = 512;
constexpr float kClip0 = 16, kClip1 = 496;

struct Rect {
  float x0, y0, x1, y1;
  std::uint32_t colour;
};

struct Scene {
  testkit::HeadlessGl host{kSize, BREVANE_DATA_DIR "/shaders"};
  std::vector<Rect> rects;
  bool ok = false;

  Scene() {
    if (!host.ok()) return;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, static_cast<float>(kSize) - 8.0f);
    std::uniform_real_distribution<float> side(2.0f, 8.0f);
    for (int i = 0; i < kRects; ++i) {
      const float x = place(random), y = place(random);
      rects.push_back(
          {x, y, x + side(random), y + side(random), 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFFu)});
    }
    ok = true;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void ClippedRects(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  kiv::scene::Camera camera = testkit::PixelCamera(kSize, kSize);
  // Vertex capacity: 4 a rectangle, all in one run.
  Painter painter(static_cast<std::uint16_t>(4 * kRects), 8, 8);
  const kiv::ClipPoint outline[4] = {{kClip0, kClip0}, {kClip0, kClip1}, {kClip1, kClip1}, {kClip1, kClip0}};
  std::uint64_t recorded = 0;
  for (auto _ : state) {
    scene.host.PainterFrame(painter, camera, [&] {
      kiv::PolygonClipper::Clip(painter.clipStack, outline, 4, &painter.clipper, 1);
      painter.clippingEnabled = 1;
      for (const Rect& r : scene.rects) {
        painter.FillRect(PainterVertex{r.x0, r.y0, 0, 0, 0, r.colour, 3},
                         PainterVertex{r.x1, r.y1, 0, 1, 1, r.colour, 3});
      }
      painter.clipStack.Pop();
      painter.clippingEnabled = 0;
      for (const PainterRun& run : painter.Runs()) recorded += run.bytes;
    });
  }
  state.counters["recordedKiB"] = static_cast<double>(recorded) / 1024.0 / static_cast<double>(state.iterations());
}

GLuint Program() {
  const char* vs =
      "attribute vec2 a_pos; attribute vec4 a_colour; varying vec4 v_colour; uniform vec2 u_scale;\n"
      "void main() { v_colour = a_colour; gl_Position = vec4(a_pos * u_scale + vec2(-1.0, 1.0), 0.0, 1.0); }\n";
  const char* fs = "precision mediump float; varying vec4 v_colour; void main() { gl_FragColor = v_colour; }\n";
  return testkit::LinkProgram(vs, fs, {"a_pos", "a_colour"});
}

void PlainGl(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  struct Vertex {
    float x, y;
    std::uint32_t colour;  // bytes R, G, B, A
  };
  std::vector<Vertex> vertices;
  vertices.reserve(6 * scene.rects.size());
  for (const Rect& r : scene.rects) {
    const std::uint32_t c = (r.colour & 0xFF00FF00u) | ((r.colour >> 16) & 0xFFu) | ((r.colour & 0xFFu) << 16);
    const Vertex quad[6] = {{r.x0, r.y0, c}, {r.x1, r.y0, c}, {r.x1, r.y1, c},
                            {r.x0, r.y0, c}, {r.x1, r.y1, c}, {r.x0, r.y1, c}};
    vertices.insert(vertices.end(), quad, quad + 6);
  }
  GLES20Interface* lane = GLES20Interface::Current();
  const GLuint program = Program();
  GLuint buffer = 0;
  gl.GenBuffers(1, &buffer);
  const std::uint32_t framebuffer = scene.host.context->Display().GetMainFramebuffer();
  for (auto _ : state) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, kSize, kSize);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    const float scale[2] = {2.0f / kSize, -2.0f / kSize};
    gl.Uniform2fv(gl.GetUniformLocation(program, "u_scale"), 1, scale);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                  GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(8));
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    gl.Finish();
  }
  gl.DisableVertexAttribArray(1);
  gl.DeleteBuffers(1, &buffer);
  gl.DeleteProgram(program);
  // The loop went around the state cache: make it read GL again.
  if (lane) lane->ReadState();
}

BENCHMARK(ClippedRects)->Name("Painter/ClippedRects")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainGl)->Name("Painter/PlainGl")->Unit(benchmark::kMillisecond);

}  // namespace
