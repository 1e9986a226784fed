/*
 * Loads each named animation on first request and shares it from a map, where a null entry stands
 * for a name that failed.
 */
#include "scene/AnimationCache.h"

#include "stream/StreamManager.h"

namespace kiv::anim {

namespace {
AnimationCache*& Slot() {
  static AnimationCache* instance = nullptr;
  return instance;
}
}  // namespace

AnimationCache& AnimationCache::Instance() {
  AnimationCache*& instance = Slot();
  if (!instance) instance = new AnimationCache();
  return *instance;
}

void AnimationCache::Destroy() {
  AnimationCache*& instance = Slot();
  if (!instance) return;
  // Dropping the entries releases only the cache's references; animations still held elsewhere
  // live on.
  instance->Clear();
  delete instance;
  instance = nullptr;
}

std::shared_ptr<Animation> AnimationCache::Get(const String& name) {
  if (name.Length() == 0) return nullptr;
  // A remembered failure also returns here, as null, without touching the streams.
  if (auto found = entries_.find(name); found != entries_.end()) return found->second;
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  if (!stream || !stream->Open()) {
    entries_[name] = nullptr;
    return nullptr;
  }
  stream->Seek(0);
  auto animation = std::make_shared<Animation>(name);
  // Loading the keys at once exposes damage beyond the header now, while the failure can still be
  // recorded.
  const bool read = animation->ReadHeader(std::move(stream)) && animation->Load();
  IStream* source = animation->source.get();
  if (source && source->IsOpen()) source->Close();
  // A damaged file is remembered like a missing one (its reader has logged why).
  if (!read) animation.reset();
  entries_[name] = animation;
  return animation;
}

void AnimationCache::UnloadAll() {
  // Failed names have null entries, hence the test. Unloaded animations read their keys again when
  // next sampled.
  for (auto& [name, animation] : entries_) {
    if (animation) animation->Unload();
  }
}

void AnimationCache::Clear() { entries_.clear(); }

}  // namespace kiv::anim
