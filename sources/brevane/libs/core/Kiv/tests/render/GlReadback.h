#pragma once
// Reads a 2-D texture's level 0 back as RGBA bytes (row 0 = the texture's first row) by drawing
// it with nearest sampling into an RGBA framebuffer: works for formats a framebuffer cannot hold,
// such as compressed ones. Uses raw GL calls on the current context; the caller's context is a
// fresh test context, so the state cache is not consulted.
#include <cstdint>
#include <vector>

#include "video/GLES20/GlApi.h"

namespace render_test {

// `minFilter` GL_NEAREST reads level 0; GL_NEAREST_MIPMAP_NEAREST with an output of a lower
// level's size reads that level.
inline std::vector<std::uint8_t> DrawTextureBack(std::uint32_t texture, int width, int height,
                                                 std::uint32_t minFilter = GL_NEAREST) {
  using kiv::video::gl;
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
  gl.UseProgram(0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  gl.DeleteTextures(1, &target);
  gl.DeleteProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  return pixels;
}

}  // namespace render_test
