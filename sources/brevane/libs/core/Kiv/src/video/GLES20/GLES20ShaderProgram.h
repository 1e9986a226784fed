#pragma once
// The OpenGL ES shader program of one render pass (composition and variants are built on this).
#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

namespace kiv::video {

class RenderTechnique;
class RenderPass;
class ParameterTable;

class GLES20ShaderProgram {
 public:
  explicit GLES20ShaderProgram(RenderTechnique* technique) : technique_(technique) {}
  virtual ~GLES20ShaderProgram() = default;
  RenderTechnique* GetTechnique() const { return technique_; }
  bool IsReady() const { return ready_; }

  // Reads the pass's selected `shader` element: the texts of its `vshader` and `fshader`
  // children, each behind the technique's vertex or fragment prefix.
  virtual bool Compose(RenderPass* pass, const pugi::xml_node& element);
  // The pass's driver-supplied and material-supplied inputs, given before `Generate`.
  virtual void SetInterfaces(ParameterTable* driverInterface, ParameterTable* materialInterface);
  // Generates the program's sources from what Compose read; compilation builds on this.
  virtual bool Generate();

  const std::string& GetVertexSource() const { return vertexSource_; }
  const std::string& GetFragmentSource() const { return fragmentSource_; }
  RenderPass* GetPass() const { return pass_; }
  ParameterTable* GetDriverInterface() const { return driverInterface_; }
  ParameterTable* GetMaterialInterface() const { return materialInterface_; }

 protected:
  RenderTechnique* technique_;
  bool ready_ = false;
  RenderPass* pass_ = nullptr;
  ParameterTable* driverInterface_ = nullptr;
  ParameterTable* materialInterface_ = nullptr;
  std::string vertexSource_;
  std::string fragmentSource_;
};

}  // namespace kiv::video
