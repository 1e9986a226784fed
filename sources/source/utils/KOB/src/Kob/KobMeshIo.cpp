// Reading and writing the editable mesh records as mesh bodies of the model file.
//
// Sub-mesh record: tag, formatFlags, attributeMask (0 announces two further words and then the
// mask), centre, positionOffset and positionScale (only for quantised positions), vertexCount
// (16-bit), indexCount, material, textures, a reserved byte, zero padding to a 16-byte stream
// position, then the vertex data block (its byte size first; size 0 announces an LZ4-packed block)
// and, in a skinned body, the bone block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Kob/KobBinary.h"
#include "Kob/KobMesh.h"
#include "core/Log.h"
#include "stream/StreamLz4.h"

using kiv::scene::CheckedReader;

namespace {

// Write sets this bit in the flags of each sub-mesh. Read doesn't test it, so a record without the
// bit loads the same way.
constexpr std::uint32_t kFormatMarker = 0x80000000u;
// Six box floats take 24 bytes and the node index, stored twice, takes 4. The 64 bytes added below
// are the bone's 16 matrix floats, so a bone takes 92 bytes in all.
constexpr std::uint32_t kBoneRecordSize = 28;
constexpr std::uint32_t kBoneSize = kBoneRecordSize + 64;
// The low eleven bits. The mask is cut to them both on reading and on writing, so higher bits of
// attributeMask never reach the file.
constexpr std::uint32_t kFileMaskBits = 0x7FF;
// A block size of 0 announces a packed block to every reader of the file, so an empty block is
// written as this many zero bytes instead (readers ignore bytes after the streams).
constexpr std::uint32_t kEmptyBlockBytes = 4;
// Largest value a 16-bit count can hold. A count of 65536 would be stored as 0, so the writers
// refuse it first.
constexpr std::uint32_t kMax16 = 0xFFFF;

// Formats are two-bit fields in the flags. In 0x80000069 the position format is 1, the normal
// format 2, the tangent format 2, and bit 6 marks UV set 0 as compact.
std::int32_t FormatAt(std::uint32_t flags, std::uint32_t shift) {
  return static_cast<std::int32_t>((flags >> shift) & 3);
}

// Truncation toward zero into [lo, hi]; NaN gives 0. Values outside the range are clamped instead
// of overflowing the conversion.
std::int64_t Trunc(double x, std::int64_t lo, std::int64_t hi) {
  // NaN compares false with both limits, so without this test it would reach the cast, where the
  // conversion is undefined.
  if (std::isnan(x)) return 0;
  // The limits are tested before the cast for the same reason. With limits 0 and 255, 254.9 gives
  // 254, 300 gives 255 and -2 gives 0.
  if (x <= static_cast<double>(lo)) return lo;
  if (x >= static_cast<double>(hi)) return hi;
  return static_cast<std::int64_t>(x);
}

// An option outside 0 to 2 falls back to floats. This also keeps the value inside its two-bit
// field, where a larger one would spill into the neighbouring format.
std::int32_t ValidFormat(std::int32_t format) { return format >= 0 && format <= 2 ? format : 0; }

// No LZ4 block unpacks to more than about 255 bytes per packed byte.
bool PackedSizesFit(std::uint64_t raw, std::uint64_t packed) { return raw <= packed * 255 + 64; }

// A sized block: its byte size, or 0 followed by the packed size and the size, then the bytes.
bool ReadBlock(CheckedReader& in, std::vector<std::uint8_t>& out, const char* what) {
  std::uint32_t size = 0;
  std::uint32_t packed = 0;
  if (!in.U32(size)) return false;
  // The packed size comes before the unpacked one, and the short-circuit keeps that reading order.
  if (size == 0 && !(in.U32(packed) && in.U32(size))) return false;
  // Reached by the plain form, and also by the announced form with a packed size of 0, whose bytes
  // then follow unpacked. In both cases the stream must hold the full size before the buffer is
  // allocated.
  if (packed == 0) {
    if (!in.Has(size)) return false;
    out.assign(size, 0);
    return in.Bytes(out.data(), size);
  }
  // Both sizes come from the file, so they are checked before anything is allocated. Ten packed
  // bytes may claim at most 10 * 255 + 64 = 2614 bytes; a larger claim is refused.
  if (!in.Has(packed) || !PackedSizesFit(size, packed)) {
    KIV_LOG(kiv::kLogError, "Kob mesh: the packed %s (%u bytes from %u) does not fit the stream", what, size, packed);
    in.Fail();
    return false;
  }
  // At least one byte is allocated so that the decoder gets a real buffer even for a block that
  // unpacks to nothing. The resize after unpacking restores the true size.
  out.assign(std::max<std::uint32_t>(size, 1), 0);
  if (!kiv::ReadLz4Block(in.Stream(), out.data(), size, packed)) {
    KIV_LOG(kiv::kLogError, "Kob mesh: the packed %s does not unpack to %u bytes", what, size);
    in.Fail();
    return false;
  }
  out.resize(size);
  return true;
}

// One vector of a position, normal or tangent stream: format 0 holds `components` floats; formats
// 1 and 2 hold four signed 16- or 8-bit values of which the first `components` are used; format 3
// holds nothing and reads as zeros.
void DecodeVector(kob::BlockReader& c, std::int32_t format, int components, float* out, const float* scale,
                  const float* offset) {
  // The integer formats store four values whatever the component count, so all four are read to
  // keep the cursor in step. A normal takes 8 bytes as shorts, 4 as bytes and 12 as floats.
  float q[4] = {0, 0, 0, 0};
  float divisor = 1;
  if (format == KobSubMesh::kFloat) {
    for (int k = 0; k < components; ++k) out[k] = c.Get<float>();
    return;
  }
  if (format == KobSubMesh::kShort) {
    for (float& v : q) v = c.Get<std::int16_t>();
    divisor = 32767.0f;
  } else if (format == KobSubMesh::kByte) {
    for (float& v : q) v = c.Get<std::int8_t>();
    divisor = 127.0f;
  } else {
    for (int k = 0; k < components; ++k) out[k] = 0;
    return;
  }
  for (int k = 0; k < components; ++k) {
    // Undoes EncodeVector. A byte value of 31 with scale 10 and offset 5 gives 31 / 127 * 10 + 5,
    // about 7.44. Normals and tangents pass no scale and stay near -1 to 1.
    out[k] = q[k] / divisor;
    if (scale) out[k] = out[k] * scale[k] + offset[k];
  }
}

// Lets the writers emit vertexCount entries even when an array is shorter. The result may refer to
// fill itself, so callers pass a named local that outlives the use, not a temporary.
template <typename T>
const T& EntryOr(const std::vector<T>& list, std::size_t i, const T& fill) {
  return i < list.size() ? list[i] : fill;
}

// The counterpart of DecodeVector. It must consume and emit the same layout, because the block
// holds no offsets by which a reader could find the next stream.
void EncodeVector(kob::BlockWriter& w, std::int32_t format, int components, const float* v, const float* scale,
                  const float* offset) {
  if (format == KobSubMesh::kFloat) {
    for (int k = 0; k < components; ++k) w.Put(v[k]);
    return;
  }
  const float range = format == KobSubMesh::kShort ? 32767.0f : 127.0f;
  const std::int64_t limit = format == KobSubMesh::kShort ? 32767 : 127;
  // Four values go out even for three components; the unused fourth is 0.
  for (int k = 0; k < 4; ++k) {
    std::int64_t q = 0;
    if (k < components) {
      // With scale 10 and offset 5, the coordinate 7.5 becomes 2.5 / 10 * 127 = 31.75, stored as
      // 31. The division relies on ChooseQuantization giving a non-zero scale for quantised
      // formats.
      const float x = scale ? (v[k] - offset[k]) / scale[k] * range : v[k] * range;
      // The lower limit is one step further out, -128 or -32768, which is the full range of the
      // signed type. Values beyond it are clamped, not wrapped.
      q = Trunc(x, -limit - 1, limit);
    }
    if (format == KobSubMesh::kShort) {
      w.Put(static_cast<std::int16_t>(q));
    } else {
      w.Put(static_cast<std::int8_t>(q));
    }
  }
}

// Returns true when the count must be refused, and logs what was too large.
bool TooBig(const KobSubMesh& s, const char* what, std::uint64_t count) {
  if (count <= kMax16) return false;
  KIV_LOG(kiv::kLogError, "Kob mesh: sub-mesh with material '%s' has %llu %s; the file holds at most 65535",
          s.material.c_str(), static_cast<unsigned long long>(count), what);
  return true;
}

}  // namespace

