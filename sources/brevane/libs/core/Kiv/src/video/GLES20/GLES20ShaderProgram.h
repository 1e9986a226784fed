#pragma once
// The OpenGL ES shader program of one render pass (composition and variants are built on this).
#include <cstdint>

namespace kiv::video {

class RenderTechnique;

class GLES20ShaderProgram {
 public:
  explicit GLES20ShaderProgram(RenderTechnique* technique) : technique_(technique) {}
  virtual ~GLES20ShaderProgram() = default;
  RenderTechnique* GetTechnique() const { return technique_; }
  bool IsReady() const { return ready_; }

 protected:
  RenderTechnique* technique_;
  bool ready_ = false;
};

}  // namespace kiv::video
