/*
 * Loads textures from files or creates them without file data, uploads them through OpenGL ES and
 * binds them to units with their sampling state. A file texture starts in ReadInfo, which keeps
 * the stream and the parsed header; Load, called directly or by BindToUnit, maps the stream again
 * and passes the bytes to LoadPicture or Upload. Create instead makes a texture that UploadLevel
 * and UploadSubImage fill. The device features, the software decoder and the staging buffer are
 * shared by all textures. Each texture also remembers which sampler values its GL object has, so
 * that binding sends just the changed ones.
 */
#include "video/GLES20/GLES20Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/texture/TextureDecoders.h"

namespace kiv::video {

// Guards StagingBuffer. Upload holds it from the copy until the GL call has read the bytes, so
// another thread cannot refill or free the buffer in between.
std::mutex GLES20Texture::UploadMutex;
std::vector<std::uint8_t> GLES20Texture::StagingBuffer;

namespace {

struct FeatureCache {
  bool maxLevel = false, depth = false, pvrtc = false, etc1 = false, dxt = false, floats = false, halfFloats = false,
       rg = false, storage = false, anisotropy = false;
};

// Everything reads as unsupported until RefreshFeatureCache has run. The first texture constructed
// triggers that, and the flag is set after the values are written.
FeatureCache features;
std::atomic<bool> features_filled{false};
// The engine's own decoders, used unless a test installs another.
class EngineDecoder : public SoftwareTextureDecoder {
 public:
  bool DecodePvrtc(const std::uint8_t* source, std::uint64_t sourceSize, std::uint32_t width, std::uint32_t height,
                   bool twoBit, std::uint8_t* rgba) override {
    return PvrtcDecoder::Decompress(source, static_cast<std::size_t>(sourceSize), twoBit, width, height, rgba) != 0;
  }
  bool DecodeEtc1(const std::uint8_t* source, std::uint64_t sourceSize, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* rgba) override {
    return Etc1Decoder::Decompress(source, static_cast<std::size_t>(sourceSize), width, height, rgba) != 0;
  }
};

EngineDecoder engine_decoder;
std::atomic<SoftwareTextureDecoder*> software_decoder{&engine_decoder};

// Clearing the lowest set bit leaves zero just for powers of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero is excluded separately because it would pass the bit test.
bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Saturates instead of wrapping, so a total above the 32-bit range reports the maximum and not a
// small number.
std::uint32_t Clamp32(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

// Binds a texture on unit 0 of the lane's cache for an upload, with unpack alignment 1, and puts
// the active unit, unit 0's binding and the alignment back afterwards.
class UploadBinding {
 public:
  // The initializers save the cache's wanted state before the body changes it. ApplyState has to
  // run before any direct gl call, since those calls act on whatever is really bound. Alignment 1
  // suits tightly packed rows: a 3-pixel RGB row takes 9 bytes, and with alignment 4 GL would step
  // 12 bytes to the next one.
  UploadBinding(GLES20Interface& cache, std::uint32_t texture, bool cube)
      : cache_(cache),
        activeUnit_(cache.wanted.activeTexture),
        unit0_(cache.wanted.textureUnits[0].name.Get()),
        unit0Cube_(cache.wanted.textureUnits[0].isCubeMap != 0),
        alignment_(cache.wanted.unpackAlignment) {
    cache_.wanted.activeTexture = GL_TEXTURE0;
    cache_.SetTexture(0, texture, cube);
    cache_.ApplyState();
    if (alignment_ != 1) SetAlignment(1);
  }
  // The active unit goes back as wanted state without an ApplyState here. The alignment is changed
  // in GL at once, because SetAlignment bypasses ApplyState.
  ~UploadBinding() {
    if (cache_.wanted.unpackAlignment != alignment_) SetAlignment(alignment_);
    cache_.SetTexture(0, unit0_, unit0Cube_);
    cache_.wanted.activeTexture = activeUnit_;
  }
  UploadBinding(const UploadBinding&) = delete;
  UploadBinding& operator=(const UploadBinding&) = delete;

 private:
  // Writes both records along with the direct GL call, so the cache's wanted and applied values
  // stay equal to what GL holds.
  void SetAlignment(std::int32_t value) {
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, value);
    cache_.wanted.unpackAlignment = value;
    cache_.applied.unpackAlignment = value;
  }

  GLES20Interface& cache_;
  std::uint32_t activeUnit_;
  std::uint32_t unit0_;
  bool unit0Cube_;
  std::int32_t alignment_;
};

}  // namespace

// Collects the answers in a local copy and stores them in one assignment at the end. Anisotropy
// needs more than the feature bit: the device limit is queried as well, which takes a current
// interface, and a limit of 1 counts as no support.
void GLES20Texture::RefreshFeatureCache() {
  FeatureCache f;
  f.maxLevel = Driver::CurrentHasFeature(TEXTURE_MAX_MIPMAP_LEVEL);
  f.depth = Driver::CurrentHasFeature(DEPTH_TEXTURE);
  f.pvrtc = Driver::CurrentHasFeature(PVRTC_COMPRESSION);
  f.etc1 = Driver::CurrentHasFeature(ETC1_COMPRESSION);
  f.dxt = Driver::CurrentHasFeature(DXT_COMPRESSION);
  f.floats = Driver::CurrentHasFeature(FLOAT_TEXTURE);
  f.halfFloats = Driver::CurrentHasFeature(HALF_FLOAT_TEXTURE);
  f.rg = Driver::CurrentHasFeature(RG_TEXTURE);
  f.storage = Driver::CurrentHasFeature(TEXTURE_STORAGE);
  if (Driver::CurrentHasFeature(ANISOTROPIC_FILTERING)) {
    if (GLES20Interface* cache = GLES20Interface::Current()) {
      cache->ApplyState();
      // Starts at 0 so that a query which writes nothing leaves anisotropy off.
      float limit = 0.0f;
      gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &limit);
      f.anisotropy = limit > 1.0f;
    }
  }
  features = f;
  features_filled.store(true);
}

