// Uniform and texture binding of the OpenGL ES driver: standard semantics by name, sampler
// sources, per-job standard values with change-guarded uploads, and the 2-D projection.
#include "video/GLES20/UniformBinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "core/FloatCompare.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/DrawJob.h"
#include "video/GLES20/FrameExecutor.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "video/GLES20/ShaderVariant.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {

constexpr std::int32_t kLightArray = -2;  // count marker: the driver's light capacity

// What a semantic name stands for: the id selects the value and the type selects the layout in
// which it is sent. The count is 1 or kLightArray, which LookupSemantic replaces with the light
// capacity.
struct NameEntry {
  const char* name;
  std::int32_t id;
  std::uint8_t type;
  std::int32_t count;
};

// Built once, on the first call, and only read from then on. Several names may share an id and
// differ just in type: "matrix.world", "matrix.world.mat3" and "matrix.world.3vec4" all read the
// same cached world matrix and send different parts of it. emplace keeps the first entry, so
// adding a name a second time has no effect.
const std::unordered_map<String, NameEntry>& SemanticNames() {
  static const std::unordered_map<String, NameEntry> table = [] {
    std::unordered_map<String, NameEntry> t;
    auto add = [&t](const char* name, std::int32_t id, std::uint8_t type, std::int32_t count = 1) {
      t.emplace(String(name), NameEntry{name, id, type, count});
    };
    static const std::pair<const char*, std::int32_t> kMatrices[] = {{"matrix.world", kSemWorld},
                                                                     {"matrix.view", kSemView},
                                                                     {"matrix.proj", kSemProj},
                                                                     {"matrix.worldI", kSemWorldI},
                                                                     {"matrix.worldT", kSemWorldT},
                                                                     {"matrix.worldIT", kSemWorldIT},
                                                                     {"matrix.viewI", kSemViewI},
                                                                     {"matrix.viewT", kSemViewT},
                                                                     {"matrix.viewIT", kSemViewIT},
                                                                     {"matrix.projI", kSemProjI},
                                                                     {"matrix.worldViewProj", kSemWorldViewProj},
                                                                     {"matrix.worldViewProjI", kSemWorldViewProjI},
                                                                     {"matrix.worldViewProjT", kSemWorldViewProjT},
                                                                     {"matrix.worldViewProjIT", kSemWorldViewProjIT},
                                                                     {"matrix.worldView", kSemWorldView},
                                                                     {"matrix.worldViewI", kSemWorldViewI},
                                                                     {"matrix.worldViewT", kSemWorldViewT},
                                                                     {"matrix.worldViewIT", kSemWorldViewIT},
                                                                     {"matrix.viewProj", kSemViewProj},
                                                                     {"matrix.viewProjI", kSemViewProjI},
                                                                     {"matrix.proj2d", kSemProj2d}};
    for (const auto& [name, id] : kMatrices) add(name, id, kParamMat4);
    static const char* kTextures[] = {"matrix.texture0", "matrix.texture1", "matrix.texture2", "matrix.texture3",
                                      "matrix.texture4", "matrix.texture5", "matrix.texture6", "matrix.texture7"};
    static const char* kTexture2Vec3[] = {"matrix.texture0.2vec3", "matrix.texture1.2vec3", "matrix.texture2.2vec3",
                                          "matrix.texture3.2vec3", "matrix.texture4.2vec3", "matrix.texture5.2vec3",
                                          "matrix.texture6.2vec3", "matrix.texture7.2vec3"};
    static const char* kTextureMat32[] = {"matrix.texture0.mat32", "matrix.texture1.mat32", "matrix.texture2.mat32",
                                          "matrix.texture3.mat32", "matrix.texture4.mat32", "matrix.texture5.mat32",
                                          "matrix.texture6.mat32", "matrix.texture7.mat32"};
    // The loop below indexes all three name arrays with the same k, so the two suffixed arrays
    // must hold kTextureMatrixCount names as well.
    static_assert(std::size(kTextures) == kTextureMatrixCount);
    for (std::int32_t k = 0; k < kTextureMatrixCount; ++k) {
      // Texture ids are consecutive, so "matrix.texture3" gets kSemTexture0 + 3. MatrixSource and
      // GetStandardMatrix subtract kSemTexture0 again to find the slot.
      add(kTextures[k], kSemTexture0 + k, kParamMat4);
      add(kTexture2Vec3[k], kSemTexture0 + k, kParam2Vec3);
      add(kTextureMat32[k], kSemTexture0 + k, kParam2Vec3);
    }
    add("matrix.world.mat3", kSemWorld, kParamMat3);
    add("matrix.worldIT.mat3", kSemWorldIT, kParamMat3);
    add("matrix.world.3vec4", kSemWorld, kParamMat43);
    add("matrix.world.mat43", kSemWorld, kParamMat43);
    add("matrix.worldIT.3vec4", kSemWorldIT, kParamMat43);
    add("matrix.worldIT.mat43", kSemWorldIT, kParamMat43);
    add("matrix.proj2d.2vec3", kSemProj2d, kParam2Vec3);
    add("matrix.proj2d.mat32", kSemProj2d, kParam2Vec3);
    static const std::pair<const char*, std::int32_t> kVec3[] = {{"scene.up", kSemSceneUp},
                                                                 {"scene.front", kSemSceneFront},
                                                                 {"scene.right", kSemSceneRight},
                                                                 {"camera.position", kSemCameraPosition},
                                                                 {"camera.positionOS", kSemCameraPositionOS},
                                                                 {"camera.front", kSemCameraFront},
                                                                 {"camera.frontOS", kSemCameraFrontOS},
                                                                 {"camera.right", kSemCameraRight},
                                                                 {"camera.rightOS", kSemCameraRightOS},
                                                                 {"camera.up", kSemCameraUp},
                                                                 {"camera.upOS", kSemCameraUpOS},
                                                                 {"mesh.center", kSemMeshCenter},
                                                                 {"fog.color", kSemFogColor}};
    for (const auto& [name, id] : kVec3) add(name, id, kParamVec3);
    add("camera.linearDepthPlane", kSemLinearDepthPlane, kParamVec4);
    static const std::pair<const char*, std::int32_t> kFloats[] = {{"camera.nearDistance", kSemCameraNearDistance},
                                                                   {"camera.farDistance", kSemCameraFarDistance},
                                                                   {"fog.start", kSemFogStart},
                                                                   {"fog.end", kSemFogEnd},
                                                                   {"fog.range", kSemFogRange},
                                                                   {"fog.rangeI", kSemFogRangeI},
                                                                   {"driver.time", kSemDriverTime},
                                                                   {"driver.fractime", kSemDriverFracTime},
                                                                   {"driver.wraptime", kSemDriverWrapTime}};
    for (const auto& [name, id] : kFloats) add(name, id, kParamFloat);
    static const std::pair<const char*, std::int32_t> kInts[] = {{"dlight.count", kSemDirectionalCount},
                                                                 {"plight.count", kSemPointCount},
                                                                 {"slight.count", kSemSpotCount},
                                                                 {"fog.enabled", kSemFogEnabled},
                                                                 {"material.textureCount", kSemTextureCount},
                                                                 {"mesh.lod", kSemMeshLod},
                                                                 {"driver.frame", kSemDriverFrame}};
    for (const auto& [name, id] : kInts) add(name, id, kParamInt);
    static const std::pair<const char*, std::int32_t> kLightVec3[] = {
        {"dlight.direction", kSemDirectionalDirection},
        {"dlight.directionOS", kSemDirectionalDirectionOS},
        {"dlight.ambient", kSemDirectionalAmbient},
        {"dlight.diffuse", kSemDirectionalDiffuse},
        {"dlight.specular", kSemDirectionalSpecular},
        {"dlight.shadow", kSemDirectionalShadow},
        {"plight.position", kSemPointPosition},
        {"plight.positionOS", kSemPointPositionOS},
        {"plight.ambient", kSemPointAmbient},
        {"plight.diffuse", kSemPointDiffuse},
        {"plight.specular", kSemPointSpecular},
        {"slight.position", kSemSpotPosition},
        {"slight.positionOS", kSemSpotPositionOS},
        {"slight.direction", kSemSpotDirection},
        {"slight.directionOS", kSemSpotDirectionOS},
        {"slight.ambient", kSemSpotAmbient},
        {"slight.diffuse", kSemSpotDiffuse},
        {"slight.specular", kSemSpotSpecular}};
    for (const auto& [name, id] : kLightVec3) add(name, id, kParamVec3, kLightArray);
    static const std::pair<const char*, std::int32_t> kLightFloat[] = {
        {"dlight.maxshadow", kSemDirectionalMaxShadow},
        {"plight.attenuationConstant", kSemPointAttenuationConstant},
        {"plight.attenuationLinear", kSemPointAttenuationLinear},
        {"plight.attenuationQuadratic", kSemPointAttenuationQuadratic},
        {"slight.coneAngle", kSemSpotConeAngle},
        {"slight.smoothBeginAngle", kSemSpotSmoothBeginAngle}};
    // "slight.coneAngle" and "slight.smoothBeginAngle" deliver the cosines AddLight stored, so a
    // shader compares them with a dot product and not with an angle.
    for (const auto& [name, id] : kLightFloat) add(name, id, kParamFloat, kLightArray);
    add("material.color", kSemMaterialColor, kParamVec4);
    add("mesh.lodColor", kSemMeshLodColor, kParamVec4);
    add("mesh.nodetransforms", kSemNodeTransforms, kParamVec4);
    add("driver.viewportSize", kSemViewportSize, kParamVec2);
    return t;
  }();
  return table;
}

