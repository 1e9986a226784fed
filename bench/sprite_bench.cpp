// 2 000 nine-patch layers a frame through the sprite renderer and the painter, against the same
// triangles drawn by plain GL from one vertex buffer (the limit), on the headless context.
//   Sprites/NinePatchLayers  BeginFrame, the pixel camera, SpriteRenderer::Draw x 2 000 (one
//                            classic nine-patch layer each, at its own place and size: 18
//                            triangles), Flush, Present, EndFrame, glFinish
//   Sprites/PlainGl          one textured program, the triangles the painter recorded (read back
//                            once) as position, texture coordinate and colour in one buffer
//                            uploaded once, drawn with two glDrawElements a frame, glFinish
// Counters: triangles = triangles drawn a frame; litSamples = sampled pixels not left black (the
// same in both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "WickLoader/SpriteBank.h"
#include "WickLoader/SpriteDesc.h"
#include "WickLoader/SpriteRenderer.h"
#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/HeadlessGl.h"
#include "testkit/PainterRecord.h"
#include "testkit/PixelCamera.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "video/Painter.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

using namespace kiv::video;

constexpr int kLayers = 2000;
constexpr std::uint32_t kSize = 512;
constexpr std::size_t kChunk = 65535;  // vertices a draw call, a multiple of 3

struct Scene {
  testkit::HeadlessGl host{kSize, BREVANE_DATA_DIR "/shaders"};
  std::shared_ptr<SpriteBank> bank;
  SpriteDesc sprite;
  std::vector<SpriteTransform> places;
  bool ok = false;

  Scene() {
    if (!host.ok()) return;
    std::shared_ptr<Texture> texture = TextureLoader::Instance().GetTexture(kiv::String("#checker 64 8"));
    if (!texture) return;
    bank = std::make_shared<SpriteBank>(texture, nullptr, 64, 64);
    SpriteModuleProperties nine;
    nine.nineMode = SpriteModule::kClassic;
    nine.left = nine.right = nine.top = nine.bottom = 6;
    const std::int32_t module = bank->AddModule(kiv::String("frame"));
    bank->SetModule(module, {0, 0}, {32, 32}, nine);
    const std::int32_t movie = bank->AddMovie(kiv::String("mov_frame"));
    bank->movies[static_cast<std::size_t>(movie)].layers.emplace_back();
    bank->movies[static_cast<std::size_t>(movie)].layers.back().module = module;
    sprite.bank = bank;
    sprite.material.SetTechnique(kiv::String("_default2d"));
    if (sprite.material.PassCount() == 0) return;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(24.0f, static_cast<float>(kSize) - 24.0f);
    std::uniform_real_distribution<float> stretch(0.75f, 3.0f);
    for (int i = 0; i < kLayers; ++i) {
      places.push_back({stretch(random), 0, 0, stretch(random), place(random), place(random)});
    }
    ok = true;
  }
  ~Scene() {
    // Before the driver goes: the bank and material hold its texture.
    sprite = SpriteDesc();
    bank.reset();
  }

