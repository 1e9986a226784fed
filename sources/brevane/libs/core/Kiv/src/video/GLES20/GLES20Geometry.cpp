/*
 * Holds vertex and index data in GL buffer objects and issues the draw calls that read them.
 * Streams are declared first, then FinishLayout fixes their offsets and strides once; after that a
 * map, fill and unmap sequence moves data into the buffers, and Draw resolves a program's inputs
 * to streams, points GL at them and draws. Mapping and drawing do nothing useful before the layout
 * is finished, and both check for it. Borrowed streams and indices are resolved through their
 * chain of links at the time of use, so a lender's new buffer name is picked up by the next draw.
 */
#include "video/GLES20/GLES20Geometry.h"

#include <algorithm>

#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/ShaderVariant.h"
#include "video/technique/Material.h"
#include "video/RenderItem.h"
#include "video/technique/RenderTechnique.h"

namespace kiv::video {

namespace {

// Atomic because geometries may be constructed on several threads at once; ids start at 0 and
// count up.
std::atomic<std::int32_t> next_geometry_id{0};
// Links are followed at most this far (a cycle of links is a caller's mistake, not a hang).
constexpr int kMaxLinkDepth = 16;

void Count(int statistic, std::int64_t amount = 1) {
  FrameStats::Counter(statistic) += static_cast<std::int32_t>(amount);
}

struct FormatInfo {
  std::uint32_t type;
  bool normalised;
};

FormatInfo GlFormat(std::uint32_t format) {
  switch (format) {
    case kVertexUByte:
      return {GL_UNSIGNED_BYTE, false};
    case kVertexShort:
      return {GL_SHORT, false};
    case kVertexByteNorm:
      return {GL_BYTE, true};
    case kVertexUByteNorm:
      return {GL_UNSIGNED_BYTE, true};
    case kVertexShortNorm:
      return {GL_SHORT, true};
    case kVertexUShortNorm:
      return {GL_UNSIGNED_SHORT, true};
    default:
      // Takes kVertexFloat as well as values outside the enum.
      return {GL_FLOAT, false};
  }
}

std::uint32_t GlMode(std::uint32_t type) {
  switch (type) {
    case kLines:
      return GL_LINES;
    case kLineLoop:
      return GL_LINE_LOOP;
    case kLineStrip:
      return GL_LINE_STRIP;
    case kTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case kTriangleFan:
      return GL_TRIANGLE_FAN;
    case kPoints:
      return GL_POINTS;
    // Takes kTriangles as well as values outside the enum.
    default:
      return GL_TRIANGLES;
  }
}

}  // namespace

std::uint32_t VertexFormatSize(std::uint32_t format) {
  switch (format) {
    case kVertexFloat:
      return 4;
    case kVertexUByte:
    case kVertexByteNorm:
    case kVertexUByteNorm:
      return 1;
    case kVertexShort:
    case kVertexShortNorm:
    case kVertexUShortNorm:
      return 2;
    default:
      return 0;
  }
}

// Feeds both GetPrimitiveCount and the draw statistics. Division drops an incomplete last
// primitive, so 8 vertices make 2 triangles, while a strip of 5 makes 3. The comparisons before
// the subtractions keep short input from wrapping around to a huge unsigned count. Points give 0.
std::uint32_t PrimitiveCount(std::uint32_t type, std::uint32_t n) {
  switch (type) {
    case kLines:
      return n / 2;
    case kLineLoop:
      return n;
    case kLineStrip:
      return n > 0 ? n - 1 : 0;
    case kTriangles:
      return n / 3;
    case kTriangleStrip:
    case kTriangleFan:
      return n > 2 ? n - 2 : 0;
    default:
      return 0;
  }
}

GLES20Geometry::GLES20Geometry() : id_(next_geometry_id.fetch_add(1)) {
  // 0 is a valid stream index, so a free semantic has to be marked with -1.
  std::fill(std::begin(semanticTable_), std::end(semanticTable_), -1);
}

// Gathers just the names this geometry owns. Linked data belongs to the lender, and interleaved
// streams hold copies of the static_ or dynamic_ name, which are therefore added once from those
// two records and not per stream.
GLES20Geometry::~GLES20Geometry() {
  std::vector<std::uint32_t> buffers;
  for (const GeometryStream& s : streams_) {
    if (s.link < 0 && s.separate && s.own.name) buffers.push_back(s.own.name);
  }
  if (static_.name) buffers.push_back(static_.name);
  if (dynamic_.name) buffers.push_back(dynamic_.name);
  if (index_.own.name) buffers.push_back(index_.own.name);
  if (buffers.empty()) return;
  // Deleted on the calling lane; the cache forgets the names on every lane.
  if (GLES20Interface* cache = GLES20Interface::Current()) {
    cache->DeleteBuffers(static_cast<std::int32_t>(buffers.size()), buffers.data());
  }
}

bool GLES20Geometry::UsesCpuCopies() const {
  // Without a GL context on the calling lane only the CPU copies can be filled; they are kept
  // until an unmap on a lane with a context uploads them.
  if (persistent_ || !GLES20Interface::Current()) return true;
  // The feature flag alone is not enough; an entry point must have been loaded as well.
  const bool range = Driver::CurrentHasFeature(MAP_BUFFER_RANGE) && (gl.MapBufferRange || gl.MapBufferRangeEXT);
  const bool plain = Driver::CurrentHasFeature(MAP_BUFFER) && gl.MapBufferOES;
  return !range && !plain;
}

// Clearing a vector keeps its storage, hence the shrink. The capacity must drop to 0 with it, so
// that the next copy mapping allocates again. Do not call this while the indices are mapped
// through the copy, as the mapped pointer leads into that storage.
void GLES20Geometry::ReleaseIndexCopy() {
  index_.own.copy.clear();
  index_.own.copy.shrink_to_fit();
  index_.own.copyCapacity = 0;
}

void GLES20Geometry::SetPrimitiveType(std::uint8_t type) {
  if (!layoutFinished_) primitiveType_ = type;
}

void GLES20Geometry::SetVertexCount(std::uint32_t n) {
  if (vertexCount_ > vertexCapacity_ && vertexCapacity_ != 0) return;
  vertexCount_ = n;
}

void GLES20Geometry::SetIndexCount(std::uint32_t n) {
  // A borrowed count comes from the lender through LinkIndices and cannot be set here.
  if (index_.link >= 0) return;
  if (indexCount_ > indexCapacity_ && indexCapacity_ != 0) return;
  indexCount_ = n;
}

// Indices take precedence over vertices: a quad of 4 vertices and 6 indices drawn as triangles
// counts 6 / 3 = 2.
std::uint32_t GLES20Geometry::GetPrimitiveCount() const {
  return PrimitiveCount(primitiveType_, indexCount_ ? indexCount_ : vertexCount_);
}

void GLES20Geometry::SetIndicesDynamic(bool on) {
  if (layoutFinished_ || index_.link >= 0) return;
  indicesDynamic_ = on;
}

// Takes a snapshot of the lender's count, capacity and dynamic flag; later changes to them are not
// followed, so link after the lender is set up. The link value 0 merely marks the indices as
// borrowed. Linking to itself leaves the pointer empty, because a shared_ptr to its own object
// would keep it alive forever.
void GLES20Geometry::LinkIndices(const std::shared_ptr<GLES20Geometry>& other) {
  if (!other) return;
  indexCount_ = other->indexCount_;
  indicesDynamic_ = other->indicesDynamic_;
  indexCapacity_ = other->indexCapacity_;
  index_.link = 0;
  index_.linked = other.get() == this ? nullptr : other;
}

// The count, capacity and dynamic flag taken from the lender stay as they are.
void GLES20Geometry::UnlinkIndices() {
  index_.link = -1;
  index_.linked.reset();
}

// Call this before FinishLayout, which assigns offsets and strides a single time. A semantic,
// kSemanticNamed included, can be taken by one stream per geometry, since semanticTable_ has one
// slot for each.
std::int32_t GLES20Geometry::SetStream(const String& name, std::uint8_t semantic, std::uint8_t usage,
                                       std::uint8_t format, std::uint32_t components) {
  if (streams_.capacity() == 0) streams_.reserve(4);
  if (FindStream(name) >= 0 || components == 0) return -1;
  if (semantic >= kVertexSemanticCount || semanticTable_[semantic] >= 0) return -1;
  if (usage == 0) hasStaticStreams_ = true;
  // Separate streams count as dynamic here, matching their GL_DYNAMIC_DRAW uploads.
  if (usage == 1 || usage == 2) hasDynamicStreams_ = true;
  GeometryStream stream;
  stream.name = name;
  stream.semantic = semantic;
  stream.format = format;
  stream.usage = usage;
  stream.components = components;
  stream.componentSize = VertexFormatSize(format);
  streams_.push_back(std::move(stream));
  const auto index = static_cast<std::int32_t>(streams_.size() - 1);
  semanticTable_[semantic] = index;
  return index;
}

// Declares an ordinary stream with the source's usage, format and component count, so the checks
// of SetStream apply, and then turns it into a link. The source may itself be a link; Owner
// follows the whole chain later.
void GLES20Geometry::LinkStream(const String& name, std::uint8_t semantic, const std::shared_ptr<GLES20Geometry>& other,
                                const String& otherName) {
  if (!other) return;
  const std::int32_t otherIndex = other->FindStream(otherName);
  if (otherIndex < 0) return;
  // If the other geometry is this one, SetStream can grow streams_ and leave this reference
  // dangling. The values are passed by copy, so the call is fine, but the reference must not be
  // read after it.
  const GeometryStream& source = other->streams_[static_cast<std::size_t>(otherIndex)];
  const std::int32_t index = SetStream(name, semantic, source.usage, source.format, source.components);
  if (index < 0) return;
  GeometryStream& stream = streams_[static_cast<std::size_t>(index)];
  stream.link = otherIndex;
  stream.linked = other.get() == this ? nullptr : other;
}

std::int32_t GLES20Geometry::FindStream(const String& name) const {
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    if (streams_[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t GLES20Geometry::FindStreamBySemantic(std::uint8_t semantic) const {
  return semantic < kVertexSemanticCount ? semanticTable_[semantic] : -1;
}

void GLES20Geometry::SetStreamEnabled(std::int32_t index, bool on) {
  if (index < 0 || static_cast<std::size_t>(index) >= streams_.size()) return;
  GeometryStream& stream = streams_[static_cast<std::size_t>(index)];
  // The flag of a linked stream stays at its default; GetStream reports the owner's flag.
  if (stream.link < 0) stream.enabled = on;
}

void GLES20Geometry::SetStreamFactor(std::int32_t index, float factor) {
  if (index >= 0 && static_cast<std::size_t>(index) < streams_.size()) {
    streams_[static_cast<std::size_t>(index)].factor = factor;
  }
}

float GLES20Geometry::GetStreamFactor(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= streams_.size()) return 1.0f;
  return streams_[static_cast<std::size_t>(index)].factor;
}

// Packs the streams of usage 0 and of usage 1 into one vertex record each, in order of
// declaration, with each offset rounded up to 4. Static streams of 3 floats, 3 bytes and 2 floats
// take 12, 3 and 8 bytes: they land at 0, 12 and (15 + 3) & ~3 = 16, and the stride is 24. Linked
// streams take no room, as their data lies in the lender's buffer.
void GLES20Geometry::FinishLayout() {
  if (layoutFinished_) return;
  layoutFinished_ = true;
  std::uint32_t staticSize = 0, dynamicSize = 0;
  for (GeometryStream& s : streams_) {
    if (s.link >= 0) continue;
    s.separate = false;
    const std::uint32_t bytes = s.componentSize * s.components;
    if (s.usage == 2) {
      s.offset = 0;
      s.stride = bytes;
      s.separate = true;
    } else if (s.usage == 1) {
      s.offset = (dynamicSize + 3) & ~3u;
      dynamicSize = s.offset + bytes;
    } else {
      s.offset = (staticSize + 3) & ~3u;
      staticSize = s.offset + bytes;
    }
  }
  // A second pass is needed because the stride of an interleaved buffer is known only after its
  // last stream has been placed.
  for (GeometryStream& s : streams_) {
    if (s.link >= 0) continue;
    if (s.usage == 0) s.stride = staticSize;
    if (s.usage == 1) s.stride = dynamicSize;
  }
}

const GeometryStream* GLES20Geometry::Stream(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= streams_.size()) return nullptr;
  return &streams_[static_cast<std::size_t>(index)];
}

// Walks from link to link until a record with its own data turns up. If stream 2 here links to
// stream 0 of another geometry, the first round moves to that geometry with index 0, and the
// second finds no link and reports it. A bad index or a chain of 16 links or more returns false
// and leaves the outputs untouched.
bool GLES20Geometry::Owner(std::int32_t index, const GLES20Geometry*& owner, std::int32_t& ownerIndex) const {
  const GLES20Geometry* geometry = this;
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    if (index < 0 || static_cast<std::size_t>(index) >= geometry->streams_.size()) return false;
    const GeometryStream& s = geometry->streams_[static_cast<std::size_t>(index)];
    if (s.link < 0) {
      owner = geometry;
      ownerIndex = index;
      return true;
    }
    // An empty pointer means a link within the same geometry, so just the index changes. The
    // reference still names the record just read, so its link can be used after geometry has moved
    // on.
    if (s.linked) geometry = s.linked.get();
    index = s.link;
  }
  return false;
}

// Name and semantic are also the owner's, not those the borrower declared. A bad index or an
// unresolved link gives a default description with 0 components.
GeometryStreamDesc GLES20Geometry::GetStream(std::int32_t index) const {
  GeometryStreamDesc desc;
  const GLES20Geometry* owner = nullptr;
  std::int32_t ownerIndex = -1;
  if (!Owner(index, owner, ownerIndex)) return desc;
  const GeometryStream& s = owner->streams_[static_cast<std::size_t>(ownerIndex)];
  desc.name = s.name;
  desc.semantic = s.semantic;
  desc.format = s.format;
  desc.enabled = s.enabled;
  desc.usage = s.usage;
  desc.components = s.components;
  desc.stride = s.stride;
  desc.offset = s.offset;
  return desc;
}

// A geometry linked to itself counts as the owner, which callers detect by comparing with this.
// Null means that the chain was still going on when the depth limit was reached.
GLES20Geometry* GLES20Geometry::IndexOwner() {
  GLES20Geometry* geometry = this;
  for (int depth = 0; depth < kMaxLinkDepth && geometry->index_.link >= 0; ++depth) {
    if (!geometry->index_.linked) return geometry;
    geometry = geometry->index_.linked.get();
  }
  return geometry->index_.link >= 0 && geometry->index_.linked ? nullptr : geometry;
}

const GLES20Geometry* GLES20Geometry::IndexOwner() const { return const_cast<GLES20Geometry*>(this)->IndexOwner(); }

// Returns 0 when the owner has no buffer yet or the chain is too long; Draw then skips the draw
// call.
std::uint32_t GLES20Geometry::GetIndexBuffer() const {
  const GLES20Geometry* owner = IndexOwner();
  return owner ? owner->index_.own.name : 0;
}

// Meant for streams with their own data. Streams of usage 0 or 1 share one state, so mapping one
// of them maps the buffer for its whole group.
GeometryBufferState& GLES20Geometry::BufferOf(GeometryStream& stream) {
  if (stream.usage == 2) return stream.own;
  return stream.usage == 1 ? dynamic_ : static_;
}

// On the copy path an existing copy that is large enough is handed out with its contents, so a
// writer may change just a part; a new one starts as zeros. On the GL path a write mapping gets
// fresh storage with undefined contents, so the writer has to fill all of it.
bool GLES20Geometry::MapBuffer(GeometryBufferState& buffer, std::uint32_t target, std::uint32_t usage,
                               std::uint32_t bytes, std::uint32_t copyBytes, bool write, std::uint32_t copyCapacity) {
  if (UsesCpuCopies()) {
    if (buffer.copyCapacity < bytes || buffer.copy.empty()) {
      // The callers ask for slightly more than they map, so the pointer is not null even for 0
      // bytes: 10 bytes of vertices get (10 / 4 + 1) * 4 = 12.
      buffer.copy.assign(copyBytes, 0);
      buffer.copyCapacity = copyCapacity;
    }
    buffer.mapped = buffer.copy.data();
    buffer.mappedSize = bytes;
    buffer.mappedForWriting = write;
    return true;
  }
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return false;
  cache->BindBuffer(target, buffer.name);
  if (write) {
    // Counts writes to a geometry drawn in the last 3 frames, which the GPU may still be reading:
    // after a draw in frame 10, frames up to 13 count.
    if (lastDrawnFrame_ + 3 >= Driver::CurrentFrameNumber()) Count(FrameStats::kRemapsInUse);
    // A null pointer gives the buffer new storage, so the driver can let pending draws finish with
    // the old one instead of waiting for them.
    cache->BufferData(target, bytes, nullptr, usage);
  } else {
    cache->ApplyState();
  }
  void* pointer = nullptr;
  if (Driver::CurrentHasFeature(MAP_BUFFER_RANGE) && (gl.MapBufferRange || gl.MapBufferRangeEXT)) {
    const GLbitfield access = write ? GL_MAP_WRITE_BIT : GL_MAP_READ_BIT;
    pointer = IsGles3() && gl.MapBufferRange ? gl.MapBufferRange(target, 0, bytes, access)
                                             : gl.MapBufferRangeEXT(target, 0, bytes, access);
  } else if (gl.MapBufferOES) {
    pointer = gl.MapBufferOES(target, GL_WRITE_ONLY_OES);
  }
  if (!pointer) return false;
  Count(usage == GL_DYNAMIC_DRAW ? FrameStats::kDynamicBufferBytes : FrameStats::kStaticBufferBytes, bytes);
  buffer.mapped = static_cast<std::uint8_t*>(pointer);
  buffer.mappedSize = bytes;
  buffer.mappedForWriting = write;
  return true;
}

// On the copy path the upload happens here, and just for write mappings. The arguments must
// describe the same buffer and target as the call that mapped it.
void GLES20Geometry::UnmapBuffer(GeometryBufferState& buffer, std::uint32_t target, std::uint32_t usage,
                                 bool dynamicStat, bool keepCopy) {
  GLES20Interface* cache = GLES20Interface::Current();
  if (UsesCpuCopies()) {
    if (cache && buffer.name == 0) gl.GenBuffers(1, &buffer.name);
    if (buffer.mappedForWriting && cache) {
      cache->BindBuffer(target, buffer.name);
      cache->BufferData(target, buffer.mappedSize, buffer.copy.data(), usage);
      Count(dynamicStat ? FrameStats::kDynamicBufferBytes : FrameStats::kStaticBufferBytes, buffer.mappedSize);
      FlushWhenOffRenderLane();
    }
    // While the buffer has no GL name, the copy is the sole place that holds the data and has to
    // stay.
    if (!keepCopy && buffer.name != 0) {
      buffer.copy.clear();
      buffer.copy.shrink_to_fit();
      buffer.copyCapacity = 0;
    }
  } else if (cache) {
    cache->BindBuffer(target, buffer.name);
    cache->UnmapBuffer(target);
    if (buffer.mappedForWriting) FlushWhenOffRenderLane();
  }
  buffer.mapped = nullptr;
  buffer.mappedSize = 0;
}

std::uint16_t* GLES20Geometry::MapIndices(bool write) {
  if (index_.link >= 0) {
    if (write) {
      KIV_LOG(kLogError, "Cannot map linked indices for writing");
      return nullptr;
    }
    GLES20Geometry* owner = IndexOwner();
    if (!owner || owner == this) return nullptr;
    std::uint16_t* pointer = owner->MapIndices(false);
    // Remembers the lender's pointer so that UnmapIndices knows there is a mapping to give back.
    // The lender allows one index mapping at a time, so a second borrower gets null until then.
    index_.own.mapped = reinterpret_cast<std::uint8_t*>(pointer);
    return pointer;
  }
  const std::uint32_t n = std::max(indexCount_, indexCapacity_);
  if (n == 0) {
    KIV_LOG(kLogError, "MapIndicesInternal returned NULL because indexCount == 0");
    return nullptr;
  }
  if (index_.own.mapped) return nullptr;  // one mapping at a time
  if (index_.own.name == 0 && GLES20Interface::Current()) {
    gl.GenBuffers(1, &index_.own.name);
    index_.created = true;
  }
  // Computed in 64 bits, since 0x80000000 indices times 2 would wrap to 0 in 32 bits and pass the
  // check. The limit admits up to 1,073,741,823 indices.
  const std::uint64_t bytes64 = static_cast<std::uint64_t>(indexCount_) * 2;
  if (bytes64 > 0x7FFFFFFFu) return nullptr;
  const auto bytes = static_cast<std::uint32_t>(bytes64);
  const std::uint32_t usage = indicesDynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  if (!MapBuffer(index_.own, GL_ELEMENT_ARRAY_BUFFER, usage, bytes, (indexCount_ + 1) * 2, write, bytes)) {
    KIV_LOG(kLogError, "MapIndicesInternal returned NULL");
    return nullptr;
  }
  indexCapacity_ = n;
  return reinterpret_cast<std::uint16_t*>(index_.own.mapped);
}

void GLES20Geometry::UnmapIndices() {
  if (!index_.own.mapped) return;
  if (index_.link >= 0) {
    // A borrower has nothing to upload; it drops its pointer and ends the lender's mapping.
    index_.own.mapped = nullptr;
    if (GLES20Geometry* owner = IndexOwner(); owner && owner != this) owner->UnmapIndices();
    return;
  }
  if (index_.own.mappedForWriting) index_.dirty = true;
  // If neither flag is set, the copy is freed after the upload and the next copy mapping starts
  // from zeros. Set one of them when indices are to be read back or changed in part through
  // copies.
  UnmapBuffer(index_.own, GL_ELEMENT_ARRAY_BUFFER, indicesDynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW, indicesDynamic_,
              persistent_ || keepIndexCopy_);
  if (index_.own.name) index_.created = true;
  Count(FrameStats::kIndexUnmaps);
}

// The pointer leads to the stream's first element, and further elements follow at the stream's
// stride: with a stride of 24, vertex 2 lies 48 bytes on. Mapping the same stream twice returns
// the same pointer, but a single UnmapAttribute ends both.
std::uint8_t* GLES20Geometry::MapAttribute(std::int32_t index, bool write) {
  if (vertexCount_ == 0) {
    KIV_LOG(kLogError, "MapAttributeInternal returned NULL because vertexCount == 0");
    return nullptr;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= streams_.size() || !layoutFinished_) {
    KIV_LOG(kLogError, "MapAttributeInternal returned NULL. Generic error.");
    return nullptr;
  }
  GeometryStream& stream = streams_[static_cast<std::size_t>(index)];
  if (stream.link >= 0) {
    if (write) {
      KIV_LOG(kLogError, "Cannot map linked attribute for writing");
      return nullptr;
    }
    const GLES20Geometry* owner = nullptr;
    std::int32_t ownerIndex = -1;
    if (!Owner(index, owner, ownerIndex) || owner == this) return nullptr;
    stream.mapped = const_cast<GLES20Geometry*>(owner)->MapAttribute(ownerIndex, false);
    return stream.mapped;
  }
  GeometryBufferState& buffer = BufferOf(stream);
  if (buffer.name == 0 && GLES20Interface::Current()) {
    gl.GenBuffers(1, &buffer.name);
    // The new name is noted in all streams that share the buffer, not just in the one being
    // mapped.
    for (GeometryStream& s : streams_) {
      if (s.link < 0 && s.usage == stream.usage && s.usage != 2) s.buffer = buffer.name;
    }
    stream.buffer = buffer.name;
  }
  // Another stream of the group has already mapped the shared buffer, so this one joins in at its
  // own offset. Reading and writing cannot be mixed, as the buffer was mapped for one of them.
  if (buffer.mapped) {
    if (buffer.mappedForWriting != write) {
      KIV_LOG(kLogError, "MapAttributeInternal returned NULL. Address is NULL.");
      return nullptr;
    }
  } else {
    const std::uint64_t bytes64 = static_cast<std::uint64_t>(stream.stride) * vertexCount_;
    if (bytes64 > 0x7FFFFFFFu) {
      KIV_LOG(kLogError, "MapAttributeInternal returned NULL. Generic error.");
      return nullptr;
    }
    const auto bytes = static_cast<std::uint32_t>(bytes64);
    const std::uint32_t usage = stream.usage == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
    if (!MapBuffer(buffer, GL_ARRAY_BUFFER, usage, bytes, (bytes / 4 + 1) * 4, write, bytes)) {
      KIV_LOG(kLogError, "MapAttributeInternal returned NULL. Generic error.");
      return nullptr;
    }
  }
  vertexCapacity_ = std::max(vertexCapacity_, vertexCount_);
  stream.mapped = buffer.mapped + stream.offset;
  stream.mappedSize = buffer.mappedSize;
  stream.mappedForWriting = write;
  return stream.mapped;
}

// Streams of usage 0 or 1 release their shared buffer together: it is unmapped, and a copy
// uploaded, when the last mapped stream of the group comes through here. Until then the written
// data does not reach the GPU by way of a copy.
void GLES20Geometry::UnmapAttribute(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= streams_.size()) return;
  GeometryStream& stream = streams_[static_cast<std::size_t>(index)];
  if (!stream.mapped) return;
  if (stream.link >= 0) {
    stream.mapped = nullptr;
    const GLES20Geometry* owner = nullptr;
    std::int32_t ownerIndex = -1;
    if (Owner(index, owner, ownerIndex) && owner != this) {
      const_cast<GLES20Geometry*>(owner)->UnmapAttribute(ownerIndex);
    }
    return;
  }
  if (stream.mappedForWriting) stream.dirty = true;
  // Must come before the search for other mapped streams below, which would otherwise find this
  // one and never release the buffer.
  stream.mapped = nullptr;
  stream.mappedSize = 0;
  GeometryBufferState& buffer = BufferOf(stream);
  if (stream.usage != 2) {
    for (const GeometryStream& s : streams_) {
      if (s.link < 0 && s.usage == stream.usage && s.mapped) return;  // the shared buffer is still in use
    }
  }
  if (!buffer.mapped) return;
  // An upload sends the whole interleaved buffer. If the copy of a shared buffer were dropped,
  // writing one stream later would start from zeros and wipe out the others. A separate stream has
  // no neighbours to lose.
  const bool keep = stream.usage != 2 || persistent_;
  UnmapBuffer(buffer, GL_ARRAY_BUFFER, stream.usage == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW, stream.usage != 0, keep);
  // A buffer made at this upload (the mapping ran without a context) is named in its streams.
  for (GeometryStream& s : streams_) {
    if (s.link < 0 && (&s == &stream || (s.usage == stream.usage && s.usage != 2))) s.buffer = buffer.name;
  }
  Count(FrameStats::kAttributeUnmaps);
}

