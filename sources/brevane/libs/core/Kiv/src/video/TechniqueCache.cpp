/*
 * Maps a key to a shared technique handle; an unknown key gives null, and inserting under an
 * existing key replaces the handle while other holders keep the old technique.
 */
#include "video/TechniqueCache.h"

namespace kiv::video {

TechniqueCache& TechniqueCache::Instance() {
  static TechniqueCache* cache = new TechniqueCache();
  return *cache;
}

std::shared_ptr<RenderTechnique> TechniqueCache::Find(const String& key) const {
  auto found = techniques_.find(key);
  return found == techniques_.end() ? nullptr : found->second;
}

void TechniqueCache::Insert(const String& key, std::shared_ptr<RenderTechnique> technique) {
  techniques_[key] = std::move(technique);
}

}  // namespace kiv::video