// --- Reading -------------------------------------------------------------------------------------

bool KobSubMesh::Read(kiv::IStream& stream, bool skinned) {
  // The failure is logged here, once. The mesh body calls the other overload directly and logs for
  // itself, so a bad sub-mesh isn't reported by both.
  CheckedReader in(stream);
  if (Read(in, skinned)) return true;
  KIV_LOG(kiv::kLogError, "Kob mesh: a sub-mesh ends early or holds counts beyond the stream's end (at byte %u)",
          in.Tell());
  return false;
}

// Reads one record in file order. Results of the small reads are mostly ignored and the reader's
// state is checked at intervals, before a value is used to size or to select something.
bool KobSubMesh::Read(CheckedReader& in, bool skinned) {
  std::uint32_t flags = 0;
  std::uint32_t mask = 0;
  in.U32(tag);
  in.U32(flags);
  in.U32(mask);
  // The mask field itself was the first zero. The two words after it are skipped and the next word
  // is the real mask, which may again be 0 and then selects no stream.
  if (mask == 0) {
    in.Skip(8);
    in.U32(mask);
  }
  if (!in.Ok()) return false;
  // Bits above the file's streams mean nothing to the engine's reader either; the skin stream is
  // there exactly when the body is skinned.
  mask &= kFileMaskBits;
  if (skinned) mask |= kSkin;

  KobQuantization q;
  q.positionFormat = FormatAt(flags, 0);
  q.normalFormat = FormatAt(flags, 2);
  q.tangentFormat = FormatAt(flags, 4);
  // One bit per UV set, starting at bit 6, right above the three two-bit formats.
  for (std::uint32_t i = 0; i < kSets; ++i) q.uvCompact[i] = static_cast<std::uint8_t>((flags >> (6 + i)) & 1);
  in.Skip(12);  // centre
  if (q.positionFormat != kFloat) {
    // Present for quantised positions alone, so the format has to be known before the reader can
    // tell where the vertex count lies.
    in.Floats(q.positionOffset, 3);
    in.Floats(q.positionScale, 3);
  }
  std::uint16_t vertices = 0;
  std::uint32_t indexCount = 0;
  if (!in.U16(vertices) || !in.U32(indexCount)) return false;
  // The stream readers loop to vertexCount and index their arrays by it, so the size is settled
  // before the data block is read.
  Resize(vertices);

  kob::ReadStr(in, material);
  std::uint16_t textureCount = 0;
  // A count the stream can't back is refused before the list grows: 65535 names need at least
  // 131070 more bytes.
  if (!in.U16(textureCount) || !in.Has(2ull * textureCount)) return false;
  textures.resize(textureCount);
  for (std::string& texture : textures) kob::ReadStr(in, texture);
  std::uint8_t reservedByte = 0;
  in.U8(reservedByte);
  if (!in.Ok()) return false;
  // Padding depends on the absolute stream position, not on the start of the record. At position
  // 37 the remainder is 5, so 11 bytes are skipped to reach 48. A record copied to a position with
  // another remainder would need new padding.
  const std::uint32_t misalign = in.Tell() % 16;
  if (misalign != 0) in.Skip(16 - misalign);

  if (!ReadStreams(in, q, mask, indexCount)) return false;
  // Follows the streams because the centre stored in the record was skipped above and the box is
  // worked out anew.
  ComputeBounds();
  if ((mask & kSkin) != 0 && !ReadBones(in)) return false;
  return in.Ok();
}