// Built once, on the first call. Some ids are left out, so a row's position is not its format id:
// id 4 sits at index 3. Search by the row's format field instead.
const std::vector<TextureUploadRow>& GLES20Texture::FormatTable() {
  static const std::vector<TextureUploadRow> table = [] {
    std::vector<TextureUploadRow> rows;
    for (std::uint32_t id = 0; id < kTextureFormatCount; ++id) {
      if (id == 3 || id == 12 || (id >= 16 && id <= 18)) continue;
      TextureUploadRow row;
      // A format without upload parameters keeps a blank row carrying its id, so the table still
      // lists it.
      if (!TextureUploadParameters(id, false, false, row)) row = TextureUploadRow{};
      row.format = static_cast<std::uint8_t>(id);
      rows.push_back(row);
    }
    return rows;
  }();
  return table;
}

// Null brings back the engine's own decoder. The pointer is not owned, so an installed decoder
// must outlive every upload that may use it.
void GLES20Texture::SetSoftwareDecoder(SoftwareTextureDecoder* decoder) {
  software_decoder.store(decoder ? decoder : &engine_decoder);
}

GLES20Texture::GLES20Texture() {
  if (!features_filled.load()) RefreshFeatureCache();
}

GLES20Texture::~GLES20Texture() { ReleaseGLTexture(); }

// Answers from the cached device features, not from GL. Upload takes the software path for a
// format refused here, and GetMemorySizeAt then counts it as four bytes per pixel.
bool GLES20Texture::IsFormatSupported(std::uint32_t format) const {
  switch (format) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return true;
    case 9:
    case 10:
      return features.pvrtc;
    case 11:
      return features.etc1;
    case 13:
    case 14:
    case 15:
      return features.dxt;
    case 19:
    case 20:
      return features.depth;
    case 22:
    case 23:
    case 26:
    case 27:
      return features.floats;
    case 24:
    case 25:
    case 30:
    case 31:
      return features.floats && features.rg;
    case 28:
    case 29:
    case 32:
    case 33:
      return features.halfFloats;
    default:
      return false;
  }
}

// Makes the next BindToUnit send the sampler state again after GL parameters were set behind this
// record's back. 255 stands for unknown, and the mip flag is set to the opposite of what
// BindToUnit computes from the same fields, so it compares as different. For the maximum level,
// BindToUnit sends values up to 254, so 255 can never match one.
void GLES20Texture::ResetAppliedSampler() {
  appliedWrapS_ = appliedWrapT_ = appliedFilter_ = 255;
  appliedMip_ = (sampling.mipsAllowed && fileInfo.hasMips) ? 0 : 1;
  appliedMaxLevel_ = 255;
}

// Keeps an id that already exists, so a reload reuses the same GL name. Otherwise it needs a
// current interface and marks the new id as owned, which is what lets ReleaseGLTexture delete it.
bool GLES20Texture::CreateTextureId() {
  if (textureId_ != 0) return true;
  if (!GLES20Interface::Current() || !gl.GenTextures) return false;
  gl.GenTextures(1, &textureId_);
  ownsId_ = 1;
  return textureId_ != 0;
}

// An id that is not owned is forgotten without being deleted. Clearing loaded makes the next
// BindToUnit call Load again.
void GLES20Texture::ReleaseGLTexture() {
  if (textureId_ != 0) {
    if (ownsId_) {
      const std::uint32_t id = textureId_;
      if (GLES20Interface* cache = GLES20Interface::Current()) {
        cache->DeleteTextures(1, &id);
      } else {
        // With no interface current here, the deletion is handed to the render lane. The lambda
        // captures the id by value and not this, because the texture may be gone when it runs.
        RunOnRenderLane([id] {
          if (GLES20Interface* lane = GLES20Interface::Current()) lane->DeleteTextures(1, &id);
        });
      }
    }
    textureId_ = 0;
  }
  loaded = false;
  memorySize_ = 0;
}

// Null means failure, and length tells which kind: 0 for an empty file, nonzero when mapping
// failed. The source is still open in both cases. On success the bytes stay valid until
// UnmapStream.
const std::uint8_t* GLES20Texture::MapStream(std::uint64_t& length) {
  source->Open();
  length = source->GetSize();
  if (length == 0) {
    KIV_LOG(kLogError, "File '%s' HAS SIZE ZERO !!!!", name.CStr());
    return nullptr;
  }
  source->Seek(0);
  const std::uint8_t* bytes = source->Map(static_cast<std::uint32_t>(length));
  if (!bytes) KIV_LOG(kLogError, "Cannot map file '%s' !!!!", name.CStr());
  return bytes;
}

// Checks each state first, so it also works when the stream was opened but never mapped.
void GLES20Texture::UnmapStream() {
  if (source->IsMapped()) source->Unmap();
  if (source->IsOpen()) source->Close();
}

