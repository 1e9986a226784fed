/*
 * Reads pixels back from a headless display and builds shader programs for tests. Init must
 * succeed before the readers or the program helpers are used, since they issue GL calls on the
 * current context. MainPixel goes through ReadPixels, and CompileAndLink through LinkProgram.
 */
#include "testkit/GlContext.h"

#include "host/EglDisplay.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace testkit {

using kiv::video::gl;

bool GlAvailable() { return host::EglDisplay::HeadlessAvailable(); }

GlContext::GlContext(std::uint32_t width, std::uint32_t height)
    : display_(std::make_unique<host::EglDisplay>(width, height)), available_(GlAvailable()) {}

GlContext::~GlContext() = default;

bool GlContext::Init(const kiv::FrameBufferFormat& request) { return display_->Init(request, request); }

bool GlContext::Init() {
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 2;
  request.stencil = 2;
  return Init(request);
}

int GlContext::ApiVersion() {
  kiv::DisplayContext* context = display_->GetContext();
  return context ? context->apiVersion : 0;
}

std::vector<std::uint8_t> GlContext::ReadPixels(int x, int y, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // The state cache holds wanted bindings, such as the framebuffer MainPixel selects, so they are
  // applied before the direct GL read.
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->ApplyState();
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::uint32_t GlContext::MainPixel(int x, int y) {
  auto* cache = kiv::video::GLES20Interface::Current();
  std::uint32_t previous = 0;
  if (cache) {
    // Remembered so the read leaves the cache's framebuffer choice as it was.
    previous = cache->wanted.framebuffer;
    cache->SetFramebuffer(display_->GetMainFramebuffer());
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, display_->GetMainFramebuffer());
  }
  const std::vector<std::uint8_t> p = ReadPixels(x, y, 1, 1);
  if (cache) cache->SetFramebuffer(previous);
  // Red lands in the lowest byte: the bytes 11 22 33 44 (hex) give 0x44332211.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t LinkProgram(const std::string& vertex, const std::string& fragment,
                          const std::vector<std::string>& attributes, std::string* log) {
  std::string errors;
  // Returns the shader even when compilation fails; the link then fails too, so both logs are
  // gathered and one cleanup path serves every case.
  auto compile = [&errors](GLenum kind, const std::string& text) {
    const GLuint shader = gl.CreateShader(kind);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buffer[1024] = {};
      gl.GetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
      errors += buffer;
    }
    return shader;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // Attribute bindings take effect at the next link, so they must come before it.
    gl.BindAttribLocation(program, static_cast<GLuint>(i), attributes[i].c_str());
  }
  gl.LinkProgram(program);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  // Guarantees some text for a failed link, because CompileAndLink's callers take an empty log as
  // success.
  if (!linked && errors.empty()) errors = "link failed";
  // Attached shaders are only flagged here; GL frees them once the program goes.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  if (!linked) {
    gl.DeleteProgram(program);
    program = 0;
  }
  if (log) *log = errors;
  return program;
}

std::string CompileAndLink(const std::string& vertex, const std::string& fragment) {
  std::string log;
  const std::uint32_t program = LinkProgram(vertex, fragment, {}, &log);
  if (program) gl.DeleteProgram(program);
  return log;
}

}  // namespace testkit
