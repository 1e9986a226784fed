/*
 * Finds, generates, loads and streams textures by name and keeps them under a memory budget. A
 * request goes through GetTexture to Resolve, which generates pixels, repacks a WebP image or
 * opens a stream, and the result is registered in table_ and entries_, which share the same entry
 * objects. For streamed textures, StartAsyncLoads queues jobs that build a separate texture, and
 * FinishLoads swaps the finished contents into the live one, so handles already given out stay
 * valid. FinishLoads then recounts memory and, when over budget, drops idle large textures to
 * small previews or unloads them.
 */
#include "video/texture/TextureLoader.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <webp/decode.h>

#include "core/Log.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "thread/Thread.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/texture/Texture.h"

namespace kiv::video {

namespace {

// Made by the first Instance call and owned here until Destroy deletes it.
TextureLoader* g_loader = nullptr;

// One colour per mip level. The largest generated side, 4096, has 13 levels (4096 down to 1), so
// no colour repeats within one texture.
constexpr std::uint32_t kMipColours[13] = {0xFF00FF00, 0xFF00FFC0, 0xFF00D4FF, 0xFF006AFF, 0xFF0000FF,
                                           0xFF8000FF, 0xFFFF00FF, 0xFFFF0080, 0xFFFF0000, 0xFF800000,
                                           0xFF800040, 0xFF800080, 0xFF400080};
// Largest generated texture side: keeps a bad name from asking for gigabytes.
constexpr int kMaxGeneratedSide = 4096;

// A strict ordering that ignores case, so names differing only in case are one key in the
// parameter map.
bool LessNoCase(const String& a, const String& b) { return ::strcasecmp(a.CStr(), b.CStr()) < 0; }

// A text shorter than the prefix does not match, because its terminator differs from the prefix
// character at that place.
bool StartsWithNoCase(const char* text, const char* prefix) {
  return ::strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Names whose contents the manager generates instead of reading a file.
bool IsGeneratedName(const char* text) {
  return StartsWithNoCase(text, "#checker") || StartsWithNoCase(text, "#mipmap") || StartsWithNoCase(text, "#color");
}

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1. v must not exceed 2^31,
// or p would shift to 0 and the loop would not end; the callers cap the side at kMaxGeneratedSide
// first.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
  std::uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The returned stream still has to be opened by the caller, and it is null when the name cannot be
// resolved.
std::unique_ptr<IStream> OpenByName(const String& name) {
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  return stream;
}

bool RegistryHas(const String& name) {
  StreamManager& streams = StreamManager::Instance();
  return streams.Exists(name) || streams.ExistsAny(name);
}

// Pixels are 32-bit values stored little-endian: red in bits 0-7.
void Fill(std::vector<std::uint8_t>& pixels, std::size_t count, std::uint32_t value) {
  // Resizing on each call lets one buffer serve the shrinking levels of a mip chain. The value
  // 0xFF00FF00 is stored as the bytes 00 FF 00 FF, which is opaque green.
  pixels.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    pixels[i * 4 + 0] = static_cast<std::uint8_t>(value);
    pixels[i * 4 + 1] = static_cast<std::uint8_t>(value >> 8);
    pixels[i * 4 + 2] = static_cast<std::uint8_t>(value >> 16);
    pixels[i * 4 + 3] = static_cast<std::uint8_t>(value >> 24);
  }
}

// Creates storage for a square texture without filling it; the callers upload the pixels
// afterwards. Returns null when there is no driver or creation fails.
std::shared_ptr<Texture> MakeTexture(const char* name, std::uint32_t side) {
  Driver* driver = Driver::Instance();
  if (!driver) return nullptr;
  std::shared_ptr<Texture> texture = driver->CreateTexture();
  if (!texture || !texture->Create(String(name), String("8888"), side, side)) return nullptr;
  return texture;
}

// Writes byte by byte, so the result does not depend on the byte order of the machine.
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Background job

TextureLoadJob::TextureLoadJob(std::shared_ptr<TextureEntry> e, String n, std::int32_t l)
    : entry(std::move(e)), name(std::move(n)), level(l) {
  // The flags are copied while the job is being made, so Execute works from its own copies and
  // does not read the live texture, which may be swapped or unloaded in the meantime.
  if (const Texture* live = entry ? entry->texture.get() : nullptr) {
    progressive_ = live->progressive;
    evictable_ = live->fileBacked;
    sampling_ = live->sampling;
  }
}

// Loads the file into a fresh texture and leaves the entry alone; FinishLoads does the swap. The
// return value is true even when loading failed, so a null result is the only sign of failure.
bool TextureLoadJob::Execute() {
  std::unique_ptr<IStream> stream = OpenByName(name);
  Driver* driver = Driver::Instance();
  std::shared_ptr<Texture> texture = (stream && driver) ? driver->CreateTexture() : nullptr;
  if (texture) {
    texture->name = name;
    IStream* raw = stream.get();
    raw->Open();
    if (texture->AttachSource(std::move(stream))) {
      // The skip has to be set before Load. A texture that is not progressive is read from level 0
      // whatever level was asked for.
      texture->skipCount = progressive_ ? static_cast<std::uint32_t>(std::max(level, 0)) : 0;
      texture->progressive = progressive_;
      texture->fileBacked = evictable_;
      texture->sampling = sampling_;
      if (texture->Load()) {
        result = texture;
        thread::Sleep(1);
      }
    }
    // Runs after success and failure alike, so a finished job does not keep its file open.
    if (texture->source && texture->source->IsOpen()) texture->source->Close();
  }
  // This must stay the last write: the release order publishes result to a thread that sees the
  // flag with an acquire read. It is also set on failure, since FinishLoads would otherwise wait
  // at this job for good.
  finished_.store(true, std::memory_order_release);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Registry

TextureLoader::TextureLoader() : params_(LessNoCase) {
  // A steady clock keeps changes of the system time from stretching or cutting the one-second
  // window in StartAsyncLoads.
  clock_ = [] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
}

// A call after Destroy makes a new, empty loader.
TextureLoader& TextureLoader::Instance() {
  if (!g_loader) g_loader = new TextureLoader();
  return *g_loader;
}

void TextureLoader::Destroy() {
  if (!g_loader) return;
  // A cancel takes queued loads off their lane but does not interrupt one being run, and that one
  // still reads through the stream registry and makes its texture with the driver: wait for it, so
  // that whoever tears those down after the manager never has them freed under a load.
  const std::vector<std::int32_t> posted = g_loader->jobIds_;
  // This empties jobIds_, which is why the ids were copied beforehand for the wait below.
  g_loader->CancelAllJobs();
  if (thread::JobManager* manager = thread::JobManager::Instance()) {
    for (std::int32_t id : posted) manager->Wait(id);
  }
  g_loader->Clear();
  delete g_loader;
  g_loader = nullptr;
}

// Jobs are cancelled first because CancelAllJobs still writes to the entries. The stored load
// parameters are forgotten too.
void TextureLoader::Clear() {
  CancelAllJobs();
  table_.clear();
  entries_.clear();
  params_.clear();
}

// Parameters stored for a name replace the defaults as a whole. Without them, the loader's current
// settings are read at the time of the call, so a later change of streaming affects later loads.
TextureLoadParams TextureLoader::ParamsOf(const String& name) const {
  auto found = params_.find(name);
  if (found != params_.end()) return found->second;
  TextureLoadParams params;
  params.progressive = streaming;
  params.releaseStream = releaseStreamDefault;
  return params;
}

std::shared_ptr<TextureEntry> TextureLoader::FindEntry(const String& name) const {
  auto found = table_.find(name);
  return found == table_.end() ? nullptr : found->second;
}

// An entry whose texture is no longer loaded counts as missing: it is removed and the name is
// resolved anew, which gives a new texture object. Returns null for an empty name or a failed
// load.
std::shared_ptr<Texture> TextureLoader::GetTexture(const String& name) {
  if (name.Length() == 0) return nullptr;
  const TextureLoadParams params = ParamsOf(name);
  if (auto entry = FindEntry(name)) {
    if (entry->texture && entry->texture->loaded) return entry->texture;
    RemoveEntry(name);
  }
  return Resolve(name, params);
}

// Picks the source by the form of the name: generated prefix, sbsbin, webp, then any other file.
// Each path registers the texture under the requested name, the plain webp path doing so inside
// LoadFromStream.
std::shared_ptr<Texture> TextureLoader::Resolve(const String& name, const TextureLoadParams& params) {
  const char* text = name.CStr();
  if (IsGeneratedName(text)) {
    std::shared_ptr<Texture> texture = Generate(name);
    if (texture) Register(name, texture, params);
    return texture;
  }
  const std::string whole = text;
  const std::size_t dot = whole.rfind('.');
  const std::string base = dot == std::string::npos ? whole : whole.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : whole.substr(dot + 1);
  if (StartsWithNoCase(extension.c_str(), "sbsbin")) {
    // A pre-baked procedural texture: the output index follows the last '#'.
    const std::size_t hash = whole.rfind('#');
    // For "rock.sbsbin#2" the base is "rock" and the index 2, so the files tried are "rock_2.pvr"
    // and then "rock_2.webp". Without a '#' the index is -1 and the names are "rock.pvr" and
    // "rock.webp".
    const int index = hash == std::string::npos ? -1 : std::atoi(whole.c_str() + hash + 1);
    auto variant = [&](const char* ext) {
      char buffer[1024];
      if (index >= 0) {
        std::snprintf(buffer, sizeof(buffer), "%s_%d.%s", base.c_str(), index, ext);
      } else {
        std::snprintf(buffer, sizeof(buffer), "%s.%s", base.c_str(), ext);
      }
      return String(buffer);
    };
    const String pvr = variant("pvr");
    std::shared_ptr<Texture> texture;
    // The pvr file wins whenever it exists. If it exists but cannot be loaded, the webp variant is
    // not tried and the request fails.
    if (RegistryHas(pvr)) {
      if (std::unique_ptr<IStream> stream = OpenByName(pvr)) texture = LoadTexture(name, std::move(stream), params);
    } else {
      texture = LoadWebp(variant("webp"));
    }
    if (texture) Register(name, texture, params);
    return texture;
  }
  // No Register call is needed here, because WebpLoader goes through LoadFromStream, which
  // registers the name itself.
  if (StartsWithNoCase(extension.c_str(), "webp")) return LoadWebp(name);
  std::unique_ptr<IStream> stream = OpenByName(name);
  if (!stream) return nullptr;
  std::shared_ptr<Texture> texture = LoadTexture(name, std::move(stream), params);
  if (texture) Register(name, texture, params);
  return texture;
}

std::shared_ptr<Texture> TextureLoader::Generate(const String& name) {
  const char* text = name.CStr();
  char label[64];
  std::vector<std::uint8_t> pixels;
  if (StartsWithNoCase(text, "#checker")) {
    int side = 32, square = 16;
    // Both numbers are needed: "#checker 64" matches only one, so side and square both return to
    // 32 and 16.
    if (std::sscanf(text + 8, "%d %d", &side, &square) != 2) {
      side = 32;
      square = 16;
    }
    // A square of 0 would divide by zero; a negative or huge side would ask for wrapped or
    // gigabyte-sized storage.
    if (side <= 0 || side > kMaxGeneratedSide || square <= 0 || square > kMaxGeneratedSide) {
      KIV_LOG(kLogError, "Cannot generate texture '%s': size %d or square %d out of range", text, side, square);
      return nullptr;
    }
    std::snprintf(label, sizeof(label), "#checker %d %d", side, square);
    const auto n = static_cast<std::size_t>(side);
    pixels.assign(n * n * 4, 0);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const bool a = x % (2 * square) < square;
        const bool b = y % (2 * square) < square;
        // A pixel is white where exactly one of the two tests holds. With side 32 and square 16,
        // pixel (0,0) passes both and keeps its four zero bytes, while (16,0) passes only the row
        // test and becomes white.
        if (a != b) std::memset(&pixels[(static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)) * 4], 0xFF, 4);
      }
    }
    auto texture = MakeTexture(label, static_cast<std::uint32_t>(side));
    if (texture) texture->UploadLevel(0, pixels.data());
    return texture;
  }
  if (StartsWithNoCase(text, "#color")) {
    unsigned colour = 0xFFFFFFFFu;
    int side = 8;
    // As with the checker, one missing number resets both. "#color #ff0000ff 5" gives opaque red,
    // with the side rounded up to 8.
    if (std::sscanf(text + 6, " #%x %d", &colour, &side) != 2) {
      colour = 0xFFFFFFFFu;
      side = 8;
    }
    if (side > kMaxGeneratedSide) {
      KIV_LOG(kLogError, "Cannot generate texture '%s': size %d out of range", text, side);
      return nullptr;
    }
    // A zero or negative side becomes 1 before the cast, which would otherwise turn it into a huge
    // unsigned value.
    const std::uint32_t rounded = NextPowerOfTwo(static_cast<std::uint32_t>(std::max(side, 1)));
    std::snprintf(label, sizeof(label), "#color #%x %u", colour, rounded);
    Fill(pixels, static_cast<std::size_t>(rounded) * rounded, colour);
    auto texture = MakeTexture(label, rounded);
    if (texture) texture->UploadLevel(0, pixels.data());
    return texture;
  }
  int side = 128;
  if (std::sscanf(text + 7, "%d", &side) != 1) side = 128;
  if (side > kMaxGeneratedSide) {
    KIV_LOG(kLogError, "Cannot generate texture '%s': size %d out of range", text, side);
    return nullptr;
  }
  const std::uint32_t rounded = NextPowerOfTwo(static_cast<std::uint32_t>(std::max(side, 1)));
  std::snprintf(label, sizeof(label), "#mipmap %u", rounded);
  auto texture = MakeTexture(label, rounded);
  if (!texture) return nullptr;
  std::uint32_t level = 0;
  // Uploads every level down to 1 x 1. A side of 128 gives levels 0 to 7. The test stands after
  // the upload so that the last level is filled too.
  for (std::uint32_t s = rounded;; s >>= 1, ++level) {
    Fill(pixels, static_cast<std::size_t>(s) * s, kMipColours[level % 13]);
    texture->UploadLevel(level, pixels.data());
    if (s == 1) break;
  }
  return texture;
}

