// 10 000 rectangles a frame through the painter, clipped against a rectangle outline, against the
// same rectangles drawn unclipped by plain GL in the painter's own terms (the limit), on the
// headless context.
//   Painter/ClippedRects  BeginFrame, the pixel camera, FillRect x 10 000 with a clip outline
//                         pushed (most rectangles lie inside and pass whole, about one in ten
//                         crosses the outline and is split, some lie outside and are dropped),
//                         Flush, Present, EndFrame, glFinish
//   Painter/PlainGl       the anchor: the painter's program (the "_primitive" technique's shaders
//                         from the data folder, a white texture bound), its vertex format
//                         (position, texture coordinates and colour bytes interleaved, indexed
//                         quads) and its blend state (blending, culling and depth off): the
//                         rectangles as 40 000 vertices and 60 000 indices uploaded each frame,
//                         one glDrawElements, glFinish
// Counters: vertices = vertices the painter recorded a frame (after clipping).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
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

// The text of one CDATA element of the technique file.
std::string Section(const std::string& text, const std::string& element) {
  const std::string open = "<" + element + "><![CDATA[";
  const std::size_t from = text.find(open);
  if (from == std::string::npos) return {};
  const std::size_t start = from + open.size();
  return text.substr(start, text.find("]]>", start) - start);
}

// The painter's program: the shaders of the "_primitive" technique as the data folder holds them.
GLuint Program() {
  std::ifstream in(BREVANE_DATA_DIR "/shaders/_primitive.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return testkit::LinkProgram(Section(text, "vshader"), Section(text, "fshader"), {"position", "uv", "color"});
}

void PlainGl(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  struct Vertex {
    float x, y, z, u, v;
    std::uint32_t colour;  // bytes R, G, B, A
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
  vertices.reserve(4 * scene.rects.size());
  indices.reserve(6 * scene.rects.size());
  for (const Rect& r : scene.rects) {
    const std::uint32_t c = (r.colour & 0xFF00FF00u) | ((r.colour >> 16) & 0xFFu) | ((r.colour & 0xFFu) << 16);
    const auto first = static_cast<std::uint16_t>(vertices.size());
    const Vertex quad[4] = {
        {r.x0, r.y0, 0, 0, 0, c}, {r.x1, r.y0, 0, 1, 0, c}, {r.x1, r.y1, 0, 1, 1, c}, {r.x0, r.y1, 0, 0, 1, c}};
    vertices.insert(vertices.end(), quad, quad + 4);
    for (const int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(first + k));
  }
  GLES20Interface* lane = GLES20Interface::Current();
  const GLuint program = Program();
  if (program == 0) {
    state.SkipWithError("the painter's program did not link");
    return;
  }
  GLuint buffers[2] = {0, 0};
  gl.GenBuffers(2, buffers);
  GLuint white = 0;
  const std::uint32_t texel = 0xFFFFFFFFu;
  gl.GenTextures(1, &white);
  gl.BindTexture(GL_TEXTURE_2D, white);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The pixel camera: x right and y down over the surface, as the painter's camera gives.
  const float s = 2.0f / kSize;
  const float viewProjection[16] = {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  const std::uint32_t framebuffer = scene.host.context->Display().GetMainFramebuffer();
  for (auto _ : state) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, kSize, kSize);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    gl.UniformMatrix4fv(gl.GetUniformLocation(program, "worldViewProj"), 1, GL_FALSE, viewProjection);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, white);
    gl.Uniform1i(gl.GetUniformLocation(program, "diffuse"), 0);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                  GL_STREAM_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                  indices.data(), GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(20));
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    gl.Finish();
  }
  gl.DisableVertexAttribArray(1);
  gl.DisableVertexAttribArray(2);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gl.DeleteTextures(1, &white);
  gl.DeleteBuffers(2, buffers);
  gl.DeleteProgram(program);
  // The loop went around the state cache: make it read GL again.
  if (lane) lane->ReadState();
}

BENCHMARK(ClippedRects)->Name("Painter/ClippedRects")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainGl)->Name("Painter/PlainGl")->Unit(benchmark::kMillisecond);

}  // namespace