void GLES20Texture::ApplyHeader(const TextureHeader& header) {
  fileInfo.hasMips = header.hasMips;
  fileInfo.cube = header.cube;
  fileInfo.size = SizeU32{header.width, header.height};
  // Limits the skipped levels so that something is left to upload. With 4 extra levels at most 3
  // are skipped and the two smallest remain; with 0 or 1 extra levels nothing is skipped.
  const std::uint32_t most = std::max<std::uint32_t>(header.extraLevels, 1) - 1;
  skipCount = std::min(skipCount, most);
  // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. A 256-pixel width
  // with 2 skipped levels becomes 64.
  size = SizeU32{skipCount < 32 ? header.width >> skipCount : 0, skipCount < 32 ? header.height >> skipCount : 0};
  fileBacked = true;
  fileInfo.hasAlpha = false;
  if (header.formatKnown) {
    fileInfo.format = header.format;
    fileInfo.hasAlpha = header.hasAlpha;
  } else {
    KIV_LOG(kLogError, "WARNING: unknown texture format");
  }
}

// Maps every count other than 1 and 3 to RGBA, so callers check for 1, 3 or 4 first. A picture has
// a single level, so there is nothing to skip.
void GLES20Texture::ApplyPictureInfo(std::uint32_t width, std::uint32_t height, std::uint32_t components) {
  size = fileInfo.size = SizeU32{width, height};
  fileInfo.hasMips = false;
  fileBacked = true;
  skipCount = 0;
  fileInfo.format = components == 1   ? ToId(TextureFormat::I_8)
                    : components == 3 ? ToId(TextureFormat::RGB_888)
                                      : ToId(TextureFormat::RGBA_8888);
  fileInfo.hasAlpha = components == 4;
}

// Takes ownership of the stream and reads the description without touching GL, so no context is
// needed. The stream is unmapped and closed again but kept, because Load reads the pixels from it
// later, guided by the fileSource_ filled here.
bool GLES20Texture::ReadInfo(std::unique_ptr<IStream> stream) {
  source = std::move(stream);
  if (!source) return false;
  std::uint64_t length = 0;
  const std::uint8_t* bytes = MapStream(length);
  if (!bytes) {
    if (source->IsOpen()) source->Close();
    return false;
  }
  ReadTextureSource(bytes, length, fileSource_);
  UnmapStream();
  switch (fileSource_.container) {
    case TextureContainer::Unknown:
      KIV_LOG(kLogError, "Unknown file format '%s' !!!!", name.CStr());
      return false;
    case TextureContainer::Picture: {
      // Two-component pictures are turned down because neither ApplyPictureInfo nor LoadPicture
      // has a format for them.
      const std::uint32_t components = fileSource_.components;
      if (components != 1 && components != 3 && components != 4) {
        KIV_LOG(kLogError, "Cannot initialize non-PVR texture '%s'", name.CStr());
        return false;
      }
      ApplyPictureInfo(fileSource_.header.width, fileSource_.header.height, components);
      return true;
    }
    default:
      ApplyHeader(fileSource_.header);
      return true;
  }
}

// Needs a ReadInfo that recognised the file, and maps the stream afresh. The size, level and
// format fields may be set again on the way, since both upload paths derive them from the data
// they send.
bool GLES20Texture::Load() {
  if (fileSource_.container == TextureContainer::Unknown || !source) return false;
  std::uint64_t length = 0;
  const std::uint8_t* bytes = MapStream(length);
  if (!bytes) {
    if (length != 0) UnmapStream();
    return false;
  }
  bool ok;
  if (fileSource_.container == TextureContainer::Picture) {
    ok = LoadPicture(bytes, length);
    if (!ok) KIV_LOG(kLogError, "Cannot load non-PVR texture '%s'", name.CStr());
  } else {
    ok = Upload(fileSource_, bytes, length, skipCount);
    if (!ok) KIV_LOG(kLogError, "Cannot load PVR texture '%s'", name.CStr());
  }
  UnmapStream();
  if (!ok) return false;
  loaded = true;
  // Without a source any later Load returns false, so a texture loaded this way cannot come back
  // once its GL object is released.
  if (dropStreamAfterLoad) {
    while (source->IsOpen()) source->Close();
    source.reset();
  }
  return true;
}

// Decodes before asking for a GL id, so an unreadable picture creates no GL object. The size comes
// from this decode and replaces what ReadInfo stored.
bool GLES20Texture::LoadPicture(const std::uint8_t* file, std::uint64_t length) {
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0, components = 0;
  if (!DecodePicture(file, length, pixels, w, h, components)) return false;
  if (components != 1 && components != 3 && components != 4) return false;
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache || !CreateTextureId()) {
    KIV_LOG(kLogError, "Cannot create gl id for texture '%s'", name.CStr());
    return false;
  }
  {
    // The inner scope ends the binding, and so restores the unit and alignment, before the flush
    // below.
    UploadBinding binding(*cache, textureId_, false);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minification filter expects mipmaps. With just level 0 present the texture
    // would be incomplete and sample as black, so a filter without mipmaps is set.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ApplyPictureInfo(w, h, components);
    nonPowerOfTwo_ = (PowerOfTwo(w) && PowerOfTwo(h)) ? 0 : 1;
    // OpenGL ES 2 requires the internal format to equal the pixel format, so one value serves both
    // arguments.
    const std::uint32_t glFormat = components == 1 ? GL_LUMINANCE : components == 3 ? GL_RGB : GL_RGBA;
    // RGB is counted at four bytes per pixel like RGBA: a 100x50 RGB picture counts as 20000
    // bytes, a one-component picture of that size as 5000.
    memorySize_ = Clamp32(static_cast<std::uint64_t>(w) * h * (components == 1 ? 1 : 4));
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                  glFormat, GL_UNSIGNED_BYTE, pixels.data());
  }
  // The parameters above went straight to GL, so the remembered values no longer describe this
  // texture.
  ResetAppliedSampler();
  FlushWhenOffRenderLane();
  return true;
}

