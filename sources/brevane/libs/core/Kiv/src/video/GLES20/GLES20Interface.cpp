/*
 * Keeps a shadow of OpenGL ES state for each thread lane, so that GL calls which would change
 * nothing are skipped. Load builds the calling lane's interface and fills its wanted record from
 * the live context. Setters such as SetViewport only edit wanted and raise a change mark;
 * ApplyState compares the marked groups with applied, the record of what was last sent, and issues
 * the calls that differ. Work that acts on GL at once, such as uploads, deletes and vertex array
 * binds, runs ApplyState first so the driver has the pending changes. Deletes then walk the lane
 * table under its mutex to drop dead names from each lane's wanted record.
 */
#include "video/GLES20/GLES20Interface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tuple>

#include "core/Log.h"
#include "thread/Thread.h"
#include "video/Driver/Driver.h"

namespace kiv::video {

std::atomic<std::int32_t> GlesMajorVersion{2};

namespace {

// Indexed by thread lane and owner of the interfaces in it: Load allocates an entry and
// ReleaseContext deletes it. Lookups through ForLane read a slot without the mutex, which is why
// the slots are atomic.
std::array<std::atomic<GLES20Interface*>, GLES20Interface::kMaxLanes> lane_table{};
// Guards creating and dropping entries, and walking them for forgets, so a forget never writes
// into an interface that is being deleted.
std::mutex lane_mutex;

// These helpers build a value that cannot equal their input, which Invalidate uses to make an
// applied field disagree with the wanted one. For example ~0 is 0xFFFFFFFF, and as a byte 1
// becomes 254 and 0 becomes 255.
std::uint32_t Complement(std::uint32_t v) { return ~v; }
std::int32_t Complement(std::int32_t v) { return ~v; }
// Maps any nonzero value to 0 and zero to 1, so the result stays a proper flag, unlike the byte
// complement below.
std::uint8_t FlipFlag(std::uint8_t v) { return v ? 0 : 1; }
std::uint8_t ComplementByte(std::uint8_t v) { return static_cast<std::uint8_t>(~v); }

// Compares bit patterns, not float values. A NaN therefore matches an identical NaN and is not
// sent again on each pass, while 0.0 and -0.0 count as different.
bool SameBits(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

// A stencil setting held per face (a tuple of references into a record): with the separate flag
// each face that differs is sent on its own; otherwise the front value is sent once for both
// faces when it differs from either applied face.
template <class Values, class SendFace, class SendBoth>
void ApplyFaces(std::uint8_t separate, Values wantFront, Values wantBack, Values haveFront, Values haveBack,
                SendFace sendFace, SendBoth sendBoth) {
  // The have tuples hold references into the applied record, so assigning to them updates that
  // record before the send. They are passed by value, but copying a tuple of references still
  // points at the same fields.
  if (separate) {
    if (wantFront != haveFront) {
      haveFront = wantFront;
      sendFace(GL_FRONT, haveFront);
    }
    if (wantBack != haveBack) {
      haveBack = wantBack;
      sendFace(GL_BACK, haveBack);
    }
  } else if (wantFront != haveFront || wantFront != haveBack) {
    // The wanted back value is ignored here. With a wanted front mask of 0xFF and applied masks of
    // 0xFF in front and 0x0F behind, the back differs, so both applied masks become 0xFF and one
    // call covers both faces.
    haveFront = wantFront;
    haveBack = wantFront;
    sendBoth(haveFront);
  }
}

void ReadInt(std::uint32_t pname, std::int32_t* out) { gl.GetIntegerv(pname, out); }
// When GL rejects the enum it leaves the output unwritten, so the preset comes back. ReadState
// passes a field's own current value as preset to keep it in that case.
std::uint32_t ReadEnum(std::uint32_t pname, std::uint32_t preset = 0) {
  std::int32_t v = static_cast<std::int32_t>(preset);
  gl.GetIntegerv(pname, &v);
  return static_cast<std::uint32_t>(v);
}
// Reduces the GL answer to exactly 0 or 1, the same values the setters store, so that later
// equality tests between records hold. A rejected query reads as 0.
std::uint8_t ReadBool(std::uint32_t pname) {
  GLboolean b = GL_FALSE;
  gl.GetBooleanv(pname, &b);
  return b ? 1 : 0;
}
int ReadUnitCount() {
  std::int32_t units = 8;
  gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  // The count bounds indexing into the textureUnits arrays, so a driver that reports more than
  // kMaxUnits units is cut down to what the record can hold.
  return std::clamp(units, 0, GLStateRecord::kMaxUnits);
}
int ReadAttributeCount() {
  std::int32_t attributes = 8;
  gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  // A negative count would turn into a huge size when cast to size_t for the vector, so it is
  // raised to 0.
  return std::max(attributes, 0);
}

}  // namespace

// Raises the mark to at least this unit, as an atomic maximum. A failed exchange reloads current,
// and the loop ends once the stored value is high enough: with 2 stored, marking 5 stores 5, and
// marking 3 afterwards leaves 5. It must be atomic because ForgetTexture can run here from another
// lane's thread.
void GLStateRecord::MarkUnit(int unit) {
  std::int32_t current = highestChangedUnit.load(std::memory_order_relaxed);
  while (current < unit && !highestChangedUnit.compare_exchange_weak(current, unit, std::memory_order_relaxed)) {
  }
}

// Returns null for a lane outside the table and for one with no loaded interface, so callers must
// check. The acquire load pairs with the release store in Load, which lets another thread see the
// interface fully filled in.
GLES20Interface* GLES20Interface::ForLane(int lane) {
  if (lane < 0 || lane >= kMaxLanes) return nullptr;
  return lane_table[static_cast<std::size_t>(lane)].load(std::memory_order_acquire);
}

GLES20Interface* GLES20Interface::Current() { return ForLane(kiv::thread::CurrentLane().Get()); }

// Needs the GL context current on the calling thread, because the state is queried from GL during
// the call. Returns 1 on success and 0 when the lane has no slot.
int GLES20Interface::Load(DisplayContext* context) {
  const int lane = kiv::thread::CurrentLane().Get();
  if (lane < 0 || lane >= kMaxLanes) {
    KIV_LOG(kLogError, "[GLES20] lane %d has no GL interface slot", lane);
    return 0;
  }
  std::lock_guard<std::mutex> lock(lane_mutex);
  GLES20Interface* existing = lane_table[static_cast<std::size_t>(lane)].load(std::memory_order_acquire);
  if (existing) {
    // A second Load on the same lane only repoints the context. The records are kept as they are
    // and GL is not queried again.
    existing->context_ = context;
    return 1;
  }
  auto* created = new GLES20Interface();
  created->laneIndex_ = lane;
  // Both a missing GetString entry point and a null or empty answer are accepted; extensions_ then
  // keeps its initial value. It has to be set before ReadState, which searches the extension text.
  const char* ext = gl.GetString ? reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS)) : nullptr;
  if (ext && *ext) created->extensions_ = ext;
  KIV_LOG(kLogInfo, "\nExtensions = %s", ext && *ext ? ext : "<none>");
  created->context_ = context;
  const int units = ReadUnitCount();
  created->wanted.unitCount = units;
  created->applied.unitCount = units;
  const int attributes = ReadAttributeCount();
  created->wanted.vertexAttribEnabled.assign(static_cast<std::size_t>(attributes), 0);
  created->applied.vertexAttribEnabled.assign(static_cast<std::size_t>(attributes), 0);
  created->ReadState();
  // Published last, after ReadState has filled the records, so a lookup from another thread finds
  // either null or a complete interface.
  lane_table[static_cast<std::size_t>(lane)].store(created, std::memory_order_release);
  return 1;
}

