/*
 * Loads one part of a model in two stages and supplies its geometry for drawing. Read parses the
 * header, checks that the sizes agree and only notes where the vertex block lies; GetGeometry
 * later has LoadGeometry unpack that block into a driver geometry, once SetAttributeMask has asked
 * for some attributes. A skinned part with too many bones for the driver keeps decoded vertices in
 * skinBuffer instead, and SkinVertices blends them on the CPU into buffers the caller names.
 * GetBinding gives each owner a geometry with its own positions, normals and tangents, and links
 * the other streams and the indices to the shared one.
 */
#include "scene/SubMesh.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "stream/StreamLz4.h"
#include "core/Matrix4.h"
#include "scene/CheckedReader.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"

namespace kiv::scene {

// A binding that is taken over after losing its geometry counts in both numbers: once as reused
// and once as created.
std::uint32_t SubMesh::bindingReuses = 0;
std::uint32_t SubMesh::bindingCreations = 0;

namespace {

// Driver vertex types.
constexpr std::uint8_t kFloat = 0, kU8 = 1, kS8N = 3, kU8N = 4, kS16N = 5;
constexpr std::uint32_t kAttributeCount = 11;
constexpr std::uint32_t kNodeIndices = 11, kNodeWeights = 12;
constexpr float kInv32767 = 1.0f / 32767.0f;
constexpr float kInv127 = 1.0f / 127.0f;
// No LZ4 block unpacks to more than about 255 bytes per packed byte.
constexpr std::uint64_t kMaxLz4Ratio = 255;

// Two bits per group: 0 is float, 1 signed 16-bit, 2 signed 8-bit, and Read rejects 3 for
// attributes that are present. Flags of 0x19 mean 16-bit positions, 8-bit normals and 16-bit
// tangents.
std::uint32_t FormatOf(std::uint32_t flags, std::uint32_t attribute) {
  if (attribute == 0) return flags & 3;
  if (attribute == 1) return (flags >> 2) & 3;
  return (flags >> 4) & 3;  // tangent sets
}

// Frames since `last`; a stamp from the future (a driver that was replaced) counts as fresh.
std::uint32_t Age(std::uint32_t now, std::uint32_t last) { return now >= last ? now - last : 0; }

// Bounds the unpacked size before memory is allocated for it: 100 packed bytes may announce at
// most 25564. A packed size of 0 means the block is stored unpacked.
bool PackedSizesFit(std::uint64_t raw, std::uint64_t packed) {
  return packed == 0 || raw <= packed * kMaxLz4Ratio + 64;
}

void DecodeVector(const std::uint8_t* p, std::uint32_t format, std::uint32_t count, const float* scale,
                  const float* offset, float* out) {
  for (std::uint32_t c = 0; c < count; ++c) {
    float v = 0;
    if (format == 0) {
      std::memcpy(&v, p + 4 * c, 4);
    } else if (format == 1) {
      std::int16_t q;
      std::memcpy(&q, p + 2 * c, 2);
      v = static_cast<float>(q) * kInv32767;
    } else {
      v = static_cast<float>(static_cast<std::int8_t>(p[c])) * kInv127;
    }
    // Scale and offset apply to quantised values only, and offset must be given whenever scale is.
    // A 16-bit 32767 becomes 1, and with scale 2 and offset 5 it ends as 7.
    if (format != 0 && scale) v = v * scale[c] + offset[c];
    out[c] = v;
  }
}

}  // namespace

std::uint32_t StoredStreamStride(std::uint32_t formatFlags, std::uint32_t attribute) {
  if (attribute <= 5) {
    const std::uint32_t format = FormatOf(formatFlags, attribute);
    const std::uint32_t components = attribute <= 1 ? 3 : 4;
    if (format == 0) return 4 * components;
    // Quantised vectors take four components even for positions and normals, so 16-bit ones need 8
    // bytes and 8-bit ones 4.
    return format == 1 ? 8 : 4;
  }
  if (attribute == 6 || attribute >= kNodeIndices) return 4;
  // Bits 6 to 9 of the flags stand for the four sets: attribute 8 looks at bit 7, and a set bit
  // means two 16-bit values instead of two floats.
  return (formatFlags & (1u << (attribute - 7 + 6))) ? 4 : 8;  // texture-coordinate sets
}

// The position in this list is the attribute number used in the masks, in the block order and as
// the stream's semantic, so entries cannot be reordered on their own.
const std::array<String, 13>& SubMesh::StreamNames() {
  static const std::array<String, 13> names = {
      String("positions"), String("normals"),     String("tangents0"),  String("tangents1"), String("tangents2"),
      String("tangents3"), String("colors"),      String("uv0"),        String("uv1"),       String("uv2"),
      String("uv3"),       String("nodeindices"), String("nodeweights")};
  return names;
}

SubMesh::~SubMesh() = default;

bool SubMesh::IsSkinned() const { return mesh && mesh->skinned; }
IStream* SubMesh::Stream() const { return mesh && mesh->data ? mesh->data->GetStream() : nullptr; }
String SubMesh::ModelName() const { return mesh && mesh->data ? mesh->data->name : String(); }

std::uint16_t SubMesh::BoneNode(std::uint32_t bone) const {
  std::uint16_t node = 0;
  // A bone record holds the box minimum in 12 bytes, the maximum in 12 more, then the 16-bit node
  // index at byte 24. An unknown bone yields node 0.
  if (bone < boneCount) std::memcpy(&node, boneData.data() + bone * kBoneRecordSize + 24, 2);
  return node;
}

void SubMesh::BoneBox(std::uint32_t bone, float boxMin[3], float boxMax[3]) const {
  if (bone >= boneCount) return;
  std::memcpy(boxMin, boneData.data() + bone * kBoneRecordSize, 12);
  std::memcpy(boxMax, boneData.data() + bone * kBoneRecordSize + 12, 12);
}

void SubMesh::BindMatrix(std::uint32_t bone, float matrix[16]) const {
  if (bone >= boneCount) return;
  // The matrices follow the records of all bones: with 10 bones, matrix 2 starts at 10 x
  // kBoneRecordSize + 128.
  std::memcpy(matrix, boneData.data() + static_cast<std::size_t>(boneCount) * kBoneRecordSize + bone * 64u, 64);
}

void SubMesh::SkinMatrix(std::uint32_t bone, const float world[16], float out[16]) const {
  // BindMatrix leaves its output alone for a bone out of range, so starting from identity makes
  // the result plain world in that case.
  float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  BindMatrix(bone, bind);
  Matrix4::Multiply(bind, world, out);
}

// A false return has more than one meaning: a different tag leaves valid as it was, while a failed
// read clears it.
bool SubMesh::ReadTagged(IStream& stream) {
  CheckedReader in(stream);
  std::uint32_t tag = 0;
  if (!in.U32(tag)) {
    valid = false;
    return false;
  }
  if (tag != kTag) return false;
  return Read(stream);
}

bool SubMesh::Read(IStream& stream) {
  CheckedReader in(stream);
  valid = false;
  in.U32(formatFlags);
  // The file has no say in this bit; ReadBones sets it again when the bone count is below the
  // driver's limit.
  formatFlags &= ~kHardwareSkinning;
  in.U32(attributeMask);
  // A zero mask marks the longer header, in which two extra words come before the real mask.
  if (attributeMask == 0) {
    in.U32(extraWords[0]);
    in.U32(extraWords[1]);
    in.U32(attributeMask);
  }
  in.Floats(centre, 3);
  if (FormatOf(formatFlags, 0) != 0) {
    in.Floats(positionOffset, 3);
    in.Floats(positionScale, 3);
  }
  in.U16(vertexCount);
  in.U32(indexCount);
  generation = 0;
  in.Str(material);
  std::uint16_t textureCount = 0;
  // Requires two bytes in the stream for each announced name before the list is allocated, so a
  // bad count fails here.
  if (!in.U16(textureCount) || !in.Has(2ull * textureCount)) return false;
  textures.assign(textureCount, String());
  for (String& texture : textures) in.Str(texture);
  std::uint8_t reserved = 0;
  in.U8(reserved);
  if (!in.Ok()) return false;
  // The block size is read at the next multiple of 16: at position 37 the remainder is 5 and 11
  // bytes are skipped, to 48.
  const std::uint32_t misalign = in.Tell() % 16;
  if (misalign != 0) in.Skip(16 - misalign);
  in.U32(dataSize);
  packedSize = 0;
  // A zero size marks a packed block, whose packed and unpacked sizes follow. ReadBones uses the
  // same convention.
  if (dataSize == 0) {
    in.U32(packedSize);
    in.U32(dataSize);
  }
  if (!in.Ok()) return false;
  dataOffset = in.Tell();
  if (!in.Skip(packedSize != 0 ? packedSize : dataSize)) return false;

  // The block must hold every stream the header announces, and a packed block must be able to
  // unpack to its size.
  for (std::uint32_t a = 0; a <= 5; ++a) {
    if ((attributeMask & (1u << a)) && FormatOf(formatFlags, a) == 3) return false;
  }
  // Summed in 64 bits so that large counts cannot wrap. 1000 vertices with float positions and
  // 16-bit normals plus 3000 indices need 6000 + 12000 + 8000 = 26000 bytes. LoadGeometry walks
  // the block without further size checks and relies on this one.
  std::uint64_t needed = 2ull * indexCount;
  for (std::uint32_t a = 0; a < kAttributeCount; ++a) {
    if (attributeMask & (1u << a))
      needed += static_cast<std::uint64_t>(StoredStreamStride(formatFlags, a)) * vertexCount;
  }
  // Four node indices and four weights per vertex, one byte each.
  if (IsSkinned()) needed += 8ull * vertexCount;
  if (needed > dataSize || !PackedSizesFit(dataSize, packedSize)) return false;

  if (IsSkinned()) {
    if (!ReadBones(in)) return false;
    copies = 1;
  } else {
    const std::int32_t wanted = mesh && mesh->data ? mesh->data->params.copies : 1;
    copies = wanted > 0 ? static_cast<std::uint32_t>(wanted) : 1;
    // Indices are 16-bit: every copy's vertices must stay addressable.
    if (copies > 1 && static_cast<std::uint64_t>(vertexCount) * copies > 65536) {
      KIV_LOG(kLogWarning, "Model \"%s\": %u copies of %u vertices do not fit 16-bit indices; one copy is used",
              ModelName().CStr(), copies, vertexCount);
      copies = 1;
    }
  }
  valid = true;
  return true;
}

bool SubMesh::ReadBones(CheckedReader& in) {
  in.U16(influences);
  in.U16(boneCount);
  if (!in.Ok()) return false;
  const std::uint32_t limit = BoneLimit();
  // The comparison is strict: a bone count equal to the limit already goes to CPU skinning.
  if (boneCount < limit) {
    formatFlags |= kHardwareSkinning;
  } else {
    KIV_LOG(kLogWarning,
            "PERFORMANCE WARNING: Cannot use hardware vertex skinning since model \"%s\" has %d bones, and the "
            "limit is %d",
            ModelName().CStr(), static_cast<int>(boneCount), static_cast<int>(limit));
  }
  std::uint32_t block = 0, packed = 0;
  in.U32(block);
  if (block == 0) {
    in.U32(packed);
    in.U32(block);
  }
  // All checks come before the allocation: the block must hold every bone, the packing ratio must
  // be possible and the stream must still have the bytes.
  if (!in.Ok() || block < static_cast<std::uint64_t>(boneCount) * kBoneSize || !PackedSizesFit(block, packed) ||
      !in.Has(packed != 0 ? packed : block))
    return false;
  boneData.assign(block, 0);
  return ReadLz4Block(in.Stream(), boneData.data(), block, packed);
}

bool SubMesh::CopyStream(const std::uint8_t* data, std::uint32_t attribute, std::uint32_t length) {
  const std::int32_t index = geometry->FindStream(StreamNames()[attribute]);
  if (index < 0) return false;
  const std::uint32_t stride = geometry->GetStream(index).stride;
  std::uint8_t* out = geometry->MapAttribute(index, true);
  // The test for zero vertices has to stay ahead of the division below.
  if (!out || vertexCount == 0) return false;
  // The stream may be interleaved with others: one element per vertex at the buffer's stride.
  const std::uint32_t element = length / vertexCount;
  // The source is tightly packed and the target is strided. With 100 vertices and a stride of 20,
  // vertex 2 of copy 1 goes to byte (100 + 2) x 20 = 2040.
  for (std::uint32_t copy = 0; copy < copies; ++copy) {
    for (std::uint32_t v = 0; v < vertexCount; ++v)
      std::memcpy(out + (static_cast<std::size_t>(copy) * vertexCount + v) * stride,
                  data + static_cast<std::size_t>(v) * element, element);
  }
  return true;
}

// Reads the block from the stream anew on each call, so a released geometry can be rebuilt later.
// The layout must be finished before streams are copied, because CopyStream asks the geometry for
// its strides.
bool SubMesh::LoadGeometry(std::uint32_t mask) {
  IStream* stream = Stream();
  video::Driver* driver = video::Driver::Instance();
  if (!stream || !driver || !stream->Open()) return false;
  stream->Seek(dataOffset);
  std::vector<std::uint8_t> block(dataSize);
  const bool read = ReadLz4Block(*stream, block.data(), dataSize, packedSize);
  if (stream->IsOpen()) stream->Close();
  if (!read) {
    KIV_LOG(kLogError, "The vertex data of model '%s' cannot be read", ModelName().CStr());
    return false;
  }
  geometry = driver->CreateGeometry();
  if (!geometry) return false;
  geometry->SetVertexCount(static_cast<std::uint32_t>(vertexCount) * copies);
  geometry->SetIndexCount(indexCount * copies);
  geometry->SetPrimitiveType(3);
  // The tag and flag byte of the load parameters are the driver's to read.
  if (mesh && mesh->data) {
    geometry->SetTag(mesh->data->params.geometryTag);
    geometry->SetFlagByte(mesh->data->params.geometryFlag);
  }

  const bool skinned = IsSkinned();
  const bool hardware = UsesHardwareSkinning();
  const bool software = skinned && !hardware;
  const std::uint32_t used = attributeMask & mask;
  const auto& names = StreamNames();
  auto declare = [&](std::uint32_t attribute, std::uint8_t type, std::int32_t components) {
    geometry->SetStream(names[attribute], static_cast<std::uint8_t>(attribute), 0, type,
                        static_cast<std::uint32_t>(components));
  };
  // With CPU skinning the shared geometry leaves out positions, normals and tangents; they go to
  // skinBuffer, and each binding has room for its own results.
  for (std::uint32_t a = 0; a <= 5 && !software; ++a) {
    if (!(used & (1u << a))) continue;
    const std::uint32_t format = FormatOf(formatFlags, a);
    const std::int32_t components = a <= 1 && format == 0 ? 3 : 4;
    declare(a, format == 0 ? kFloat : (format == 1 ? kS16N : kS8N), components);
  }
  if (used & kColors) declare(6, kU8N, 4);
  for (std::uint32_t a = 7; a <= 10; ++a) {
    if (used & (1u << a)) declare(a, StoredStreamStride(formatFlags, a) == 4 ? kS16N : kFloat, 2);
  }
  // This stream serves two ends: bone numbers for hardware skinning, or the copy number when a
  // rigid part is repeated.
  const bool indicesStream = (skinned && hardware) || copies > 1;
  if (indicesStream) declare(kNodeIndices, kU8, 4);
  if (skinned && hardware && influences > 1) declare(kNodeWeights, kU8N, 4);
  geometry->FinishLayout();

  // The block: every stream of the file in order, then node indices and weights, then indices.
  std::size_t at = 0;
  const std::uint8_t* starts[kAttributeCount] = {};
  // The offset moves past every stream the file holds, including those not asked for. If the file
  // has float positions and uv0 and only uv0 is used, uv0 still starts at 12 x vertexCount.
  for (std::uint32_t a = 0; a < kAttributeCount; ++a) {
    if (!(attributeMask & (1u << a))) continue;
    const std::uint32_t length = StoredStreamStride(formatFlags, a) * vertexCount;
    starts[a] = block.data() + at;
    if ((used & (1u << a)) && !(software && a <= 5)) CopyStream(starts[a], a, length);
    at += length;
  }
  const std::uint8_t* nodeIndices = nullptr;
  const std::uint8_t* nodeWeights = nullptr;
  if (skinned) {
    nodeIndices = block.data() + at;
    nodeWeights = nodeIndices + 4u * vertexCount;
    at += 8u * vertexCount;
    const std::uint32_t bones = std::max<std::uint32_t>(boneCount, 1);
    // Checks every index, even those with zero weight, before it is used to pick a bone. One bad
    // index drops the geometry, and GetGeometry then records the failure.
    for (std::uint32_t i = 0; i < 4u * vertexCount; ++i) {
      if (nodeIndices[i] >= bones) {
        KIV_LOG(kLogError, "Model '%s' has a vertex naming bone %u of %u", ModelName().CStr(), nodeIndices[i],
                boneCount);
        geometry.reset();
        return false;
      }
    }
    if (hardware) {
      CopyStream(nodeIndices, kNodeIndices, 4u * vertexCount);
      if (influences > 1) CopyStream(nodeWeights, kNodeWeights, 4u * vertexCount);
    }
  } else if (copies > 1) {
    const std::int32_t index = geometry->FindStream(names[kNodeIndices]);
    const std::uint32_t stride = geometry->GetStream(index).stride;
    std::uint8_t* out = geometry->MapAttribute(index, true);
    // Stores the copy number in the first byte of each vertex's element. The file holds no such
    // stream, so the block offset does not move.
    for (std::uint32_t copy = 0; out && copy < copies; ++copy) {
      for (std::uint32_t v = 0; v < vertexCount; ++v)
        out[(static_cast<std::size_t>(copy) * vertexCount + v) * stride] = static_cast<std::uint8_t>(copy);
    }
  }
  if (software) {
    skinBuffer.assign(vertexCount, SkinVertex());
    const std::uint32_t positionFormat = FormatOf(formatFlags, 0);
    const std::uint32_t normalFormat = FormatOf(formatFlags, 1);
    const std::uint32_t tangentFormat = FormatOf(formatFlags, 2);
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
      SkinVertex& out = skinBuffer[v];
      std::memcpy(out.nodes, nodeIndices + 4u * v, 4);
      // Bytes become fractions: 255 is 1 and 51 is 0.2.
      for (int k = 0; k < 4; ++k) out.weights[k] = static_cast<float>(nodeWeights[4u * v + k]) / 255.0f;
      // A stream the file lacks has a null start, and the vertex keeps the defaults of SkinVertex.
      if (starts[0])
        DecodeVector(starts[0] + StoredStreamStride(formatFlags, 0) * v, positionFormat, 3, positionScale,
                     positionOffset, out.position);
      if (starts[1])
        DecodeVector(starts[1] + StoredStreamStride(formatFlags, 1) * v, normalFormat, normalFormat == 0 ? 3 : 4,
                     nullptr, nullptr, out.normal);
      if (starts[2])
        DecodeVector(starts[2] + StoredStreamStride(formatFlags, 2) * v, tangentFormat, 4, nullptr, nullptr,
                     out.tangent);
    }
  }