// Expands one level of the texture's current format into RGBA, four bytes per pixel. False covers
// empty input, a decoder failure and a format without a software decoder; the buffer may then hold
// old or partial data, so the caller must refill it before use.
bool GLES20Texture::DecompressLevel(std::vector<std::uint8_t>& buffer, std::uint32_t width, std::uint32_t height,
                                    const std::uint8_t* packed, std::uint64_t packedSize) {
  if (width == 0 || height == 0 || !packed) {
    KIV_LOG(kLogError, "Error decompression - bad data.");
    return false;
  }
  // The cast comes first so that the whole product is computed in size_t and not in 32 bits.
  buffer.assign(static_cast<std::size_t>(width) * height * 4, 0);
  SoftwareTextureDecoder* decoder = software_decoder.load();
  switch (static_cast<TextureFormat>(fileInfo.format)) {
    case TextureFormat::PVRTC2:
      return decoder->DecodePvrtc(packed, packedSize, width, height, true, buffer.data());
    case TextureFormat::PVRTC4:
      return decoder->DecodePvrtc(packed, packedSize, width, height, false, buffer.data());
    case TextureFormat::ETC:
      return decoder->DecodeEtc1(packed, packedSize, width, height, buffer.data());
    // Such formats have no software path, so Upload sends a zeroed level in their place.
    default:
      return false;
  }
}