// Streams that are not mapped are passed over, so callers need not track which ones they mapped.
void GLES20Geometry::UnmapAll() {
  for (std::size_t i = 0; i < streams_.size(); ++i) UnmapAttribute(static_cast<std::int32_t>(i));
  UnmapIndices();
  for (GeometryStream& s : streams_) s.mapped = nullptr;
  index_.own.mapped = nullptr;
  FlushWhenOffRenderLane();
}

// Bit n of the mask stands for attribute location n being enabled. Inputs without a usable stream
// are left out, and the shader then reads the constant attribute value at a disabled location.
// Returns false if nothing was bound, which makes Draw give up.
bool GLES20Geometry::BindInputs(const std::vector<GeometryInput>& inputs, std::uint32_t& mask) {
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return false;
  std::uint32_t bound = 0;
  for (const GeometryInput& input : inputs) {
    std::int32_t index = -1;
    if (input.semantic == kSemanticNamed) {
      index = FindStream(input.name);
    } else {
      index = FindStreamBySemantic(input.semantic);
      const bool tangent = input.semantic >= kSemanticTangents1 && input.semantic <= kSemanticTangents3;
      const bool uv = input.semantic >= kSemanticUv1 && input.semantic <= kSemanticUv3;
      // Extra tangent and UV sets fall back to set 0 when missing or disabled, so a shader that
      // wants kSemanticUv2 still works on a mesh with one UV set.
      if ((tangent || uv) && (index < 0 || !streams_[static_cast<std::size_t>(index)].enabled)) {
        index = FindStreamBySemantic(tangent ? kSemanticTangents0 : kSemanticUv0);
      }
    }
    const GLES20Geometry* owner = nullptr;
    std::int32_t ownerIndex = -1;
    if (index < 0 || !Owner(index, owner, ownerIndex)) continue;
    const GeometryStream& s = owner->streams_[static_cast<std::size_t>(ownerIndex)];
    // A stream that was never filled has no buffer: binding it would make GL read client memory.
    const std::uint32_t buffer = s.usage == 2 ? s.own.name : s.usage == 1 ? owner->dynamic_.name : owner->static_.name;
    if (buffer == 0 || input.location < 0) continue;
    // GL records the buffer bound to GL_ARRAY_BUFFER at the moment of glVertexAttribPointer, so
    // the binding has to be in effect before that call. The pointer argument is then a byte offset
    // into the buffer.
    cache->BindBuffer(GL_ARRAY_BUFFER, buffer);
    cache->ApplyState();
    const FormatInfo f = GlFormat(s.format);
    gl.VertexAttribPointer(static_cast<GLuint>(input.location), static_cast<GLint>(s.components), f.type,
                           f.normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(s.stride),
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(s.offset)));
    // Shifting a 32-bit value by 32 or more is undefined.
    if (input.location < 32) bound |= 1u << input.location;
  }
  // Touches just the locations that differ from the previous draw. With mask 0b0111 and bound
  // 0b0101, location 1 is disabled, 0 and 2 are left alone, and the mask becomes 0b0101.
  for (std::uint32_t location = 0; location < 8; ++location) {
    const std::uint32_t bit = 1u << location;
    if ((mask & bit) && !(bound & bit)) cache->DisableVertexAttribArray(location);
    if (!(mask & bit) && (bound & bit)) cache->EnableVertexAttribArray(location);
  }
  mask = (mask & ~0xFFu) | (bound & 0xFFu);
  // Locations above the mask's range are enabled whenever they are bound.
  for (std::uint32_t location = 8; location < 32; ++location) {
    if (bound & (1u << location)) cache->EnableVertexAttribArray(location);
  }
  return bound != 0;
}

