// Text on a real OpenGL ES context: the GUI technique files compile, and "Hello, Мир" drawn by the
// text renderer with the "_cl_text" shaders into a framebuffer shows coverage where the glyphs are
// and nothing elsewhere. The frame is written to a PNG file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "testkit/GlDriverTest.h"
#include "testkit/Fonts.h"
#include "testkit/GlContext.h"
#include "testkit/PngWriter.h"
#include "text/FontLoader.h"
#include "text/TextRenderer.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/technique/RenderTechnique.h"
#include "video/technique/TechniqueCache.h"

namespace {

using kiv::String;
using kiv::video::gl;

class GlTextDraw : public testkit::GlTechniquesTest {};

TEST_F(GlTextDraw, GuiTechniquesCompile) {
  for (const char* name : {"_primitive", "_default2d", "_default2d_customColor", "_cl_text"}) {
    SCOPED_TRACE(name);
    auto technique = kiv::video::TechniqueCache::Instance().Load(String(name));
    ASSERT_TRUE(technique);
    // The loaded technique is named after its file, so ".xml" is added to the requested name
    // before comparing.
    EXPECT_STREQ(technique->name.CStr(), (std::string(name) + ".xml").c_str());
    ASSERT_EQ(technique->passes.size(), 1u);
    const auto& pass = technique->passes[0];
    ASSERT_TRUE(pass->shaderProgram);
    ASSERT_TRUE(pass->shaderProgram->GetDefaultVariant());
    EXPECT_TRUE(pass->shaderProgram->GetDefaultVariant()->linked);
    // The sources are also built directly; an empty result means success, and on failure the
    // comparison prints the text that came back.
    EXPECT_EQ(testkit::CompileAndLink(pass->shaderProgram->GetVertexSource(), pass->shaderProgram->GetFragmentSource()),
              "");
  }
}

// Draws quads with raw GL and one program: the painter stand-in of this test.
class GlQuadPainter final : public kiv::TextPainter {
 public:
  // The program is borrowed: the painter never deletes it, and the test does so after the last
  // flush.
  GlQuadPainter(GLuint program, int width, int height) : program_(program), width_(width), height_(height) {}
  void Begin() override {}
  kiv::video::Material CurrentMaterial() override { return material_; }
  void SetMaterial(const kiv::video::Material& material) override {
    // Queued quads belong to the old material and must be drawn before it is replaced, or they
    // would sample the new texture.
    Flush();
    material_ = material;
  }
  void DrawQuad(const kiv::video::PainterVertex& a, const kiv::video::PainterVertex& b,
                const kiv::video::PainterVertex& c, const kiv::video::PainterVertex& d) override {
    // Splits the quad along its a-c diagonal into triangles a-b-c and a-c-d, so the corners must
    // come in order around the edge.
    for (const kiv::video::PainterVertex* v : {&a, &b, &c, &a, &c, &d}) {
      // The packed colour has alpha in its top byte, then red, green and blue. For example,
      // 0x80FF0000 becomes red 1, green 0, blue 0 and alpha about 0.5.
      const float colour[4] = {((v->colour >> 16) & 0xFF) / 255.0f, ((v->colour >> 8) & 0xFF) / 255.0f,
                               (v->colour & 0xFF) / 255.0f, (v->colour >> 24) / 255.0f};
      const float vertex[9] = {v->x, v->y, v->z, v->u, v->v, colour[0], colour[1], colour[2], colour[3]};
      vertices_.insert(vertices_.end(), vertex, vertex + 9);
    }
    // Keeps a as the top left and c as the bottom right corner, which holds only for upright
    // quads.
    quads.push_back({a.x, a.y, c.x, c.y});
  }
  void Flush() override {
    if (vertices_.empty() || material_.textureSlots.empty() || !material_.textureSlots[0].texture) return;
    // The cast is unchecked, so the material's first texture must be a GLES20Texture.
    auto* texture = static_cast<kiv::video::GLES20Texture*>(material_.textureSlots[0].texture.get());
    gl.UseProgram(program_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture->GetTextureId());
    // Nearest filtering needs no mipmaps, while the default minifying filter would leave a texture
    // without them incomplete. It also keeps neighbouring texels from blending into a glyph.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.Uniform1i(gl.GetUniformLocation(program_, "diffuse"), 0);
    // Pixels (y down) to clip space, column-major.
    const float m[16] = {2.0f / width_, 0, 0, 0, 0, -2.0f / height_, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // For a 256 by 64 target, pixel (0, 0) lands on (-1, 1) and (256, 64) on (1, -1); the negative
    // y scale turns the picture upright. OpenGL ES 2.0 accepts only GL_FALSE for the transpose
    // argument.
    gl.UniformMatrix4fv(gl.GetUniformLocation(program_, "worldViewProj"), 1, GL_FALSE, m);
    // With no buffer bound, the attribute pointers below are addresses in client memory; with one
    // bound they would be taken as offsets into it.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    // A vertex is nine floats: position at 0, texture coordinates at 3 and colour at 5. This must
    // match the array filled in DrawQuad.
    const GLsizei stride = 9 * sizeof(float);
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);
    // Indices 0, 1 and 2 stand for position, uv and color, the order of the names passed to
    // LinkProgram by the test.
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, vertices_.data());
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, vertices_.data() + 3);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, vertices_.data() + 5);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 9));
    for (GLuint i = 0; i < 3; ++i) gl.DisableVertexAttribArray(i);
    // Client arrays are read during the draw call, so the vector can be emptied straight after it.
    vertices_.clear();
  }

  struct Rect {
    float left, top, right, bottom;
  };
  // Flushing leaves this list alone, so the test can compare the quads with the pixels after
  // drawing.
  std::vector<Rect> quads;

 private:
  GLuint program_;
  int width_, height_;
  kiv::video::Material material_;
  std::vector<float> vertices_;
};