// Counts the halvings until both sides fit the preview limits. With limits of 64 x 64, a 1024 x
// 256 image passes through 512 x 128, 256 x 64 and 128 x 32 to 64 x 16, which gives 4. Sides stop
// at 1, so limits below 1 could never be met; the break at 32 ends the loop then.
std::int32_t TextureLoader::PreviewSkip(std::uint32_t width, std::uint32_t height) const {
  std::int32_t skip = 0;
  std::int64_t w = width, h = height;
  while (w > previewWidth || h > previewHeight) {
    w = w > 3 ? w / 2 : 1;
    h = h > 3 ? h / 2 : 1;
    ++skip;
    if (skip > 31) break;
  }
  return skip;
}

// Loads on the caller's thread and does not register the result; the callers do that. Returns null
// when the driver, the stream, the attachment or the load fails.
std::shared_ptr<Texture> TextureLoader::LoadTexture(const String& name, std::unique_ptr<IStream> stream,
                                                    const TextureLoadParams& params) {
  Driver* driver = Driver::Instance();
  std::shared_ptr<Texture> texture = driver ? driver->CreateTexture() : nullptr;
  if (!texture || !stream) return nullptr;
  texture->name = name;
  stream->Open();
  if (!texture->AttachSource(std::move(stream))) return nullptr;
  std::int32_t skip = 0;
  const std::int32_t minSkip = params.minSkip < 0 ? defaultSkip : params.minSkip;
  const std::int32_t initial = params.initialLevel;
  const bool progressive = streaming && params.progressive;
  // The skip can only be chosen when the source gives its size. maxLevel counts the halvings of
  // the larger side down to 1: 10 for 1024, 9 for 1000.
  if (texture->HasSizeInfo()) {
    std::int32_t maxLevel = 0;
    for (std::uint32_t side = std::max(texture->fileInfo.size.width, texture->fileInfo.size.height); side > 1;
         side >>= 1)
      ++maxLevel;
    // A fixed texture starts at the asked level, held between 0 and maxLevel, but never below
    // minSkip. A progressive one without an initial level starts at preview size, and
    // StartAsyncLoads later brings it to the entry's minSkip.
    if (!progressive) {
      skip = std::max(minSkip, std::min(maxLevel, std::max(initial, 0)));
    } else if (initial < 0) {
      skip = PreviewSkip(texture->fileInfo.size.width, texture->fileInfo.size.height);
    } else {
      skip = std::max(minSkip, std::min(maxLevel, initial));
    }
  }
  texture->skipCount = static_cast<std::uint32_t>(std::max(skip, 0));
  if (!params.progressive) texture->dropStreamAfterLoad = params.releaseStream;
  if (!texture->Load()) return nullptr;
  texture->progressive = params.progressive;
  // The skip served this one load only; a texture that is not streamed does not keep it.
  if (!texture->progressive) texture->skipCount = 0;
  // Marks the texture as used in this frame, so the budget code treats it as recently used and
  // does not pick it for reduction straight away.
  if (initial >= 0) texture->useFrame = Driver::CurrentFrameNumber();
  ComputeMemory();
  const std::uint64_t size = texture->GetMemorySize();
  // The new texture is not registered yet, so usedBytes does not contain it and its size is added
  // here. Being over budget starts a release of unreferenced entries and at most a log line; the
  // load still succeeds.
  if (usedBytes + size > budget) {
    ReleaseUnreferenced();
    ComputeMemory();
    if (usedBytes + size > budget) {
      KIV_LOG(kLogInfo, "Textures are over budget!!! Used: %4.2fMB, budget: %4.2fMB",
              static_cast<double>(usedBytes + size) / 1048576.0, static_cast<double>(budget) / 1048576.0);
    }
  }
  // A kept source is closed but stays attached, since StartAsyncLoads and FreeMemory pass over
  // textures without one. A released source therefore also takes the texture out of streaming and
  // unloading.
  if (!params.releaseStream && texture->source && texture->source->IsOpen()) texture->source->Close();
  if (params.releaseStream && texture->source) {
    if (texture->source->IsOpen()) texture->source->Close();
    texture->source.reset();
  }
  return texture;
}