  // Indices: running sums of 16-bit deltas; copy i adds i x vertexCount.
  if (std::uint16_t* out = indexCount != 0 ? geometry->MapIndices(true) : nullptr) {
    std::uint16_t index = 0;
    for (std::uint32_t k = 0; k < indexCount; ++k) {
      std::uint16_t delta;
      std::memcpy(&delta, block.data() + at + 2u * k, 2);
      // The sum wraps at 16 bits, which lets a delta step backwards: deltas 0, 1, 1, 65535 give
      // indices 0, 1, 2, 1.
      index = static_cast<std::uint16_t>(index + delta);
      out[k] = index;
    }
    // Built from the finished first copy: with 100 vertices, index 5 becomes 205 in copy 2. Read
    // has made sure the result fits 16 bits.
    for (std::uint32_t copy = 1; copy < copies; ++copy) {
      for (std::uint32_t k = 0; k < indexCount; ++k)
        out[static_cast<std::size_t>(copy) * indexCount + k] = static_cast<std::uint16_t>(out[k] + copy * vertexCount);
    }
  }
  geometry->UnmapAll();
  return true;
}

std::shared_ptr<video::GLES20Geometry> SubMesh::GetGeometry() {
  // A failed load is not tried again on each call; loadFailed holds until SetAttributeMask changes
  // the mask. generation rises on a failed attempt too.
  if (!geometry && requestedMask != 0 && !loadFailed) {
    if (!LoadGeometry(requestedMask)) loadFailed = true;
    ++generation;
  }
  lastUsedFrame = video::Driver::CurrentFrameNumber();
  return geometry;
}