TEST_F(GlTextDraw, HelloMirShowsItsGlyphsOnAnEmptyBackground) {
  if (testkit::DejaVuSansBytes().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  File("dejavusans.ttf", testkit::DejaVuSansBytes());
  kiv::FontLoader loader;
  auto face = loader.GetFontFile("dejavusans.ttf");
  ASSERT_NE(face, nullptr);
  auto technique = kiv::video::TechniqueCache::Instance().Load(String("_cl_text"));
  ASSERT_TRUE(technique);
  const GLuint program =
      testkit::LinkProgram(technique->passes[0]->shaderProgram->GetVertexSource(),
                           technique->passes[0]->shaderProgram->GetFragmentSource(), {"position", "uv", "color"});
  ASSERT_NE(program, 0u);

  constexpr int kWidth = 256, kHeight = 64;
  GLuint target = 0, framebuffer = 0;
  gl.GenTextures(1, &target);
  gl.BindTexture(GL_TEXTURE_2D, target);
  // A null pointer allocates the texture without filling it; the clear below gives it defined
  // contents.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  ASSERT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  gl.Viewport(0, 0, kWidth, kHeight);
  // State left over from earlier drawing could discard fragments, and the flipped y axis also
  // reverses the winding of the triangles, so these tests are turned off.
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  // Opaque black makes red zero wherever nothing is drawn, which the stray pixel count relies on.
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  kiv::TextRenderer renderer;
  renderer.style.face = face;
  renderer.style.pixelSize = 32;
  GlQuadPainter painter(program, kWidth, kHeight);
  // The escapes are three Cyrillic letters of two UTF-8 bytes each, so 13 bytes make ten
  // characters. The y of 32 is the middle of the 64-pixel target.
  renderer.DrawText(painter, "Hello, \xD0\x9C\xD0\xB8\xD1\x80", 8, 32, kiv::kTextAlignVCenter, 0);
  // Draws whatever is still queued; without a later material change nothing else in the painter
  // would do it before the pixels are read.
  painter.Flush();
  ASSERT_EQ(face->GetGlyphAtlas()->Pages().size(), 1u);

  std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reading has to happen while the framebuffer is still bound and before its texture is deleted.
  gl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  gl.DeleteTextures(1, &target);
  gl.DeleteProgram(program);
  // Top row first, as the picture is seen.
  std::vector<std::uint8_t> image(pixels.size());
  for (int y = 0; y < kHeight; ++y) {
    // OpenGL returns the bottom row first, so image row 0 is copied from row 63 and row 63 from
    // row 0.
    std::copy_n(&pixels[static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4,
                &image[static_cast<std::size_t>(y) * kWidth * 4]);
  }
  auto red = [&](int x, int y) { return image[(static_cast<std::size_t>(y) * kWidth + x) * 4]; };

  // Ten glyphs (the space has an empty cell); each visible glyph's quad has coverage.
  ASSERT_EQ(painter.quads.size(), 10u);
  int brightTotal = 0;
  for (std::size_t q = 0; q < painter.quads.size(); ++q) {
    const auto& r = painter.quads[q];
    int bright = 0;
    // Quad edges are fractions and may lie outside the target, so they are cut to whole pixels and
    // clamped. Adding one keeps the partly covered last row and column.
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(kHeight, static_cast<int>(r.bottom) + 1); ++y)
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(kWidth, static_cast<int>(r.right) + 1); ++x)
        bright += red(x, y) > 128;
    // Index 6 is the space after "Hello,": it has a quad but nothing to show.
    if (q != 6) {
      EXPECT_GT(bright, 8) << "glyph " << q;
    }
    brightTotal += bright;
  }
  EXPECT_GT(brightTotal, 200);
  // Everywhere outside the quads the background stays black.
  int stray = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool inside = false;
      for (const auto& r : painter.quads) {
        // One pixel of margin allows for rounding at the quad edges; beyond it even the faintest
        // red counts as stray.
        inside |= x >= r.left - 1 && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom + 1;
      }
      if (!inside) stray += red(x, y) != 0;
    }
  }
  EXPECT_EQ(stray, 0);

  const std::string png = testkit::EncodePng(kWidth, kHeight, image);
  ASSERT_GT(png.size(), 8u);
  // A PNG signature starts with a non-text byte, and the three letters follow it.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::filesystem::path file = dir_.Path() / "hello_mir.png";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before its
  // size is taken.
  std::ofstream(file, std::ios::binary) << png;
  EXPECT_EQ(std::filesystem::file_size(file), png.size());
}

}  // namespace