// Replaces an existing entry of that name, cancelling its job. The same entry object goes into
// both containers, which must keep equal sizes; LoadFromStream checks this.
void TextureLoader::Register(const String& name, const std::shared_ptr<Texture>& texture,
                             const TextureLoadParams& params) {
  RemoveEntry(name);
  auto entry = std::make_shared<TextureEntry>();
  entry->texture = texture;
  entry->jobLevel = -1;
  entry->minSkip = params.minSkip < 0 ? defaultSkip : params.minSkip;
  table_[name] = entry;
  entries_.push_back(std::move(entry));
}

void TextureLoader::RemoveEntry(const String& name) {
  auto found = table_.find(name);
  if (found == table_.end()) return;
  const TextureEntry* entry = found->second.get();
  CancelJobOf(entry);
  // The table is erased last, because its pointer keeps the entry alive while entries_ is searched
  // for it.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [entry](const std::shared_ptr<TextureEntry>& e) { return e.get() == entry; }),
                 entries_.end());
  table_.erase(found);
}

std::shared_ptr<Texture> TextureLoader::LoadFromStream(const String& name, std::unique_ptr<IStream> stream) {
  return LoadFromStream(name, std::move(stream), ParamsOf(name));
}

std::shared_ptr<Texture> TextureLoader::LoadFromStream(const String& name, std::unique_ptr<IStream> stream,
                                                       const TextureLoadParams& params) {
  if (name.Length() == 0 || !stream) return nullptr;
  // The old entry goes before the new load starts, so after a failed load the name is no longer
  // registered.
  RemoveEntry(name);
  if (entries_.size() != table_.size()) {
    KIV_LOG(kLogError, "TextureLoader is in an incosistent state (%d != %d)", static_cast<int>(entries_.size()),
            static_cast<int>(table_.size()));
  }
  std::shared_ptr<Texture> texture = LoadTexture(name, std::move(stream), params);
  if (texture) Register(name, texture, params);
  return texture;
}

