#include "scene/ModelLoader.h"

#include <sys/time.h>

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "scene/Model.h"
#include "stream/StreamManager.h"
#include "video/Driver/Driver.h"

namespace kiv::scene {

namespace {

constexpr std::size_t kCacheBuckets = 16;
constexpr std::int32_t kTrimInterval = 10;

// A plain pointer: the loader is never destroyed by the exit handlers, where its models' GPU objects
// could outlive the driver; shutdown destroys it explicitly.
ModelLoader* g_loader = nullptr;

// The parameters of a load by name alone.
ModelLoadParams PlainParams() {
  ModelLoadParams params;
  params.geometryTag = 0;
  params.defaultTechnique = 1;
  params.loadTextures = 1;
  params.copies = 1;
  params.geometryFlag = 0;
  return params;
}

}  // namespace

ModelLoader& ModelLoader::Instance() {
  if (!g_loader) g_loader = new ModelLoader();
  return *g_loader;
}

void ModelLoader::Destroy() {
  ModelLoader* loader = g_loader;
  g_loader = nullptr;
  delete loader;
}

std::uint64_t ModelLoader::WallClockMs() {
  timeval now{};
  gettimeofday(&now, nullptr);
  const std::uint64_t micros =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_usec);
  return micros / 1000u;
}

ModelLoader::ModelLoader() : cache_(kCacheBuckets) { cache_.max_load_factor(1.0f); }

ModelLoader::~ModelLoader() {
  // Instances first: they point into the data the cache holds.
  live_.clear();
  cache_.clear();
}

void ModelLoader::SetClock(Clock clock) { clock_ = std::move(clock); }

void ModelLoader::PresentAndWait() {
  if (video::Driver* driver = video::Driver::Instance()) driver->Present();
}

Model* ModelLoader::Load(const String& name) { return LoadModel(name, PlainParams()).get(); }

Model* ModelLoader::LoadWithParams(const String& name, const ModelLoadParams& params) {
  return LoadModel(name, params).get();
}

std::shared_ptr<Model> ModelLoader::LoadModel(const String& name, const ModelLoadParams& params) {
  if (name.Length() == 0) {
    KIV_LOG(kLogInfo72, "ERROR: empty model name");
    return nullptr;
  }
  return Instantiate(FindOrLoadData(name, nullptr, params));
}

Model* ModelLoader::LoadFromStream(const String& name, std::unique_ptr<IStream>& stream,
                                   const ModelLoadParams& params) {
  if (name.Length() == 0) {
    KIV_LOG(kLogInfo72, "ERROR: empty model name");
    return nullptr;
  }
  if (!stream) {
    KIV_LOG(kLogError, "ERROR: invalid model stream for '%s'", name.CStr());
    return nullptr;
  }
  return Instantiate(FindOrLoadData(name, &stream, params)).get();
}

Model* ModelLoader::LoadFromStream(const String& name, std::unique_ptr<IStream>&& stream,
                                   const ModelLoadParams& params) {
  std::unique_ptr<IStream> held = std::move(stream);
  return LoadFromStream(name, held, params);
}

std::shared_ptr<Model> ModelLoader::Instantiate(const std::shared_ptr<ModelData>& data) {
  if (!data) return nullptr;
  // The model takes its share of the data through the data's own weak self-reference.
  auto model = std::make_shared<Model>(data->shared_from_this());
  live_.push_back(model);
  return model;
}

std::shared_ptr<ModelData> ModelLoader::FindOrLoadData(const String& name, std::unique_ptr<IStream>* given,
                                                       const ModelLoadParams& params) {
  // A failed name is cached without data and answered without touching the stream registry.
  if (auto found = cache_.find(name); found != cache_.end()) return found->second;
  if (given) return LoadData(name, *given, params, true);
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  return LoadData(name, stream, params, false);
}