bool KobSubMesh::ReadStreams(CheckedReader& in, const KobQuantization& q, std::uint32_t mask,
                             std::uint32_t indexCount) {
  // The order of the calls below is the layout of the block: WriteStreams must emit the streams in
  // this same order, and a stream skipped on one side shifts all that follow.
  std::vector<std::uint8_t> block;
  if (!ReadBlock(in, block, "vertex data block")) return false;
  kob::BlockReader c(block);
  if (mask & kPositions) ReadPositions(c, q);
  if (mask & kNormals) ReadNormals(c, q);
  for (std::uint32_t i = 0; i < kSets; ++i) {
    if (mask & (kTangents0 << i)) ReadTangents(c, q, i);
  }
  if (mask & kColors) ReadColors(c);
  for (std::uint32_t i = 0; i < kSets; ++i) {
    if (mask & (kUv0 << i)) ReadTexCoords(c, q, i);
  }
  if (mask & kSkin) {
    ReadBoneIndices(c);
    ReadSkinWeights(c);
  }
  // Indices are stored as a flat count. A remainder that makes no full triangle is dropped, so 7
  // indices give 2 triangles.
  if (!ReadTriangles(c, indexCount / 3)) {
    KIV_LOG(kiv::kLogError,
            "Kob mesh: the vertex data block of sub-mesh '%s' (%zu bytes) is shorter than its streams and %u indices",
            material.c_str(), block.size(), indexCount);
    in.Fail();
    return false;
  }
  return true;
}

