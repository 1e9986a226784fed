#pragma once
// kiv::scene::ModelLoader: the process-wide factory of model instances. Each model file is read once
// into shared model data cached by name; every request builds a new instance over the cached data,
// and the loader keeps the instances it handed out. On top of that sit the memory operations the
// application calls: a time-budgeted pass that uploads the GPU data of every live model during a
// loading screen, trimming of GPU data left idle for a number of driver frames, dropping every GPU
// resource, purging cache entries no instance uses, and clearing everything.
//
// A name whose load failed is remembered (an entry without data) and is not tried again until its
// entry goes: on Release of the last live model, Clear or Destroy.
//
// Main thread only; there is no lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "scene/ModelData.h"
#include "stream/Stream.h"

namespace kiv::scene {

class Model;

class ModelLoader {
 public:
  using Cache = std::unordered_map<String, std::shared_ptr<ModelData>>;
  // Wall-clock reading in whole milliseconds.
  using Clock = std::function<std::uint64_t()>;

  // The loader, created with the defaults on first use.
  static ModelLoader& Instance();
  // Releases the live models and the cache and frees the loader; the next Instance makes a new one.
  static void Destroy();
  // Milliseconds of the wall clock (microseconds / 1000).
  static std::uint64_t WallClockMs();

  ModelLoader();
  ~ModelLoader();
  ModelLoader(const ModelLoader&) = delete;
  ModelLoader& operator=(const ModelLoader&) = delete;

  // LoadModel with the plain parameters; the live list owns the model. Null on failure.
  Model* Load(const String& name);
  Model* LoadWithParams(const String& name, const ModelLoadParams& params);
  // A new instance over the cached data of the name, reading the file through the stream registry
  // when the name is not cached yet. Empty on failure.
  std::shared_ptr<Model> LoadModel(const String& name, const ModelLoadParams& params);
  // As LoadModel, but an uncached name is read from the given stream. The stream is taken only
  // when model data was read from it; otherwise (failure, or the name was cached) the caller keeps
  // it.
  Model* LoadFromStream(const String& name, std::unique_ptr<IStream>& stream, const ModelLoadParams& params);
  Model* LoadFromStream(const String& name, std::unique_ptr<IStream>&& stream, const ModelLoadParams& params);
  // Gives an instance back. A model the loader did not hand out changes nothing. The data's entry
  // goes with its last instance; the cache empties (failed entries too) with the last live model.
  void Release(Model* model);
  // Prepares the GPU data of the live models from cursor on, within budgetMs of wall-clock time
  // (0: no limit; at least one model per call). True when every live model has been prepared.
  bool Update(std::uint32_t& cursor, std::uint32_t budgetMs);
  // Every tenth call while trimEnabled: releases GPU data idle for trimAge frames, from live models
  // and then cached data, until amount of them gave something back.
  void TrimMemory(std::uint32_t amount);
  // Drops the GPU data of every live model and every cached data.
  void ReleaseGpu();
  // Removes the cache entries whose data no model uses; failed entries stay.
  void Purge();
  // Releases every live model and empties the cache; nothing at all while no model is live.
  void Clear();

  // Replaces the clock Update measures its budget with; null restores the wall clock.
  void SetClock(Clock clock);

  const Cache& GetCache() const { return cache_; }
  const std::vector<std::shared_ptr<Model>>& Live() const { return live_; }

  std::uint8_t trimEnabled = 0;
  std::uint32_t trimAge = 1000;     // minimum idle age, in driver frames, of GPU data that trimming drops
  std::int32_t trimCountdown = 10;  // TrimMemory works when this counts down to 0

 private:
  std::shared_ptr<ModelData> FindOrLoadData(const String& name, std::unique_ptr<IStream>* given,
                                            const ModelLoadParams& params);
  std::shared_ptr<ModelData> LoadData(const String& name, std::unique_ptr<IStream>& stream,
                                      const ModelLoadParams& params, bool given);
  std::shared_ptr<Model> Instantiate(const std::shared_ptr<ModelData>& data);
  std::uint64_t NowMs() const { return clock_ ? clock_() : WallClockMs(); }
  // Lets the driver finish the draw jobs it has queued before GPU objects go; nothing without one.
  static void PresentAndWait();

  Cache cache_;
  std::vector<std::shared_ptr<Model>> live_;
  Clock clock_;
};

}  // namespace kiv::scene
