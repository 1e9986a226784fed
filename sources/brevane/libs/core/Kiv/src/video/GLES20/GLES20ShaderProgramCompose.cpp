// Reading a pass's shader element into the program's sources.
#include <pugixml.hpp>

#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/RenderTechnique.h"

namespace kiv::video {

// Each source starts with the technique's prefix, if there is a technique, and the element's text
// follows. A missing vshader or fshader child yields an empty string in pugixml, so that stage
// keeps its prefix alone and still counts as text when the prefix is not empty.
bool GLES20ShaderProgram::Compose(RenderPass* pass, const pugi::xml_node& element) {
  pass_ = pass;
  vertexSource_.clear();
  fragmentSource_.clear();
  if (technique_) {
    vertexSource_ = technique_->vertexPrefix.CStr();
    fragmentSource_ = technique_->fragmentPrefix.CStr();
  }
  vertexSource_ += element.child("vshader").child_value();
  fragmentSource_ += element.child("fshader").child_value();
  return !vertexSource_.empty() && !fragmentSource_.empty();
}

void GLES20ShaderProgram::SetInterfaces(ParameterTable* driverInterface, ParameterTable* materialInterface) {
  driverInterface_ = driverInterface;
  materialInterface_ = materialInterface;
}

bool GLES20ShaderProgram::Generate() { return false; }

}  // namespace kiv::video