void SubMesh::ReleaseGeometry() {
  geometry.reset();
  ++generation;
}

// Attributes the file lacks are dropped from the request first, so asking for them alone equals
// asking for nothing. An unchanged request returns early and keeps both the geometry and a
// recorded failure.
void SubMesh::SetAttributeMask(std::uint32_t mask) {
  const std::uint32_t wanted = mask & attributeMask;
  if (wanted == requestedMask) return;
  if (geometry) ReleaseGeometry();
  loadFailed = false;
  requestedMask = wanted;
  // The binding geometries link to streams of the old shared geometry, so they are dropped as
  // well. The records stay listed, and a stamp of 0 lets them pass for idle.
  for (auto& binding : bindings) {
    binding->geometry.reset();
    binding->source.reset();
    binding->lastUsedFrame = 0;
  }
}

// Destroys the bindings, so pointers that GetBinding returned earlier must not be used afterwards.
void SubMesh::ReleaseBindings() { bindings.clear(); }

SubMeshBinding* SubMesh::GetBinding(const void* owner) {
  const std::uint32_t now = video::Driver::CurrentFrameNumber();
  SubMeshBinding* taken = nullptr;
  for (auto& binding : bindings) {
    // Ages are differences, so the first frames (now below the idle limits) never make a fresh
    // binding of another owner look idle.
    const std::uint32_t age = Age(now, binding->lastUsedFrame);
    // Takes the first record that is the owner's or has been idle long enough, whichever comes
    // first in the list. A geometry kept from another owner still holds the vertices last written
    // to it.
    if (!taken && (binding->owner == owner || age > kBindingReuseAge)) {
      taken = binding.get();
      ++bindingReuses;
    } else if (age > kBindingReleaseAge) {
      binding->owner = nullptr;
      binding->lastUsedFrame = 0;
      binding->geometry.reset();
      binding->source.reset();
    }
  }
  if (!taken) {
    // The list holds pointers, so bindings handed out earlier stay in place when it grows.
    bindings.push_back(std::make_unique<SubMeshBinding>());
    taken = bindings.back().get();
  }
  taken->owner = owner;
  taken->requestedMask = requestedMask;
  taken->lastUsedFrame = now;
  if (taken->geometry) return taken;

  ++bindingCreations;
  video::Driver* driver = video::Driver::Instance();
  std::shared_ptr<video::GLES20Geometry> source = GetGeometry();
  std::shared_ptr<video::GLES20Geometry> own = driver && source ? driver->CreateGeometry() : nullptr;
  // On failure the new record stays in the list under this owner, and the next call tries again to
  // give it a geometry.
  if (!source || !own) {
    KIV_LOG(kLogError, "The geometry for model '%s' doesn't have any loaded attributes.", ModelName().CStr());
    return nullptr;
  }
  own->SetVertexCount(source->GetVertexCount());
  own->SetIndexCount(source->GetIndexCount());
  own->SetPrimitiveType(source->GetPrimitiveType());
  own->LinkIndices(source);
  const auto& names = StreamNames();
  // Declared as floats whatever the file's format, since SkinVertices writes 3, 3 and 4 floats.
  own->SetStream(names[0], 0, 1, kFloat, 3);
  if (requestedMask & kNormals) own->SetStream(names[1], 1, 1, kFloat, 3);
  if (requestedMask & kTangents0) own->SetStream(names[2], 2, 1, kFloat, 4);
  for (std::uint32_t i = 0; i < source->GetStreamCount(); ++i) {
    const video::GeometryStreamDesc stream = source->GetStream(static_cast<std::int32_t>(i));
    // Links only names not declared above, so the binding's own positions, normals and tangents
    // are not replaced by shared ones.
    if (own->FindStream(stream.name) < 0) own->LinkStream(stream.name, stream.semantic, source, stream.name);
  }
  own->FinishLayout();
  own->UnmapAll();
  taken->geometry = std::move(own);
  // Keeps the shared geometry alive as long as the binding uses its linked streams and indices.
  taken->source = std::move(source);
  return taken;
}

