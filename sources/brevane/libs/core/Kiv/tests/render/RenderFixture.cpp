#include "RenderFixture.h"

#include <random>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <webp/encode.h>

#include "stream/StreamManager.h"
#include "video/GLES20/GlApi.h"
#include "video/TechniqueCache.h"
#include "video/TextureLoader.h"

namespace render_test {

void GlRenderFixture::SetUp() {
  TESTKIT_REQUIRE_GL();
  driver_ = MakeDriver();
  kiv::video::Driver::SetInstance(driver_.get());
  display_ = std::make_unique<host::EglDisplay>(64, 32);
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 2;
  request.stencil = 2;
  ASSERT_TRUE(display_->Init(request, request));
  MountProjectShaders();
}

std::unique_ptr<kiv::video::GLES20Driver> GlRenderFixture::MakeDriver() {
  return std::make_unique<kiv::video::GLES20Driver>();
}

void GlRenderFixture::TearDown() {
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Destroy();
  display_.reset();
  driver_.reset();
}

void MountProjectShaders() { kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DATA_DIR "/shaders"), "*"); }

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return out;
}

std::vector<std::uint8_t> TestPixels(int width, int height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(rng());
  return pixels;
}

std::string CompileAndLink(const std::string& vertex, const std::string& fragment) {
  using kiv::video::gl;
  auto compile = [](GLenum kind, const std::string& text, std::string& log) {
    const GLuint shader = gl.CreateShader(kind);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buffer[1024] = {};
      gl.GetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
      log += buffer;
    }
    return shader;
  };
  std::string log;
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, log), fs = compile(GL_FRAGMENT_SHADER, fragment, log);
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked && log.empty()) log = "link failed";
  gl.DeleteProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  return log;
}

}  // namespace render_test