// Deletes the entry of each lane that uses this context, which may be several. A pointer obtained
// earlier from Current or ForLane for such a lane must not be used after this.
void GLES20Interface::ReleaseContext(DisplayContext* context) {
  std::lock_guard<std::mutex> lock(lane_mutex);
  for (auto& slot : lane_table) {
    GLES20Interface* entry = slot.load(std::memory_order_acquire);
    if (entry && entry->context_ == context) {
      // The slot is emptied before the delete so that a new lookup gets null and not a dangling
      // pointer.
      slot.store(nullptr, std::memory_order_release);
      delete entry;
    }
  }
}

// Runs fn on each loaded interface while holding lane_mutex. The mutex is not recursive, so fn
// must not call Load, ReleaseContext or anything else that comes back here, or the thread
// deadlocks.
template <class Fn>
void GLES20Interface::ForEachLane(Fn fn) {
  std::lock_guard<std::mutex> lock(lane_mutex);
  for (auto& slot : lane_table) {
    if (GLES20Interface* entry = slot.load(std::memory_order_acquire)) fn(*entry);
  }
}

void GLES20Interface::InvalidateAll() {
  // Null when the calling thread has no interface. It then matches no entry, and all loaded lanes
  // are only marked as pending.
  GLES20Interface* self = Current();
  ForEachLane([self](GLES20Interface& i) {
    // A lane's records belong to its thread: the calling lane invalidates at once, every other
    // lane at the start of its next ApplyState.
    if (&i == self) {
      i.Invalidate();
    } else {
      i.invalidatePending_.store(true, std::memory_order_release);
    }
  });
}

// Takes the live GL state as the wanted state, then has Invalidate make applied disagree with it.
// The context must be current on this thread. Queries that GL rejects mostly leave the field at
// its earlier value through the preset argument.
void GLES20Interface::ReadState() {
  GLStateRecord& w = wanted;
  // Read before the unit loop below, which changes the active unit and needs this value to put it
  // back.
  w.activeTexture = ReadEnum(GL_ACTIVE_TEXTURE, GL_TEXTURE0);
  w.arrayBuffer = ReadEnum(GL_ARRAY_BUFFER_BINDING);
  w.elementArrayBuffer = ReadEnum(GL_ELEMENT_ARRAY_BUFFER_BINDING);
  // A context without vertex array objects rejects this query, so it is made only when the
  // extension text is found; otherwise the field keeps its value.
  if (ContainsExtensionText("_vertex_array_object ")) w.vertexArray = ReadEnum(GL_VERTEX_ARRAY_BINDING_OES);
  w.framebuffer = ReadEnum(GL_FRAMEBUFFER_BINDING);
  w.renderbuffer = ReadEnum(GL_RENDERBUFFER_BINDING);

  w.unitCount = ReadUnitCount();
  applied.unitCount = w.unitCount;
  for (int i = 0; i < w.unitCount; ++i) {
    // GL answers texture binding queries for the active unit only, so each unit has to be selected
    // before its names can be read.
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<std::uint32_t>(i));
    std::int32_t name2d = 0, cube = 0;
    ReadInt(GL_TEXTURE_BINDING_2D, &name2d);
    ReadInt(GL_TEXTURE_BINDING_CUBE_MAP, &cube);
    TextureUnitBinding& unit = w.textureUnits[static_cast<std::size_t>(i)];
    // A unit record has room for one binding, so the 2D texture wins when both targets are bound.
    // With 2D name 7 and cube name 9 the record holds 7; with 2D name 0 and cube name 9 it holds 9
    // with the cube flag set.
    if (name2d <= 0 && cube > 0) {
      unit.name = static_cast<std::uint32_t>(cube);
      unit.isCubeMap = 1;
    } else {
      unit.name = static_cast<std::uint32_t>(name2d);
      unit.isCubeMap = 0;
    }
  }
  // Undoes the unit switching of the loop, so reading the state leaves the context as it was
  // found.
  gl.ActiveTexture(w.activeTexture);
  w.highestChangedUnit.store(-1, std::memory_order_relaxed);

  gl.GetFloatv(GL_BLEND_COLOR, w.blendColor);
  w.blendEquationRGB = ReadEnum(GL_BLEND_EQUATION_RGB, w.blendEquationRGB);
  w.blendEquationAlpha = ReadEnum(GL_BLEND_EQUATION_ALPHA, w.blendEquationAlpha);
  // The separate flags are set to 1 here and for the blend factors and stencil below because both
  // halves were read on their own and may differ. With 0, the RGB or front value would be applied
  // to both.
  w.blendEquationSeparate = 1;
  w.blendSrcRGB = ReadEnum(GL_BLEND_SRC_RGB, w.blendSrcRGB);
  w.blendDstRGB = ReadEnum(GL_BLEND_DST_RGB, w.blendDstRGB);
  w.blendSrcAlpha = ReadEnum(GL_BLEND_SRC_ALPHA, w.blendSrcAlpha);
  w.blendDstAlpha = ReadEnum(GL_BLEND_DST_ALPHA, w.blendDstAlpha);
  w.blendFuncSeparate = 1;

  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, w.clearColor);
  gl.GetFloatv(GL_DEPTH_CLEAR_VALUE, &w.clearDepth);
  ReadInt(GL_STENCIL_CLEAR_VALUE, &w.clearStencil);
  // Starts as all ones so that colour writes stay on if the query fails.
  GLboolean mask[4] = {1, 1, 1, 1};
  gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int i = 0; i < 4; ++i) w.colorMask[i] = mask[i] ? 1 : 0;
  w.cullFaceMode = ReadEnum(GL_CULL_FACE_MODE, w.cullFaceMode);
  w.depthFunc = ReadEnum(GL_DEPTH_FUNC, w.depthFunc);
  w.depthMask = ReadBool(GL_DEPTH_WRITEMASK);
  gl.GetFloatv(GL_DEPTH_RANGE, w.depthRange);

  w.blendEnabled = ReadBool(GL_BLEND);
  w.cullFaceEnabled = ReadBool(GL_CULL_FACE);
  w.depthTestEnabled = ReadBool(GL_DEPTH_TEST);
  w.ditherEnabled = ReadBool(GL_DITHER);
  w.polygonOffsetFillEnabled = ReadBool(GL_POLYGON_OFFSET_FILL);
  w.sampleAlphaToCoverageEnabled = ReadBool(GL_SAMPLE_ALPHA_TO_COVERAGE);
  w.sampleCoverageEnabled = ReadBool(GL_SAMPLE_COVERAGE);
  w.scissorTestEnabled = ReadBool(GL_SCISSOR_TEST);
  w.stencilTestEnabled = ReadBool(GL_STENCIL_TEST);
  w.enablesChanged = 0;

  w.frontFace = ReadEnum(GL_FRONT_FACE, w.frontFace);
  w.generateMipmapHint = ReadEnum(GL_GENERATE_MIPMAP_HINT, w.generateMipmapHint);
  gl.GetFloatv(GL_LINE_WIDTH, &w.lineWidth);
  gl.GetFloatv(GL_POLYGON_OFFSET_FACTOR, &w.polygonOffsetFactor);
  gl.GetFloatv(GL_POLYGON_OFFSET_UNITS, &w.polygonOffsetUnits);
  gl.GetFloatv(GL_SAMPLE_COVERAGE_VALUE, &w.sampleCoverageValue);
  w.sampleCoverageInvert = ReadBool(GL_SAMPLE_COVERAGE_INVERT);
  ReadInt(GL_SCISSOR_BOX, w.scissorBox);

  w.stencilFrontFunc = ReadEnum(GL_STENCIL_FUNC, w.stencilFrontFunc);
  ReadInt(GL_STENCIL_REF, &w.stencilFrontRef);
  w.stencilFrontValueMask = ReadEnum(GL_STENCIL_VALUE_MASK, w.stencilFrontValueMask);
  w.stencilBackFunc = ReadEnum(GL_STENCIL_BACK_FUNC, w.stencilBackFunc);
  ReadInt(GL_STENCIL_BACK_REF, &w.stencilBackRef);
  w.stencilBackValueMask = ReadEnum(GL_STENCIL_BACK_VALUE_MASK, w.stencilBackValueMask);
  w.stencilFuncSeparate = 1;
  w.stencilFrontWriteMask = ReadEnum(GL_STENCIL_WRITEMASK, w.stencilFrontWriteMask);
  w.stencilBackWriteMask = ReadEnum(GL_STENCIL_BACK_WRITEMASK, w.stencilBackWriteMask);
  w.stencilMaskSeparate = 1;
  w.stencilFrontFail = ReadEnum(GL_STENCIL_FAIL, w.stencilFrontFail);
  w.stencilFrontDepthFail = ReadEnum(GL_STENCIL_PASS_DEPTH_FAIL, w.stencilFrontDepthFail);
  w.stencilFrontDepthPass = ReadEnum(GL_STENCIL_PASS_DEPTH_PASS, w.stencilFrontDepthPass);
  w.stencilBackFail = ReadEnum(GL_STENCIL_BACK_FAIL, w.stencilBackFail);
  w.stencilBackDepthFail = ReadEnum(GL_STENCIL_BACK_PASS_DEPTH_FAIL, w.stencilBackDepthFail);
  w.stencilBackDepthPass = ReadEnum(GL_STENCIL_BACK_PASS_DEPTH_PASS, w.stencilBackDepthPass);
  w.stencilOpSeparate = 1;

  w.currentProgram = ReadEnum(GL_CURRENT_PROGRAM);
  ReadInt(GL_VIEWPORT, w.viewport);
  ReadInt(GL_UNPACK_ALIGNMENT, &w.unpackAlignment);

  const int attributes = ReadAttributeCount();
  w.vertexAttribEnabled.assign(static_cast<std::size_t>(attributes), 0);
  // Both records need the same number of attribute slots, since ApplyState uses one index for
  // both.
  applied.vertexAttribEnabled.resize(static_cast<std::size_t>(attributes), 0);
  for (int i = 0; i < attributes; ++i) {
    std::int32_t on = 0;
    gl.GetVertexAttribiv(static_cast<std::uint32_t>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    w.vertexAttribEnabled[static_cast<std::size_t>(i)] = on != 0 ? 1 : 0;
  }
  w.highestChangedAttribute = -1;

  w.drawBufferCount = 0;
  std::fill(std::begin(w.drawBuffers), std::end(w.drawBuffers), 0u);
  Driver* driver = Driver::Instance();
  if (driver && driver->IsFeatureSupported(GpuFeature::DRAW_BUFFERS)) {
    for (int i = 0; i < 4; ++i) {
      w.drawBuffers[i] = ReadEnum(GL_DRAW_BUFFER0 + static_cast<std::uint32_t>(i));
      if (w.drawBuffers[i] != 0 && w.drawBuffers[i] != GL_BACK) ++w.drawBufferCount;
    }
  }

  // The marks are raised so that the next ApplyState compares these groups; a group whose mark is
  // 0 is skipped without looking at its fields.
  w.bindingsChanged = w.blendChanged = w.clearChanged = w.rasterChanged = w.stencilChanged = 1;
  w.enablesChanged = 1;
  Invalidate();
}