// nodeMatrices needs one world matrix per bone, in bone order. Without CPU skinning data
// skinBuffer is empty, the count drops to 0 and no vertex is written.
void SubMesh::SkinVertices(const SkinTarget& destination, std::uint32_t count, const float* const* nodeMatrices) const {
  count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(skinBuffer.size()));
  // Skin matrix i = bind matrix i . node world i.
  float local[64][16];
  std::vector<float> heap;
  float* skin = &local[0][0];
  // Up to 64 bones use the stack array; larger sets allocate on each call.
  if (boneCount > 64) {
    heap.resize(16u * boneCount);
    skin = heap.data();
  }
  for (std::uint32_t b = 0; b < boneCount; ++b) SkinMatrix(b, nodeMatrices[b], skin + 16u * b);
  std::uint64_t bytes = 0;
  auto* base = reinterpret_cast<std::uint8_t*>(destination.positions);
  auto* normalBase = reinterpret_cast<std::uint8_t*>(destination.normals);
  auto* tangentBase = reinterpret_cast<std::uint8_t*>(destination.tangents);
  for (std::uint32_t v = 0; v < count; ++v) {
    const SkinVertex& in = skinBuffer[v];
    float m[16] = {};
    for (int k = 0; k < 4; ++k) {
      const float w = in.weights[k];
      // The first zero weight ends the blend, so used influences must come first. Matrices are
      // summed by weight: x translations of 2 and 6 with weights 0.75 and 0.25 give 3. The sum is
      // not rescaled, so weights should add up to 1.
      if (!(w > 0) || in.nodes[k] >= boneCount) break;
      const float* s = skin + 16u * in.nodes[k];
      for (int e = 0; e < 16; ++e) m[e] += s[e] * w;
    }
    const float* p = in.position;
    if (base) {
      float out[3];
      for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
      std::memcpy(base + static_cast<std::size_t>(v) * destination.positionStride, out, 12);
      bytes += 12;
    }
    if (normalBase) {
      float out[3];
      const float* n = in.normal;
      // Directions leave out the translation row and are not normalised, so a scaled bone changes
      // their length.
      for (int c = 0; c < 3; ++c) out[c] = n[0] * m[c] + n[1] * m[4 + c] + n[2] * m[8 + c];
      std::memcpy(normalBase + static_cast<std::size_t>(v) * destination.normalStride, out, 12);
      bytes += 12;
    }
    if (tangentBase) {
      float out[4];
      const float* t = in.tangent;
      for (int c = 0; c < 3; ++c) out[c] = t[0] * m[c] + t[1] * m[4 + c] + t[2] * m[8 + c];
      // The fourth tangent component passes through unchanged; the matrix does not apply to it.
      out[3] = t[3];
      std::memcpy(tangentBase + static_cast<std::size_t>(v) * destination.tangentStride, out, 16);
      bytes += 16;
    }
  }
  ++SceneStatistics::counters[SceneStatistics::kCpuSkinningCalls];
  SceneStatistics::counters[SceneStatistics::kSkinnedVertices] += count;
  SceneStatistics::counters[SceneStatistics::kSkinnedBytes] += static_cast<std::uint32_t>(bytes);
}

}  // namespace kiv::scene