void KobSubMesh::ReadPositions(kob::BlockReader& c, const KobQuantization& q) {
  EnsureStream(kPositions);
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    DecodeVector(c, q.positionFormat, 3, positions[v].data(), q.positionScale, q.positionOffset);
}

void KobSubMesh::ReadNormals(kob::BlockReader& c, const KobQuantization& q) {
  EnsureStream(kNormals);
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    DecodeVector(c, q.normalFormat, 3, normals[v].data(), nullptr, nullptr);
}

void KobSubMesh::ReadTangents(kob::BlockReader& c, const KobQuantization& q, std::uint32_t set) {
  EnsureStream(kTangents0 << set);
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    DecodeVector(c, q.tangentFormat, 4, tangents[set][v].data(), nullptr, nullptr);
}

void KobSubMesh::ReadColors(kob::BlockReader& c) {
  EnsureStream(kColors);
  for (std::uint32_t v = 0; v < vertexCount; ++v) colors[v] = c.Get<std::uint32_t>();
}

void KobSubMesh::ReadTexCoords(kob::BlockReader& c, const KobQuantization& q, std::uint32_t set) {
  EnsureStream(kUv0 << set);
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    // Compact coordinates are read as unsigned, so they come back between 0 and 65535 / 32767,
    // just over 2. Negative ones return on the positive side: -0.5 is written as 49153 and reads
    // as about 1.5.
    for (float& x : uv[set][v]) x = q.uvCompact[set] ? c.Get<std::uint16_t>() / 32767.0f : c.Get<float>();
  }
}

void KobSubMesh::ReadBoneIndices(kob::BlockReader& c) {
  EnsureStream(kSkin);
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    // The indices of all vertices come first and the weights of all vertices follow as a second
    // run; they aren't interleaved.
    for (std::uint8_t& b : skin[v].nodeindices) b = c.Get<std::uint8_t>();
  }
}

void KobSubMesh::ReadSkinWeights(kob::BlockReader& c) {
  EnsureStream(kSkin);
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    for (float& w : skin[v].nodeweights) w = c.Get<std::uint8_t>() / 255.0f;
  }
}

bool KobSubMesh::ReadTriangles(kob::BlockReader& c, std::uint32_t count) {
  // Running sums of 16-bit deltas, modulo 65536. The block must hold them all before the list is
  // sized.
  if (!c.Has(6ull * count)) return false;
  triangles.assign(count, KobTriangle{0, 0, 0});
  triangleCount = count;
  std::uint16_t index = 0;
  for (KobTriangle& t : triangles) {
    for (std::uint32_t& i : t) {
      // The sum is cut back to 16 bits, which lets a delta go backwards. After index 2, a delta of
      // 65535 gives 65537, which wraps to 1.
      index = static_cast<std::uint16_t>(index + c.Get<std::uint16_t>());
      i = index;
    }
  }
  return true;
}