// Changes the applied record so that it no longer matches wanted, for use when the real GL state
// is no longer known. It makes no GL calls itself; a field is sent when ApplyState next compares
// it and finds the difference. A new integer, enum or flag field in the record needs a line here,
// or a stale applied value could still pass as current.
void GLES20Interface::Invalidate() {
  const GLStateRecord& w = wanted;
  GLStateRecord& a = applied;
  a.activeTexture = Complement(w.activeTexture);
  a.arrayBuffer = Complement(w.arrayBuffer.Get());
  a.elementArrayBuffer = Complement(w.elementArrayBuffer.Get());
  a.vertexArray = Complement(w.vertexArray);
  a.framebuffer = Complement(w.framebuffer.Get());
  a.readFramebuffer = Complement(w.readFramebuffer);
  a.renderbuffer = Complement(w.renderbuffer.Get());
  for (int i = 0; i < GLStateRecord::kMaxUnits; ++i) {
    a.textureUnits[static_cast<std::size_t>(i)].name =
        Complement(w.textureUnits[static_cast<std::size_t>(i)].name.Get());
    // The flag is copied as it is, because the complemented name already makes the pair differ.
    a.textureUnits[static_cast<std::size_t>(i)].isCubeMap = w.textureUnits[static_cast<std::size_t>(i)].isCubeMap;
  }
  for (int i = 0; i < 4; ++i) a.blendColor[i] = w.blendColor[i] * 0.5f;
  a.blendEquationRGB = Complement(w.blendEquationRGB);
  a.blendEquationAlpha = Complement(w.blendEquationAlpha);
  a.blendEquationSeparate = FlipFlag(w.blendEquationSeparate);
  a.blendSrcRGB = Complement(w.blendSrcRGB);
  a.blendDstRGB = Complement(w.blendDstRGB);
  a.blendSrcAlpha = Complement(w.blendSrcAlpha);
  a.blendDstAlpha = Complement(w.blendDstAlpha);
  a.blendFuncSeparate = FlipFlag(w.blendFuncSeparate);
  for (int i = 0; i < 4; ++i) a.clearColor[i] = w.clearColor[i] * 0.5f;
  a.clearDepth = w.clearDepth * 0.5f;
  a.clearStencil = Complement(w.clearStencil);
  // The setter and ReadState store only 0 or 1 here, so 32 and 33 cannot match a wanted mask byte.
  for (int i = 0; i < 4; ++i) a.colorMask[i] = static_cast<std::uint8_t>(w.colorMask[i] + 32);
  a.cullFaceMode = Complement(w.cullFaceMode);
  a.depthFunc = Complement(w.depthFunc);
  a.depthMask = ComplementByte(w.depthMask);
  a.depthRange[0] = w.depthRange[0] * 0.5f;
  a.depthRange[1] = w.depthRange[1] * 0.5f;
  a.blendEnabled = ComplementByte(w.blendEnabled);
  a.cullFaceEnabled = ComplementByte(w.cullFaceEnabled);
  a.depthTestEnabled = ComplementByte(w.depthTestEnabled);
  a.ditherEnabled = ComplementByte(w.ditherEnabled);
  a.polygonOffsetFillEnabled = ComplementByte(w.polygonOffsetFillEnabled);
  a.sampleAlphaToCoverageEnabled = ComplementByte(w.sampleAlphaToCoverageEnabled);
  a.sampleCoverageEnabled = ComplementByte(w.sampleCoverageEnabled);
  a.scissorTestEnabled = ComplementByte(w.scissorTestEnabled);
  a.stencilTestEnabled = ComplementByte(w.stencilTestEnabled);
  // Keeps the two lists equally long before filling them, as ApplyState bounds its loop by the
  // wanted list and indexes the applied one with it.
  a.vertexAttribEnabled.resize(w.vertexAttribEnabled.size());
  for (std::size_t i = 0; i < w.vertexAttribEnabled.size(); ++i)
    a.vertexAttribEnabled[i] = ComplementByte(w.vertexAttribEnabled[i]);
  a.frontFace = Complement(w.frontFace);
  a.generateMipmapHint = Complement(w.generateMipmapHint);
  a.lineWidth = w.lineWidth * 0.5f;
  a.polygonOffsetFactor = w.polygonOffsetFactor * 0.5f;
  a.polygonOffsetUnits = w.polygonOffsetUnits * 0.5f;
  a.sampleCoverageValue = w.sampleCoverageValue * 0.5f;
  a.sampleCoverageInvert = ComplementByte(w.sampleCoverageInvert);
  for (int i = 0; i < 4; ++i) a.scissorBox[i] = w.scissorBox[i] * 999;
  a.stencilFrontFunc = Complement(w.stencilFrontFunc);
  a.stencilFrontRef = Complement(w.stencilFrontRef);
  a.stencilFrontValueMask = Complement(w.stencilFrontValueMask);
  a.stencilBackFunc = Complement(w.stencilBackFunc);
  a.stencilBackRef = Complement(w.stencilBackRef);
  a.stencilBackValueMask = Complement(w.stencilBackValueMask);
  a.stencilFuncSeparate = FlipFlag(w.stencilFuncSeparate);
  a.stencilFrontWriteMask = Complement(w.stencilFrontWriteMask);
  a.stencilBackWriteMask = Complement(w.stencilBackWriteMask);
  a.stencilMaskSeparate = FlipFlag(w.stencilMaskSeparate);
  a.stencilFrontFail = Complement(w.stencilFrontFail);
  a.stencilFrontDepthFail = Complement(w.stencilFrontDepthFail);
  a.stencilFrontDepthPass = Complement(w.stencilFrontDepthPass);
  a.stencilBackFail = Complement(w.stencilBackFail);
  a.stencilBackDepthFail = Complement(w.stencilBackDepthFail);
  a.stencilBackDepthPass = Complement(w.stencilBackDepthPass);
  a.stencilOpSeparate = FlipFlag(w.stencilOpSeparate);
  a.unpackAlignment = Complement(w.unpackAlignment);
  a.currentProgram = Complement(w.currentProgram.Get());
  for (int i = 0; i < 4; ++i) a.viewport[i] = w.viewport[i] * 999;
  // SetDrawBuffers compares its arguments with wanted and sends at once, without using applied.
  // Emptying the wanted list is therefore what makes the next call with a nonzero count go through
  // to GL.
  wanted.drawBufferCount = 0;
  std::fill(std::begin(wanted.drawBuffers), std::end(wanted.drawBuffers), 0u);
}