std::shared_ptr<Texture> TextureLoader::LoadWebp(const String& name) { return WebpLoader::Load(name); }

// Loads nothing. For generated names only the prefix is tested, so a true result does not promise
// that the numbers behind it are accepted.
bool TextureLoader::Exists(const String& name) {
  if (name.Length() == 0) return false;
  if (IsRegistered(name)) return true;
  return IsGeneratedName(name.CStr()) || RegistryHas(name);
}

void TextureLoader::SetLoadParams(const String& name, const TextureLoadParams& params) {
  if (name.Length() == 0 || name.CStr()[0] == '#') return;
  // emplace keeps what is already there: the first parameters set for a name stay until Clear.
  params_.emplace(name, params);
}

void TextureLoader::Release(std::shared_ptr<Texture>& handle) {
  if (!handle) return;
  // The entries are found by what they hold, not by the texture's own name: a request may have
  // made the entry under another name ("#checker" names "#checker 32 16"), and one texture may
  // stand under two names (a pre-baked variant and the file it fell back to).
  std::vector<String> names;
  for (const auto& [name, entry] : table_) {
    if (entry->texture == handle) names.push_back(name);
  }
  // A weak pointer lets the count be read without adding an owner, and the caller's handle is
  // dropped first so that it does not count either.
  const std::weak_ptr<Texture> texture = handle;
  handle.reset();
  // Each entry holds one reference. With two names, a count of 2 means that only the table holds
  // the texture and both entries go; a count of 3 means somebody still uses it.
  if (names.empty() || texture.use_count() != static_cast<long>(names.size())) return;
  for (const String& name : names) RemoveEntry(name);
}