// Sends the levels from skip onwards, renumbered so that the first one kept becomes GL level 0.
// The format and header are checked before anything is bound. Whether the data goes out as stored
// or is decoded to RGBA is decided once for the whole texture, because all its levels must share
// one format.
bool GLES20Texture::Upload(const TextureSource& fileSource, const std::uint8_t* file, std::uint64_t length,
                           std::uint32_t skip) {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache || !CreateTextureId()) {
    KIV_LOG(kLogError, "Cannot create gl id for texture '%s'", name.CStr());
    return false;
  }
  TextureFileUpload params;
  const std::uint8_t format = fileInfo.format;
  if (format == 12 || !TextureFileUploadParameters(format, fileInfo.hasAlpha, params)) {
    KIV_LOG(kLogError, "Unknown texture format while loading '%s'", name.CStr());
    return false;
  }
  const bool hardware = IsFormatSupported(format);
  if (!hardware) KIV_LOG(kLogInfo72, "Texture '%s' is not supported in hardware - will be decompressed.", name.CStr());

  TextureHeader header = fileSource.header;
  if (!TextureHeaderSane(header)) {
    KIV_LOG(kLogError, "Texture file '%s' is corrupted. Delete it and export it again.", name.CStr());
    return false;
  }
  // The header's format is the texture's; a file whose code the table does not know loads nothing.
  header.format = format;
  // The full-size level is not among the extra ones. A 256x128 file with 8 extra levels has 9 in
  // total; skipping 2 gives a 64x32 texture with 7 GL levels.
  const std::uint32_t totalLevels = header.extraLevels + 1;
  skipCount = std::min(skip, std::max<std::uint32_t>(header.extraLevels, 1) - 1);
  fileInfo.size = SizeU32{header.width, header.height};
  size = SizeU32{std::max<std::uint32_t>(header.width >> skipCount, 1),
                 std::max<std::uint32_t>(header.height >> skipCount, 1)};
  fileInfo.hasMips = header.hasMips;
  fileInfo.cube = header.cube;
  const bool cube = fileInfo.cube;
  // Judged on the size after skipping, because that is the size GL gets and the one the wrap rule
  // in BindToUnit concerns.
  nonPowerOfTwo_ = (PowerOfTwo(size.width) && PowerOfTwo(size.height)) ? 0 : 1;
  const std::uint32_t target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  uploadFormat_ = params.internalFormat;
  memorySize_ = 0;
  std::uint64_t memory = 0;

  const bool storage = features.storage && (gl.TexStorage2D || gl.TexStorage2DEXT);
  bool allocated = false;
  // Runs on the first face sent and does nothing afterwards. Immutable storage covers all levels
  // and faces in one call, and GL reports an error if it is allocated twice. Waiting until then
  // lets the hardware and the decoded path each pass their own storage format.
  auto allocate = [&](std::uint32_t storageFormat) {
    if (!storage || allocated) return;
    allocated = true;
    const auto levels = static_cast<GLsizei>(totalLevels - skipCount);
    if (IsGles3() && gl.TexStorage2D) {
      gl.TexStorage2D(target, levels, storageFormat, static_cast<GLsizei>(size.width),
                      static_cast<GLsizei>(size.height));
    } else {
      gl.TexStorage2DEXT(target, levels, storageFormat, static_cast<GLsizei>(size.width),
                         static_cast<GLsizei>(size.height));
    }
  };
  // Once immutable storage exists, the calls that define an image are invalid, so the data has to
  // go in through the sub-image variants. Without it, each call defines its level and fills it.
  auto send = [&](std::uint32_t faceTarget, GLint level, GLsizei w, GLsizei h, const TextureFileUpload& p,
                  const void* data, std::uint64_t bytes) {
    if (p.compressed) {
      if (storage) {
        gl.CompressedTexSubImage2D(faceTarget, level, 0, 0, w, h, p.internalFormat, static_cast<GLsizei>(bytes), data);
      } else {
        gl.CompressedTexImage2D(faceTarget, level, p.internalFormat, w, h, 0, static_cast<GLsizei>(bytes), data);
      }
    } else if (storage) {
      gl.TexSubImage2D(faceTarget, level, 0, 0, w, h, p.pixelFormat, p.pixelType, data);
    } else {
      gl.TexImage2D(faceTarget, level, static_cast<GLint>(p.internalFormat), w, h, 0, p.pixelFormat, p.pixelType, data);
    }
  };

  {
    UploadBinding binding(*cache, textureId_, cube);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Provisional filters that give a complete texture either way; the reset after the upload
    // makes BindToUnit replace them with the sampling settings.
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, fileInfo.hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, fileInfo.hasMips ? GL_LINEAR : GL_NEAREST);

    TextureLevelReader reader(file, length, header, fileSource.levelTable);
    const bool packed = fileSource.container == TextureContainer::Pvr3Packed;
    std::vector<std::uint8_t> decoded;
    // Parameters for decoded levels, which are RGBA_8888 whatever the file's own format is.
    TextureFileUpload rgba;
    TextureFileUploadParameters(ToId(TextureFormat::RGBA_8888), true, rgba);
    for (std::uint32_t level = 0; level < totalLevels; ++level) {
      // Signed, because skipped levels come out negative: with 2 skipped, file level 0 becomes -2
      // and file level 2 becomes GL level 0.
      const auto destination = static_cast<std::int64_t>(level) - static_cast<std::int64_t>(skipCount);
      const std::uint32_t w = reader.LevelWidth(level), h = reader.LevelHeight(level);
      for (std::uint32_t face = 0; face < header.faces; ++face) {
        // Skipped levels of a packed file are passed over without being read. In other containers
        // they still go through the reader, so damage there is reported, and are dropped further
        // down.
        if (destination < 0 && packed) continue;
        const std::uint8_t* data = nullptr;
        std::uint64_t bytes = 0;
        if (!reader.Face(level, face, data, bytes)) {
          KIV_LOG(kLogError, "Texture file '%s' is corrupted. Delete it and export it again.", name.CStr());
          // Leaves the face loop only; the following levels are still tried.
          break;
        }
        if (destination < 0) continue;
        // The six cube face targets are consecutive values in GL, so the face number can be added
        // to the first.
        const std::uint32_t faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        const auto glLevel = static_cast<GLint>(destination);
        if (hardware) {
          // Compressed data counts with its stored size, the rest by pixels: 64x64 at 16 bits per
          // pixel is 8192 bytes.
          memory += params.compressed ? bytes : static_cast<std::uint64_t>(w) * h * params.bitsPerPixel / 8;
          // Stays locked until the end of this branch, past send, because the pointer handed to GL
          // may be into StagingBuffer.
          std::lock_guard<std::mutex> lock(UploadMutex);
          const void* from = data;
          // The shift counts whole mebibytes, so faces below 3 MiB are copied out of the mapped
          // file first. Larger faces and those of a packed container go to GL directly from the
          // reader's pointer, which saves the copy.
          if (!packed && (bytes >> 20) <= 2) {
            StagingBuffer.assign(data, data + bytes);
            from = StagingBuffer.data();
          }
          allocate(params.storageFormat);
          send(faceTarget, glLevel, static_cast<GLsizei>(w), static_cast<GLsizei>(h), params, from, bytes);
        } else {
          if (!DecompressLevel(decoded, w, h, data, bytes)) {
            KIV_LOG(kLogError, "Cannot decompress mip level %d for texture '%s'. It will be black!!!",
                    static_cast<int>(destination), name.CStr());
            // The failed decode may have left the buffer empty or half written. Refilling it keeps
            // the size right for the upload below and the content uniform.
            decoded.assign(static_cast<std::size_t>(w) * h * 4, 0);
          }
          memory += static_cast<std::uint64_t>(w) * h * 4;
          allocate(rgba.storageFormat);
          send(faceTarget, glLevel, static_cast<GLsizei>(w), static_cast<GLsizei>(h), rgba, decoded.data(),
               decoded.size());
        }
      }
    }
  }
  memorySize_ = Clamp32(memory);
  ResetAppliedSampler();
  FlushWhenOffRenderLane();
  return true;
}

bool GLES20Texture::Create(const String& textureName, const String& formatText, std::uint32_t width,
                           std::uint32_t height) {
  return CreateFromFormatName(textureName, formatText, SizeU32{width, height});
}

// Letter case does not matter in the format name. An unknown name returns before the other Create
// runs, so the texture's present contents survive it.
bool GLES20Texture::CreateFromFormatName(const String& textureName, const String& formatText, SizeU32 textureSize) {
  struct Name {
    const char* text;
    TextureFormat format;
  };
  static const Name kNames[] = {{"8888", TextureFormat::RGBA_8888},
                                {"888", TextureFormat::RGB_888},
                                {"565", TextureFormat::RGB_565},
                                {"4444", TextureFormat::RGBA_4444},
                                {"8", TextureFormat::A_8}};
  for (const Name& n : kNames) {
    if (StringEqualsNoCase(formatText, n.text)) return Create(textureName, ToId(n.format), textureSize);
  }
  KIV_LOG(kLogError, "Unknown texture format - '%s'", formatText.CStr());
  return false;
}

