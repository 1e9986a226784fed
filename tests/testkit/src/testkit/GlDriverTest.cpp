/*
 * Builds and tears down the GL environment of a test and turns GPU results into bytes that a test
 * can compare. SetUp installs a driver, attaches a context and fills the feature cache; TearDown
 * undoes this in an order that keeps the context alive while GL objects are deleted. The member
 * helpers go through the GLES20Interface state cache: setters record the wanted state, ApplyState
 * brings GL in line, and raw gl calls that depend on a binding follow it. DrawTextureBack works
 * with raw calls alone and leaves its own bindings behind.
 */
#include "testkit/GlDriverTest.h"

namespace testkit {

// The fragment shader writes alpha 1.0 whatever the material's alpha is, so a colour of (1, 0, 0,
// 0.25) reads back through Rgba as 0xFF0000FF. Positions are vec3 and get w = 1 in the vertex
// shader.
const char* const kPlainColourTechnique = R"(<technique version="100">
  <pass name="plain">
    <uniforms>
      <var name="worldViewProj" type="mat4" val="matrix.worldViewProj"/>
      <var name="materialColor" type="vec4" val="material.color" default="1 1 1 1"/>
    </uniforms>
    <attributes><var name="position" val="mesh.positions" type="vec3"/></attributes>
    <renderstate><culling val="false"/></renderstate>
    <shader>
      <vshader><![CDATA[
attribute vec3 position;
uniform mat4 worldViewProj;
void main() { gl_Position = worldViewProj * vec4(position, 1.0); }
]]></vshader>
      <fshader><![CDATA[
precision mediump float;
uniform vec4 materialColor;
void main() { gl_FragColor = vec4(materialColor.rgb, 1.0); }
]]></fshader>
    </shader>
  </pass>
</technique>
)";

using kiv::video::gl;
using kiv::video::GLES20Interface;

// The driver becomes the process-wide instance before the context is initialised, and the first
// check after Init proves that the two found each other. A failed ASSERT leaves only this
// function, so a derived SetUp has to check for it before going on.
void GlDriverTest::SetUp() {
  TESTKIT_REQUIRE_GL();
  driver_ = MakeDriver();
  kiv::video::Driver::SetInstance(driver_.get());
  context_ = std::make_unique<GlContext>(kWidth, kHeight);
  ASSERT_TRUE(context_->Init());
  ASSERT_EQ(driver_->GetDisplay(), &context_->Display());
  lane_ = GLES20Interface::Current();
  ASSERT_NE(lane_, nullptr);
  kiv::video::GLES20Texture::RefreshFeatureCache();
}

// Called from SetUp and not from a constructor, so an override in a derived fixture is reached.
std::unique_ptr<kiv::video::GLES20Driver> GlDriverTest::MakeDriver() {
  return std::make_unique<kiv::video::GLES20Driver>();
}

void GlDriverTest::TearDown() {
  // Current() can be null when SetUp was skipped or failed early; there is then no interface to
  // delete programs through.
  if (GLES20Interface* cache = GLES20Interface::Current()) {
    for (std::uint32_t p : programs_) cache->DeleteProgram(p);
  }
  programs_.clear();
  // The loader's textures go while the context still exists; the context and the driver follow,
  // and the instance pointer is cleared last.
  kiv::video::TextureLoader::Destroy();
  kiv::video::GLES20Texture::SetSoftwareDecoder(nullptr);
  context_.reset();
  driver_.reset();
  kiv::video::Driver::SetInstance(nullptr);
  kiv::video::GLES20Texture::RefreshFeatureCache();
}

// The textures keep their own copy of the feature set, so without the refresh they would go on
// using what SetUp cached.
void GlDriverTest::Disable(std::uint32_t feature) {
  driver_->DisableFeature(feature);
  kiv::video::GLES20Texture::RefreshFeatureCache();
}