// Brings GL in line with wanted. Each applied field is updated together with the call that sends
// it, so a second ApplyState with no change in between sends nothing more. It must run on the
// lane's own thread with its context current.
void GLES20Interface::ApplyState() {
  // The cheap relaxed load handles the usual case of nothing pending. Only when the flag is seen
  // does the exchange clear it, and its acquire order pairs with the release store in
  // InvalidateAll.
  if (invalidatePending_.load(std::memory_order_relaxed) &&
      invalidatePending_.exchange(false, std::memory_order_acquire)) {
    Invalidate();
  }
  GLStateRecord& w = wanted;
  GLStateRecord& a = applied;

  // Unlike the marks of the other groups, this one is not cleared here, so names are compared on
  // later calls too. That matters because ForgetBuffer, ForgetFramebuffer and ForgetRenderbuffer
  // change a wanted name without raising a mark.
  if (w.bindingsChanged) {
    // While a vertex array is bound, BindBuffer goes straight to GL. The recorded names belong to
    // the default vertex array, and sending the element buffer now would overwrite the binding
    // inside the bound object.
    if (w.vertexArray == 0) {
      if (w.arrayBuffer.Get() != a.arrayBuffer.Get()) {
        a.arrayBuffer = w.arrayBuffer.Get();
        gl.BindBuffer(GL_ARRAY_BUFFER, a.arrayBuffer);
      }
      if (w.elementArrayBuffer.Get() != a.elementArrayBuffer.Get()) {
        a.elementArrayBuffer = w.elementArrayBuffer.Get();
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.elementArrayBuffer);
      }
    }
    if (w.framebuffer.Get() != a.framebuffer.Get()) {
      a.framebuffer = w.framebuffer.Get();
      gl.BindFramebuffer(GL_FRAMEBUFFER, a.framebuffer);
    }
    if (w.renderbuffer.Get() != a.renderbuffer.Get()) {
      a.renderbuffer = w.renderbuffer.Get();
      gl.BindRenderbuffer(GL_RENDERBUFFER, a.renderbuffer);
    }
  }

  // The mark is taken before the units are read, so a mark set by another lane after this point is
  // kept for the next call.
  const std::int32_t highestUnit = w.highestChangedUnit.exchange(-1, std::memory_order_relaxed);
  if (highestUnit >= 0) {
    const int last = std::min(highestUnit, w.unitCount - 1);
    // Only the highest marked unit is known, so all units up to it are compared. If units 1 and 4
    // were marked, units 0 to 4 are checked and just those that differ are bound.
    for (int unit = 0; unit <= last; ++unit) {
      const TextureUnitBinding& want = w.textureUnits[static_cast<std::size_t>(unit)];
      TextureUnitBinding& have = a.textureUnits[static_cast<std::size_t>(unit)];
      if (want == have) continue;
      const std::uint32_t unitEnum = GL_TEXTURE0 + static_cast<std::uint32_t>(unit);
      // BindTexture acts on the active unit, so the unit is switched first, and only when it is
      // not already active.
      if (a.activeTexture != unitEnum) {
        gl.ActiveTexture(unitEnum);
        a.activeTexture = unitEnum;
      }
      have.name = want.name.Get();
      have.isCubeMap = want.isCubeMap;
      gl.BindTexture(have.isCubeMap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, have.name);
    }
  }

  // Has to follow the texture loop, which may leave another unit active. If unit 0 is wanted and
  // unit 3 was rebound above, this switches back to unit 0.
  if (w.activeTexture != a.activeTexture) {
    a.activeTexture = w.activeTexture;
    gl.ActiveTexture(a.activeTexture);
  }

  if (w.blendChanged) {
    w.blendChanged = 0;
    if (!SameBits(w.blendColor, a.blendColor, 4)) {
      std::memcpy(a.blendColor, w.blendColor, sizeof(a.blendColor));
      gl.BlendColor(a.blendColor[0], a.blendColor[1], a.blendColor[2], a.blendColor[3]);
    }
    // Without the separate flag the RGB equation stands for both channels, so it is compared with
    // both applied values and the wanted alpha equation is ignored.
    if (w.blendEquationSeparate) {
      if (w.blendEquationRGB != a.blendEquationRGB || w.blendEquationAlpha != a.blendEquationAlpha) {
        a.blendEquationRGB = w.blendEquationRGB;
        a.blendEquationAlpha = w.blendEquationAlpha;
        gl.BlendEquationSeparate(a.blendEquationRGB, a.blendEquationAlpha);
      }
    } else if (w.blendEquationRGB != a.blendEquationRGB || w.blendEquationRGB != a.blendEquationAlpha) {
      a.blendEquationRGB = a.blendEquationAlpha = w.blendEquationRGB;
      gl.BlendEquation(w.blendEquationRGB);
    }
    if (w.blendSrcRGB != a.blendSrcRGB || w.blendDstRGB != a.blendDstRGB || w.blendSrcAlpha != a.blendSrcAlpha ||
        w.blendDstAlpha != a.blendDstAlpha) {
      a.blendSrcRGB = w.blendSrcRGB;
      a.blendDstRGB = w.blendDstRGB;
      a.blendSrcAlpha = w.blendSrcAlpha;
      a.blendDstAlpha = w.blendDstAlpha;
      // SetBlendFuncSeparate clears this flag only when the alpha factors equal the RGB ones, so
      // the short call then sets the same state, and the applied alpha factors recorded above stay
      // correct.
      if (w.blendFuncSeparate) {
        gl.BlendFuncSeparate(w.blendSrcRGB, w.blendDstRGB, w.blendSrcAlpha, w.blendDstAlpha);
      } else {
        gl.BlendFunc(w.blendSrcRGB, w.blendDstRGB);
      }
    }
  }

  if (w.clearChanged) {
    w.clearChanged = 0;
    if (!SameBits(w.clearColor, a.clearColor, 4)) {
      std::memcpy(a.clearColor, w.clearColor, sizeof(a.clearColor));
      gl.ClearColor(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
    }
    if (w.clearDepth != a.clearDepth) {
      a.clearDepth = w.clearDepth;
      gl.ClearDepthf(a.clearDepth);
    }
    if (w.clearStencil != a.clearStencil) {
      a.clearStencil = w.clearStencil;
      gl.ClearStencil(a.clearStencil);
    }
  }

  if (w.rasterChanged) {
    w.rasterChanged = 0;
    if (std::memcmp(w.colorMask, a.colorMask, 4) != 0) {
      std::memcpy(a.colorMask, w.colorMask, 4);
      gl.ColorMask(a.colorMask[0], a.colorMask[1], a.colorMask[2], a.colorMask[3]);
    }
    // The assignment inside the argument stores the value in applied and passes it on in one step.
    // The other single-value settings in this group use the same form.
    if (w.cullFaceMode != a.cullFaceMode) gl.CullFace(a.cullFaceMode = w.cullFaceMode);
    if (w.depthFunc != a.depthFunc) gl.DepthFunc(a.depthFunc = w.depthFunc);
    if (w.depthMask != a.depthMask) gl.DepthMask(a.depthMask = w.depthMask);
    // GL sets both ends in one call, so a change in either sends the pair. Polygon offset and
    // sample coverage below work the same way.
    if (w.depthRange[0] != a.depthRange[0] || w.depthRange[1] != a.depthRange[1]) {
      a.depthRange[0] = w.depthRange[0];
      a.depthRange[1] = w.depthRange[1];
      gl.DepthRangef(a.depthRange[0], a.depthRange[1]);
    }
    if (w.frontFace != a.frontFace) gl.FrontFace(a.frontFace = w.frontFace);
    if (w.generateMipmapHint != a.generateMipmapHint) {
      gl.Hint(GL_GENERATE_MIPMAP_HINT, a.generateMipmapHint = w.generateMipmapHint);
    }
    if (w.lineWidth != a.lineWidth) gl.LineWidth(a.lineWidth = w.lineWidth);
    if (w.polygonOffsetFactor != a.polygonOffsetFactor || w.polygonOffsetUnits != a.polygonOffsetUnits) {
      a.polygonOffsetFactor = w.polygonOffsetFactor;
      a.polygonOffsetUnits = w.polygonOffsetUnits;
      gl.PolygonOffset(a.polygonOffsetFactor, a.polygonOffsetUnits);
    }
    if (w.sampleCoverageValue != a.sampleCoverageValue || w.sampleCoverageInvert != a.sampleCoverageInvert) {
      a.sampleCoverageValue = w.sampleCoverageValue;
      a.sampleCoverageInvert = w.sampleCoverageInvert;
      gl.SampleCoverage(a.sampleCoverageValue, a.sampleCoverageInvert);
    }
    if (std::memcmp(w.scissorBox, a.scissorBox, sizeof(a.scissorBox)) != 0) {
      std::memcpy(a.scissorBox, w.scissorBox, sizeof(a.scissorBox));
      gl.Scissor(a.scissorBox[0], a.scissorBox[1], a.scissorBox[2], a.scissorBox[3]);
    }
    if (std::memcmp(w.viewport, a.viewport, sizeof(a.viewport)) != 0) {
      std::memcpy(a.viewport, w.viewport, sizeof(a.viewport));
      gl.Viewport(a.viewport[0], a.viewport[1], a.viewport[2], a.viewport[3]);
    }
  }

  if (w.enablesChanged) {
    w.enablesChanged = 0;
    // Pairs a flag in the record with its GL capability, so one loop serves both records through
    // the member pointer. A new capability also needs handling in SetEnabled, ReadState and
    // Invalidate.
    struct Cap {
      std::uint8_t GLStateRecord::*flag;
      std::uint32_t capability;
    };
    static constexpr Cap kCaps[] = {
        {&GLStateRecord::blendEnabled, GL_BLEND},
        {&GLStateRecord::cullFaceEnabled, GL_CULL_FACE},
        {&GLStateRecord::depthTestEnabled, GL_DEPTH_TEST},
        {&GLStateRecord::ditherEnabled, GL_DITHER},
        {&GLStateRecord::polygonOffsetFillEnabled, GL_POLYGON_OFFSET_FILL},
        {&GLStateRecord::sampleAlphaToCoverageEnabled, GL_SAMPLE_ALPHA_TO_COVERAGE},
        {&GLStateRecord::sampleCoverageEnabled, GL_SAMPLE_COVERAGE},
        {&GLStateRecord::scissorTestEnabled, GL_SCISSOR_TEST},
        {&GLStateRecord::stencilTestEnabled, GL_STENCIL_TEST},
    };
    for (const Cap& cap : kCaps) {
      if (w.*cap.flag == a.*cap.flag) continue;
      a.*cap.flag = w.*cap.flag;
      if (w.*cap.flag) {
        gl.Enable(cap.capability);
      } else {
        gl.Disable(cap.capability);
      }
    }
  }

  if (w.stencilChanged) {
    w.stencilChanged = 0;
    // The applied fields are passed as tied references so that ApplyFaces can write them back. The
    // lambdas unpack a tuple straight into the GL call, so the order inside each tie must be the
    // GL parameter order: function, reference, mask.
    ApplyFaces(
        w.stencilFuncSeparate, std::tie(w.stencilFrontFunc, w.stencilFrontRef, w.stencilFrontValueMask),
        std::tie(w.stencilBackFunc, w.stencilBackRef, w.stencilBackValueMask),
        std::tie(a.stencilFrontFunc, a.stencilFrontRef, a.stencilFrontValueMask),
        std::tie(a.stencilBackFunc, a.stencilBackRef, a.stencilBackValueMask),
        [](std::uint32_t face, auto values) {
          std::apply([face](auto... v) { gl.StencilFuncSeparate(face, v...); }, values);
        },
        [](auto values) { std::apply([](auto... v) { gl.StencilFunc(v...); }, values); });
    ApplyFaces(
        w.stencilMaskSeparate, std::tie(w.stencilFrontWriteMask), std::tie(w.stencilBackWriteMask),
        std::tie(a.stencilFrontWriteMask), std::tie(a.stencilBackWriteMask),
        [](std::uint32_t face, auto values) { gl.StencilMaskSeparate(face, std::get<0>(values)); },
        [](auto values) { gl.StencilMask(std::get<0>(values)); });
    // The order here is stencil fail, depth fail, depth pass, as StencilOp expects. Swapping two
    // would still compile, since all three have the same type.
    ApplyFaces(
        w.stencilOpSeparate, std::tie(w.stencilFrontFail, w.stencilFrontDepthFail, w.stencilFrontDepthPass),
        std::tie(w.stencilBackFail, w.stencilBackDepthFail, w.stencilBackDepthPass),
        std::tie(a.stencilFrontFail, a.stencilFrontDepthFail, a.stencilFrontDepthPass),
        std::tie(a.stencilBackFail, a.stencilBackDepthFail, a.stencilBackDepthPass),
        [](std::uint32_t face, auto values) {
          std::apply([face](auto... v) { gl.StencilOpSeparate(face, v...); }, values);
        },
        [](auto values) { std::apply([](auto... v) { gl.StencilOp(v...); }, values); });
  }

  // Compared on each call without a change mark, so a program dropped by ForgetProgram is noticed
  // too.
  if (w.currentProgram.Get() != a.currentProgram.Get()) {
    a.currentProgram = w.currentProgram.Get();
    gl.UseProgram(a.currentProgram);
  }

  if (w.highestChangedAttribute >= 0) {
    // Works like the texture unit scan, with one index as the mark. The upper bound keeps the loop
    // inside the list if the mark lies beyond its end.
    const int last = std::min<int>(w.highestChangedAttribute, static_cast<int>(w.vertexAttribEnabled.size()) - 1);
    for (int i = 0; i <= last; ++i) {
      const std::uint8_t want = w.vertexAttribEnabled[static_cast<std::size_t>(i)];
      std::uint8_t& have = a.vertexAttribEnabled[static_cast<std::size_t>(i)];
      if (want == have) continue;
      have = want;
      if (want) {
        gl.EnableVertexAttribArray(static_cast<std::uint32_t>(i));
      } else {
        gl.DisableVertexAttribArray(static_cast<std::uint32_t>(i));
      }
    }
    w.highestChangedAttribute = -1;
  }
}