bool KobSubMesh::ReadBones(CheckedReader& in) {
  std::uint16_t influences = 0;
  std::uint16_t count = 0;
  // The influence count is read to move past it and isn't used; the layout here is fixed at four
  // per vertex.
  if (!in.U16(influences) || !in.U16(count)) return false;
  std::vector<std::uint8_t> block;
  if (!ReadBlock(in, block, "bone block")) return false;
  // Checked in 64 bits before the bone list is sized. Extra bytes at the end are accepted, which
  // is how the four-byte filler of an empty block passes with a count of 0.
  if (block.size() < static_cast<std::uint64_t>(count) * kBoneSize) {
    KIV_LOG(kiv::kLogError, "Kob mesh: the bone block of sub-mesh '%s' (%zu bytes) is shorter than its %u bones",
            material.c_str(), block.size(), count);
    in.Fail();
    return false;
  }
  bones.resize(count);
  kob::BlockReader c(block);
  for (KobSkinBone& bone : bones) {
    for (float& f : bone.boxMin) f = c.Get<float>();
    for (float& f : bone.boxMax) f = c.Get<float>();
    bone.node = c.Get<std::uint16_t>();
    c.Get<std::uint16_t>();  // the node once more
  }
  // Matrices lie together after all the records, hence the second pass. With two bones the records
  // start at 0 and 28 and the matrices at 56 and 120.
  for (KobSkinBone& bone : bones) {
    for (float& f : bone.matrix) f = c.Get<float>();
  }
  return true;
}

bool KobMeshData::Read(kiv::IStream& stream) {
  CheckedReader in(stream);
  if (Read(in)) return true;
  KIV_LOG(kiv::kLogError, "Kob mesh: the mesh body ends early or holds counts beyond the stream's end (at byte %u)",
          in.Tell());
  return false;
}

bool KobMeshData::Read(CheckedReader& in) {
  std::uint8_t skinnedByte = 0;
  std::uint8_t reservedByte = 0;
  std::uint16_t count = 0;
  in.U32(tag);
  // Any non-zero byte becomes 1. The flag is settled before the loop below because it decides
  // whether each sub-mesh has skin streams and a bone block.
  if (in.U8(skinnedByte)) skinned = skinnedByte != 0 ? 1 : 0;
  if (in.U8(reservedByte)) reserved = reservedByte != 0 ? 1 : 0;
  in.Floats(bounds.min, 3);
  in.Floats(bounds.max, 3);
  // Every sub-mesh record takes far more than 4 bytes.
  if (!in.U16(count) || !in.Has(4ull * count)) return false;
  subMeshes.resize(count);
  for (KobSubMesh& s : subMeshes) {
    // Stops at the first bad record, since the start of the next one is known only from the end of
    // this one. Later entries stay default.
    if (!s.Read(in, skinned != 0)) return false;
  }
  return true;
}

// --- Writing -------------------------------------------------------------------------------------

bool KobSubMesh::UvSetFitsCompact(std::uint32_t set) const {
  // Compact storage loses whole wraps of a coordinate, so a set qualifies when the three corners
  // of each triangle share the same whole part and sign on both axes. Corners at 0.2 and 0.9 pass;
  // 0.9 and 1.1 do not. A set without triangles qualifies.
  if (set >= kSets) return false;
  const std::vector<KobFloat2>& list = uv[set];
  for (const KobTriangle& t : triangles) {
    if (t[0] >= list.size() || t[1] >= list.size() || t[2] >= list.size()) return false;
    for (int axis = 0; axis < 2; ++axis) {
      const float a = list[t[0]][axis], b = list[t[1]][axis], c = list[t[2]][axis];
      const float ia = std::trunc(a);
      // Written as a negated equality so that NaN, which equals nothing, is refused.
      if (!(std::trunc(b) == ia && std::trunc(c) == ia)) return false;
      // Truncation gives 0 for both -0.5 and 0.5, yet they are stored far apart, as 49153 and
      // 16383. The sign is therefore compared separately.
      const bool negative = a < 0;
      if ((b < 0) != negative || (c < 0) != negative) return false;
    }
  }
  return true;
}

