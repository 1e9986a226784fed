#pragma once
// Helpers of the font and text tests: a driver whose textures keep their uploads in memory and
// count them, the installed DejaVu fonts (Debian's fonts-dejavu-core) copied under lower-case names
// into a mounted temporary folder, and a painter that records the quads it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "stream/StreamManager.h"
#include "testkit/MountedDir.h"
#include "testkit/TempDir.h"
#include "text/FontLoader.h"
#include "text/TextPainter.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace testkit {

// A texture that keeps its last upload and counts uploads.
class MemoryTexture final : public kiv::video::Texture {
 public:
  bool Create(const kiv::String& textureName, const kiv::String& formatName, std::uint32_t width,
              std::uint32_t height) override {
    name = textureName;
    formatText = formatName;
    size = {width, height};
    loaded = true;
    ++creates;
    return true;
  }
  bool UploadLevel(std::uint32_t level, const void* pixels) override {
    const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * (formatText == "8" ? 1 : 4);
    pixelsCopy.assign(static_cast<const std::uint8_t*>(pixels), static_cast<const std::uint8_t*>(pixels) + bytes);
    lastLevel = level;
    ++uploads;
    return true;
  }
  bool AttachSource(std::unique_ptr<kiv::IStream> stream) override {
    source = std::move(stream);
    return source != nullptr;
  }
  // Keeps the bytes of the attached stream (glyph pages arrive as in-memory files) and takes the
  // size from a PVR version 2 header.
  bool Load() override {
    if (source && source->Open()) {
      sourceBytes.resize(source->GetSize());
      source->Seek(0);
      sourceBytes.resize(source->Read(sourceBytes.data(), static_cast<std::uint32_t>(sourceBytes.size())));
      source->Close();
      std::uint32_t header[13] = {};
      if (sourceBytes.size() >= sizeof header) {
        std::memcpy(header, sourceBytes.data(), sizeof header);
        if (header[0] == 52 && header[11] == 0x21525650u) size = {header[2], header[1]};
      }
    }
    loaded = true;
    return true;
  }
  void Unload() override { loaded = false; }

  kiv::String formatText;
  std::vector<std::uint8_t> pixelsCopy;
  std::vector<std::uint8_t> sourceBytes;
  std::uint32_t lastLevel = 0;
  int creates = 0;
  int uploads = 0;
};

// A driver that only makes memory textures; it becomes the process-wide driver while it lives.
class MemoryDriver final : public kiv::video::Driver {
 public:
  MemoryDriver() : previous_(kiv::video::Driver::Instance()) { kiv::video::Driver::SetInstance(this); }
  ~MemoryDriver() override { kiv::video::Driver::SetInstance(previous_); }
  bool Init(kiv::Display*) override { return true; }
  void DetachDisplay(kiv::Display*) override {}
  TexturePtr CreateTexture() override {
    if (refuseTextures) return nullptr;
    auto texture = std::make_shared<MemoryTexture>();
    textures.push_back(texture);
    return texture;
  }
  int TotalUploads() const {
    int n = 0;
    for (const auto& t : textures) n += t->uploads;
    return n;
  }

  std::vector<std::shared_ptr<MemoryTexture>> textures;
  bool refuseTextures = false;

 private:
  kiv::video::Driver* previous_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

// The installed DejaVu Sans bytes (empty when the package is missing).
inline const std::string& DejaVuSansBytes() {
  static const std::string bytes = ReadFile(std::string(kDejaVuFolder) + "DejaVuSans.ttf");
  return bytes;
}

// The installed DejaVu Sans Mono bytes (empty when the package is missing).
inline const std::string& DejaVuSansMonoBytes() {
  static const std::string bytes = ReadFile(std::string(kDejaVuFolder) + "DejaVuSansMono.ttf");
  return bytes;
}

// Fixture: a mounted temporary folder holding "dejavusans.ttf" and a memory driver.
class FontDirTest : public MountedDirTest {
 protected:
  void SetUp() override {
    kiv::video::TextureLoader::Destroy();
    if (DejaVuSansBytes().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    File("dejavusans.ttf", DejaVuSansBytes());
  }
  void TearDown() override { kiv::video::TextureLoader::Destroy(); }
  MemoryDriver driver_;
};

// For the life of the object: a fresh stream registry with a temporary folder mounted that holds
// "dejavusans.ttf" and "dejavusansmono.ttf", and a font loader that finds them there (and never
// asks the system for fonts). Installed() is false when the fonts package is missing.
class MountedFonts {
 public:
  static constexpr const char* kSans = "dejavusans.ttf";
  static constexpr const char* kSansMono = "dejavusansmono.ttf";

  MountedFonts() : saved_(kiv::PlatformConfig::Instance()) {
    // A font that is missing is looked for in the caches folder: that one is ours too.
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    kiv::StreamManager::Destroy();
    WriteTo(dir_);
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
    loader = std::make_unique<kiv::FontLoader>();
    loader->exporter = nullptr;
  }
  ~MountedFonts() {
    loader.reset();
    kiv::StreamManager::Destroy();
    kiv::PlatformConfig::Instance() = saved_;
  }
  MountedFonts(const MountedFonts&) = delete;
  MountedFonts& operator=(const MountedFonts&) = delete;

  static bool Installed() { return !DejaVuSansBytes().empty() && !DejaVuSansMonoBytes().empty(); }
  // Writes the two fonts under their lower-case names into a folder (nothing when not installed).
  static void WriteTo(const TempDir& dir) {
    if (!Installed()) return;
    dir.Write(kSans, DejaVuSansBytes());
    dir.Write(kSansMono, DejaVuSansMonoBytes());
  }
  // Writes a further file into the mounted folder (text tables, for example), visible at once.
  void Write(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    kiv::StreamManager::Instance().RefreshAll();
  }

  std::unique_ptr<kiv::FontLoader> loader;

 private:
  kiv::PlatformConfig saved_;
  TempDir dir_;
};

struct RecordedQuad {
  kiv::video::PainterVertex v[4];  // top-left, top-right, bottom-right, bottom-left
  std::shared_ptr<kiv::video::Texture> texture;
};

// A painter that records quads and material changes.
class RecordingPainter final : public kiv::TextPainter {
 public:
  void Begin() override { ++begins; }
  kiv::video::Material CurrentMaterial() override { return material; }
  void SetMaterial(const kiv::video::Material& m) override {
    material = m;
    ++materialChanges;
  }
  void DrawQuad(const kiv::video::PainterVertex& a, const kiv::video::PainterVertex& b,
                const kiv::video::PainterVertex& c, const kiv::video::PainterVertex& d) override {
    RecordedQuad q{{a, b, c, d}, material.textureSlots.empty() ? nullptr : material.textureSlots[0].texture};
    quads.push_back(q);
  }
  void Flush() override { ++flushes; }

  kiv::video::Material material;
  std::vector<RecordedQuad> quads;
  int begins = 0;
  int materialChanges = 0;
  int flushes = 0;
};

}  // namespace testkit