bool GLES20Interface::HasExtension(const char* name) const { return ExtensionListed(Extensions(), name); }

bool GLES20Interface::ContainsExtensionText(const char* text) const { return ExtensionTextListed(Extensions(), text); }

// Records the factors and derives the separate flag from them. Factors (SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA, ONE, ZERO) give 1, while repeating the RGB pair for alpha gives 0.
void GLES20Interface::SetBlendFuncSeparate(std::uint32_t srcRgb, std::uint32_t dstRgb, std::uint32_t srcAlpha,
                                           std::uint32_t dstAlpha) {
  GLStateRecord& w = wanted;
  if (w.blendSrcRGB != srcRgb || w.blendDstRGB != dstRgb || w.blendSrcAlpha != srcAlpha ||
      w.blendDstAlpha != dstAlpha) {
    w.blendSrcRGB = srcRgb;
    w.blendDstRGB = dstRgb;
    w.blendSrcAlpha = srcAlpha;
    w.blendDstAlpha = dstAlpha;
    w.blendChanged = 1;
  }
  // Set even when the factors are unchanged, since ReadState leaves the flag at 1. No change mark
  // is needed for that, because both forms of the call give the same result for equal pairs.
  w.blendFuncSeparate = (srcRgb != srcAlpha || dstRgb != dstAlpha) ? 1 : 0;
}

