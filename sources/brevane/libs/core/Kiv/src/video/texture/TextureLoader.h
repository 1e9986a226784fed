#pragma once
// The process-wide texture registry: textures are shared handles fetched by name.
//
// Names starting with "#checker", "#color" and "#mipmap" are generated; ".webp" images are decoded
// here; "sbsbin" names resolve to pre-baked variants; other names are texture files read through
// the stream registry by the driver's texture objects. A name returns the same texture until only
// the manager holds it. The manager also keeps texture memory under a budget and, with streaming
// on, loads progressive textures at preview size first and upgrades them with background jobs on
// the upload channel while they are drawn (Part of the driver's frame start).
//
// Texture fields used here: `fileBacked` is the evictable flag (the driver clears it for textures
// a technique names directly), `progressive`, `useFrame` (last use), `age` (priority), `skipCount`
// (skipped top levels), `size` (current) and `fileInfo.size` (full).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "stream/Stream.h"
#include "thread/Job.h"
#include "video/texture/Texture.h"

namespace kiv::video {

struct TextureLoadParams {
  std::uint8_t progressive = 0;
  std::int32_t minSkip = -1;       // top levels always skipped; -1: the manager's default skip
  std::int32_t initialLevel = -1;  // top levels skipped on the first load; -1: none (or preview size)
  std::uint8_t releaseStream = 0;  // drop the stream after loading
  std::int32_t extra = 0;          // handed to the driver's texture creation unchanged
};

struct TextureEntry {
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> preview;  // preview-size contents kept for idle downgrades
  std::int32_t jobLevel = -1;        // skip level of the background load in flight, -1 when none
  std::int32_t swapCount = 0;
  std::int32_t minSkip = 0;
};

// A background load of one texture at a skip level, run on the upload channel.
class TextureLoadJob : public thread::Job {
 public:
  TextureLoadJob(std::shared_ptr<TextureEntry> entry, String name, std::int32_t level);
  bool Execute() override;
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  std::shared_ptr<TextureEntry> entry;
  String name;
  std::int32_t level;
  std::shared_ptr<Texture> result;  // set by the job; read by the main thread once finished

 private:
  // Settings copied from the live texture when the job is made (the job never reads it).
  bool progressive_ = false, evictable_ = false;
  TextureSampling sampling_;
  std::atomic<bool> finished_{false};
};

class TextureLoader {
 public:
  using Clock = std::function<std::uint64_t()>;  // milliseconds
  static constexpr std::uint32_t kFreeAll = 0xFFFFFFFFu;
  static constexpr std::uint32_t kMaxJobs = 4;
  // A one-texel opaque white texture (drawing without a texture samples it).
  static constexpr const char* kWhiteTexture = "#color #FFFFFFFF 8";
  static constexpr std::uint32_t kMaxCandidates = 4;

  static TextureLoader& Instance();
  // Cancels every background load (waiting for one its lane is running), releases every entry and
  // deletes the manager.
  static void Destroy();

  // --- registry ------------------------------------------------------------------------------
  std::shared_ptr<Texture> GetTexture(const String& name);
  // Loads a texture from a stream the caller opened and registers it, replacing the name's entry.
  std::shared_ptr<Texture> LoadFromStream(const String& name, std::unique_ptr<IStream> stream);
  std::shared_ptr<Texture> LoadFromStream(const String& name, std::unique_ptr<IStream> stream,
                                          const TextureLoadParams& params);
  bool Exists(const String& name);
  // Records load parameters for a name (kept when the name already has some; never for "#...").
  void SetLoadParams(const String& name, const TextureLoadParams& params);
  // The caller gives up its handle; a registered texture nobody else holds is removed.
  void Release(std::shared_ptr<Texture>& handle);
  void ReleaseUnreferenced();
  // Unloads the GPU data of every evictable texture with a stream (entries stay) and cancels jobs.
  void UnloadAll();
  // Drops every entry (shutdown of the registry's contents; tests).
  void Clear();
  bool IsRegistered(const String& name) const { return table_.count(name) != 0; }
  std::shared_ptr<TextureEntry> FindEntry(const String& name) const;
  const std::vector<std::shared_ptr<TextureEntry>>& Entries() const { return entries_; }

  // --- budget and streaming ------------------------------------------------------------------
  // Start of every frame: starts background upgrades of drawn progressive textures.
  void StartAsyncLoads();
  // Start of every frame, after the frame state switched: swaps finished loads in and keeps the
  // memory under the budget.
  void FinishLoads();
  // Reduces idle large textures to their previews, then unloads others; answers the bytes freed.
  std::uint32_t FreeMemory(std::uint32_t bytes);
  void DropAllToPreview();
  void DropIdleToPreview();
  void CancelAllJobs();
  // Recomputes the used, pinned and floor figures.
  void ComputeMemory();
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  std::size_t JobCount() const { return jobs_.size(); }
  const std::vector<std::shared_ptr<TextureLoadJob>>& Jobs() const { return jobs_; }
  // The skip level that brings a size within the preview limit.
  std::int32_t PreviewSkip(std::uint32_t width, std::uint32_t height) const;

  // Settings.
  std::int32_t defaultSkip = 0;
  std::int32_t previewWidth = 64, previewHeight = 64;
  std::uint32_t budget = 0x08200000u;
  std::uint8_t defaultFilter = 1;
  std::uint32_t bytesPerSecondLimit = 0x600000u;
  std::uint32_t loadsPerSecondLimit = 5;
  std::uint8_t paused = 0;
  std::uint8_t streaming = 0;
  std::uint8_t releaseStreamDefault = 0;
  // Figures and counters.
  std::uint32_t usedBytes = 0, pinnedBytes = 0, floorBytes = 0;
  std::uint32_t bytesThisSecond = 0, loadsThisSecond = 0;
  std::uint64_t secondStart = 0;
  std::uint32_t jobStatistics = 0;  // background loads finished or cancelled
  // Calls of the frame hooks (the driver's tests count them).
  std::uint32_t startCalls = 0;
  std::uint32_t finishCalls = 0;

 private:
  TextureLoader();
  TextureLoadParams ParamsOf(const String& name) const;
  std::shared_ptr<Texture> Resolve(const String& name, const TextureLoadParams& params);
  std::shared_ptr<Texture> Generate(const String& name);
  std::shared_ptr<Texture> LoadTexture(const String& name, std::unique_ptr<IStream> stream,
                                       const TextureLoadParams& params);
  std::shared_ptr<Texture> LoadWebp(const String& name);
  void Register(const String& name, const std::shared_ptr<Texture>& texture, const TextureLoadParams& params);
  void RemoveEntry(const String& name);
  void CancelJobOf(const TextureEntry* entry);
  bool DropToPreview(TextureEntry& entry);
  void DropToPreviews(bool idleOnly);
  bool IsLarge(const Texture& texture) const;
  bool IsRecentlyUsed(const Texture& texture) const;

  std::map<String, TextureLoadParams, bool (*)(const String&, const String&)> params_;
  std::unordered_map<String, std::shared_ptr<TextureEntry>> table_;
  std::vector<std::shared_ptr<TextureEntry>> entries_;
  std::vector<std::shared_ptr<TextureLoadJob>> jobs_;
  std::vector<std::int32_t> jobIds_;
  Clock clock_;
};

// Decodes ".webp" images through libwebp into an RGBA container and registers them.
class WebpLoader {
 public:
  static std::shared_ptr<Texture> Load(const String& name);
};

}  // namespace kiv::video