bool GLES20Texture::CreateDepth(const String& textureName, SizeU32 textureSize) {
  return Create(textureName, ToId(TextureFormat::DEPTH_FULL), textureSize);
}

// Replaces whatever the texture held with a single level of undefined content. An unknown format
// or a missing GL id returns false after the old texture has already been released.
bool GLES20Texture::Create(const String& textureName, std::uint32_t textureFormat, SizeU32 textureSize) {
  ReleaseGLTexture();
  nonPowerOfTwo_ = 0;
  nearestOnly_ = 0;
  // Has to follow ReleaseGLTexture, which clears the flag. With it set, BindToUnit does not try to
  // load from a file.
  loaded = true;
  if (dropStreamAfterLoad) source.reset();
  // Keeps Unload away from this texture, since its pixels could not be read back from a file.
  fileBacked = false;
  skipCount = 0;
  ResetAppliedSampler();
  name = textureName;
  size = fileInfo.size = textureSize;
  nonPowerOfTwo_ = (PowerOfTwo(size.width) && PowerOfTwo(size.height)) ? 0 : 1;
  memorySize_ = 0;
  sampling.mipsAllowed = false;
  const std::uint32_t bytes = TextureFormatBytes(textureFormat);
  if (bytes == 0) {
    KIV_LOG(kLogError, "Unknown texture format - '%d'", static_cast<int>(textureFormat));
    return false;
  }
  fileInfo.format = static_cast<std::uint8_t>(textureFormat);
  if (!CreateTextureId()) {
    KIV_LOG(kLogError, "Cannot create gl id for texture '%s'", name.CStr());
    return false;
  }
  // A 512x256 texture with four bytes per pixel counts as 524288 bytes. Levels added later do not
  // raise the figure.
  memorySize_ = Clamp32(static_cast<std::uint64_t>(size.width) * size.height * bytes);
  if (IsDepthFormat(textureFormat)) {
    // Set for depth formats whatever their size, because BindToUnit forces clamping from this
    // flag. The next one forces nearest filtering in the same way.
    nonPowerOfTwo_ = 1;
    nearestOnly_ = 1;
  }
  // Null pixels make GL allocate the level without filling it.
  UploadLevel(0, nullptr);
  return true;
}

// Refused while a source is held, because that texture's pixels come from its file. Rows must be
// tightly packed, as UploadBinding sets alignment 1.
bool GLES20Texture::UploadLevel(std::uint32_t level, const void* pixels) {
  if (source) return false;
  // Any level above 0 switches mipmapped filtering on for the next bind. GL treats the texture as
  // incomplete until the whole chain has been uploaded.
  if (level > 0) {
    fileInfo.hasMips = true;
    sampling.mipsAllowed = true;
  }
  // Each level halves the size but never drops below 1: level 7 of a 256x64 texture is 2x1. From
  // level 32 on the shift would be undefined, so 1 is used directly.
  const std::uint32_t w = level < 32 ? std::max<std::uint32_t>(size.width >> level, 1) : 1;
  const std::uint32_t h = level < 32 ? std::max<std::uint32_t>(size.height >> level, 1) : 1;
  if (size.width == 0 || size.height == 0) {
    KIV_LOG(kLogError, "Incorrect texture size: %dx%d", static_cast<int>(size.width), static_cast<int>(size.height));
    return false;
  }
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache || textureId_ == 0) return false;
  {
    UploadBinding binding(*cache, textureId_, false);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    TextureUploadRow row;
    if (TextureUploadParameters(fileInfo.format, IsGles3(), false, row)) {
      const GLint glLevel = IsDepthFormat(fileInfo.format) ? 0 : static_cast<GLint>(level);
      gl.TexImage2D(GL_TEXTURE_2D, glLevel, static_cast<GLint>(row.internalFormat), static_cast<GLsizei>(w),
                    static_cast<GLsizei>(h), 0, row.pixelFormat, row.pixelType, pixels);
    } else {
      KIV_LOG(kLogError, "Uploading format '%s' not supported", FormatName(fileInfo.format));
    }
  }
  FlushWhenOffRenderLane();
  return true;
}

// Overwrites a rectangle of level 0 that Create has already allocated. The rectangle is not
// compared with the texture's size here; GL rejects one that reaches outside and leaves the image
// unchanged. The result is false when the format has no upload parameters.
bool GLES20Texture::UploadSubImage(std::uint32_t level, const void* pixels, std::int32_t x, std::int32_t y,
                                   std::uint32_t width, std::uint32_t height) {
  if (level != 0 || source) return false;
  if (width == 0 || height == 0) {
    KIV_LOG(kLogError, "Incorrect texture size: %dx%d", static_cast<int>(width), static_cast<int>(height));
    return false;
  }
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache || textureId_ == 0) return false;
  TextureUploadRow row;
  const bool known = TextureUploadParameters(fileInfo.format, IsGles3(), true, row);
  {
    UploadBinding binding(*cache, textureId_, false);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (known) {
      gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                       row.pixelFormat, row.pixelType, pixels);
    } else {
      KIV_LOG(kLogError, "Uploading format '%s' not supported", FormatName(fileInfo.format));
    }
  }
  FlushWhenOffRenderLane();
  return known;
}