void GLES20Interface::SetStencilFunc(std::uint32_t func, std::int32_t ref, std::uint32_t mask) {
  GLStateRecord& w = wanted;
  // The back face is checked as well because the two can differ, for instance after ReadState.
  // Testing only the front would then leave an old back value in place.
  if (w.stencilFrontFunc != func || w.stencilFrontRef != ref || w.stencilFrontValueMask != mask ||
      w.stencilBackFunc != func || w.stencilBackRef != ref || w.stencilBackValueMask != mask) {
    w.stencilFrontFunc = w.stencilBackFunc = func;
    w.stencilFrontRef = w.stencilBackRef = ref;
    w.stencilFrontValueMask = w.stencilBackValueMask = mask;
    w.stencilChanged = 1;
  }
  w.stencilFuncSeparate = 0;
}

// Stores the operations for one or both faces and then works out whether they need separate calls.
// Setting only the front to KEEP, KEEP, REPLACE while the back is all KEEP gives flag 1; setting
// the back to the same three values brings it down to 0.
void GLES20Interface::SetStencilOpSeparate(std::uint32_t face, std::uint32_t fail, std::uint32_t depthFail,
                                           std::uint32_t depthPass) {
  GLStateRecord& w = wanted;
  auto store = [&w](std::uint32_t& f, std::uint32_t& df, std::uint32_t& dp, std::uint32_t nf, std::uint32_t ndf,
                    std::uint32_t ndp) {
    if (f != nf || df != ndf || dp != ndp) {
      f = nf;
      df = ndf;
      dp = ndp;
      w.stencilChanged = 1;
    }
  };
  if (face == GL_FRONT_AND_BACK) {
    store(w.stencilFrontFail, w.stencilFrontDepthFail, w.stencilFrontDepthPass, fail, depthFail, depthPass);
    store(w.stencilBackFail, w.stencilBackDepthFail, w.stencilBackDepthPass, fail, depthFail, depthPass);
    w.stencilOpSeparate = 0;
    return;
  }
  if (face == GL_FRONT) {
    store(w.stencilFrontFail, w.stencilFrontDepthFail, w.stencilFrontDepthPass, fail, depthFail, depthPass);
  } else if (face == GL_BACK) {
    store(w.stencilBackFail, w.stencilBackDepthFail, w.stencilBackDepthPass, fail, depthFail, depthPass);
  } else {
    // Any other face value is ignored and leaves the record unchanged.
    return;
  }
  // Compares the two faces as they stand after the store, so equal faces are later sent with one
  // StencilOp call.
  w.stencilOpSeparate = (w.stencilFrontFail != w.stencilBackFail || w.stencilFrontDepthFail != w.stencilBackDepthFail ||
                         w.stencilFrontDepthPass != w.stencilBackDepthPass)
                            ? 1
                            : 0;
}

// Attribute enables are part of the bound vertex array, and the record describes the default one
// only. With another one bound the call therefore goes directly to GL, after pending state has
// been sent. Otherwise it is recorded, and an index beyond the attribute count is ignored.
void GLES20Interface::EnableVertexAttribArray(std::uint32_t index) {
  if (wanted.vertexArray != 0) {
    ApplyState();
    gl.EnableVertexAttribArray(index);
    return;
  }
  if (index >= wanted.vertexAttribEnabled.size()) return;
  wanted.vertexAttribEnabled[index] = 1;
  wanted.highestChangedAttribute =
      std::max<std::int32_t>(wanted.highestChangedAttribute, static_cast<std::int32_t>(index));
}

void GLES20Interface::DisableVertexAttribArray(std::uint32_t index) {
  if (wanted.vertexArray != 0) {
    ApplyState();
    gl.DisableVertexAttribArray(index);
    return;
  }
  if (index >= wanted.vertexAttribEnabled.size()) return;
  wanted.vertexAttribEnabled[index] = 0;
  // Disabling has to raise the mark just like enabling, or ApplyState would not reach this index
  // and the array would stay on in GL.
  wanted.highestChangedAttribute =
      std::max<std::int32_t>(wanted.highestChangedAttribute, static_cast<std::int32_t>(index));
}

