#pragma once
// The process-wide cache of loaded render techniques, keyed by name and shader prefixes.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "core/KivString.h"
#include "video/RenderTechnique.h"

namespace kiv::video {

class TechniqueCache {
 public:
  // Created on first use by whichever side touches it first.
  static TechniqueCache& Instance();

  std::size_t Count() const { return techniques_.size(); }
  std::shared_ptr<RenderTechnique> Find(const String& key) const;
  void Insert(const String& key, std::shared_ptr<RenderTechnique> technique);
  void Clear() { techniques_.clear(); }

 private:
  TechniqueCache() { techniques_.reserve(16); }
  std::unordered_map<String, std::shared_ptr<RenderTechnique>> techniques_;
};

}  // namespace kiv::video