// Records the binding in the cache and then sends the sampler values that differ from what the GL
// object last received. It must run with the interface current, as the parameters go straight to
// GL.
void GLES20Texture::BindToUnit(GLES20Interface& cache, int unit) {
  MarkUsed();
  // Comes before the reads below because loading can change the cube flag, the id, the mip flag
  // and the power-of-two flag.
  if (!loaded) Load();
  const bool isCube = fileInfo.cube;
  const std::uint32_t target = isCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  cache.wanted.activeTexture = GL_TEXTURE0 + static_cast<std::uint32_t>(unit);
  if (unit >= 0 && unit < GLStateRecord::kMaxUnits) {
    // Compared before SetTexture is called, while the unit still shows its previous texture, so
    // binding the same one again is not counted as a switch.
    const TextureUnitBinding& held = cache.wanted.textureUnits[static_cast<std::size_t>(unit)];
    if (held.name.Get() != textureId_ || (held.isCubeMap != 0) != isCube) {
      ++FrameStats::Counter(FrameStats::kTextureSwitches);
    }
  }
  cache.SetTexture(unit, textureId_, isCube);
  bool applied = false;
  // Parameter calls act on the bound texture, so the cache must reach GL before the first of them.
  // When nothing has changed it is not called at all, and the binding stays as wanted state.
  auto apply = [&] {
    if (!applied) cache.ApplyState();
    applied = true;
  };

  // OpenGL ES 2 cannot repeat a texture whose sides are not powers of two; it would sample as
  // black. Cube maps are clamped too, which avoids wrapping at the face edges. A wrap value of 0
  // repeats, any other clamps.
  const bool clampAll = isCube || nonPowerOfTwo_;
  const std::uint8_t wrapS = clampAll ? 1 : sampling.wrapS;
  const std::uint8_t wrapT = clampAll ? 1 : sampling.wrapT;
  if (wrapS != appliedWrapS_) {
    apply();
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapS ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    appliedWrapS_ = wrapS;
  }
  if (wrapT != appliedWrapT_) {
    apply();
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapT ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    appliedWrapT_ = wrapT;
  }
  // Both the setting and the actual levels are required, since a mipmap filter on a texture
  // without mipmaps makes it incomplete.
  const std::uint8_t mip = (sampling.mipsAllowed && fileInfo.hasMips) ? 1 : 0;
  if (mip != appliedMip_ || sampling.filter != appliedFilter_) {
    apply();
    GLint minFilter, magFilter;
    if (nearestOnly_) {
      minFilter = magFilter = GL_NEAREST;
    } else {
      // Filter 0 is nearest throughout, 1 is linear within the nearest mip level, and anything
      // higher also blends between two levels. Without mipmaps 1 and above behave alike.
      magFilter = sampling.filter == 0 ? GL_NEAREST : GL_LINEAR;
      if (mip) {
        minFilter = sampling.filter == 0   ? GL_NEAREST_MIPMAP_NEAREST
                    : sampling.filter == 1 ? GL_LINEAR_MIPMAP_NEAREST
                                           : GL_LINEAR_MIPMAP_LINEAR;
      } else {
        minFilter = sampling.filter == 0 ? GL_NEAREST : GL_LINEAR;
      }
    }
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    appliedMip_ = mip;
    appliedFilter_ = sampling.filter;
  }
  // A value of 255 means that no limit is sent.
  if (features.maxLevel && sampling.maxLevel <= 254 && sampling.maxLevel != appliedMaxLevel_) {
    apply();
    gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL_APPLE, static_cast<GLint>(sampling.maxLevel));
    appliedMaxLevel_ = sampling.maxLevel;
  }
  if (features.anisotropy && sampling.anisotropy != appliedAnisotropy_) {
    apply();
    appliedAnisotropy_ = sampling.anisotropy;
    // GL accepts no value below 1, so a setting of 0 is sent as 1, which turns the effect off.
    gl.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                     static_cast<float>(std::max<std::uint32_t>(sampling.anisotropy, 1)));
  }
}

// Frees just what Load can bring back: a texture made by Create is not file-backed and keeps its
// GL object.
void GLES20Texture::Unload() {
  if (fileBacked && loaded) ReleaseGLTexture();
}