// A count of 1 means that only the entry holds the texture. Names are gathered first because
// RemoveEntry erases from table_, which would invalidate the loop over it.
void TextureLoader::ReleaseUnreferenced() {
  std::vector<String> names;
  for (const auto& [name, entry] : table_) {
    if (!entry->texture || entry->texture.use_count() == 1) names.push_back(name);
  }
  for (const String& name : names) RemoveEntry(name);
}

// Entries stay registered. Textures without a source are left loaded, as their contents could not
// be read again.
void TextureLoader::UnloadAll() {
  if (Driver* driver = Driver::Instance()) driver->Present();
  for (const auto& entry : entries_) {
    Texture* texture = entry->texture.get();
    if (texture && texture->fileBacked && texture->source) {
      texture->Unload();
      entry->preview.reset();
    }
  }
  CancelAllJobs();
}

// ---------------------------------------------------------------------------------------------
// Budget and streaming

bool TextureLoader::IsLarge(const Texture& texture) const {
  return static_cast<std::int64_t>(texture.size.width) > previewWidth ||
         static_cast<std::int64_t>(texture.size.height) > previewHeight;
}

// A texture used in frame 10 counts as recent in frames 10 and 11 but not in 12. The sum is made
// in 64 bits so that it cannot wrap.
bool TextureLoader::IsRecentlyUsed(const Texture& texture) const {
  return static_cast<std::uint64_t>(Driver::CurrentFrameNumber()) < static_cast<std::uint64_t>(texture.useFrame) + 2;
}

