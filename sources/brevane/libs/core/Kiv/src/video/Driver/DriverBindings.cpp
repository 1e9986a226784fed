// The driver base's part of technique reading: binding uniform and sampler sources and creating
// shader programs.
#include <cstring>

#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/Driver/SamplerSource.h"
#include "video/Driver/StandardSemantic.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/technique/ParameterTable.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

// Source texts read from a technique become numeric ids here: a uniform's text ends as a semantic
// id on its record, a sampler's as a code built from a source kind and an index. An unknown global
// or render target name is registered or reserved on the spot, so a technique can name it before
// it is set. When either binder returns false, the record or sampler passed in is unchanged.
bool Driver::lodDebug = false;

bool Driver::BindUniforms(ShaderParameter& record, const String& name) {
  if (name.Length() == 0 || name.CStr()[0] != '$') return false;
  const String global(name.CStr() + 1);
  std::int32_t index = GetGlobalParameterIndex(global);
  if (index < 0) {
    if (record.type == kParamNone) {
      KIV_LOG(kLogError, "Please specify the type of global uniform '%s'", name.CStr());
      return false;
    }
    index = SetGlobalParameter(global, ShaderParameter(record.type, record.count));
    if (index < 0) return false;
  }
  const ShaderParameter& source = GetGlobalParameter(GetParameterLevel(), index);
  // With equal types a larger record only shrinks: count 4 against a global of 2 becomes 2 and
  // keeps its storage. Count 2 against 4, or another type, takes the branch below and gets new
  // storage.
  if (record.type == source.type && record.count > source.count) {
    record.count = source.count;
  } else if (record.type != source.type || record.count != source.count) {
    record.type = source.type;
    record.count = source.count;
    if (record.ByteSize() == 0) {
      record.View(nullptr);
    } else {
      record.Reserve(record.ByteSize());
    }
  }
  if (record.value && record.ByteSize()) std::memset(record.value, 0, record.ByteSize());
  ++record.changeCounter;
  // The global's index is recoverable from the id: index 3 is stored as kSemGlobal + 3.
  record.semanticId = kSemGlobal + index;
  record.flags |= ShaderParameter::kFlagSemantic;
  return true;
}

bool Driver::BindTextures(SamplerDesc& sampler, const String& name) {
  if (name.Length() == 0) return false;
  const char* text = name.CStr();
  std::int32_t code = 0;
  // Test order matters: "$a.b" is a global texture, but "#a.b" goes to the texture loader with its
  // '#'.
  if (text[0] == '$') {
    const String global(text + 1);
    auto found = globalTextureNames_.find(global);
    const std::int32_t index =
        found != globalTextureNames_.end() ? found->second : RegisterGlobalTexture(global, nullptr);
    code = EncodeSamplerSource(SamplerSourceKind::kGlobalTexture, index);
  } else if (std::strchr(text, '.')) {
    std::int32_t index = -1;
    // Pinned entries can be null or share a name; the last match wins.
    for (std::size_t i = 0; i < pinnedTextures_.size(); ++i) {
      if (pinnedTextures_[i] && pinnedTextures_[i]->name == name) index = static_cast<std::int32_t>(i);
    }
    if (index < 0) {
      TexturePtr texture = TextureLoader::Instance().GetTexture(name);
      if (!texture) return false;
      // A texture a technique names stays loaded: the manager never evicts it.
      texture->fileBacked = false;
      // The size before the append is the new index, which stays valid because the list never
      // shrinks.
      index = static_cast<std::int32_t>(pinnedTextures_.size());
      pinnedTextures_.push_back(std::move(texture));
    }
    code = EncodeSamplerSource(SamplerSourceKind::kPinnedTexture, index);
  } else {
    const bool depth = text[0] == '#';
    const String target(depth ? text + 1 : text);
    std::int32_t index = GetRenderTargetIndex(target);
    if (index < 0) index = ReserveRenderTarget(target);
    code = EncodeSamplerSource(depth ? SamplerSourceKind::kDepthTarget : SamplerSourceKind::kColorTarget, index);
  }
  sampler.sourceId = code;
  sampler.driverBound = 1;
  return true;
}

std::unique_ptr<GLES20ShaderProgram> Driver::CreateShaderProgram(RenderTechnique* technique) {
  return std::make_unique<GLES20ShaderProgram>(technique);
}

}  // namespace kiv::video