void GLES20Geometry::Draw(const RenderItem& item, const Material& material, std::uint32_t pass,
                          const ShaderVariant& variant, std::uint32_t& mask) {
  if (!material.technique || pass >= material.technique->passes.size()) return;
  const RenderPass& renderPass = *material.technique->passes[pass];
  // The calling lane's list, refilled for every draw: its storage stays from draw to draw.
  thread_local std::vector<GeometryInput> inputs;
  inputs.clear();
  for (const ParameterTable* table : {&renderPass.materialTable, &renderPass.driverTable}) {
    for (std::size_t i = 0; i < table->attributes.size(); ++i) {
      const AttributeDesc& input = table->attributes[i];
      if (!input.registered || input.programIndex >= variant.inputTable.size()) continue;
      const VariantInput& entry = variant.inputTable[input.programIndex];
      // Inputs that this variant does not use have no attribute location to bind.
      if (!entry.active || entry.location < 0) continue;
      GeometryInput bound;
      bound.location = entry.location;
      // Codes outside 0 to 13 are looked up by name: -1 and 20 both become kSemanticNamed, while 7
      // stays kSemanticUv0.
      bound.semantic = input.streamCode >= 0 && input.streamCode < static_cast<std::int32_t>(kVertexSemanticCount)
                           ? static_cast<std::uint8_t>(input.streamCode)
                           : static_cast<std::uint8_t>(kSemanticNamed);
      // A named stream is matched by the input's stream name, else by the input's own name (the
      // other semantics are found without a name).
      if (bound.semantic == kSemanticNamed) {
        bound.name = input.streamName;
        if (FindStream(bound.name) < 0 && i < table->attributeNames.size()) bound.name = table->attributeNames[i];
      }
      inputs.push_back(std::move(bound));
    }
  }
  Draw(item, inputs, mask);
}