void TextureLoader::ComputeMemory() {
  std::uint64_t used = 0, pinned = 0, floor = 0;
  for (const auto& entry : entries_) {
    const Texture* texture = entry->texture.get();
    if (!texture) continue;
    const std::uint64_t size = texture->GetMemorySize();
    used += size;
    const bool large = IsLarge(*texture);
    // Pinned memory is what streaming cannot reduce at the moment. The floor below counts small
    // textures in full, but large ones only by the preview they already hold.
    if (IsRecentlyUsed(*texture) || !texture->fileBacked || !texture->source || !large) pinned += size;
    if (large) {
      floor += entry->preview ? entry->preview->GetMemorySize() : 0;
    } else {
      floor += size;
    }
  }
  // The sums are made in 64 bits and capped, so a total above 32 bits reads as the maximum and
  // does not wrap to a small number.
  auto clamp = [](std::uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); };
  usedBytes = clamp(used);
  pinnedBytes = clamp(pinned);
  floorBytes = clamp(floor);
}

// jobs_ and jobIds_ run in parallel, so both lose the same index. Stopping at the first match is
// enough, because StartAsyncLoads cancels an entry's job before it posts another. jobLevel is left
// for the caller.
void TextureLoader::CancelJobOf(const TextureEntry* entry) {
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    if (jobs_[i]->entry.get() != entry) continue;
    if (thread::JobManager* manager = thread::JobManager::Instance()) manager->Cancel(jobIds_[i]);
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
    jobIds_.erase(jobIds_.begin() + static_cast<std::ptrdiff_t>(i));
    ++jobStatistics;
    return;
  }
}

void TextureLoader::CancelAllJobs() {
  thread::JobManager* manager = thread::JobManager::Instance();
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    if (manager) manager->Cancel(jobIds_[i]);
    // Clears the mark of a pending level; otherwise StartAsyncLoads would take the cancelled load
    // as still under way and skip the entry.
    jobs_[i]->entry->jobLevel = -1;
  }
  jobs_.clear();
  jobIds_.clear();
}

// Queues loads for recently used progressive textures whose current skip differs from the entry's
// minSkip, within limits on jobs, loads and bytes per second.
void TextureLoader::StartAsyncLoads() {
  ++startCalls;
  if (paused || !streaming) return;
  const std::uint64_t now = clock_();
  if (now - secondStart > 1000) {
    bytesThisSecond = 0;
    loadsThisSecond = 0;
    secondStart = now;
  }
  if (jobs_.size() > 3) return;
  struct Candidate {
    std::shared_ptr<TextureEntry> entry;
    std::int32_t level;
  };
  std::vector<Candidate> candidates;
  for (const auto& entry : entries_) {
    Texture* texture = entry->texture.get();
    if (!texture || !texture->fileBacked || !texture->source || !texture->progressive || !texture->HasSizeInfo() ||
        !texture->loaded) {
      continue;
    }
    if (entry->texture.use_count() == 1) {
      // Nobody draws it any more: give its memory back and leave the rest for the next frame.
      texture->Unload();
      break;
    }
    if (!IsRecentlyUsed(*texture)) continue;
    // Nothing to do when the texture already stands at the wanted level or a job for that level
    // was posted.
    if (entry->minSkip == static_cast<std::int32_t>(texture->skipCount) || entry->minSkip == entry->jobLevel) continue;
    // Keeps the list ordered by rising age, with equal ages in entry order. When it is full, the
    // candidate with the highest age falls out.
    auto place = std::find_if(candidates.begin(), candidates.end(),
                              [&](const Candidate& c) { return c.entry->texture->age > texture->age; });
    if (place != candidates.end()) {
      candidates.insert(place, Candidate{entry, entry->minSkip});
      if (candidates.size() > kMaxCandidates) candidates.resize(kMaxCandidates);
    } else if (candidates.size() < kMaxCandidates) {
      candidates.push_back(Candidate{entry, entry->minSkip});
    }
  }
  for (const Candidate& candidate : candidates) {
    if (jobs_.size() >= kMaxJobs) break;
    const std::uint64_t size =
        candidate.entry->texture->GetMemorySizeAt(static_cast<std::uint32_t>(std::max(candidate.level, 0)));
    // The first load of a window passes whatever its size when nothing is queued, since a texture
    // larger than the byte limit could otherwise never load. The load test is strict: with a limit
    // of 5, two finished and one queued give 4 and pass, while two and two give 5 and wait.
    const bool bytesAllowed = (loadsThisSecond == 0 && jobs_.empty()) || bytesThisSecond + size < bytesPerSecondLimit;
    const bool loadsAllowed = static_cast<std::uint64_t>(loadsThisSecond) + jobs_.size() + 1 < loadsPerSecondLimit;
    // Goes on to the next candidate instead of stopping, as a smaller one may still fit the byte
    // limit.
    if (!bytesAllowed || !loadsAllowed) continue;
    CancelJobOf(candidate.entry.get());
    auto job = std::make_shared<TextureLoadJob>(candidate.entry, candidate.entry->texture->name, candidate.level);
    std::int32_t id = 0;
    if (thread::JobManager* manager = thread::JobManager::Instance()) {
      id = manager->Post(job, thread::kChannelUpload);
    } else {
      job->Execute();  // no job system: the caller's thread is the lane
    }
    jobs_.push_back(job);
    jobIds_.push_back(id);
    candidate.entry->jobLevel = candidate.level;
  }
}