// Compares without regard to case. On a match, rest is the prefix length, so text + rest is the
// remainder; on a mismatch it is left untouched. The length test comes first so that the loop
// cannot read past the end of text.
bool StartsWith(const char* text, const char* prefix, std::size_t* rest) {
  const std::size_t n = std::strlen(prefix);
  if (std::strlen(text) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  *rest = n;
  return true;
}

// Builds the result in a local array, so in and out may be the same matrix. The element at index 1
// moves to index 4, and the diagonal stays in place.
void Transpose(const float* in, float* out) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) r[row * 4 + c] = in[c * 4 + row];
  }
  std::memcpy(out, r, sizeof(r));
}

// Matrices are column-major: m[0] to m[3] are the first column and m[12] to m[14] the translation.
// The point's fourth component is taken as 1, and no perspective divide is made, so this fits
// affine matrices only.
std::array<float, 3> TransformPoint(const float* m, const float* p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Leaves out the translation, since a direction has no place, and rescales to length 1 because the
// matrix may contain a scale. A zero vector is returned as zero instead of being divided by its
// length.
std::array<float, 3> RotateNormalised(const float* m, const float* v) {
  std::array<float, 3> r{m[0] * v[0] + m[4] * v[1] + m[8] * v[2], m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
                         m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
  const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (length > 0.0f) {
    for (float& x : r) x /= length;
  }
  return r;
}

// Reads 0xAARRGGBB and writes red, green, blue, alpha. With a scale of about 1/255, 0x80FF0000
// becomes roughly (1, 0, 0, 0.5). Four floats are written even where the caller sends only three,
// so out needs room for four.
void UnpackColour(std::uint32_t argb, float scale, float* out) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) * scale;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) * scale;
  out[2] = static_cast<float>(argb & 0xFF) * scale;
  out[3] = static_cast<float>((argb >> 24) & 0xFF) * scale;
}

// Compares identity, not size or format: only the display's own default target counts. Without a
// display or a target the answer is false, and the caller then uses the unrotated matrices.
bool IsDisplayDefault(Driver& driver, const RenderTarget* target) {
  Display* display = driver.GetDisplay();
  return display && target && display->GetDefaultRenderTarget().get() == target;
}

}  // namespace

// The count is in elements of the given type, not in GL vectors. Two kParamMat43 elements go out
// as 6 vec4 and two kParam2Vec3 elements as 6 vec3, so the value must hold 24 or 18 floats. A type
// without a case sends nothing. The call writes to the program in use, so callers apply the lane's
// state beforehand.
void SendUniform(std::uint8_t type, std::int32_t location, std::int32_t count, const void* value) {
  const auto* f = static_cast<const GLfloat*>(value);
  switch (type) {
    case kParamInt:
      if (count == 1) {
        gl.Uniform1i(location, *static_cast<const GLint*>(value));
      } else {
        gl.Uniform1iv(location, count, static_cast<const GLint*>(value));
      }
      break;
    case kParamFloat:
      gl.Uniform1fv(location, count, f);
      break;
    case kParamMat3:
      // ES 2 accepts only GL_FALSE for the transpose argument, so matrix data must already be
      // column-major. Row layouts use the vector cases below instead.
      gl.UniformMatrix3fv(location, count, GL_FALSE, f);
      break;
    case kParamMat4:
      gl.UniformMatrix4fv(location, count, GL_FALSE, f);
      break;
    case kParamVec2:
      gl.Uniform2fv(location, count, f);
      break;
    case kParamVec3:
      gl.Uniform3fv(location, count, f);
      break;
    case kParamVec4:
      gl.Uniform4fv(location, count, f);
      break;
    case kParamMat43:
      gl.Uniform4fv(location, 3 * count, f);
      break;
    case kParam2Vec3:
      gl.Uniform3fv(location, 2 * count, f);
      break;
    default:
      break;
  }
}

// Tries the fixed names first and the two render target prefixes second. A name that matches
// neither comes back as the untouched default, which BindUniforms recognises by its negative id.
SemanticInfo LookupSemantic(const String& name, const Driver& driver) {
  SemanticInfo info;
  if (name.IsEmpty()) return info;
  const auto& table = SemanticNames();
  auto found = table.find(name);
  if (found != table.end()) {
    info.id = found->second.id;
    info.type = found->second.type;
    // Light arrays take the driver's light capacity as their length, and at least 1, so a driver
    // that allows no lights still yields a record with one element.
    info.count =
        static_cast<std::uint16_t>(found->second.count == kLightArray ? std::max(driver.GetMaxLightCount(), 1u) : 1u);
    return info;
  }
  std::size_t rest = 0;
  std::int32_t base = -1;
  if (StartsWith(name.CStr(), "rendertarget.ratio.", &rest))
    base = kSemTargetRatio;
  else if (StartsWith(name.CStr(), "rendertarget.size.", &rest))
    base = kSemTargetSize;
  if (base < 0) return info;
  // What follows the prefix is the target's name, so "rendertarget.size.shadow" asks the driver
  // for the target "shadow".
  const std::int32_t index = driver.GetRenderTargetIndex(String(name.CStr() + rest));
  std::int32_t id = -1;
  // The two ids just below the base stand for the default and the previous target, and registered
  // targets count up from the base: target 5 gets base + 5. TargetSize turns the id back into an
  // index in the same way, so both places must change together.
  if (index == Driver::kDefaultTargetIndex)
    id = base - 2;
  else if (index == Driver::kPreviousTargetIndex)
    id = base - 1;
  // Only the first 32 registered targets have ids; later ones would run into other semantics.
  else if (index >= 0 && index < kAddressableTargets)
    id = base + index;
  if (id < 0) return info;
  info.id = id;
  info.type = kParamVec2;
  info.count = 1;
  return info;
}