KobQuantization KobSubMesh::ChooseQuantization(const KobWriteOptions& options, const Aabb& meshBox) const {
  KobQuantization q;
  float extent = 0;
  // The longest side of the box, with each side counted as at least 1, so a flat or empty box
  // still gives a usable divisor. A box of 4 by 2 by 0.5 gives 4, used as the scale on all three
  // axes.
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, std::max(meshBox.max[axis] - meshBox.min[axis], 1.0f));
  meshBox.Centre(q.positionOffset);
  for (float& s : q.positionScale) s = extent;
  const float precision = options.positionPrecision;
  // Zero, negative and NaN precision all select floats. Otherwise the smallest format is tried
  // first: with precision 0.01, an extent up to about 2.55 takes bytes, up to about 655.35 shorts,
  // and a larger one floats.
  if (!(precision > 0)) {
    q.positionFormat = kFloat;
  } else if (extent <= precision * 255) {
    q.positionFormat = kByte;
  } else if (extent <= precision * 65535) {
    q.positionFormat = kShort;
  } else {
    q.positionFormat = kFloat;
  }
  // Float positions are stored as they are. Write leaves offset and scale out of the record for
  // them, so both are cleared here.
  if (q.positionFormat == kFloat) {
    for (int axis = 0; axis < 3; ++axis) q.positionOffset[axis] = q.positionScale[axis] = 0;
  }
  q.normalFormat = ValidFormat(options.normalFormat);
  q.tangentFormat = ValidFormat(options.tangentFormat);
  if (options.quantizeUVs) {
    for (std::uint32_t i = 0; i < kSets; ++i) q.uvCompact[i] = HasStream(kUv0 << i) && UvSetFitsCompact(i) ? 1 : 0;
  }
  return q;
}

// For writing a single sub-mesh. It still takes the box of the whole mesh, so the record comes out
// with the same quantisation as when the mesh body is written.
bool KobSubMesh::Write(kiv::IWritableStream& stream, const KobWriteContext& context, const KobMeshData& mesh) const {
  const KobWriteOptions defaults;
  const KobWriteOptions& options = context.options ? *context.options : defaults;
  return Write(stream, context, options, mesh.QuantizationBox(), mesh.skinned != 0);
}

bool KobSubMesh::Write(kiv::IWritableStream& stream, const KobWriteContext&, const KobWriteOptions& options,
                       const Aabb& meshBox, bool skinned) const {
  // All limits are tested before the first byte goes out, so a refused sub-mesh leaves nothing of
  // its record in the stream.
  if (TooBig(*this, "vertices", vertexCount) || TooBig(*this, "textures", textures.size()) ||
      TooBig(*this, "bones", bones.size()) || TooBig(*this, "bytes of material name", material.size()))
    return false;
  for (const std::string& t : textures) {
    if (TooBig(*this, "bytes of texture name", t.size())) return false;
  }
  if (3ull * triangles.size() > 0xFFFFFFFFull) return false;

  const KobQuantization q = ChooseQuantization(options, meshBox);
  // Packs the fields that Read takes apart: formats at bits 0, 2 and 4, compact UV sets from bit
  // 6.
  std::uint32_t flags = static_cast<std::uint32_t>(q.positionFormat) | static_cast<std::uint32_t>(q.normalFormat) << 2 |
                        static_cast<std::uint32_t>(q.tangentFormat) << 4 | kFormatMarker;
  for (std::uint32_t i = 0; i < kSets; ++i) {
    if (q.uvCompact[i]) flags |= 0x40u << i;
  }
  kob::Out out(stream);
  out.U32(tag);
  out.U32(flags);
  const std::uint32_t mask = attributeMask & kFileMaskBits;
  if (mask == 0) {
    // A zero mask announces two further words and then the mask: write that form, so that the mask
    // read back is the zero mask and not the bytes after it.
    out.Zeros(16);
  } else {
    out.U32(mask);
  }
  float centre[3];
  bounds.Centre(centre);
  out.Floats(centre, 3);
  if (q.positionFormat != kFloat) {
    out.Floats(q.positionOffset, 3);
    out.Floats(q.positionScale, 3);
  }
  out.U16(static_cast<std::uint16_t>(vertexCount));
  out.U32(static_cast<std::uint32_t>(3 * triangles.size()));
  out.Str(material);
  out.U16(static_cast<std::uint16_t>(textures.size()));
  for (const std::string& t : textures) out.Str(t);
  out.U8(0);
  if (!out.Ok()) return false;
  // The position is asked of the stream itself, after the variable-length names, because it can't
  // be known earlier. The reader works out the same padding from its own position.
  const std::uint32_t misalign = stream.Tell() % 16;
  if (misalign != 0) out.Zeros(16 - misalign);
  if (!out.Ok() || !WriteStreams(stream, q, skinned)) return false;
  return !skinned || WriteBones(stream);
}