// Records the name when no vertex array is bound, and otherwise passes the bind straight to GL. In
// the recorded case only the array and element array targets are tracked; another target returns
// without effect.
void GLES20Interface::BindBuffer(std::uint32_t target, std::uint32_t name) {
  if (wanted.vertexArray != 0) {
    ApplyState();
    gl.BindBuffer(target, name);
    return;
  }
  GlName* slot = target == GL_ARRAY_BUFFER           ? &wanted.arrayBuffer
                 : target == GL_ELEMENT_ARRAY_BUFFER ? &wanted.elementArrayBuffer
                                                     : nullptr;
  if (!slot || slot->Get() == name) return;
  *slot = name;
  wanted.bindingsChanged = 1;
}

void GLES20Interface::BindVertexArray(std::uint32_t name) {
  // Must come before the field changes. Pending buffer names are sent only while vertexArray is 0,
  // and pending attribute enables would otherwise land in the newly bound object.
  ApplyState();
  if (name == wanted.vertexArray) return;
  wanted.vertexArray = name;
  if (IsGles3() && gl.BindVertexArray) {
    gl.BindVertexArray(name);
  } else if (gl.BindVertexArrayOES) {
    gl.BindVertexArrayOES(name);
  }
}

void GLES20Interface::SetDrawBuffers(std::int32_t count, const std::uint32_t* list) {
  // Draw buffers are state of the bound framebuffer, so a pending framebuffer bind has to reach GL
  // first.
  ApplyState();
  // The record holds four entries, so a larger count is cut to 4 and a negative one to 0 before it
  // is used as a length.
  count = std::clamp(count, 0, 4);
  if (count == wanted.drawBufferCount && std::equal(list, list + count, wanted.drawBuffers)) return;
  wanted.drawBufferCount = count;
  std::copy(list, list + count, wanted.drawBuffers);
  if (IsGles3() && gl.DrawBuffers) {
    gl.DrawBuffers(count, list);
  } else if (gl.DrawBuffersEXT) {
    gl.DrawBuffersEXT(count, list);
  }
}

void GLES20Interface::SetFramebuffer(std::uint32_t name) {
  if (wanted.framebuffer.Get() == name) return;
  wanted.framebuffer = name;
  wanted.bindingsChanged = 1;
}

void GLES20Interface::SetRenderbuffer(std::uint32_t name) {
  if (wanted.renderbuffer.Get() == name) return;
  wanted.renderbuffer = name;
  wanted.bindingsChanged = 1;
}

// Units outside 0 to unitCount - 1 are ignored. The same name on the other target counts as a
// change, because ApplyState picks the bind target from the cube flag.
void GLES20Interface::SetTexture(int unit, std::uint32_t name, bool cube) {
  if (unit < 0 || unit >= wanted.unitCount) return;
  TextureUnitBinding& slot = wanted.textureUnits[static_cast<std::size_t>(unit)];
  if (slot.name.Get() == name && (slot.isCubeMap != 0) == cube) return;
  slot.name = name;
  slot.isCubeMap = cube ? 1 : 0;
  // Texture units are found through this mark and not through bindingsChanged, so without it the
  // new binding would not be looked at.
  wanted.MarkUnit(unit);
}

// Viewport, scissor, masks and depth writes share rasterChanged. Raising it costs only comparisons
// in ApplyState, where each setting is still checked on its own.
void GLES20Interface::SetViewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const std::int32_t v[4] = {x, y, w, h};
  if (std::equal(v, v + 4, wanted.viewport)) return;
  std::copy(v, v + 4, wanted.viewport);
  wanted.rasterChanged = 1;
}

void GLES20Interface::SetScissorBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const std::int32_t v[4] = {x, y, w, h};
  if (std::equal(v, v + 4, wanted.scissorBox)) return;
  std::copy(v, v + 4, wanted.scissorBox);
  wanted.rasterChanged = 1;
}

// Uses the same bitwise test as ApplyState, so both agree on what counts as a change, also for NaN
// or negative zero.
void GLES20Interface::SetClearColor(float r, float g, float b, float a) {
  const float v[4] = {r, g, b, a};
  if (SameBits(v, wanted.clearColor, 4)) return;
  std::memcpy(wanted.clearColor, v, sizeof(v));
  wanted.clearChanged = 1;
}

void GLES20Interface::SetClearDepth(float d) {
  if (wanted.clearDepth == d) return;
  wanted.clearDepth = d;
  wanted.clearChanged = 1;
}

void GLES20Interface::SetClearStencil(std::int32_t s) {
  if (wanted.clearStencil == s) return;
  wanted.clearStencil = s;
  wanted.clearChanged = 1;
}

void GLES20Interface::SetColorMask(bool r, bool g, bool b, bool a) {
  // The bools become exactly 0 or 1, which is what makes the byte comparison with the stored mask
  // valid.
  const std::uint8_t v[4] = {r, g, b, a};
  if (std::memcmp(v, wanted.colorMask, 4) == 0) return;
  std::memcpy(wanted.colorMask, v, 4);
  wanted.rasterChanged = 1;
}

void GLES20Interface::SetDepthMask(bool on) {
  if ((wanted.depthMask != 0) == on) return;
  wanted.depthMask = on ? 1 : 0;
  wanted.rasterChanged = 1;
}

// Applies one mask to both faces. When neither differs, clearing the separate flag changes nothing
// in GL, as the two wanted masks are already equal.
void GLES20Interface::SetStencilWriteMask(std::uint32_t mask) {
  if (wanted.stencilFrontWriteMask != mask || wanted.stencilBackWriteMask != mask) {
    wanted.stencilFrontWriteMask = wanted.stencilBackWriteMask = mask;
    wanted.stencilChanged = 1;
  }
  wanted.stencilMaskSeparate = 0;
}

// Finds the flag for the capability and records the change for the next ApplyState. Capabilities
// not listed are ignored without an error.
void GLES20Interface::SetEnabled(std::uint32_t capability, bool on) {
  std::uint8_t* flag = nullptr;
  switch (capability) {
    case GL_BLEND:
      flag = &wanted.blendEnabled;
      break;
    case GL_CULL_FACE:
      flag = &wanted.cullFaceEnabled;
      break;
    case GL_DEPTH_TEST:
      flag = &wanted.depthTestEnabled;
      break;
    case GL_DITHER:
      flag = &wanted.ditherEnabled;
      break;
    case GL_POLYGON_OFFSET_FILL:
      flag = &wanted.polygonOffsetFillEnabled;
      break;
    case GL_SAMPLE_ALPHA_TO_COVERAGE:
      flag = &wanted.sampleAlphaToCoverageEnabled;
      break;
    case GL_SAMPLE_COVERAGE:
      flag = &wanted.sampleCoverageEnabled;
      break;
    case GL_SCISSOR_TEST:
      flag = &wanted.scissorTestEnabled;
      break;
    case GL_STENCIL_TEST:
      flag = &wanted.stencilTestEnabled;
      break;
    default:
      return;
  }
  if ((*flag != 0) == on) return;
  *flag = on ? 1 : 0;
  wanted.enablesChanged = 1;
}

// GL writes to whichever buffer is bound, so a bind that is still only recorded has to be sent
// first, or the data would go to the previous buffer. The other direct calls below begin with
// ApplyState for the same reason.
void GLES20Interface::BufferData(std::uint32_t target, std::intptr_t size, const void* data, std::uint32_t usage) {
  ApplyState();
  gl.BufferData(target, size, data, usage);
}

// Prefers the ES 3 entry point and falls back to the OES one. False means either that GL reported
// the contents as lost or that neither function exists.
bool GLES20Interface::UnmapBuffer(std::uint32_t target) {
  ApplyState();
  if (IsGles3() && gl.UnmapBuffer) return gl.UnmapBuffer(target) != GL_FALSE;
  if (gl.UnmapBufferOES) return gl.UnmapBufferOES(target) != GL_FALSE;
  return false;
}