void GLES20Geometry::Draw(const RenderItem& item, const std::vector<GeometryInput>& inputs, std::uint32_t& mask) {
  // Negative values are raised to 0, so an item with -1 for both asks for the whole geometry.
  Draw(static_cast<std::uint32_t>(std::max(item.firstIndex, 0)),
       static_cast<std::uint32_t>(std::max(item.indexCount, 0)), inputs, mask);
}

// The range counts indices if there are any, else vertices. A range that runs past the end is
// dropped, not clipped: with 36 indices, first 30 and count 12 reach 42 and nothing is drawn.
void GLES20Geometry::Draw(std::uint32_t first, std::uint32_t count, const std::vector<GeometryInput>& inputs,
                          std::uint32_t& mask) {
  if (!layoutFinished_) return;
  const std::uint32_t n = indexCount_ ? indexCount_ : vertexCount_;
  if (first == 0 && count == 0) count = n;
  // Added in 64 bits so that a large first plus count cannot wrap and slip under n.
  if (static_cast<std::uint64_t>(first) + count > n) return;
  Count(FrameStats::kVertices, vertexCount_);
  if (!BindInputs(inputs, mask)) return;
  GLES20Interface* cache = GLES20Interface::Current();
  // MapBuffer compares this with the current frame to spot rewrites of data still in use.
  lastDrawnFrame_ = Driver::CurrentFrameNumber();
  const std::uint32_t mode = GlMode(primitiveType_);
  if (indexCount_) {
    const std::uint32_t buffer = GetIndexBuffer();
    if (buffer == 0) return;  // indices never filled
    cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    cache->ApplyState();
    // With a bound index buffer the last argument is a byte offset, and an index takes 2 bytes:
    // first 30 starts at byte 60.
    gl.DrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 2));
  } else {
    cache->ApplyState();
    gl.DrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  }
  // Types above kLineStrip are the triangle kinds and points; points add 0.
  Count(primitiveType_ > kLineStrip ? FrameStats::kPrimitives : FrameStats::kLines,
        PrimitiveCount(primitiveType_, count));
  Count(FrameStats::kDrawCalls);
}

}  // namespace kiv::video
