#pragma once
// kiv::anim::AnimationCache: the process-wide cache that opens each animation file once by name and
// hands out the shared animation. Names that could not be opened are remembered as missing until
// the cache is cleared, so the file systems are not searched again for them.
#include <memory>
#include <unordered_map>

#include "core/KivString.h"
#include "scene/Animation.h"

namespace kiv::anim {

class AnimationCache {
 public:
  static AnimationCache& Instance();
  // Clears the cache and deletes the singleton; the next Instance makes a new one.
  static void Destroy();

  // The shared animation of the name, or null (empty name, missing or unreadable file).
  std::shared_ptr<Animation> Get(const String& name);
  // Drops the key data of every cached animation; entries and headers stay.
  void UnloadAll();
  // Drops every entry, missing names included.
  void Clear();
  std::size_t Size() const { return entries_.size(); }

 private:
  AnimationCache() = default;
  std::unordered_map<String, std::shared_ptr<Animation>> entries_;
};

}  // namespace kiv::anim
