// Lights, fog and single shader stages of the OpenGL ES driver.
#include "video/GLES20/Lights.h"

#include <cmath>

#include "core/Log.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/DrawJob.h"
#include "video/GLES20/FrameExecutor.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace kiv::video {

// Keeps the allocated memory, so later AddLight calls up to the capacity do not reallocate. The
// change counter is left alone; ClearLights raises it.
void LightList::Clear(std::uint32_t capacity) {
  for (auto* v : {&position, &positionOS, &direction, &directionOS, &ambient, &diffuse, &specular, &shadow}) {
    v->clear();
    v->reserve(capacity);
  }
  for (auto* v : {&maxShadow, &attenuationConstant, &attenuationLinear, &attenuationQuadratic, &coneCos, &smoothCos}) {
    v->clear();
    v->reserve(capacity);
  }
}

bool GLES20Driver::AddLight(const Light& light) {
  ++FrameStats::Counter(FrameStats::kLightsAdded);
  DriverDrawState& s = DrawState();
  const std::uint32_t total = s.directional.Count() + s.point.Count() + s.spot.Count();
  // The limit covers the three lists together: with a maximum of 8, 3 directional, 4 point and 1
  // spot light leave no room for a ninth of any kind.
  if (total >= GetMaxLightCount()) {
    KIV_LOG(kLogInfo, "[%s] Max amount (%d) of lights has been exceeded!", "GLES20Driver",
            static_cast<int>(GetMaxLightCount()));
    return false;
  }
  if (light.kind == Light::kRefused) return false;
  constexpr float kPi = 3.1415927f;
  LightList* list = &s.point;
  if (light.kind == Light::kSpot) {
    list = &s.spot;
    list->position.push_back(light.position);
    list->direction.push_back(light.direction);
    // Cosines are stored, not angles, and these are what the shader receives: 45 degrees becomes
    // about 0.707 and 30 degrees about 0.866.
    list->coneCos.push_back(std::cos(light.coneAngle * kPi / 180.0f));
    list->smoothCos.push_back(std::cos(light.smoothBeginAngle * kPi / 180.0f));
    // Only makes room, so the object-space arrays stay as long as the world ones. The values are
    // computed per job when the uniforms are sent.
    list->positionOS.resize(list->position.size());
    list->directionOS.resize(list->direction.size());
  } else if (light.kind == Light::kDirectional) {
    list = &s.directional;
    list->direction.push_back(light.direction);
    list->shadow.push_back(light.shadow);
    list->maxShadow.push_back(light.maxShadow);
    list->directionOS.resize(list->direction.size());
  } else {
    list->position.push_back(light.position);
    list->attenuationConstant.push_back(light.attenuationConstant);
    list->attenuationLinear.push_back(light.attenuationLinear);
    list->attenuationQuadratic.push_back(light.attenuationQuadratic);
    list->positionOS.resize(list->position.size());
  }
  // Every kind pushes an ambient entry, because LightList::Count reads the length of that array.
  list->ambient.push_back(light.ambient);
  list->diffuse.push_back(light.diffuse);
  list->specular.push_back(light.specular);
  ++list->changeCounter;
  return true;
}

void GLES20Driver::ClearLights() {
  for (LightList* list : {&DrawState().point, &DrawState().directional, &DrawState().spot}) {
    list->Clear(GetMaxLightCount());
    // Raised for an empty list too, so lights added afterwards count as a change.
    ++list->changeCounter;
  }
}

void GLES20Driver::SetFog(std::uint32_t colour, float start, float end) {
  Driver::SetFog(colour, start, end);
  FogSettings& fog = DrawState().fog;
  fog.colour = colour;
  fog.start = start;
  fog.end = end;
  fog.range = end - start;
  // Start 10 and end 60 give a range of 50 and an inverse of 0.02. An empty or reversed range
  // gives 1, which avoids dividing by zero.
  fog.inverseRange = fog.range > 0.0f ? 1.0f / fog.range : 1.0f;
}

const std::string& GLES20Driver::GetLastShaderError() const { return executor_->State().lastShaderError; }

std::uint32_t GLES20Driver::CompileStage(int stage, const std::string& prelude, const std::string& source,
                                         std::string* error) {
  if (error) error->clear();
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) {
    if (error) *error = "no OpenGL context on this lane";
    return 0;
  }
  cache->ApplyState();
  const GLuint shader = gl.CreateShader(stage == 1 ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
  if (!shader) return 0;
  const GLchar* texts[2] = {prelude.c_str(), source.c_str()};
  // With explicit lengths GL does not look for a terminator. It joins both texts in order, so the
  // defines precede the source.
  const GLint lengths[2] = {static_cast<GLint>(prelude.size()), static_cast<GLint>(source.size())};
  gl.ShaderSource(shader, 2, texts, lengths);
  gl.CompileShader(shader);
  GLint status = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status) {
    FlushWhenOffRenderLane();
    return shader;
  }
  GLint length = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (error && length > 0) {
    // The reported length includes the terminating zero and the written count does not, so a
    // 20-character message reports 21 and the resize drops the last byte.
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    gl.GetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written > 0 ? written : 0));
    *error = log;
  }
  // A failed shader is deleted here, so the caller gets 0 and has nothing to release.
  gl.DeleteShader(shader);
  return 0;
}

std::uint32_t GLES20Driver::BuildShaderDefines(int stage, const std::string& source) {
  std::string prelude;
  // A define with the value 2 gives "#define NAME 2", and one with an empty value gives "#define
  // NAME".
  for (const auto& [name, value] : GetDefines()) {
    prelude += "#define ";
    prelude += name.CStr();
    if (!value.IsEmpty()) {
      prelude += ' ';
      prelude += value.CStr();
    }
    prelude += '\n';
  }
  return CompileStage(stage, prelude, source, &DrawState().lastShaderError);
}

}  // namespace kiv::video