bool GLES20Driver::BindUniforms(ShaderParameter& record, const String& name) {
  if (name.IsNull()) return false;
  // "$" globals belong to the driver base.
  if (name.CStr()[0] == '$') return Driver::BindUniforms(record, name);
  // Returning false tells the caller that the name is no standard semantic. The record has not
  // been changed at that point.
  const SemanticInfo info = LookupSemantic(name, *this);
  if (info.id < 0) return false;
  const std::int32_t id = info.id;
  const std::uint8_t type = info.type;
  const std::uint16_t count = info.count;
  // On either path the record ends up with the semantic's own type and count, whatever was
  // declared. A declaration of 16 lights with a capacity of 8 becomes 8.
  if (record.type == type && record.count > count) {
    record.count = count;
  } else if (record.type != type || record.count != count) {
    record.type = type;
    record.count = count;
  }
  // The size is read after type and count are settled, because it depends on both. The value
  // starts as zeros, so later comparisons do not read uninitialised memory.
  record.Reserve(std::max<std::uint32_t>(record.ByteSize(), 4));
  std::memset(record.value, 0, record.ByteSize());
  ++record.changeCounter;
  record.semanticId = id;
  // Without this flag UploadStandardUniforms passes the record over, so the uniform would never
  // receive its standard value.
  record.flags = static_cast<std::uint8_t>(record.flags | ShaderParameter::kFlagSemantic);
  return true;
}

// --- matrices -------------------------------------------------------------------------------------

void GLES20Driver::RotateForOrientation(std::int32_t o, float* m, bool projection) {
  // Rewrites the first two rows in each column, which turns the result about the z axis after the
  // matrix itself has been applied. For orientation 1, (x, y) becomes (-y, x), a quarter turn; 2
  // gives (-x, -y) and 3 gives (y, -x). Orientation 0 changes nothing. Both old values are saved
  // first, because each new row needs the other one's old value.
  if (!projection) {
    for (int c = 0; c < 4; ++c) {
      float& r0 = m[c * 4 + 0];
      float& r1 = m[c * 4 + 1];
      const float a = r0, b = r1;
      if (o == 1) {
        r0 = -b;
        r1 = a;
      } else if (o == 2) {
        r0 = -a;
        r1 = -b;
      } else if (o == 3) {
        r0 = b;
        r1 = -a;
      }
    }
    return;
  }
  // A quarter turn swaps width and height, so the field of view has to be exchanged between the
  // axes. With m[0] = 1 and m[5] = 2, r is 2 and the result is m[0] = 2 and m[5] = 4: the old
  // vertical scale becomes the horizontal one and the ratio stays 2. A half turn needs no change.
  // The zero tests protect the divisions.
  if ((o == 1 || o == 3) && m[0] != 0.0f && m[5] != 0.0f) {
    const float r = m[5] / m[0];
    const float theta = std::atan(1.0f / m[5]);
    const float theta2 = std::atan(std::tan(theta) / r);
    m[5] = 1.0f / std::tan(theta2);
    m[0] = m[5] / r;
  }
}

// Computes matrices on demand and caches one entry per id in the draw state. An entry's counter
// records the version of its sources, so a derived matrix asks for its sources first, which brings
// them up to date, and recomputes only when the counters differ. The reference points into the
// cache and is overwritten when a later job needs the same id, so use it before asking for another
// job.
const MatrixEntry& GLES20Driver::GetStandardMatrix(std::int32_t id, const DrawJob& job) {
  DriverDrawState& s = DrawState();
  // Ids outside the matrix range get the zero matrix, so the array below is not indexed out of
  // bounds.
  if (id < 2 || id > kSemLastMatrix) return s.zeroMatrix;
  MatrixEntry& e = s.matrices[static_cast<std::size_t>(id)];
  const ViewRecord& view = JobView(*this, job);
  const std::int32_t orientation = GetDisplay() ? GetDisplay()->GetOrientation() : 0;
  auto copy = [&e](const float* m) { std::memcpy(e.m.data(), m, 64); };
  // Takes over the source's counter, so versions pass along a chain: with the world matrix at 5,
  // its inverse and the transpose of that inverse also reach 5 and are then left alone until the
  // world matrix changes. An identity world matrix is copied instead of inverted and keeps its
  // mark, which transposeOf uses in turn.
  auto invertOf = [&](std::int32_t source) {
    const MatrixEntry& src = GetStandardMatrix(source, job);
    if (e.counter == src.counter) return;
    e.m = src.m;
    e.identity = 0;
    if (!(source == kSemWorld && src.identity))
      Matrix4::Invert(e.m.data());
    else
      e.identity = 1;
    e.counter = src.counter;
  };
  // The copy shortcut applies to the two world transposes alone, since those are the ones whose
  // source may be marked as identity. The others are transposed in full and lose the mark.
  auto transposeOf = [&](std::int32_t source) {
    const MatrixEntry& src = GetStandardMatrix(source, job);
    if (e.counter == src.counter) return;
    const bool keep = (id == kSemWorldT || id == kSemWorldIT) && src.identity;
    if (keep)
      e.m = src.m;
    else
      Transpose(src.m.data(), e.m.data());
    e.identity = keep ? 1 : 0;
    e.counter = src.counter;
  };
  // The product's version is the sum of both source counters. This method only ever raises them,
  // so a change on either side changes the sum: 3 + 4 is 7, and after a new world matrix 4 + 4 is
  // 8. For an identity world matrix the left factor is the result and the multiplication is
  // skipped.
  auto productOf = [&](std::int32_t left, std::int32_t right) {
    const MatrixEntry& a = GetStandardMatrix(left, job);
    const MatrixEntry& b = GetStandardMatrix(right, job);
    const std::int32_t sum = a.counter + b.counter;
    if (e.counter == sum) return;
    if (right == kSemWorld && b.identity)
      e.m = a.m;
    else
      Matrix4::Multiply(b.m.data(), a.m.data(), e.m.data());  // right applied first, then left
    e.identity = 0;
    e.counter = sum;
  };
  switch (id) {
    case kSemWorld: {
      // The item's address, cut to 32 bits, stands for its world matrix. Jobs that share an item
      // therefore share this matrix and all that derives from it, and the contents are not
      // compared.
      const auto key = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&job.item) & 0xFFFFFFFFu);
      if (key != worldKey_) {
        worldKey_ = key;
        e.m = job.item.world;
        // The mark comes from the item's flag and not from looking at the matrix. The helpers
        // above rely on it to copy instead of inverting, transposing or multiplying.
        e.identity = (job.item.flags & RenderItem::kFlagRefreshWorld) ? 1 : 0;
        ++e.counter;
      }
      break;
    }
    case kSemView:
    case kSemProj: {
      // View and projection keep separate keys, because either may be asked for first. With a
      // common key, the first request would make the second look up to date.
      std::int64_t& key = id == kSemView ? viewKey_ : projectionKey_;
      if (key != static_cast<std::int64_t>(job.viewIndex)) {
        key = job.viewIndex;
        copy(id == kSemView ? view.view : view.projection);
        e.identity = 0;
        ++e.counter;
      }
      break;
    }
    case kSemViewOriented:
    case kSemProjOriented: {
      // Asking for the plain matrix, one id lower, refreshes it for this job's view, but only its
      // counter is used here. The projection twin starts from the view's displayProjection and not
      // from the plain projection, and is then adjusted for the orientation.
      const MatrixEntry& src = GetStandardMatrix(id - 1, job);
      if (e.counter != src.counter) {
        e.counter = src.counter;
        copy(id == kSemViewOriented ? view.view : view.displayProjection);
        e.identity = 0;
        RotateForOrientation(orientation, e.m.data(), id == kSemProjOriented);
      }
      break;
    }
    // Derived matrices: an oriented twin derives from its source's oriented twin (both one up).
    case kSemWorldI:
      invertOf(kSemWorld);
      break;
    case kSemWorldT:
      transposeOf(kSemWorld);
      break;
    case kSemWorldIT:
      // The inverse transpose is the transpose of the cached inverse, so a shader that uses both
      // pays for one inversion.
      transposeOf(kSemWorldI);
      break;
    case kSemViewI:
    case kSemViewIOriented:
      // The arithmetic carries the twin offset over: the plain id maps to kSemView and the
      // oriented one, one higher, to the oriented view. The cases below do the same, which holds
      // only while each twin directly follows its plain id in the numbering.
      invertOf(id - kSemViewI + kSemView);
      break;
    case kSemViewT:
    case kSemViewTOriented:
      transposeOf(id - kSemViewT + kSemView);
      break;
    case kSemViewIT:
    case kSemViewITOriented:
      transposeOf(id - kSemViewIT + kSemViewI);
      break;
    case kSemProjT:
    case kSemProjTOriented:
      transposeOf(id - kSemProjT + kSemProj);
      break;
    case kSemProjI:
    case kSemProjIOriented:
      invertOf(id - kSemProjI + kSemProj);
      break;
    case kSemWorldViewProj:
    case kSemWorldViewProjOriented:
      // Built from the view-projection product, which stays valid for all jobs of a view, so each
      // further item costs one multiplication and not two.
      productOf(id - kSemWorldViewProj + kSemViewProj, kSemWorld);
      break;
    case kSemWorldViewProjI:
    case kSemWorldViewProjIOriented:
      invertOf(id - kSemWorldViewProjI + kSemWorldViewProj);
      break;
    case kSemWorldViewProjT:
    case kSemWorldViewProjTOriented:
      transposeOf(id - kSemWorldViewProjT + kSemWorldViewProj);
      break;
    case kSemWorldViewProjIT:
    case kSemWorldViewProjITOriented:
      transposeOf(id - kSemWorldViewProjIT + kSemWorldViewProjI);
      break;
    case kSemWorldView:
    case kSemWorldViewOriented:
      productOf(id - kSemWorldView + kSemView, kSemWorld);
      break;
    case kSemWorldViewI:
    case kSemWorldViewIOriented:
      invertOf(id - kSemWorldViewI + kSemWorldView);
      break;
    case kSemWorldViewT:
    case kSemWorldViewTOriented:
      transposeOf(id - kSemWorldViewT + kSemWorldView);
      break;
    case kSemWorldViewIT:
    case kSemWorldViewITOriented:
      transposeOf(id - kSemWorldViewIT + kSemWorldViewI);
      break;
    case kSemViewProj:
    case kSemViewProjOriented:
      productOf(id - kSemViewProj + kSemProj, id - kSemViewProj + kSemView);
      break;
    case kSemViewProjI:
    case kSemViewProjIOriented:
      invertOf(id - kSemViewProjI + kSemViewProj);
      break;
    default: {
      if (id >= kSemTexture0 && id < kSemTexture0 + kTextureMatrixCount) {
        // Texture matrices have no key to compare, so they are read anew on each request and the
        // counter is raised each time.
        ++e.counter;
        const std::uint32_t k = static_cast<std::uint32_t>(id - kSemTexture0);
        const Material& m = job.material;
        const MaterialPass* pass = job.pass < m.passes.size() ? &m.passes[job.pass] : nullptr;
        // Slots of all passes lie in one array: if the pass starts at slot 2, its texture 1 is
        // slot 3. A slot outside the pass or the array, or one without a matrix, yields the
        // identity.
        const std::size_t slot = pass ? pass->firstTextureSlot + k : 0;
        if (pass && k < pass->textureSlotCount && slot < m.textureSlots.size() && m.textureSlots[slot].hasMatrix &&
            m.textureSlots[slot].matrix) {
          e.m = *m.textureSlots[slot].matrix;
          e.identity = 0;
        } else {
          e.m = kIdentityMatrix;
          e.identity = 1;
        }
        break;
      }
      return s.zeroMatrix;
    }
  }
  return e;
}