std::vector<std::uint8_t> GlDriverTest::ReadTexture(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
                                                    int level, std::uint32_t target) {
  GLES20Interface& cache = Cache();
  std::uint32_t fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  const std::uint32_t previous = cache.wanted.framebuffer;
  cache.SetFramebuffer(fbo);
  // FramebufferTexture2D acts on the framebuffer that GL has bound, so the recorded binding must
  // be applied first.
  cache.ApplyState();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // EXPECT rather than ASSERT: an incomplete framebuffer fails the test, yet the code below still
  // restores the binding and deletes the framebuffer.
  EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // Rows are packed without padding, to match the size of the vector. Under an alignment of 8, a
  // row of 3 pixels would take 16 bytes instead of 12.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                pixels.data());
  // The earlier binding is recorded before the deletion, so the wanted state does not name a
  // framebuffer that is gone.
  cache.SetFramebuffer(previous);
  cache.DeleteFramebuffers(1, &fbo);
  cache.ApplyState();
  return pixels;
}

// x and y count from the lower left corner, as in GL, so the first four bytes returned are the
// pixel at (x, y) itself.
std::vector<std::uint8_t> GlDriverTest::ReadFramebuffer(std::uint32_t framebuffer, int x, int y, int width,
                                                        int height) {
  GLES20Interface& cache = Cache();
  const std::uint32_t previous = cache.wanted.framebuffer;
  cache.SetFramebuffer(framebuffer);
  cache.ApplyState();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  cache.SetFramebuffer(previous);
  return pixels;
}

// Works by drawing, so the source only has to be sampleable, not renderable. The source keeps
// nearest filtering afterwards, and the viewport stays at width x height.
std::vector<std::uint8_t> GlDriverTest::SampleTexture(std::uint32_t texture, std::uint32_t width,
                                                      std::uint32_t height) {
  GLES20Interface& cache = Cache();
  std::uint32_t target = 0, fbo = 0;
  gl.GenTextures(1, &target);
  cache.wanted.activeTexture = GL_TEXTURE0;
  cache.SetTexture(0, target);
  cache.ApplyState();
  // The null data only allocates storage; the quad below covers every pixel of it.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                GL_UNSIGNED_BYTE, nullptr);
  gl.GenFramebuffers(1, &fbo);
  const std::uint32_t previous = cache.wanted.framebuffer;
  cache.SetFramebuffer(fbo);
  // Unit 0 changes from the target to the source, so that the TexParameteri calls and the sampler
  // below work on the source. The target is reached only through the framebuffer from here on.
  cache.SetTexture(0, texture);
  cache.ApplyState();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  // A minification filter without mipmaps lets a texture that has just level 0 count as complete;
  // the GL default would need the whole chain.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  cache.SetViewport(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  DrawQuad(Program(true));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                pixels.data());
  cache.SetFramebuffer(previous);
  cache.DeleteFramebuffers(1, &fbo);
  cache.DeleteTextures(1, &target);
  cache.ApplyState();
  return pixels;
}

void GlDriverTest::DrawQuad(std::uint32_t program) {
  // Two triangles over the whole viewport; uv (0, 0) at the first texel.
  static const float kPositions[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
  static const float kUv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  GLES20Interface& cache = Cache();
  // Whatever a test left enabled could blend, reject or clip the quad, so each such state is set
  // here.
  cache.SetEnabled(GL_BLEND, false);
  cache.SetEnabled(GL_DEPTH_TEST, false);
  cache.SetEnabled(GL_CULL_FACE, false);
  cache.SetEnabled(GL_SCISSOR_TEST, false);
  cache.SetColorMask(true, true, true, true);
  cache.SetProgram(program);
  // With no buffer bound, the pointers given to VertexAttribPointer are read as client memory;
  // with one bound they would be taken as offsets into it.
  cache.BindBuffer(GL_ARRAY_BUFFER, 0);
  cache.EnableVertexAttribArray(0);
  cache.EnableVertexAttribArray(1);
  cache.ApplyState();
  // Uniforms go to the program in use, hence after ApplyState. The untextured program has no
  // u_texture: its location is -1, which GL ignores.
  gl.Uniform1i(gl.GetUniformLocation(program, "u_texture"), 0);
  gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, kPositions);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kUv);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  cache.DisableVertexAttribArray(0);
  cache.DisableVertexAttribArray(1);
  cache.ApplyState();
}

namespace {
// A compile error fails the test without stopping it; the shader is returned all the same, for the
// caller to delete.
std::uint32_t Compile(std::uint32_t kind, const char* source) {
  const std::uint32_t shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  std::int32_t ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_EQ(ok, GL_TRUE);
  return shader;
}
}  // namespace

