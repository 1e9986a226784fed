/*
 * Both constructors finish with PrepareLayer, which has to come after the pass records exist:
 * binding a technique rebuilds them from its passes, and depth bits cleared earlier would come
 * back.
 */
#include "video/RenderToTexture.h"

#include "video/technique/TechniqueCache.h"

namespace kiv::video {

RenderToTexture::RenderToTexture(const String& techniqueName) {
  SetTechniqueObject(TechniqueCache::Instance().Load(techniqueName, String(), String()));
  PrepareLayer();
}

RenderToTexture::RenderToTexture(const Material& material) : Material(material) { PrepareLayer(); }

void RenderToTexture::PrepareLayer() {
  effectTarget = -1;
  pingPong = 1;
  for (MaterialPass& pass : passes) {
    pass.renderState.flags =
        static_cast<std::uint8_t>(pass.renderState.flags & ~(RenderState::kDepthTest | RenderState::kDepthWrite));
  }
}

}  // namespace kiv::video