void GLES20Interface::RenderbufferStorageMultisample(std::uint32_t target, std::int32_t samples, std::uint32_t format,
                                                     std::int32_t width, std::int32_t height) {
  ApplyState();
  if (IsGles3() && gl.RenderbufferStorageMultisample) {
    gl.RenderbufferStorageMultisample(target, samples, format, width, height);
  } else if (gl.RenderbufferStorageMultisampleAPPLE) {
    gl.RenderbufferStorageMultisampleAPPLE(target, samples, format, width, height);
  } else {
    // In this case no storage is allocated and the caller learns of it only through the log, since
    // the method returns nothing.
    KIV_LOG(kLogError, "[GLES20] multisample renderbuffers are not available on this context");
  }
}

void GLES20Interface::ResolveMultisampleFramebuffer(std::int32_t srcX0, std::int32_t srcY0, std::int32_t srcX1,
                                                    std::int32_t srcY1, std::int32_t dstX0, std::int32_t dstY0,
                                                    std::int32_t dstX1, std::int32_t dstY1, std::uint32_t mask,
                                                    std::uint32_t filter) {
  ApplyState();
  if (IsGles3() && gl.BlitFramebuffer) {
    gl.BlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
  } else if (gl.ResolveMultisampleFramebufferAPPLE) {
    // This entry point takes no arguments, so the rectangles, mask and filter passed in have no
    // effect on this path.
    gl.ResolveMultisampleFramebufferAPPLE();
  } else {
    KIV_LOG(kLogError, "[GLES20] multisample resolve is not available on this context");
  }
}

// Called on each lane's interface from the thread that deletes, so it touches only the shared name
// fields. A forgotten name reads as 0 in wanted while applied keeps the old one; that difference
// makes the owning lane bind 0 at its next ApplyState.
void GLES20Interface::ForgetBuffer(std::uint32_t name) {
  wanted.arrayBuffer.ForgetIf(name);
  wanted.elementArrayBuffer.ForgetIf(name);
}

void GLES20Interface::ForgetFramebuffer(std::uint32_t name) { wanted.framebuffer.ForgetIf(name); }

void GLES20Interface::ForgetRenderbuffer(std::uint32_t name) { wanted.renderbuffer.ForgetIf(name); }

// Unlike the other forgets this one must also mark the unit, because ApplyState looks at texture
// units only up to the highest mark. Units that did not hold the name stay unmarked.
void GLES20Interface::ForgetTexture(std::uint32_t name) {
  for (int unit = 0; unit < GLStateRecord::kMaxUnits; ++unit) {
    // The cube flag belongs to the owning lane; a forgotten unit reads {0, any}, and a 0 name
    // binds nothing on either target.
    if (wanted.textureUnits[static_cast<std::size_t>(unit)].name.ForgetIf(name)) wanted.MarkUnit(unit);
  }
}

void GLES20Interface::ForgetProgram(std::uint32_t name) { wanted.currentProgram.ForgetIf(name); }

// Pending state is sent while the names are still valid, then GL deletes them, and last each
// loaded lane, this one included, forgets them. If the lanes kept a dead name, they could bind it
// again later. The other delete methods follow the same order.
void GLES20Interface::DeleteBuffers(std::int32_t count, const std::uint32_t* names) {
  ApplyState();
  gl.DeleteBuffers(count, names);
  ForEachLane([&](GLES20Interface& i) {
    for (std::int32_t k = 0; k < count; ++k) i.ForgetBuffer(names[k]);
  });
}

void GLES20Interface::DeleteFramebuffers(std::int32_t count, const std::uint32_t* names) {
  ApplyState();
  gl.DeleteFramebuffers(count, names);
  ForEachLane([&](GLES20Interface& i) {
    for (std::int32_t k = 0; k < count; ++k) i.ForgetFramebuffer(names[k]);
  });
}

void GLES20Interface::DeleteRenderbuffers(std::int32_t count, const std::uint32_t* names) {
  ApplyState();
  gl.DeleteRenderbuffers(count, names);
  ForEachLane([&](GLES20Interface& i) {
    for (std::int32_t k = 0; k < count; ++k) i.ForgetRenderbuffer(names[k]);
  });
}

void GLES20Interface::DeleteTextures(std::int32_t count, const std::uint32_t* names) {
  ApplyState();
  gl.DeleteTextures(count, names);
  ForEachLane([&](GLES20Interface& i) {
    for (std::int32_t k = 0; k < count; ++k) i.ForgetTexture(names[k]);
  });
}

// GL keeps a program that is in use until it stops being current. Forgetting it makes the next
// ApplyState switch to program 0, which lets GL release it for this context.
void GLES20Interface::DeleteProgram(std::uint32_t name) {
  ApplyState();
  gl.DeleteProgram(name);
  ForgetProgram(name);
  ForEachLane([&](GLES20Interface& i) { i.ForgetProgram(name); });
}

// Answers tracked values from wanted without asking the driver, so the result includes changes
// that have not been sent yet.
void GLES20Interface::GetIntegerv(std::uint32_t pname, std::int32_t* out) {
  const GLStateRecord& w = wanted;
  const TextureUnitBinding* active = nullptr;
  // The subtraction is unsigned, so a value below GL_TEXTURE0 wraps to a large number, fails the
  // range test and leaves active null. The binding queries then answer 0.
  const std::uint32_t unit = w.activeTexture - GL_TEXTURE0;
  if (unit < GLStateRecord::kMaxUnits) active = &w.textureUnits[unit];
  switch (pname) {
    case GL_VIEWPORT:
      std::copy(w.viewport, w.viewport + 4, out);
      return;
    case GL_UNPACK_ALIGNMENT:
      *out = w.unpackAlignment;
      return;
    case GL_ACTIVE_TEXTURE:
      *out = static_cast<std::int32_t>(w.activeTexture);
      return;
    // A unit records one target at a time, so a unit that holds a cube map reports 0 for its 2D
    // binding, and the other way round below.
    case GL_TEXTURE_BINDING_2D:
      *out = active && !active->isCubeMap ? static_cast<std::int32_t>(active->name.Get()) : 0;
      return;
    case GL_TEXTURE_BINDING_CUBE_MAP:
      *out = active && active->isCubeMap ? static_cast<std::int32_t>(active->name.Get()) : 0;
      return;
    case GL_CURRENT_PROGRAM:
      *out = static_cast<std::int32_t>(w.currentProgram.Get());
      return;
    case GL_FRAMEBUFFER_BINDING:
      *out = static_cast<std::int32_t>(w.framebuffer.Get());
      return;
    case GL_READ_FRAMEBUFFER_BINDING:
      *out = static_cast<std::int32_t>(w.readFramebuffer);
      return;
    default:
      // Sends pending changes first, so that GL's answer matches what the setters were last told.
      ApplyState();
      gl.GetIntegerv(pname, out);
  }
}

void GLES20Query::Begin() {
  if (GLES20Interface* i = GLES20Interface::Current()) i->ApplyState();
  active = 1;
  result = -1;
}

void GLES20Query::End() {
  active = 0;
  if (GLES20Interface* i = GLES20Interface::Current()) i->ApplyState();
}

bool GLES20Query::IsAvailable() {
  if (available) return true;
  if (GLES20Interface* i = GLES20Interface::Current()) i->ApplyState();
  available = 0;
  return false;
}

std::int32_t GLES20Query::GetResult() {
  if (result >= 0) return result;
  if (GLES20Interface* i = GLES20Interface::Current()) i->ApplyState();
  result = 0;
  return 0;
}

}  // namespace kiv::video
