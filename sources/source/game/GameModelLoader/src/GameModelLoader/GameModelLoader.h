#pragma once
// The game's model loader, in front of the engine's. A prepared model (a name containing
// "_opt.kob", in any letter case) is not loaded directly: its Kob scene is read, the tags written
// into its node names are resolved (copies, references to other nodes, mirroring, merging), the
// scene is written again into memory and handed to the engine's loader. The result is also kept in
// the Documents folder under the model's plain name, with the stamp registries "src_opt.rrg" and
// "dst_opt.rrg", so an unchanged source is not prepared again on later starts. Every other name
// goes straight to the engine's loader.
//
// Preparation runs on the calling thread, or on a worker thread that serves queued requests by
// priority (smaller first); the worker's results are handed over on the main thread by Update.
//
// A prepared model is kept as a file only under a plain file name inside the Documents folder; a
// name that would reach elsewhere keeps its bytes in memory, like a failed write.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <vector>

#include "GameModelLoader/ContentStampRegistry.h"
#include "core/KivString.h"
#include "scene/ModelLoader.h"
#include "thread/Thread.h"

class KobScene;
namespace kiv {
class IStreamFactory;
class MemoryStream;
}  // namespace kiv

class GameModelLoader {
 public:
  static constexpr const char* kPreparedPattern = "_opt.kob";
  static constexpr const char* kKobExtension = "kob";
  static constexpr const char* kSourceRegistry = "src_opt.rrg";
  static constexpr const char* kCacheRegistry = "dst_opt.rrg";
  static constexpr std::uint32_t kPollMs = 100;

  // Told when a queued model is ready or has failed.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnModelReady(const kiv::String& name) = 0;
    virtual void OnModelFailed(const kiv::String& name) = 0;
  };

  // A prepared scene: kept as the file `fileName` in the Documents folder, or held in memory.
  struct CacheEntry {
    bool Usable() const { return (storedAsFile && !fileName.IsEmpty()) || !bytes.empty(); }

    kiv::String fileName;
    bool storedAsFile = false;
    std::vector<std::uint8_t> bytes;
  };

  // Waits for the worker's next result for at most the given milliseconds (the blocking load's
  // poll). The default waits on the loader's own signal; tests may count the polls.
  using PollWait = std::function<void(std::uint32_t ms)>;

  GameModelLoader();
  ~GameModelLoader();
  GameModelLoader(const GameModelLoader&) = delete;
  GameModelLoader& operator=(const GameModelLoader&) = delete;

  static GameModelLoader* Instance();

  static bool IsPreparedName(const kiv::String& name);
  // The text before the pattern followed by ".kob"; a name without the pattern is its own.
  static kiv::String PlainName(const kiv::String& name);

  kiv::scene::Model* LoadModel(const kiv::String& name, const kiv::scene::ModelLoadParams& params);
  void QueueModel(const kiv::String& name, std::int32_t priority, Listener* listener);
  // Hands over the worker's results; answers how many.
  std::uint32_t Update();
  CacheEntry* FindCached(const kiv::String& name);
  kiv::scene::Model* CreateFromEntry(const CacheEntry& entry, const kiv::scene::ModelLoadParams& params);
  CacheEntry& StoreResult(const kiv::String& name, kiv::MemoryStream* stream);
  static bool ProcessModel(const kiv::String& name, KobScene& scene);
  static void ResolveNameTags(KobScene& scene);
  void RemountCache();

  void SetPollWait(PollWait wait) { pollWait_ = std::move(wait); }
  // While paused, the worker takes no request (queued requests wait; results already made are
  // still delivered). Lets a caller queue a batch before any of it is served.
  void PauseWorker(bool paused);
  // Read by tests.
  const ContentStampRegistry& SourceRegistry() const { return sourceRegistry_; }
  const ContentStampRegistry& CacheRegistry() const { return cacheRegistry_; }
  bool IsPending(const kiv::String& name) const { return pending_.count(name) != 0; }
  // The queued requests' names and priorities, in queue order.
  std::vector<std::pair<kiv::String, std::int32_t>> QueuedRequests();

 private:
  struct Request {
    kiv::String name;
    std::int32_t priority = 0;
  };
  struct Result {
    kiv::String name;
    std::unique_ptr<kiv::MemoryStream> stream;
  };
  struct Pending {
    std::vector<Listener*> listeners;
    bool queued = false;
    std::int32_t priority = 0;
  };

  static void WorkerMain(void* loader);
  void RunWorker();
  // Reads, resolves and writes a prepared scene; null when it cannot be read.
  static std::unique_ptr<kiv::MemoryStream> Prepare(const kiv::String& name);
  static void Tell(Listener* listener, const kiv::String& name, bool usable);
  void DefaultPollWait(std::uint32_t ms);

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable delivered_;
  std::condition_variable resumed_;
  std::unique_ptr<kiv::Thread> worker_;
  std::vector<Request> queue_;
  std::vector<Result> results_;
  bool running_ = false;
  bool stopRequested_ = false;
  bool needsSorting_ = false;
  bool paused_ = false;

  // Main thread only.
  ContentStampRegistry sourceRegistry_;
  ContentStampRegistry cacheRegistry_;
  std::map<kiv::String, Pending> pending_;
  std::map<kiv::String, CacheEntry> loaded_;
  std::shared_ptr<kiv::IStreamFactory> kobMount_;
  std::shared_ptr<kiv::IStreamFactory> registryMount_;
  PollWait pollWait_;
};