// Each call builds a new program and lists it in programs_, which TearDown empties.
std::uint32_t GlDriverTest::Program(bool textured) {
  const std::uint32_t program = MakeTestProgram(textured);
  programs_.push_back(program);
  return program;
}

std::uint32_t MakeTestProgram(bool textured) {
  static const char* kVertex =
      "attribute vec4 a_position;\n"
      "attribute vec2 a_uv;\n"
      "varying vec2 v_uv;\n"
      "void main() { v_uv = a_uv; gl_Position = a_position; }\n";
  static const char* kTextured =
      "precision mediump float;\n"
      "varying vec2 v_uv;\n"
      "uniform sampler2D u_texture;\n"
      "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
  static const char* kPlain =
      "precision mediump float;\n"
      "varying vec2 v_uv;\n"
      "void main() { gl_FragColor = vec4(v_uv, 0.0, 1.0); }\n";
  const std::uint32_t vs = Compile(GL_VERTEX_SHADER, kVertex);
  const std::uint32_t fs = Compile(GL_FRAGMENT_SHADER, textured ? kTextured : kPlain);
  const std::uint32_t program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  // Locations take effect at link time, so they are bound before LinkProgram. DrawQuad relies on 0
  // for the position and 1 for the uv.
  gl.BindAttribLocation(program, 0, "a_position");
  gl.BindAttribLocation(program, 1, "a_uv");
  gl.LinkProgram(program);
  std::int32_t ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_EQ(ok, GL_TRUE);
  // An attached shader is only marked for deletion and lives on until the program is deleted.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  return program;
}

// The bytes 10 20 30 FF (hex) give 0xFF302010. The index must be below pixels.size() / 4, as
// operator[] does not check it.
std::uint32_t Rgba(const std::vector<std::uint8_t>& pixels, std::size_t index) {
  return static_cast<std::uint32_t>(pixels[index * 4]) | static_cast<std::uint32_t>(pixels[index * 4 + 1]) << 8 |
         static_cast<std::uint32_t>(pixels[index * 4 + 2]) << 16 |
         static_cast<std::uint32_t>(pixels[index * 4 + 3]) << 24;
}

// The output size steers the level that a mipmap filter picks: a 64 x 64 texture drawn at 16 x 16
// covers 4 texels per pixel, and log2(4) selects level 2.
std::vector<std::uint8_t> DrawTextureBack(std::uint32_t texture, int width, int height, std::uint32_t minFilter) {
  // The uv is derived from the position: -1 maps to 0 and 1 maps to 1, so one attribute is enough.
  static const char* kVertex =
      "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
  static const char* kFragment =
      "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, uv); }";
  auto compile = [](GLenum kind, const char* text) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    return shader;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.BindAttribLocation(program, 0, "p");
  gl.LinkProgram(program);
  GLuint target = 0, framebuffer = 0;
  gl.GenTextures(1, &target);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, target);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  // Replaces the target on unit 0 with the source; the target stays attached to the framebuffer.
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, width, height);
  gl.UseProgram(program);
  gl.Uniform1i(gl.GetUniformLocation(program, "t"), 0);
  static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  gl.DisableVertexAttribArray(0);
  // Program and framebuffer are set to 0, not to what was bound before the call.
  gl.UseProgram(0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  gl.DeleteTextures(1, &target);
  gl.DeleteProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  return pixels;
}

void GlTechniquesTest::SetUp() {
  GlDriverTest::SetUp();
  // A skip or failed ASSERT in the base returns only from the base, so it is checked here before
  // anything is mounted.
  if (IsSkipped() || HasFatalFailure()) return;
  // Drops mounts left by earlier code, so the registry that Instance() gives next starts empty.
  kiv::StreamManager::Destroy();
  kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
  kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DATA_DIR "/shaders"), "*");
}

void GlTechniquesTest::TearDown() {
  // The texture manager goes before the stream registry: a background load of it reads through
  // the registry until the manager's end.
  kiv::video::TextureLoader::Destroy();
  kiv::video::TechniqueCache::Destroy();
  kiv::StreamManager::Destroy();
  GlDriverTest::TearDown();
}

void GlTechniquesTest::File(const std::string& name, const std::string& content) {
  dir_.Write(name, content);
  // The folder was mounted before this file existed, so its name index has to be rebuilt for the
  // file to be found.
  kiv::StreamManager::Instance().RefreshAll();
}

}  // namespace testkit