  // Pixels that are not the black clear colour, sampled every 8th row and column: both paths
  // must light the same ones.
  double LitPixels() {
    int lit = 0;
    for (int y = 0; y < static_cast<int>(kSize); y += 8) {
      for (int x = 0; x < static_cast<int>(kSize); x += 8)
        lit += (host.context->MainPixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
    }
    return lit;
  }

  void Record(Painter& painter) {
    for (const SpriteTransform& t : places) SpriteRenderer::Draw(sprite, painter, t);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void NinePatchLayers(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  kiv::scene::Camera camera = testkit::PixelCamera(kSize, kSize);
  // Three runs a frame, and a geometry is handed out again only after three frames: sixteen keep
  // every run drawn.
  Painter painter(65535, 16, 8);
  for (auto _ : state) scene.host.PainterFrame(painter, camera, [&] { scene.Record(painter); });
  state.counters["triangles"] = 18.0 * kLayers;
  state.counters["litSamples"] = scene.LitPixels();
}

GLuint Program() {
  const char* vs =
      "attribute vec2 a_pos; attribute vec2 a_uv; attribute vec4 a_colour; varying vec2 v_uv; varying vec4 v_colour;\n"
      "uniform vec2 u_scale;\n"
      "void main() { v_uv = a_uv; v_colour = a_colour;\n"
      "  gl_Position = vec4(a_pos * u_scale + vec2(-1.0, 1.0), 0.0, 1.0); }\n";
  const char* fs =
      "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv; varying vec4 v_colour;\n"
      "void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_colour; }\n";
  return testkit::LinkProgram(vs, fs, {"a_pos", "a_uv", "a_colour"});
}

void PlainGl(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no headless OpenGL ES context");
    return;
  }
  struct Vertex {
    float x, y, u, v;
    std::uint32_t colour;  // bytes R, G, B, A
  };
  // The painter's own triangles, read back once.
  std::vector<Vertex> vertices;
  {
    Painter painter(65535, 8, 8);
    painter.Begin();
    scene.Record(painter);
    const testkit::PainterRecord record(painter);
    for (const testkit::RecordedCommand& c : record.commands) {
      for (const testkit::RecordedVertex& v : c.vertices) vertices.push_back({v.x, v.y, v.u, v.v, v.colour});
    }
  }
  GLES20Interface* lane = GLES20Interface::Current();
  const GLuint program = Program();
  GLuint buffer = 0, indexes = 0, texture = 0;
  gl.GenBuffers(1, &buffer);
  gl.GenBuffers(1, &indexes);
  gl.GenTextures(1, &texture);
  std::vector<std::uint8_t> pixels(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t c = ((x / 8) + (y / 8)) % 2 ? 0xFF : 0x00;
      for (int k = 0; k < 4; ++k) pixels[static_cast<std::size_t>((y * 64 + x) * 4 + k)] = c;
    }
  }
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Uploaded once: the limit pays nothing for building or sending geometry.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                GL_STATIC_DRAW);
  // Drawn as indexed triangles, 65 535 vertices a call (16-bit indexes), as llvmpipe draws those
  // faster than plain arrays.
  std::vector<std::uint16_t> counting(kChunk);
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint16_t>(i);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexes);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(counting.size() * 2), counting.data(), GL_STATIC_DRAW);
  const std::uint32_t framebuffer = scene.host.context->Display().GetMainFramebuffer();
  for (auto _ : state) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, kSize, kSize);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    const float scale[2] = {2.0f / kSize, -2.0f / kSize};
    gl.Uniform2fv(gl.GetUniformLocation(program, "u_scale"), 1, scale);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.Uniform1i(gl.GetUniformLocation(program, "u_texture"), 0);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexes);
    for (std::size_t first = 0; first < vertices.size(); first += kChunk) {
      const auto at = [&](std::size_t offset) {
        return reinterpret_cast<const void*>(first * sizeof(Vertex) + offset);
      };
      gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(0));
      gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(8));
      gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(16));
      const std::size_t count = std::min<std::size_t>(kChunk, vertices.size() - first);
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
    }
    gl.Finish();
  }
  state.counters["litSamples"] = scene.LitPixels();
  for (GLuint a = 1; a < 3; ++a) gl.DisableVertexAttribArray(a);
  gl.DeleteBuffers(1, &buffer);
  gl.DeleteBuffers(1, &indexes);
  gl.DeleteTextures(1, &texture);
  gl.DeleteProgram(program);
  // The loop went around the state cache: make it read GL again.
  if (lane) lane->ReadState();
  state.counters["triangles"] = static_cast<double>(vertices.size() / 3);
}

BENCHMARK(NinePatchLayers)->Name("Sprites/NinePatchLayers")->Unit(benchmark::kMillisecond);
BENCHMARK(PlainGl)->Name("Sprites/PlainGl")->Unit(benchmark::kMillisecond);

}  // namespace
