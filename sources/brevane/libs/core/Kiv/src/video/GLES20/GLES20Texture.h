#pragma once
// The OpenGL ES texture object.
//
// File textures: `ReadInfo` keeps a stream and reads its container, header and level table once
// without uploading; `Load` (or the first bind) uploads it with what was read: PVR levels in hardware formats, unpacked
// from the LZ4 level table where present, or decompressed in software when the GPU lacks the format; pictures through
// stb_image. Created textures: `Create` makes empty storage of a format and size, and `UploadLevel` / `UploadSubImage`
// fill it. `BindToUnit` applies the sampling settings, sending only what changed since the last time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "stream/Stream.h"
#include "video/texture/TextureContainer.h"
#include "video/texture/TextureFormat.h"
#include "video/texture/Texture.h"

namespace kiv::video {

class GLES20Interface;

// The software decoders of compressed formats the GPU cannot sample (PVRTC has no hardware path
// on Mesa). Each writes width x height RGBA 8-bit pixels; false when it cannot decode the level.
// The engine's PVRTC and ETC1 decoders serve unless another is installed.
class SoftwareTextureDecoder {
 public:
  virtual ~SoftwareTextureDecoder() = default;
  virtual bool DecodePvrtc(const std::uint8_t* source, std::uint64_t sourceSize, std::uint32_t width,
                           std::uint32_t height, bool twoBit, std::uint8_t* rgba) = 0;
  virtual bool DecodeEtc1(const std::uint8_t* source, std::uint64_t sourceSize, std::uint32_t width,
                          std::uint32_t height, std::uint8_t* rgba) = 0;
};

class GLES20Texture : public Texture {
 public:
  GLES20Texture();
  ~GLES20Texture() override;

  // The texture base's creation by format text ("8888", "888", "565", "4444", "8").
  bool Create(const String& name, const String& format, std::uint32_t width, std::uint32_t height) override;

  // Keeps the stream (the texture owns it from now on) and reads its container and header.
  virtual bool ReadInfo(std::unique_ptr<IStream> stream);
  // The resource's form of ReadInfo.
  bool AttachSource(std::unique_ptr<IStream> stream) override { return ReadInfo(std::move(stream)); }
  // Uploads the file kept by ReadInfo; false when nothing was read or the upload failed.
  bool Load() override;
  // Deletes the GPU copy of a loaded file texture (the stream stays, so Load can run again).
  void Unload() override;
  virtual bool CreateFromFormatName(const String& name, const String& format, SizeU32 size);
  virtual bool CreateDepth(const String& name, SizeU32 size);
  virtual bool Create(const String& name, std::uint32_t format, SizeU32 size);
  virtual bool IsFormatSupported(std::uint32_t format) const;
  // One whole level of a created texture; pixels may be null (storage only).
  bool UploadLevel(std::uint32_t level, const void* pixels) override;
  // A rectangle of level 0 of a created texture.
  virtual bool UploadSubImage(std::uint32_t level, const void* pixels, std::int32_t x, std::int32_t y,
                              std::uint32_t width, std::uint32_t height);
  std::uint32_t GetMemorySize() const override { return memorySize_; }
  std::uint32_t GetMemorySizeAt(std::uint32_t skip) const override;
  // The raw bytes of one level of a PVR version 3 file, read from the kept stream.
  virtual bool ReadLevelData(std::vector<std::uint8_t>& buffer, std::uint32_t level);
  virtual bool IsAvailable() const { return true; }
  // Exchanges the contents of two textures (the texture base's state, what was read of the file
  // and the GPU copy with its sampler caches; the streams stay).
  void Swap(Texture& other) override;
  void Swap(GLES20Texture* other) {
    if (other) Swap(*other);
  }

  // Binds for drawing on `unit` of a lane's state cache, loading first when needed, and applies the
  // sampling settings that differ from those last applied.
  void BindToUnit(GLES20Interface& cache, int unit);

  static const char* FormatName(std::uint32_t format) { return TextureFormatName(format); }
  // The upload rows of the formats that have one (ids 0-2, 4-11, 13-15, 19-49; rows of the
  // compressed ids and AI_88 hold zeros), as an OpenGL ES 2 context takes them.
  static const std::vector<TextureUploadRow>& FormatTable();
  // Frees the staging buffer when no upload holds it; never waits (once per frame).
  static void TryLockUpload();
  static std::mutex UploadMutex;
  static std::vector<std::uint8_t> StagingBuffer;
  // Installs other software decoders (null: the engine's own again).
  static void SetSoftwareDecoder(SoftwareTextureDecoder* decoder);
  // Re-reads the driver's features into the process-wide cache (first construction does it).
  static void RefreshFeatureCache();

  std::uint32_t GetTextureId() const { return textureId_; }
  TextureContainer GetContainer() const { return fileSource_.container; }
  bool IsNonPowerOfTwo() const { return nonPowerOfTwo_ != 0; }
  bool IsNearestOnly() const { return nearestOnly_ != 0; }
  IStream* GetStream() const { return source.get(); }

 private:
  // The file information of a PVR header and of a picture (one place each for ReadInfo and the
  // upload).
  void ApplyHeader(const TextureHeader& header);
  void ApplyPictureInfo(std::uint32_t width, std::uint32_t height, std::uint32_t components);
  // Uploads the levels of a PVR file read as `file_source`, leaving out `skip` top levels (as
  // many as the file has below level 0 at most).
  bool Upload(const TextureSource& fileSource, const std::uint8_t* file, std::uint64_t length, std::uint32_t skip);
  bool LoadPicture(const std::uint8_t* file, std::uint64_t length);
  bool DecompressLevel(std::vector<std::uint8_t>& buffer, std::uint32_t width, std::uint32_t height,
                       const std::uint8_t* packed, std::uint64_t packedSize);
  bool CreateTextureId();
  void ReleaseGLTexture();
  void ResetAppliedSampler();
  // Opens the stream and maps it whole; null (with the log line) when it is empty or not mappable.
  const std::uint8_t* MapStream(std::uint64_t& length);
  void UnmapStream();

  TextureSource fileSource_;  // what ReadInfo read of the file
  std::uint8_t appliedWrapS_ = 255, appliedWrapT_ = 255, appliedFilter_ = 255;
  std::uint8_t appliedMip_ = 1;
  std::uint32_t appliedAnisotropy_ = 0;
  std::uint32_t appliedMaxLevel_ = 255;
  std::uint8_t nonPowerOfTwo_ = 0;
  std::uint8_t nearestOnly_ = 0;
  std::uint32_t textureId_ = 0;
  std::uint32_t memorySize_ = 0;
  std::uint32_t uploadFormat_ = 0;
  std::uint8_t ownsId_ = 1;
};

}  // namespace kiv::video