// Estimates the size from the file's dimensions without loading anything, for a skip count that
// need not be the current one. For a supported ETC texture of 512x512 with mipmaps and skip 1:
// 65536 pixels, times 2 quarters, divided by 4 is 32768, and with mipmaps 43581 bytes.
std::uint32_t GLES20Texture::GetMemorySizeAt(std::uint32_t skip) const {
  std::uint64_t pixels;
  if (skip == 0) {
    pixels = static_cast<std::uint64_t>(fileInfo.size.width) * fileInfo.size.height;
  } else {
    const std::uint32_t w = skip < 32 ? std::max<std::uint32_t>(fileInfo.size.width >> skip, 1) : 1;
    const std::uint32_t h = skip < 32 ? std::max<std::uint32_t>(fileInfo.size.height >> skip, 1) : 1;
    pixels = static_cast<std::uint64_t>(w) * h;
  }
  // Bytes per pixel in quarters.
  std::uint64_t quarters = 16;
  if (IsFormatSupported(fileInfo.format)) {
    switch (static_cast<TextureFormat>(fileInfo.format)) {
      case TextureFormat::RGBA_4444:
      case TextureFormat::RGBA_5551:
      case TextureFormat::RGB_565:
      case TextureFormat::AI_88:
      case TextureFormat::DEPTH_HALF:
        quarters = 8;
        break;
      case TextureFormat::RGBA_8888:
      case TextureFormat::BGRA_8888:
      case TextureFormat::DEPTH_FULL:
        quarters = 16;
        break;
      case TextureFormat::RGB_888:
        quarters = 12;
        break;
      case TextureFormat::I_8:
      case TextureFormat::A_8:
      case TextureFormat::DXT3:
      case TextureFormat::DXT5:
        quarters = 4;
        break;
      case TextureFormat::PVRTC2:
        quarters = 1;
        break;
      case TextureFormat::PVRTC4:
      case TextureFormat::ETC:
      case TextureFormat::DXT1:
        quarters = 2;
        break;
      default:
        // Supported formats not named above give an estimate of 0.
        quarters = 0;
        break;
    }
  }
  std::uint64_t estimate = pixels * quarters / 4;
  // A full mip chain adds a quarter, a sixteenth and so on, about a third in total.
  if (fileInfo.hasMips) estimate = estimate * 133 / 100;
  return Clamp32(estimate);
}

// Copies one level as stored in the file, still compressed if the format is, through plain stream
// reads and without GL. It handles version 3 PVR files with formats up to PVRTC4 and no cube maps.
// Every failure breaks out of the one-pass loop so that the source is closed in a single place.
bool GLES20Texture::ReadLevelData(std::vector<std::uint8_t>& buffer, std::uint32_t level) {
  if (fileInfo.cube || !source) return false;
  source->Open();
  bool ok = false;
  do {
    source->Seek(0);
    std::uint8_t headerBytes[kPvrHeaderSize];
    if (source->Read(headerBytes, kPvrHeaderSize) != kPvrHeaderSize) break;
    TextureHeader header;
    if (!ParseTextureHeader(headerBytes, kPvrHeaderSize, TextureContainer::Pvr3, header)) break;
    std::uint32_t version = 0;
    std::memcpy(&version, headerBytes, 4);
    if (version != kPvr3Version || !header.formatKnown || header.format > ToId(TextureFormat::PVRTC4)) break;
    if (!TextureHeaderSane(header) || level >= header.extraLevels + 1) break;
    const std::uint64_t fileLength = source->GetSize();
    std::uint64_t offset = header.dataStart;
    // Levels are stored from largest to smallest, so the offset is the sum of the ones before. At
    // four bytes per pixel, level 2 of a 64x64 texture starts 16384 + 4096 bytes after the data
    // start and is 1024 bytes long.
    for (std::uint32_t i = 0; i < level; ++i) {
      offset += TextureRawLevelSize(header.format, std::max<std::uint32_t>(header.width >> i, 1),
                                    std::max<std::uint32_t>(header.height >> i, 1));
    }
    const std::uint64_t bytes = TextureRawLevelSize(header.format, std::max<std::uint32_t>(header.width >> level, 1),
                                                    std::max<std::uint32_t>(header.height >> level, 1));
    // Subtracting after the first test avoids adding two file-derived numbers, a sum that could
    // overflow and pass.
    if (offset > fileLength || bytes > fileLength - offset) break;
    source->Seek(static_cast<std::uint32_t>(offset));
    buffer.assign(static_cast<std::size_t>(bytes), 0);
    // A short read fails although the buffer has been resized by then, so its content counts only
    // when the result is true.
    if (bytes && source->Read(buffer.data(), static_cast<std::uint32_t>(bytes)) != bytes) break;
    ok = true;
  } while (false);
  source->Close();
  return ok;
}

void GLES20Texture::Swap(Texture& base) {
  if (&base == this) return;
  // Every texture of this driver is a GLES20Texture (the driver's texture factory makes no other).
  auto* other = static_cast<GLES20Texture*>(&base);
  SwapBase(*this, *other);
  // The remembered sampler values describe the GL object and must move with its id. Otherwise
  // BindToUnit would compare against the other texture's state and leave out parameters that are
  // needed.
  std::swap(appliedWrapS_, other->appliedWrapS_);
  std::swap(appliedWrapT_, other->appliedWrapT_);
  std::swap(appliedFilter_, other->appliedFilter_);
  std::swap(appliedMip_, other->appliedMip_);
  std::swap(appliedMaxLevel_, other->appliedMaxLevel_);
  std::swap(textureId_, other->textureId_);
  std::swap(memorySize_, other->memorySize_);
  std::swap(uploadFormat_, other->uploadFormat_);
  std::swap(fileSource_, other->fileSource_);
  std::swap(appliedAnisotropy_, other->appliedAnisotropy_);
  std::swap(nonPowerOfTwo_, other->nonPowerOfTwo_);
  std::swap(nearestOnly_, other->nearestOnly_);
}

// Frees the staging memory if no upload is using it, and returns at once without waiting if one
// is. The lock is not kept: the buffer moves into a local vector under it and is released after
// the unlock, so the mutex is held just for the swap.
void GLES20Texture::TryLockUpload() {
  std::vector<std::uint8_t> storage;
  if (!UploadMutex.try_lock()) return;
  storage.swap(StagingBuffer);
  UploadMutex.unlock();
}

}  // namespace kiv::video