void TextureLoader::FinishLoads() {
  ++finishCalls;
  if (!streaming) return;
  // Jobs are taken strictly from the front, so a finished job waits behind an unfinished one.
  while (!jobs_.empty() && jobs_.front()->Finished()) {
    // This local pointer keeps the job, and through it the entry, alive after the job leaves the
    // list.
    std::shared_ptr<TextureLoadJob> job = jobs_.front();
    jobs_.erase(jobs_.begin());
    jobIds_.erase(jobIds_.begin());
    ++jobStatistics;
    TextureEntry& entry = *job->entry;
    // A failed load leaves jobLevel at its level, so StartAsyncLoads does not request that same
    // level again every frame.
    if (!job->result || !entry.texture) continue;
    entry.jobLevel = -1;
    ++entry.swapCount;
    Texture& live = *entry.texture;
    live.Swap(*job->result);
    live.useFrame = Driver::CurrentFrameNumber();
    // After the swap the job's texture holds the former contents. If they are of preview size they
    // are kept, so a later drop needs no file access.
    if (!IsLarge(*job->result)) entry.preview = job->result;
    bytesThisSecond += live.GetMemorySize();
    ++loadsThisSecond;
    ++FrameStats::Counter(FrameStats::kTextureLoads);
  }
  ComputeMemory();
  if (usedBytes > budget) {
    FreeMemory(usedBytes - budget);
    if (usedBytes > budget) {
      KIV_LOG(kLogInfo, "Textures are over budget!!! Used: %4.2fMB, budget: %4.2fMB",
              static_cast<double>(usedBytes) / 1048576.0, static_cast<double>(budget) / 1048576.0);
    }
  }
}

// Exchanges a large texture for its preview, loading the preview from the file on the caller's
// thread when none is kept. On false the live texture is unchanged.
bool TextureLoader::DropToPreview(TextureEntry& entry) {
  Texture* live = entry.texture.get();
  if (!live || !IsLarge(*live)) return false;
  if (!entry.preview) {
    Driver* driver = Driver::Instance();
    std::shared_ptr<Texture> preview = driver ? driver->CreateTexture() : nullptr;
    std::unique_ptr<IStream> stream = OpenByName(live->name);
    bool ok = false;
    if (preview && stream) {
      preview->name = live->name;
      stream->Open();
      if (preview->AttachSource(std::move(stream))) {
        preview->skipCount =
            static_cast<std::uint32_t>(PreviewSkip(preview->fileInfo.size.width, preview->fileInfo.size.height));
        preview->dropStreamAfterLoad = releaseStreamDefault;
        preview->progressive = live->progressive;
        preview->fileBacked = live->fileBacked;
        ok = preview->Load();
      }
      if (preview->source && preview->source->IsOpen()) preview->source->Close();
    }
    if (!ok) {
      KIV_LOG(kLogError, "Cannot load idle texture '%s'", live->name.CStr());
      return false;
    }
    entry.preview = std::move(preview);
  }
  live->Swap(*entry.preview);
  // After the swap the preview object holds the large contents; letting go of it is what gives
  // their memory back.
  entry.preview.reset();
  return true;
}

// Frees idle, large, file-backed textures until the requested amount is reached. Streamable ones
// are first reduced to previews, then others with a source are unloaded, the largest first in both
// groups. A request of 0 frees nothing.
std::uint32_t TextureLoader::FreeMemory(std::uint32_t bytes) {
  std::vector<TextureEntry*> reducible, unloadable;
  for (const auto& entry : entries_) {
    Texture* t = entry->texture.get();
    if (!t || !t->loaded || !IsLarge(*t) || IsRecentlyUsed(*t) || !t->fileBacked) continue;
    if (streaming && t->progressive && t->source && t->HasSizeInfo()) {
      reducible.push_back(entry.get());
    } else if (t->source) {
      unloadable.push_back(entry.get());
    }
  }
  auto larger = [](const TextureEntry* a, const TextureEntry* b) {
    return a->texture->GetMemorySize() > b->texture->GetMemorySize();
  };
  std::stable_sort(reducible.begin(), reducible.end(), larger);
  std::stable_sort(unloadable.begin(), unloadable.end(), larger);
  std::uint64_t freed = 0;
  if (bytes > 0) {
    for (TextureEntry* entry : reducible) {
      if (freed >= bytes) break;
      freed += entry->texture->GetMemorySize();
      DropToPreview(*entry);
    }
  }
  // One pass over the unloadable textures: the loop ends when the list does, even when the
  // amount asked for cannot be reached.
  for (TextureEntry* entry : unloadable) {
    if (freed >= bytes) break;
    freed += entry->texture->GetMemorySize();
    entry->texture->Unload();
  }
  const auto result = static_cast<std::uint32_t>(std::min<std::uint64_t>(freed, 0xFFFFFFFFull));
  // Lowers the running total so that FinishLoads can test the budget again at once; the next
  // ComputeMemory counts it anew.
  usedBytes = usedBytes > result ? usedBytes - result : 0;
  return result;
}

