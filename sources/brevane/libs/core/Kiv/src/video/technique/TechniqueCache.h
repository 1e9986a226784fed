#pragma once
// The process-wide cache of loaded render techniques, keyed by file name and the two shader
// prefixes. Every distinct key is read from its file once and then shared; a file that yields no
// pass gives the "pink_error" technique, a missing file an empty handle.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "core/KivString.h"
#include "video/technique/RenderTechnique.h"

namespace kiv::video {

struct TechniqueKey {
  String file;
  String vertexPrefix;
  String fragmentPrefix;
  bool operator==(const TechniqueKey& other) const {
    return file == other.file && vertexPrefix == other.vertexPrefix && fragmentPrefix == other.fragmentPrefix;
  }
};

struct TechniqueKeyHash {
  std::size_t operator()(const TechniqueKey& key) const;
};

class TechniqueCache {
 public:
  static constexpr const char* kFallback = "pink_error";

  // Created on first use by whichever side touches it first.
  static TechniqueCache& Instance();
  // Unloads and drops every entry and deletes the cache; the next Instance makes a new one.
  static void Destroy();

  // The technique of a file name ("name" and "name.xml" are one file; letter case is ignored).
  std::shared_ptr<RenderTechnique> Load(const String& name, const String& vertexPrefix = String(),
                                        const String& fragmentPrefix = String());
  // Unloads every cached technique (passes and programs go; the entries stay, empty).
  void ReleaseGpu();
  void Clear() { techniques_.clear(); }

  std::size_t Count() const { return techniques_.size(); }
  std::shared_ptr<RenderTechnique> Find(const String& file, const String& vertexPrefix = String(),
                                        const String& fragmentPrefix = String()) const;
  // Caches a technique under a file name with empty prefixes (tests and built-in techniques).
  void Insert(const String& file, std::shared_ptr<RenderTechnique> technique);

 private:
  TechniqueCache() { techniques_.reserve(16); }
  std::shared_ptr<RenderTechnique> LoadKey(const TechniqueKey& key, bool isFallback);

  std::unordered_map<TechniqueKey, std::shared_ptr<RenderTechnique>, TechniqueKeyHash> techniques_;
};

}  // namespace kiv::video
