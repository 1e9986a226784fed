/*
 * Turns a technique name and two shader prefixes into a shared, loaded technique. Load completes
 * the file name; LoadKey then looks the key up in one map or else opens the stream, runs the
 * technique's own Load and stores the result only on success. One heap instance holds the map.
 * Destroy unloads the techniques before it deletes that instance, and a later Instance call starts
 * with an empty map.
 */
#include "video/technique/TechniqueCache.h"

#include <cstring>
#include <string>

#include "stream/StreamManager.h"
#include "video/Driver/Driver.h"

namespace kiv::video {

namespace {

TechniqueCache* g_cache = nullptr;

// A name without any '.' (the empty name included) gains ".xml".
String FileName(const String& name) {
  // Any dot counts as an extension: "sky" becomes "sky.xml", while "sky.v2" stays as it is.
  if (name.Length() != 0 && std::strchr(name.CStr(), '.')) return name;
  return String((std::string(name.CStr()) + ".xml").c_str());
}

}  // namespace

std::size_t TechniqueKeyHash::operator()(const TechniqueKey& key) const {
  const std::hash<String> hash;
  std::size_t h = hash(key.file);
  h = h * 31 + hash(key.vertexPrefix);
  return h * 31 + hash(key.fragmentPrefix);
}

TechniqueCache& TechniqueCache::Instance() {
  if (!g_cache) g_cache = new TechniqueCache();
  return *g_cache;
}

void TechniqueCache::Destroy() {
  if (!g_cache) return;
  // Holders outside the cache can keep a technique alive past Clear, so its passes are unloaded
  // first, while the map still reaches it.
  g_cache->ReleaseGpu();
  g_cache->Clear();
  delete g_cache;
  g_cache = nullptr;
}

std::shared_ptr<RenderTechnique> TechniqueCache::Find(const String& file, const String& vertexPrefix,
                                                      const String& fragmentPrefix) const {
  auto found = techniques_.find(TechniqueKey{FileName(file), vertexPrefix, fragmentPrefix});
  return found == techniques_.end() ? nullptr : found->second;
}

void TechniqueCache::Insert(const String& file, std::shared_ptr<RenderTechnique> technique) {
  techniques_[TechniqueKey{FileName(file), String(), String()}] = std::move(technique);
}

std::shared_ptr<RenderTechnique> TechniqueCache::Load(const String& name, const String& vertexPrefix,
                                                      const String& fragmentPrefix) {
  return LoadKey(TechniqueKey{FileName(name), vertexPrefix, fragmentPrefix}, false);
}

std::shared_ptr<RenderTechnique> TechniqueCache::LoadKey(const TechniqueKey& key, bool isFallback) {
  auto found = techniques_.find(key);
  if (found != techniques_.end()) return found->second;
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(key.file);
  if (!stream) return nullptr;
  auto technique = std::make_shared<RenderTechnique>();
  stream->Open();
  // SetStream takes the ownership, so a plain pointer is kept for the rewind after the move.
  IStream* raw = stream.get();
  technique->vertexPrefix = key.vertexPrefix;
  technique->fragmentPrefix = key.fragmentPrefix;
  technique->SetStream(std::move(stream));
  technique->name = key.file;
  raw->Seek(0);
  const bool ok = technique->Load();
  if (technique->source && technique->source->IsOpen()) technique->source->Close();
  if (ok) {
    // emplace leaves an existing entry alone: if the key was added while Load ran, that entry is
    // returned and this technique is dropped.
    auto inserted = techniques_.emplace(key, technique);
    return inserted.first->second;
  }
  // A failed technique is not cached, so the next request reads the file again. The fallback
  // never falls back on itself: a "pink_error" file without passes gives an empty handle.
  if (isFallback) return nullptr;
  const TechniqueKey fallback{FileName(String(kFallback)), String(), String()};
  if (fallback == key) return nullptr;
  // The fallback is stored under its own key, so all failing names share one technique.
  return LoadKey(fallback, true);
}

void TechniqueCache::ReleaseGpu() {
  if (techniques_.empty()) return;
  if (Driver* driver = Driver::Instance()) driver->Present();
  for (auto& entry : techniques_) {
    if (entry.second) entry.second->Unload();
  }
}

}  // namespace kiv::video