void TextureLoader::DropToPreviews(bool idleOnly) {
  if (Driver* driver = Driver::Instance()) driver->Present();
  // Cancelled jobs leave the list, so FinishLoads cannot swap a large version back in after the
  // drop.
  CancelAllJobs();
  for (const auto& entry : entries_) {
    Texture* t = entry->texture.get();
    // Unlike DropToPreview, this uses only previews already in memory and reads no file.
    if (!t || !entry->preview || !t->progressive || !IsLarge(*t) || !t->source || !t->HasSizeInfo()) continue;
    if (idleOnly && IsRecentlyUsed(*t)) continue;
    t->Swap(*entry->preview);
    entry->preview.reset();
  }
}

void TextureLoader::DropAllToPreview() { DropToPreviews(false); }
void TextureLoader::DropIdleToPreview() { DropToPreviews(true); }

// ---------------------------------------------------------------------------------------------
// WebP

std::shared_ptr<Texture> WebpLoader::Load(const String& name) {
  std::unique_ptr<IStream> stream = OpenByName(name);
  if (!stream || !stream->Open()) return nullptr;
  const std::uint32_t size = stream->GetSize();
  if (size == 0) {
    stream->Close();
    KIV_LOG(kLogError, "File '%s' HAS SIZE ZERO !!!!", name.CStr());
    return nullptr;
  }
  std::vector<std::uint8_t> file(size);
  stream->Seek(0);
  const std::uint32_t read = stream->Read(file.data(), size);
  stream->Close();
  int width = 0, height = 0;
  // A short read is refused before the decoder sees the buffer, whose tail would be zeros and not
  // file data.
  if (read != size || !WebPGetInfo(file.data(), file.size(), &width, &height) || width <= 0 || height <= 0) {
    KIV_LOG(kLogError, "Cannot decode WebP image '%s'", name.CStr());
    return nullptr;
  }
  constexpr std::size_t kHeader = 52;
  // Computed in 64 bits, because the product of two int sides can exceed 32. The total with the
  // header must fit 32 bits, as the stream length below is a 32-bit value.
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
  if (pixels + kHeader > 0xFFFFFFFFull) {
    KIV_LOG(kLogError, "Cannot decode WebP image '%s'", name.CStr());
    return nullptr;
  }
  std::vector<std::uint8_t> container(kHeader + static_cast<std::size_t>(pixels));
  // The header is 13 little-endian words of 4 bytes, 52 in all, and the height comes before the
  // width.
  std::uint8_t* h = container.data();
  PutLe32(h + 0, 0x03525650u);   // version
  PutLe32(h + 4, 0);             // flags
  PutLe32(h + 8, 0x61626772u);   // pixel format: channels r, g, b, a ...
  PutLe32(h + 12, 0x08080808u);  // ... of 8 bits each
  PutLe32(h + 16, 0);            // colour space
  PutLe32(h + 20, 0);            // channel type
  PutLe32(h + 24, static_cast<std::uint32_t>(height));
  PutLe32(h + 28, static_cast<std::uint32_t>(width));
  PutLe32(h + 32, 1);  // depth
  PutLe32(h + 36, 1);  // surfaces
  PutLe32(h + 40, 1);  // faces
  PutLe32(h + 44, 1);  // mip levels
  PutLe32(h + 48, 0);  // metadata size
  // Decodes straight behind the header, which saves a second buffer; rows are packed at width * 4
  // bytes.
  if (!WebPDecodeRGBAInto(file.data(), file.size(), h + kHeader, static_cast<std::size_t>(pixels), width * 4)) {
    KIV_LOG(kLogError, "Cannot decode WebP image '%s'", name.CStr());
    return nullptr;
  }
  // The mask drops nothing here: header and pixels are both multiples of 4, as in 52 + 16 = 68 for
  // a 2 x 2 image.
  const auto length = static_cast<std::uint32_t>(container.size() & ~static_cast<std::size_t>(3));
  TextureLoadParams params;
  params.progressive = 0;
  params.minSkip = -1;
  params.initialLevel = -1;
  // Makes LoadTexture drop the stream before it returns, so the texture does not keep a source
  // built on the local container.
  params.releaseStream = 1;
  return TextureLoader::Instance().LoadFromStream(name, std::make_unique<MemoryStream>(container.data(), length),
                                                  params);
}

}  // namespace kiv::video