bool KobSubMesh::WriteStreams(kiv::IWritableStream& stream, const KobQuantization& q, bool skinned) const {
  kob::BlockWriter w;
  WritePositions(w, q);
  WriteNormals(w, q);
  for (std::uint32_t i = 0; i < kSets; ++i) WriteTangents(w, q, i);
  if (HasStream(kColors)) {
    // Missing colours are filled up with white: with 10 vertices and 7 colours, three white
    // entries follow. Surplus colours are not written.
    const std::size_t have = std::min<std::size_t>(colors.size(), vertexCount);
    w.Run(colors.data(), 4 * have);
    for (std::size_t v = have; v < vertexCount; ++v) w.Put(kWhiteColor);
  }
  for (std::uint32_t i = 0; i < kSets; ++i) WriteTexCoords(w, q, i);
  if (skinned) {
    // Written whenever the body is skinned, so that every reader finds the streams it announces.
    const KobSkinVertex none;
    for (std::uint32_t v = 0; v < vertexCount; ++v) w.Run(EntryOr(skin, v, none).nodeindices, 4);
    WriteSkinWeights(w);
  }
  WriteTriangles(w);
  kob::Out out(stream);
  // Reached when there are no vertex streams to store and no triangles, for example in a sub-mesh
  // with a zero mask and an empty triangle list.
  if (w.bytes.empty()) {
    out.U32(kEmptyBlockBytes);
    out.Zeros(kEmptyBlockBytes);
  } else {
    if (w.bytes.size() > 0xFFFFFFFFull) return false;
    out.U32(static_cast<std::uint32_t>(w.bytes.size()));
    out.Bytes(w.bytes.data(), w.bytes.size());
  }
  return out.Ok();
}

void KobSubMesh::WritePositions(kob::BlockWriter& w, const KobQuantization& q) const {
  if (!HasStream(kPositions)) return;
  const KobFloat3 zero{0, 0, 0};
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    EncodeVector(w, q.positionFormat, 3, EntryOr(positions, v, zero).data(), q.positionScale, q.positionOffset);
}

void KobSubMesh::WriteNormals(kob::BlockWriter& w, const KobQuantization& q) const {
  if (!HasStream(kNormals)) return;
  const KobFloat3 zero{0, 0, 0};
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    EncodeVector(w, q.normalFormat, 3, EntryOr(normals, v, zero).data(), nullptr, nullptr);
}

void KobSubMesh::WriteTangents(kob::BlockWriter& w, const KobQuantization& q, std::uint32_t set) const {
  if (!HasStream(kTangents0 << set)) return;
  const KobFloat4 zero{0, 0, 0, 0};
  for (std::uint32_t v = 0; v < vertexCount; ++v)
    EncodeVector(w, q.tangentFormat, 4, EntryOr(tangents[set], v, zero).data(), nullptr, nullptr);
}