std::shared_ptr<ModelData> ModelLoader::LoadData(const String& name, std::unique_ptr<IStream>& stream,
                                                 const ModelLoadParams& params, bool given) {
  if (!stream) {
    KIV_LOG(kLogError, "ERROR: cannot find stream '%s'", name.CStr());
    cache_[name] = nullptr;
    return nullptr;
  }
  auto data = std::make_shared<ModelData>(name);
  data->params = params;
  const bool loaded = data->SetStream(std::move(stream)) && data->Load();
  if (loaded) {
    cache_[name] = data;
  } else {
    KIV_LOG(kLogError, "ERROR: could not init or load model");
    cache_[name] = nullptr;
  }
  if (data->source && data->source->IsOpen()) data->source->Close();
  if (loaded) return data;
  // A stream the caller handed in goes back to the caller when nothing could be read from it.
  if (given) stream = std::move(data->source);
  return nullptr;
}

void ModelLoader::Release(Model* model) {
  if (!model) return;
  const std::shared_ptr<ModelData> data = model->data;
  // Our entries go to the end in order; they are moved out before they are dropped, so no model
  // destructor runs while the live list is being rearranged.
  const auto first = std::stable_partition(live_.begin(), live_.end(),
                                           [model](const std::shared_ptr<Model>& live) { return live.get() != model; });
  if (first == live_.end()) return;  // not one of ours
  std::vector<std::shared_ptr<Model>> released(std::make_move_iterator(first), std::make_move_iterator(live_.end()));
  live_.erase(first, live_.end());
  released.clear();  // model may be gone from here on

  if (data && data.use_count() == 2) {
    // Owned by the cache and by us alone: its last instance went.
    if (auto entry = cache_.find(data->name); entry != cache_.end() && entry->second == data) cache_.erase(entry);
  }
  if (live_.empty() && !cache_.empty()) {
    PresentAndWait();
    cache_.clear();
  }
}

void ModelLoader::Clear() {
  if (live_.empty()) return;
  PresentAndWait();
  // Moved out first so that destructors see a consistent, empty live list.
  std::vector<std::shared_ptr<Model>> released = std::move(live_);
  live_.clear();
  released.clear();
  if (!cache_.empty()) {
    PresentAndWait();
    cache_.clear();
  }
}

bool ModelLoader::Update(std::uint32_t& cursor, std::uint32_t budgetMs) {
  if (cursor >= live_.size()) return true;
  if (cursor == 0) {
    // Masks are rebuilt from the current materials: all reset first, then all refreshed, so
    // sub-meshes shared by several models end with the union of what their materials ask for.
    for (const auto& model : live_) model->ResetAttributeMasks();
    for (const auto& model : live_) model->RefreshAttributeMasks();
  }
  const std::uint64_t start = NowMs();
  const std::size_t count = live_.size();
  do {
    live_[cursor]->PrepareGpu();
    ++cursor;
  } while (cursor < count && (budgetMs == 0 || NowMs() - start < budgetMs));
  return cursor >= live_.size();
}

void ModelLoader::TrimMemory(std::uint32_t amount) {
  if (!trimEnabled) return;
  if (--trimCountdown > 0) return;
  trimCountdown = kTrimInterval;

  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    if (live_[i]->Trim(trimAge)) ++sum;
    if (sum >= amount) break;  // the first model is always trimmed
  }
  for (auto& [name, data] : cache_) {
    if (sum >= amount) break;
    if (data && data->Trim(trimAge)) ++sum;
  }
}

void ModelLoader::ReleaseGpu() {
  if (live_.empty() || cache_.empty()) return;
  PresentAndWait();
  for (const auto& model : live_) model->ReleaseGpu();
  for (auto& [name, data] : cache_) {
    if (data) data->ReleaseGpu();
  }
}

void ModelLoader::Purge() {
  for (auto entry = cache_.begin(); entry != cache_.end();) {
    if (entry->second && entry->second.use_count() == 1) {
      entry = cache_.erase(entry);
    } else {
      ++entry;
    }
  }
}

}  // namespace kiv::scene