void GLES20Driver::UpdateProjection2D(SizeU32 size) {
  DriverDrawState& s = DrawState();
  const std::int32_t o = GetDisplay() ? GetDisplay()->GetOrientation() : 0;
  // The built-in geometry is rewritten only when the orientation differs from the last one seen,
  // while the two projections further down are rebuilt on each call.
  if (o != s.cachedOrientation) {
    s.cachedOrientation = o;
    // Each row lists the same four corners starting one corner further on. Only positions are
    // replaced, so the vertices keep their other attributes and the picture on the quad turns with
    // the orientation.
    static const float kQuad[4][8] = {{-1, -1, -1, 1, 1, 1, 1, -1},
                                      {1, -1, -1, -1, -1, 1, 1, 1},
                                      {1, 1, 1, -1, -1, -1, -1, 1},
                                      {-1, 1, 1, 1, 1, -1, -1, -1}};
    // One triangle that reaches from -1 to 3 on both axes covers the whole clip square. It is the
    // same for all orientations.
    static const float kTriangle[6] = {-1, -1, -1, 3, 3, -1};
    auto rewrite = [](GLES20Geometry* geometry, const float* corners, std::uint32_t n) {
      if (!geometry) return;
      const std::uint32_t stride = geometry->GetStream(0).stride;
      std::uint8_t* data = geometry->MapAttribute(0, true);
      // Four floats are written at the start of each vertex, so a stride below 16 bytes would
      // spill into the next vertex.
      if (!data || stride < 16) return;
      for (std::uint32_t v = 0; v < n; ++v) {
        const float p[4] = {corners[v * 2], corners[v * 2 + 1], 0.0f, 1.0f};
        std::memcpy(data + v * stride, p, sizeof(p));
      }
      geometry->UnmapAll();
    };
    // An orientation outside 0 to 3 has no row in kQuad, so the quad keeps its old corners.
    if (o >= 0 && o < 4) rewrite(BuiltinQuadDynamic().get(), kQuad[o], 4);
    rewrite(BuiltinTriangleDynamic().get(), kTriangle, 3);
  }
  // A zero width or height counts as 1, so the divisions below stay finite.
  const float w = static_cast<float>(std::max<std::uint32_t>(size.width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(size.height, 1));
  // Maps pixels with the origin at the top left and y pointing down to clip space. At 800 by 600,
  // (0, 0) goes to (-1, 1), (400, 300) to (0, 0) and (800, 600) to (1, -1).
  std::array<float, 16> a{2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
  std::array<float, 16> b = a;
  // The display version is the same mapping followed by the turn RotateForOrientation makes. For
  // orientation 1, x runs along clip y and y along clip x, so pixel (0, 0) lands on (-1, -1).
  if (o == 1) {
    b[0] = 0, b[1] = 2 / w, b[4] = 2 / h, b[5] = 0, b[12] = -1, b[13] = -1;
  } else if (o == 2) {
    b[0] = -2 / w, b[5] = 2 / h, b[12] = 1, b[13] = -1;
  } else if (o == 3) {
    b[0] = 0, b[1] = -2 / w, b[4] = -2 / h, b[5] = 0, b[12] = 1, b[13] = 1;
  }
  s.projection2dTarget = a;
  s.projection2dDisplay = b;
  s.projection2dSize[0] = size.width;
  s.projection2dSize[1] = size.height;
}

// --- uploads --------------------------------------------------------------------------------------

std::uint32_t GLES20Driver::UploadUniform(GLES20Interface& lane, ShaderParameter& record, const void* value) {
  // Returns the number of bytes sent, which callers add to their statistics, or 0 when nothing was
  // sent.
  const std::uint32_t size = record.ByteSize();
  if (size == 0) {
    if (!value) return 0;
  } else if (value && record.value) {
    bool equal;
    // Single scalars and vectors are compared as raw 32-bit words, at most four of them, which is
    // what b holds. This is a comparison of bits: 0.0 and -0.0 count as different, and an
    // unchanged NaN counts as equal. Arrays and matrices go through memcmp, with the same meaning.
    const bool words =
        record.count == 1 && (record.type == kParamInt || record.type == kParamFloat || record.type == kParamVec2 ||
                              record.type == kParamVec3 || record.type == kParamVec4);
    if (words) {
      equal = true;
      const auto* a = static_cast<const std::uint32_t*>(record.value);
      std::uint32_t b[4];
      std::memcpy(b, value, size);
      for (std::uint32_t i = 0; i < size / 4; ++i) equal = equal && a[i] == b[i];
    } else {
      equal = std::memcmp(record.value, value, size) == 0;
    }
    if (equal) return 0;
  }
  if (!value) return 0;
  // The copy and the change counter are updated before the type is tested, so a record whose type
  // cannot be sent still keeps its new value.
  if (record.value && size) std::memcpy(record.value, value, size);
  ++record.changeCounter;
  if (record.type == kParamNone || record.type > kParam2Vec3) return 0;
  // GL writes uniforms into the program in use, so the lane's state has to be applied before the
  // value is sent.
  lane.ApplyState();
  SendUniform(record.type, record.auxValue, static_cast<GLsizei>(record.count), value);
  return size;
}

// Writes the integers that describe a job into the driver's standard table. StandardInt reads them
// back during the upload, so this has to run for a job before its uniforms are sent, or the shader
// gets the counts of the job before it.
void GLES20Driver::RefreshJobParameters(const DrawJob& job, std::uint32_t pass) {
  std::vector<ShaderParameter>& table = StandardUniforms();
  if (table.empty()) SetupStates();
  // Records without storage are skipped. With always set, the change counter goes up even when the
  // value is the same; otherwise an equal value leaves the record alone.
  auto writeInt = [&table](std::int32_t id, std::int32_t v, bool always) {
    ShaderParameter& r = table[static_cast<std::size_t>(id)];
    if (r.count == 0 || !r.value) return;
    if (!always && *r.As<std::int32_t>() == v) return;
    *r.As<std::int32_t>() = v;
    ++r.changeCounter;
  };
  writeInt(kSemDirectionalCount, static_cast<std::int32_t>(DrawState().directional.Count()), false);
  writeInt(kSemPointCount, static_cast<std::int32_t>(DrawState().point.Count()), false);
  writeInt(kSemSpotCount, static_cast<std::int32_t>(DrawState().spot.Count()), false);
  writeInt(kSemFogEnabled, IsFogEnabled() ? 1 : 0, true);
  // A pass index beyond the material's passes counts as having no textures.
  const std::int32_t textures = pass < job.material.passes.size() ? job.material.passes[pass].textureSlotCount : 0;
  writeInt(kSemTextureCount, textures, true);
  // Only the bits under kLodMask hold the level; the rest of the field carries other item flags.
  writeInt(kSemMeshLod, job.item.flags & RenderItem::kLodMask, true);
}

namespace {

// What one standard uniform's source hands to the upload.
struct StandardValue {
  float v[4] = {0, 0, 0, 0};                      // scalars and vectors
  std::int32_t i = 0;                             // integers
  const std::array<float, 16>* matrix = nullptr;  // matrices, sent in the layout the shader declared
  const LightList* lights = nullptr;              // light arrays: the list whose field `array` is
  const void* array = nullptr;                    // light arrays and skinning rows
  std::uint32_t rows = 0;                         // skinning: rows of four floats
  bool always = false;                            // sent without comparing to what was sent last
};

// What the sources read: the job, its view and target, the driver and the executor's draw state.
struct StandardContext {
  GLES20Driver& driver;
  FrameExecutor& executor;
  DriverDrawState& state;
  const DrawJob& job;
  const ViewRecord& view;
  RenderTarget& target;
  const ShaderVariant& variant;
  const std::vector<ShaderParameter>& standard;  // the driver's standard-uniform table
  bool onDisplay;

  // The inverse is cached per item, so several object-space uniforms of one job share a single
  // inversion.
  const float* WorldInverse() const { return driver.GetStandardMatrix(kSemWorldI, job).m.data(); }
};

// Fills the value of semantic `id`; false when there is nothing to send.
using StandardSource = bool (*)(StandardContext& c, std::int32_t id, StandardValue& out);

// One standard uniform: where its value comes from and how it is sent (a kParam type; matrices
// follow the type the shader declared).
struct StandardUniformRow {
  std::int32_t semantic = -1;
  StandardSource source = nullptr;
  std::uint8_t type = kParamNone;
};

void Put3(StandardValue& out, const float* p) { std::memcpy(out.v, p, 12); }

bool MatrixSource(StandardContext& c, std::int32_t id, StandardValue& out) {
  if (id >= kSemTexture0 && id < kSemTexture0 + kTextureMatrixCount) {
    const auto k = static_cast<std::uint32_t>(id - kSemTexture0);
    const Material& material = c.job.material;
    // A texture matrix is sent only for slots the pass has: with two slots, textures 0 and 1 get
    // theirs and texture 2 is left as it is.
    const std::uint32_t count = c.job.pass < material.passes.size() ? material.passes[c.job.pass].textureSlotCount : 0;
    if (k >= count) return false;
  }
  // Jobs drawn on the display take the oriented twin of view- and projection-dependent matrices.
  const bool hasTwin = id == kSemView || id == kSemProj || (id >= kSemViewI && id <= kSemViewProjI && id % 2 == 0);
  // Within the tested range plain ids are even and each oriented twin is the next odd id, so
  // adding one selects it. The world-only matrices have no twin and stay as they are. A job drawn
  // into any other target uses the plain matrix.
  if (c.onDisplay && hasTwin) ++id;
  out.matrix = &c.driver.GetStandardMatrix(id, c.job).m;
  return true;
}

// Rebuilds both projections from the size of the current target. The result points into the shared
// draw state, where the next call overwrites it, so it has to be sent before that.
bool Projection2dSource(StandardContext& c, std::int32_t, StandardValue& out) {
  c.driver.UpdateProjection2D(c.target.GetSize());
  out.matrix = c.onDisplay ? &c.state.projection2dDisplay : &c.state.projection2dTarget;
  return true;
}

// Taking the field as a template argument makes a separate plain function for each field, which is
// what the function pointers in StandardUniformRow need. The other source templates work in the
// same way.
template <std::array<float, 3> DriverDrawState::*Field>
bool SceneVector(StandardContext& c, std::int32_t, StandardValue& out) {
  Put3(out, (c.state.*Field).data());
  return true;
}

template <float (ViewRecord::*Field)[3]>
bool CameraVector(StandardContext& c, std::int32_t, StandardValue& out) {
  Put3(out, c.view.*Field);
  return true;
}

// A position needs the full inverse with its translation, while the directions below use only its
// rotation and scale part.
bool CameraPositionOS(StandardContext& c, std::int32_t, StandardValue& out) {
  Put3(out, TransformPoint(c.WorldInverse(), c.view.position).data());
  return true;
}

// The vector is brought back to length 1 because the inverse of a scaled world matrix would
// stretch it.
template <float (ViewRecord::*Field)[3]>
bool CameraDirectionOS(StandardContext& c, std::int32_t, StandardValue& out) {
  Put3(out, RotateNormalised(c.WorldInverse(), c.view.*Field).data());
  return true;
}

bool LinearDepthPlane(StandardContext& c, std::int32_t, StandardValue& out) {
  const ViewRecord& view = c.view;
  // The plane is the third row of the view matrix divided by the negated far distance. For a
  // camera that looks along negative z, its dot product with a world position (x, y, z, 1) is 0 at
  // the camera and 1 at the far plane: at view z = -50 with a far distance of 100 it gives 0.5. A
  // far distance of 0 gives a zero plane.
  const float scale = view.farPlane != 0.0f ? -1.0f / view.farPlane : 0.0f;
  out.v[0] = view.view[2] * scale, out.v[1] = view.view[6] * scale, out.v[2] = view.view[10] * scale;
  out.v[3] = view.view[14] * scale;
  return true;
}

template <float ViewRecord::*Field>
bool CameraDistance(StandardContext& c, std::int32_t, StandardValue& out) {
  out.v[0] = c.view.*Field;
  return true;
}

// Counts the driver keeps in its standard-uniform table (lights, fog, texture slots, mesh level).
bool StandardInt(StandardContext& c, std::int32_t id, StandardValue& out) {
  // These values were put there by RefreshJobParameters. A record without storage reads as 0.
  const ShaderParameter& t = c.standard[static_cast<std::size_t>(id)];
  out.i = t.value ? *t.As<std::int32_t>() : 0;
  return true;
}

bool DriverFrame(StandardContext& c, std::int32_t, StandardValue& out) {
  out.i = static_cast<std::int32_t>(c.driver.GetFrameNumber());
  return true;
}

template <float Driver::*Field>
bool DriverClock(StandardContext& c, std::int32_t, StandardValue& out) {
  out.v[0] = c.driver.*Field;
  return true;
}

bool FogColor(StandardContext& c, std::int32_t, StandardValue& out) {
  std::uint32_t colour = 0;
  float start = 0, end = 0;
  c.driver.GetFog(colour, start, end);
  // Writes alpha too, but the uniform is a vec3, so only red, green and blue are sent.
  UnpackColour(colour, 0.00392157f, out.v);
  return true;
}

template <float FogSettings::*Field>
bool FogValue(StandardContext& c, std::int32_t, StandardValue& out) {
  // Start and end keep their values whether fog is on or off, unlike the two range values below.
  out.v[0] = c.state.fog.*Field;
  return true;
}

// Range values read 0 while fog is off.
template <float FogSettings::*Field>
bool FogRangeValue(StandardContext& c, std::int32_t, StandardValue& out) {
  out.v[0] = c.driver.IsFogEnabled() ? c.state.fog.*Field : 0.0f;
  return true;
}

bool MaterialColor(StandardContext& c, std::int32_t, StandardValue& out) {
  UnpackColour(c.job.material.color, 0.003921569f, out.v);
  return true;
}

bool MeshCenter(StandardContext& c, std::int32_t, StandardValue& out) {
  const RenderItem& item = c.job.item;
  // For an item that ignores distance the centre is the camera position, so a distance from the
  // camera computed in the shader comes out as 0.
  Put3(out, (item.flags & RenderItem::kFlagIgnoreDistance) ? c.view.position : item.sphereCentre);
  return true;
}

bool MeshLodColor(StandardContext& c, std::int32_t, StandardValue& out) {
  UnpackColour(c.job.item.lodColor, 0.003921569f, out.v);
  return true;
}

// One field of a light list, an entry per light; sent when the list changed since the last send.
template <LightList DriverDrawState::*List, auto Field>
bool LightField(StandardContext& c, std::int32_t, StandardValue& out) {
  // Nothing is copied: the upload reads the list's own array. Setting lights is what makes
  // UploadStandardUniforms treat the value as an array, one entry per light.
  const LightList& list = c.state.*List;
  out.lights = &list;
  out.array = (list.*Field).data();
  return true;
}

// A light field in the job's object space: computed from the world field and sent every time.
template <LightList DriverDrawState::*List, std::vector<Vec3> LightList::*World, std::vector<Vec3> LightList::*Local>
bool LightFieldOS(StandardContext& c, std::int32_t, StandardValue& out) {
  LightList& list = c.state.*List;
  // Checked first, so a scene without such lights does not pay for the inverse world matrix.
  if (list.Count() == 0) return false;
  const std::vector<Vec3>& world = list.*World;
  std::vector<Vec3>& local = list.*Local;
  local.resize(world.size());
  const float* inverse = c.WorldInverse();
  for (std::size_t i = 0; i < world.size(); ++i) {
    const auto p = TransformPoint(inverse, world[i].data());
    local[i] = {p[0], p[1], p[2]};
  }
  out.lights = &list;
  out.array = local.data();
  // The result depends on the item as well as on the list. An unchanged list counter says nothing
  // about it, so the usual comparison would leave the previous item's values in the shader.
  out.always = true;
  return true;
}

// Skinning: three rows of four floats per bone, as many bones as the shader variant holds.
bool NodeTransforms(StandardContext& c, std::int32_t, StandardValue& out) {
  const RenderItem& item = c.job.item;
  const auto bones = static_cast<std::int32_t>(item.boneMatrices.size());
  const std::int32_t capacity = c.variant.boneCapacity;
  // With 40 bones and a capacity of 32, the error is logged and the first 32 are sent.
  if (capacity < bones) {
    KIV_LOG(kLogError, "Job '%s/%s' uses too many skin bones (%d) for shader '%s'. Clamping to %d.", "", "", bones,
            c.job.material.technique->name.CStr(), capacity);
  }
  // Also turns a negative capacity into 0, in which case nothing is sent.
  const std::int32_t n = std::max(0, std::min(bones, capacity));
  if (n == 0) return false;
  // Only the rows written are read: a larger buffer keeps its old contents beyond them.
  std::vector<float>& rows = c.state.boneRows;
  if (rows.size() < static_cast<std::size_t>(n) * 12) rows.resize(static_cast<std::size_t>(n) * 12);
  for (std::int32_t b = 0; b < n; ++b) {
    const auto& m = item.boneMatrices[static_cast<std::size_t>(b)];
    // Turns the first three rows of a column-major matrix into three vec4, with the translation as
    // the fourth component of each. The last row of an affine matrix is constant, so leaving it
    // out saves a quarter of the space. Row 1 of bone 2 starts at float (2 * 3 + 1) * 4 = 28.
    for (std::size_t row = 0; row < 3; ++row) {
      float* to = rows.data() + (static_cast<std::size_t>(b) * 3 + row) * 4;
      to[0] = m[row];
      to[1] = m[4 + row];
      to[2] = m[8 + row];
      to[3] = m[12 + row];
    }
  }
  out.array = rows.data();
  out.rows = static_cast<std::uint32_t>(n) * 3;
  out.always = true;
  return true;
}

bool ViewportSize(StandardContext& c, std::int32_t, StandardValue& out) {
  const SizeU32 size = c.target.GetSize();
  out.v[0] = static_cast<float>(size.width);
  out.v[1] = static_cast<float>(size.height);
  // Makes the upload send the size each time, without a look at the cached copy.
  out.always = true;
  return true;
}

// "rendertarget.ratio." and "rendertarget.size." uniforms: the addressed target's used size, as a
// share of its allocated size for ratios.
bool TargetSize(StandardContext& c, std::int32_t id, StandardValue& out) {
  // The ratio ids lie below the size ids, so one comparison tells the two groups apart. This
  // depends on the order of the numbering.
  const bool ratio = id < kSemTargetSizeDefault;
  const std::int32_t base = ratio ? kSemTargetRatio : kSemTargetSize;
  // The reverse of the mapping in LookupSemantic: base - 2 is the default target, base - 1 the
  // previous one, and anything else counts from the base.
  const std::int32_t index = id == base - 2   ? Driver::kDefaultTargetIndex
                             : id == base - 1 ? Driver::kPreviousTargetIndex
                                              : id - base;
  Driver::RenderTargetPtr t = c.executor.GetTargetByTextureIndex(c.job, index);
  if (!t) return false;
  const SizeU32 size = t->GetSize(), allocated = t->GetAllocatedSize();
  out.v[0] = static_cast<float>(size.width);
  out.v[1] = static_cast<float>(size.height);
  if (ratio) {
    // A target that uses 640 of 1024 allocated pixels gives 0.625, the factor that limits texture
    // coordinates to the used part. An allocated size of 0 gives 0 and avoids the division.
    out.v[0] = allocated.width ? out.v[0] / static_cast<float>(allocated.width) : 0.0f;
    out.v[1] = allocated.height ? out.v[1] / static_cast<float>(allocated.height) : 0.0f;
  }
  return true;
}

// The standard uniforms by semantic id (ids below kSemGlobal; the "$" globals are sent apart).
const std::array<StandardUniformRow, kSemGlobal>& StandardUniformTable() {
  // Built on first use and then indexed directly by semantic id. The rows may stand in any order,
  // since each names its own id.
  static const std::array<StandardUniformRow, kSemGlobal> table = [] {
    const StandardUniformRow rows[] = {
        {kSemProj2d, Projection2dSource, kParamMat4},
        {kSemSceneUp, SceneVector<&DriverDrawState::sceneUp>, kParamVec3},
        {kSemSceneFront, SceneVector<&DriverDrawState::sceneFront>, kParamVec3},
        {kSemSceneRight, SceneVector<&DriverDrawState::sceneRight>, kParamVec3},
        {kSemCameraPosition, CameraVector<&ViewRecord::position>, kParamVec3},
        {kSemCameraPositionOS, CameraPositionOS, kParamVec3},
        {kSemCameraFront, CameraVector<&ViewRecord::forward>, kParamVec3},
        {kSemCameraFrontOS, CameraDirectionOS<&ViewRecord::forward>, kParamVec3},
        {kSemCameraRight, CameraVector<&ViewRecord::right>, kParamVec3},
        {kSemCameraRightOS, CameraDirectionOS<&ViewRecord::right>, kParamVec3},
        {kSemCameraUp, CameraVector<&ViewRecord::up>, kParamVec3},
        {kSemCameraUpOS, CameraDirectionOS<&ViewRecord::up>, kParamVec3},
        {kSemLinearDepthPlane, LinearDepthPlane, kParamVec4},
        {kSemCameraNearDistance, CameraDistance<&ViewRecord::nearPlane>, kParamFloat},
        {kSemCameraFarDistance, CameraDistance<&ViewRecord::farPlane>, kParamFloat},
        {kSemDirectionalCount, StandardInt, kParamInt},
        {kSemDirectionalDirection, LightField<&DriverDrawState::directional, &LightList::direction>, kParamVec3},
        {kSemDirectionalDirectionOS,
         LightFieldOS<&DriverDrawState::directional, &LightList::direction, &LightList::directionOS>, kParamVec3},
        {kSemDirectionalAmbient, LightField<&DriverDrawState::directional, &LightList::ambient>, kParamVec3},
        {kSemDirectionalDiffuse, LightField<&DriverDrawState::directional, &LightList::diffuse>, kParamVec3},
        {kSemDirectionalSpecular, LightField<&DriverDrawState::directional, &LightList::specular>, kParamVec3},
        {kSemDirectionalShadow, LightField<&DriverDrawState::directional, &LightList::shadow>, kParamVec3},
        {kSemDirectionalMaxShadow, LightField<&DriverDrawState::directional, &LightList::maxShadow>, kParamFloat},
        {kSemPointCount, StandardInt, kParamInt},
        {kSemPointPosition, LightField<&DriverDrawState::point, &LightList::position>, kParamVec3},
        {kSemPointPositionOS, LightFieldOS<&DriverDrawState::point, &LightList::position, &LightList::positionOS>,
         kParamVec3},
        {kSemPointAmbient, LightField<&DriverDrawState::point, &LightList::ambient>, kParamVec3},
        {kSemPointDiffuse, LightField<&DriverDrawState::point, &LightList::diffuse>, kParamVec3},
        {kSemPointSpecular, LightField<&DriverDrawState::point, &LightList::specular>, kParamVec3},
        {kSemPointAttenuationConstant, LightField<&DriverDrawState::point, &LightList::attenuationConstant>,
         kParamFloat},
        {kSemPointAttenuationLinear, LightField<&DriverDrawState::point, &LightList::attenuationLinear>, kParamFloat},
        {kSemPointAttenuationQuadratic, LightField<&DriverDrawState::point, &LightList::attenuationQuadratic>,
         kParamFloat},
        {kSemSpotCount, StandardInt, kParamInt},
        {kSemSpotPosition, LightField<&DriverDrawState::spot, &LightList::position>, kParamVec3},
        {kSemSpotPositionOS, LightFieldOS<&DriverDrawState::spot, &LightList::position, &LightList::positionOS>,
         kParamVec3},
        {kSemSpotDirection, LightField<&DriverDrawState::spot, &LightList::direction>, kParamVec3},
        {kSemSpotDirectionOS, LightFieldOS<&DriverDrawState::spot, &LightList::direction, &LightList::directionOS>,
         kParamVec3},
        {kSemSpotAmbient, LightField<&DriverDrawState::spot, &LightList::ambient>, kParamVec3},
        {kSemSpotDiffuse, LightField<&DriverDrawState::spot, &LightList::diffuse>, kParamVec3},
        {kSemSpotSpecular, LightField<&DriverDrawState::spot, &LightList::specular>, kParamVec3},
        {kSemSpotConeAngle, LightField<&DriverDrawState::spot, &LightList::coneCos>, kParamFloat},
        {kSemSpotSmoothBeginAngle, LightField<&DriverDrawState::spot, &LightList::smoothCos>, kParamFloat},
        {kSemFogEnabled, StandardInt, kParamInt},
        {kSemFogColor, FogColor, kParamVec3},
        {kSemFogStart, FogValue<&FogSettings::start>, kParamFloat},
        {kSemFogEnd, FogValue<&FogSettings::end>, kParamFloat},
        {kSemFogRange, FogRangeValue<&FogSettings::range>, kParamFloat},
        {kSemFogRangeI, FogRangeValue<&FogSettings::inverseRange>, kParamFloat},
        {kSemTextureCount, StandardInt, kParamInt},
        {kSemMaterialColor, MaterialColor, kParamVec4},
        {kSemMeshCenter, MeshCenter, kParamVec3},
        {kSemMeshLod, StandardInt, kParamInt},
        {kSemMeshLodColor, MeshLodColor, kParamVec4},
        {kSemNodeTransforms, NodeTransforms, kParamMat43},
        {kSemViewportSize, ViewportSize, kParamVec2},
        {kSemDriverFrame, DriverFrame, kParamInt},
        {kSemDriverTime, DriverClock<&Driver::time>, kParamFloat},
        {kSemDriverFracTime, DriverClock<&Driver::fractionalTime>, kParamFloat},
        {kSemDriverWrapTime, DriverClock<&Driver::wrappedTime>, kParamFloat},
    };
    // Starts with every entry empty. An id that gets no row keeps a null source, and the upload
    // skips it.
    std::array<StandardUniformRow, kSemGlobal> t{};
    // All matrix ids share one source. The rows are applied after this loop, so a row whose id
    // falls within the matrix range replaces the shared source.
    for (std::int32_t id = kSemWorld; id <= kSemLastMatrix; ++id)
      t[static_cast<std::size_t>(id)] = {id, MatrixSource, kParamMat4};
    for (const StandardUniformRow& row : rows) t[static_cast<std::size_t>(row.semantic)] = row;
    for (std::int32_t id = kSemTargetRatioDefault; id < kSemTargetRatio + kAddressableTargets; ++id) {
      t[static_cast<std::size_t>(id)] = {id, TargetSize, kParamVec2};
    }
    for (std::int32_t id = kSemTargetSizeDefault; id < kSemTargetSize + kAddressableTargets; ++id) {
      t[static_cast<std::size_t>(id)] = {id, TargetSize, kParamVec2};
    }
    return t;
  }();
  return table;
}

}  // namespace

void FrameExecutor::UploadStandardUniforms(GLES20Interface& lane, DrawJob& job, RenderTarget& target) {
  GLES20Driver& driver = driver_;
  const Material& material = job.material;
  // Without a technique, a matching pass or a compiled variant there is no program to send to. The
  // sources and the skinning log read these pointers without testing them again.
  if (!material.technique || job.pass >= material.technique->passes.size() || !job.variant) return;
  RenderPass& pass = *material.technique->passes[job.pass];
  ShaderVariant& variant = *job.variant;
  // The view and the display test are worked out once per job, and all sources below read them
  // from here.
  StandardContext context{driver,
                          *this,
                          state_,
                          job,
                          JobView(driver, job),
                          target,
                          variant,
                          driver.StandardUniforms(),
                          IsDisplayDefault(driver, &target)};
  const std::array<StandardUniformRow, kSemGlobal>& sources = StandardUniformTable();
  std::uint32_t bytes = 0;

  // Sends float data through the variant record's cached copy: uploads when any value differs
  // (with tolerance for floats), or always.
  auto sendFloats = [&lane, &bytes](ShaderParameter& r, std::uint8_t type, const float* v, std::uint32_t n,
                                    std::uint32_t size, bool always) {
    // The cached copy is used only if it is large enough for n floats. Otherwise the value is sent
    // each time and not remembered.
    auto* cached = r.value && r.ByteSize() >= n * 4 ? static_cast<float*>(r.value) : nullptr;
    if (!always && cached) {
      bool same = true;
      // Compares with the value sent last, and that copy changes only when something is sent.
      // Small steps therefore add up until they pass the tolerance, and a slow drift is not lost.
      for (std::uint32_t i = 0; i < n && same; ++i) same = NearlyEqual(cached[i], v[i]);
      if (same) return;
    }
    lane.ApplyState();
    SendUniform(type, r.auxValue, 1, v);
    bytes += size;
    if (cached && r.count != 0) {
      std::memcpy(cached, v, n * 4);
      ++r.changeCounter;
    }
  };
  auto sendMatrix = [&](ShaderParameter& r, const std::array<float, 16>& m) {
    switch (r.type) {
      case kParamMat3: {
        // Takes the upper left 3 by 3 part and drops the translation. This form is sent every
        // time, without a comparison.
        const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        sendFloats(r, kParamMat3, m3, 9, 36, true);
        break;
      }
      case kParamMat4:
        sendFloats(r, kParamMat4, m.data(), 16, 64, false);
        break;
      case kParamMat43: {
        // Three rows of four, with the translation elements 12, 13 and 14 at the end of each row,
        // the same layout NodeTransforms uses for bones.
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        sendFloats(r, kParamMat43, rows, 12, 48, false);
        break;
      }
      case kParam2Vec3: {
        // Keeps what a 2-D transform needs: the x and y factors and the translation of the first
        // two rows. The z column is dropped.
        const float rows[6] = {m[0], m[4], m[12], m[1], m[5], m[13]};
        sendFloats(r, kParam2Vec3, rows, 6, 24, false);
        break;
      }
      default:
        break;
    }
  };
  // Integers and single floats compare exactly with the cached copy.
  auto sendInt = [&lane, &bytes](ShaderParameter& r, std::int32_t v) {
    auto* cached = r.value && r.ByteSize() >= 4 ? static_cast<std::int32_t*>(r.value) : nullptr;
    if (cached && *cached == v) return;
    lane.ApplyState();
    gl.Uniform1i(r.auxValue, v);
    bytes += 4;
    if (cached && r.count != 0) {
      *cached = v;
      ++r.changeCounter;
    }
  };
  auto sendFloat = [&lane, &bytes](ShaderParameter& r, const float* v) {
    auto* cached = r.value ? static_cast<float*>(r.value) : nullptr;
    if (cached && *cached == v[0]) return;
    lane.ApplyState();
    gl.Uniform1fv(r.auxValue, 1, v);
    bytes += 4;
    if (cached && r.count) {
      *cached = v[0];
      ++r.changeCounter;
    }
  };
  // Light arrays: one entry per light (as many as the record holds), sent when the list changed.
  auto sendLightArray = [&lane, &bytes](ShaderParameter& r, const StandardValue& value, std::uint8_t type) {
    const LightList& list = *value.lights;
    // Sends no more entries than the record holds: with 6 lights and a record of 4, the first 4 go
    // out. A count of 0 in the record is treated as 1.
    const std::uint32_t n = std::min<std::uint32_t>(list.Count(), std::max<std::uint16_t>(r.count, 1));
    if (n == 0) return;
    // For light arrays the record's change counter holds the version of the list sent last, not a
    // count of its own uploads. It is 16 bits wide, so the list's counter is cut to the same width
    // before the comparison; at 65537 both sides read 1.
    if (!value.always && r.changeCounter == static_cast<std::uint16_t>(list.changeCounter)) return;
    lane.ApplyState();
    SendUniform(type, r.auxValue, static_cast<GLsizei>(n), value.array);
    bytes += n * (type == kParamVec3 ? 12 : 4);
    r.changeCounter = static_cast<std::uint16_t>(list.changeCounter);
  };

  // Both tables of the pass are walked in the same way, as material and driver uniforms may each
  // carry standard semantics.
  for (ParameterTable* iface : {&pass.materialTable, &pass.driverTable}) {
    for (const ShaderParameter& rec : iface->uniforms) {
      if (!(rec.flags & ShaderParameter::kFlagSemantic)) continue;
      // A uniform the linker removed from this variant has no location, so its value is not even
      // computed.
      if (rec.auxValue < 0 || !variant.IsUniformActive(static_cast<std::size_t>(rec.auxValue))) continue;
      // auxValue means two things here: in the pass table it is an index into the variant's
      // uniform table, and in the variant's own record it is the GL location. The cached copy
      // therefore belongs to this one variant, which matters because each program keeps its own
      // uniform values.
      ShaderParameter& r = variant.uniformTable[static_cast<std::size_t>(rec.auxValue)];
      const std::int32_t id = rec.semanticId;
      if (id >= kSemGlobal) {
        const std::int32_t index = id - kSemGlobal;
        // An index beyond the parameters at the job's level is skipped, and the shader keeps its
        // earlier value. UploadUniform makes its own comparison and returns the bytes it sent.
        if (static_cast<std::size_t>(index) < driver.GetParameterCount(job.parameterLevel)) {
          bytes += GLES20Driver::UploadUniform(lane, r, driver.GetGlobalParameter(job.parameterLevel, index).value);
        }
        continue;
      }
      if (id < 0) continue;
      const StandardUniformRow& row = sources[static_cast<std::size_t>(id)];
      StandardValue value;
      // A source that returns false has nothing for this job, for example no bones or no such
      // target, so the uniform keeps what it had.
      if (!row.source || !row.source(context, id, value)) continue;
      switch (row.type) {
        case kParamMat4:
          // The row's type only says that the value is a matrix. How much of it is sent follows
          // the type in the variant's record.
          sendMatrix(r, *value.matrix);
          break;
        case kParamInt:
          sendInt(r, value.i);
          break;
        case kParamFloat:
          if (value.lights) {
            sendLightArray(r, value, kParamFloat);
          } else {
            sendFloat(r, value.v);
          }
          break;
        case kParamVec2:
          if (value.always) {
            lane.ApplyState();
            gl.Uniform2fv(r.auxValue, 1, value.v);
            bytes += 8;
          } else {
            sendFloats(r, kParamVec2, value.v, 2, 8, false);
          }
          break;
        case kParamVec3:
          if (value.lights) {
            sendLightArray(r, value, kParamVec3);
          } else {
            sendFloats(r, kParamVec3, value.v, 3, 12, false);
          }
          break;
        case kParamVec4:
          sendFloats(r, kParamVec4, value.v, 4, 16, false);
          break;
        case kParamMat43:
          lane.ApplyState();
          // Three rows make one bone, and SendUniform multiplies by three again: 32 bones are 96
          // rows, passed as a count of 32, and GL receives 96 vec4. At 16 bytes a row that is 1536
          // bytes.
          SendUniform(kParamMat43, r.auxValue, static_cast<GLsizei>(value.rows / 3), value.array);
          bytes += value.rows * 16;
          break;
        default:
          break;
      }
    }
  }
  // The total is added once per job and counts only what was sent, so uniforms skipped as
  // unchanged do not appear in it.
  FrameStats::Counter(FrameStats::kUniformBytes) += static_cast<std::int32_t>(bytes);
}

}  // namespace kiv::video