void KobSubMesh::WriteTexCoords(kob::BlockWriter& w, const KobQuantization& q, std::uint32_t set) const {
  if (!HasStream(kUv0 << set)) return;
  const std::size_t have = std::min<std::size_t>(uv[set].size(), vertexCount);
  if (!q.uvCompact[set]) {
    // Floats go as one run.
    w.Run(uv[set].data(), 8 * have);
    for (std::size_t v = have; v < vertexCount; ++v) w.Put(KobFloat2{0, 0});
    return;
  }
  // The low 16 bits of the value x 32767 truncated toward zero.
  for (std::size_t v = 0; v < vertexCount; ++v) {
    const KobFloat2 value = v < have ? uv[set][v] : KobFloat2{0, 0};
    for (float x : value) {
      // Clamped to 32 bits first, then cut to the low 16. The value 0.5 gives 16383; 2.5 gives
      // 81917, stored as 16381, so it reads back near 0.5 and the whole wrap is gone.
      const std::int64_t k = Trunc(static_cast<double>(x * 32767.0f), std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
      w.Put(static_cast<std::uint16_t>(static_cast<std::uint64_t>(k) & 0xFFFF));
    }
  }
}

void KobSubMesh::WriteSkinWeights(kob::BlockWriter& w) const {
  const KobSkinVertex none;
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    // Truncated, not rounded: 0.5 * 255 = 127.5 is stored as 127. The four stored weights may
    // therefore add up to slightly less than 255.
    for (float x : EntryOr(skin, v, none).nodeweights) w.Put(static_cast<std::uint8_t>(Trunc(x * 255.0f, 0, 255)));
  }
}

void KobSubMesh::WriteTriangles(kob::BlockWriter& w) const {
  // Each index as the 16-bit delta to the one before it (the first to 0).
  std::uint32_t previous = 0;
  for (const KobTriangle& t : triangles) {
    for (std::uint32_t index : t) {
      // Unsigned subtraction wraps, so a step back still fits: the indices 0, 1, 2, 2, 1, 3 are
      // stored as 0, 1, 1, 0, 65535, 2.
      w.Put(static_cast<std::uint16_t>(index - previous));
      previous = index;
    }
  }
}

bool KobSubMesh::WriteBones(kiv::IWritableStream& stream) const {
  kob::Out out(stream);
  out.U16(4);  // influences
  out.U16(static_cast<std::uint16_t>(bones.size()));
  // A size of 0 would make the reader expect a packed block, so the filler is written here as
  // well.
  if (bones.empty()) {
    out.U32(kEmptyBlockBytes);
    out.Zeros(kEmptyBlockBytes);
    return out.Ok();
  }
  // The size is known in advance, so bones go straight to the stream. Write has limited the count
  // to 65535, which keeps the product far below 32 bits.
  out.U32(static_cast<std::uint32_t>(bones.size() * kBoneSize));
  for (const KobSkinBone& bone : bones) {
    out.Floats(bone.boxMin, 3);
    out.Floats(bone.boxMax, 3);
    out.U16(bone.node);
    out.U16(bone.node);
  }
  for (const KobSkinBone& bone : bones) out.Floats(bone.matrix, 16);
  return out.Ok();
}

// Starts from the stored bounds and widens them by the positions actually present, so bounds that
// are too small don't push vertices outside the quantised range. The widened box isn't written as
// the mesh's bounds.
Aabb KobMeshData::QuantizationBox() const {
  Aabb box = bounds;
  for (const KobSubMesh& s : subMeshes) {
    if (!s.HasStream(KobSubMesh::kPositions)) continue;
    const std::size_t n = std::min<std::size_t>(s.vertexCount, s.positions.size());
    for (std::size_t v = 0; v < n; ++v) box.AddPoint(s.positions[v].data());
  }
  return box;
}

bool KobMeshData::Write(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  if (subMeshes.size() > kMax16) {
    KIV_LOG(kiv::kLogError, "Kob mesh: %zu sub-meshes; the file holds at most 65535", subMeshes.size());
    return false;
  }
  const KobWriteOptions defaults;
  const KobWriteOptions& options = context.options ? *context.options : defaults;
  // Computed once and shared by all sub-meshes. A vertex position that occurs in two of them,
  // stored in the same format, therefore gets identical values and leaves no gap at the seam.
  const Aabb box = QuantizationBox();
  kob::Out out(stream);
  out.U32(tag);
  out.U8(skinned);
  out.U8(reserved);
  out.Floats(bounds.min, 3);
  out.Floats(bounds.max, 3);
  out.U16(static_cast<std::uint16_t>(subMeshes.size()));
  if (!out.Ok()) return false;
  for (const KobSubMesh& s : subMeshes) {
    // A failure ends the body midway; what was written before it stays in the stream.
    if (!s.Write(stream, context, options, box, skinned != 0)) return false;
  }
  return true;
}
