#pragma once
// Bundles ship many sounds compactly: a ".pab" archive of component files and a ".json" index
// beside it that tells, per sound, how to rebuild the sound's whole file image in memory (pieces
// copied as they are, or decoded from Vorbis or Musepack into samples). The image is a native
// container that the engine then plays from memory.
//
// The index is outside input: an entry is used only when every key it needs is present with the
// right kind, its image size fits a memory stream, every component lies inside the image (checked
// in 64 bits) and every component name stays inside the bundle (no absolute path, no "..").
// Entries that fail these checks are skipped.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pell.h"

namespace pell {

struct DataSourceParams;

class AudioBundleHandler {
 public:
  // The codecs of decoded components.
  static constexpr std::int32_t kCodecMusepack = 2048;
  static constexpr std::int32_t kCodecVorbis = 2049;

  struct Component {
    std::string name;
    bool decode = false;
    std::int32_t codec = 0;
    std::int32_t offset = 0;
    std::int32_t size = 0;
  };
  struct SoundEntry {
    std::int32_t fileSize = 0;
    std::vector<Component> components;
  };
  using SoundTable = std::map<std::string, SoundEntry>;

  AudioBundleHandler() = default;
  AudioBundleHandler(const AudioBundleHandler&) = delete;
  AudioBundleHandler& operator=(const AudioBundleHandler&) = delete;

  // False unless the extension (from the last point) is exactly ".pab"; true when the bundle is
  // registered already; otherwise LoadArchive decides.
  bool EnsureArchive(const char* path);
  // Registers the bundle with the engine's file system and reads its index; an index that does
  // not parse registers an empty table. A second load of a registered path keeps the first table.
  bool LoadArchive(const char* path);
  // Rebuilds a sound's image (engine memory, freed with PellFree); false with no image.
  bool RestoreSound(const char* bundlePath, const char* soundName, void** image, std::int32_t* size);
  // The sound as a data source played by the native container decoder from its rebuilt image;
  // `description` is the wave's description (its stream parameters name the bundle path). An
  // invalid handle on failure, the image freed exactly once.
  DataSourceHandle CreateDataSource(const char* soundName, const DataSourceParams& description);

  // The sound table of a registered bundle, or null.
  const SoundTable* FindBundle(const std::string& path) const;

 private:
  std::map<std::string, SoundTable> bundles_;
};

}  // namespace pell
