// Uniform and texture binding of the OpenGL ES driver: standard semantics by name, sampler
// sources, per-job standard values with change-guarded uploads, and the 2-D projection.
#include "video/GLES20/UniformBinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

struct NameEntry {
  const char* name;
  std::int32_t id;
  std::uint8_t type;
  std::int32_t count;
};

const std::unordered_map<String, NameEntry>& SemanticNames() {
  static const std::unordered_map<String, NameEntry> table = [] {
    std::unordered_map<String, NameEntry> t;
    auto add = [&t](const char* name, std::int32_t id, std::uint8_t type, std::int32_t count = 1) {
      t.emplace(String(name), NameEntry{name, id, type, count});
    };
    static const std::pair<const char*, std::int32_t> kMatrices[] = {{"matrix.world", 2},
                                                                     {"matrix.view", 3},
                                                                     {"matrix.proj", 5},
                                                                     {"matrix.worldI", 15},
                                                                     {"matrix.worldT", 16},
                                                                     {"matrix.worldIT", 17},
                                                                     {"matrix.viewI", 18},
                                                                     {"matrix.viewT", 20},
                                                                     {"matrix.viewIT", 22},
                                                                     {"matrix.projI", 26},
                                                                     {"matrix.worldViewProj", 28},
                                                                     {"matrix.worldViewProjI", 30},
                                                                     {"matrix.worldViewProjT", 32},
                                                                     {"matrix.worldViewProjIT", 34},
                                                                     {"matrix.worldView", 36},
                                                                     {"matrix.worldViewI", 38},
                                                                     {"matrix.worldViewT", 40},
                                                                     {"matrix.worldViewIT", 42},
                                                                     {"matrix.viewProj", 44},
                                                                     {"matrix.viewProjI", 46},
                                                                     {"matrix.proj2d", 116}};
    for (const auto& [name, id] : kMatrices) add(name, id, kParamMat4);
    static const char* kTextures[] = {"matrix.texture0", "matrix.texture1", "matrix.texture2", "matrix.texture3",
                                      "matrix.texture4", "matrix.texture5", "matrix.texture6", "matrix.texture7"};
    static const char* kTexture2Vec3[] = {"matrix.texture0.2vec3", "matrix.texture1.2vec3", "matrix.texture2.2vec3",
                                          "matrix.texture3.2vec3", "matrix.texture4.2vec3", "matrix.texture5.2vec3",
                                          "matrix.texture6.2vec3", "matrix.texture7.2vec3"};
    static const char* kTextureMat32[] = {"matrix.texture0.mat32", "matrix.texture1.mat32", "matrix.texture2.mat32",
                                          "matrix.texture3.mat32", "matrix.texture4.mat32", "matrix.texture5.mat32",
                                          "matrix.texture6.mat32", "matrix.texture7.mat32"};
    for (std::int32_t k = 0; k < 8; ++k) {
      add(kTextures[k], 7 + k, kParamMat4);
      add(kTexture2Vec3[k], 7 + k, kParam2Vec3);
      add(kTextureMat32[k], 7 + k, kParam2Vec3);
    }
    add("matrix.world.mat3", 2, kParamMat3);
    add("matrix.worldIT.mat3", 17, kParamMat3);
    add("matrix.world.3vec4", 2, kParamMat43);
    add("matrix.world.mat43", 2, kParamMat43);
    add("matrix.worldIT.3vec4", 17, kParamMat43);
    add("matrix.worldIT.mat43", 17, kParamMat43);
    add("matrix.proj2d.2vec3", 116, kParam2Vec3);
    add("matrix.proj2d.mat32", 116, kParam2Vec3);
    static const std::pair<const char*, std::int32_t> kVec3[] = {
        {"scene.up", 49},          {"scene.front", 50},  {"scene.right", 51},    {"camera.position", 53},
        {"camera.positionOS", 54}, {"camera.front", 55}, {"camera.frontOS", 56}, {"camera.right", 57},
        {"camera.rightOS", 58},    {"camera.up", 59},    {"camera.upOS", 60},    {"mesh.center", 107},
        {"fog.color", 96}};
    for (const auto& [name, id] : kVec3) add(name, id, kParamVec3);
    add("camera.linearDepthPlane", 61, kParamVec4);
    static const std::pair<const char*, std::int32_t> kFloats[] = {
        {"camera.nearDistance", 62}, {"camera.farDistance", 63}, {"fog.start", 97},    {"fog.end", 98},
        {"fog.range", 99},           {"fog.rangeI", 100},        {"driver.time", 118}, {"driver.fractime", 119},
        {"driver.wraptime", 120}};
    for (const auto& [name, id] : kFloats) add(name, id, kParamFloat);
    static const std::pair<const char*, std::int32_t> kInts[] = {
        {"dlight.count", 66},           {"plight.count", 74}, {"slight.count", 83}, {"fog.enabled", 95},
        {"material.textureCount", 103}, {"mesh.lod", 108},    {"driver.frame", 117}};
    for (const auto& [name, id] : kInts) add(name, id, kParamInt);
    static const std::pair<const char*, std::int32_t> kLightVec3[] = {
        {"dlight.direction", 67},  {"dlight.directionOS", 68}, {"dlight.ambient", 69},     {"dlight.diffuse", 70},
        {"dlight.specular", 71},   {"dlight.shadow", 72},      {"plight.position", 75},    {"plight.positionOS", 76},
        {"plight.ambient", 77},    {"plight.diffuse", 78},     {"plight.specular", 79},    {"slight.position", 84},
        {"slight.positionOS", 85}, {"slight.direction", 86},   {"slight.directionOS", 87}, {"slight.ambient", 88},
        {"slight.diffuse", 89},    {"slight.specular", 90}};
    for (const auto& [name, id] : kLightVec3) add(name, id, kParamVec3, kLightArray);
    static const std::pair<const char*, std::int32_t> kLightFloat[] = {
        {"dlight.maxshadow", 73},         {"plight.attenuationConstant", 80},
        {"plight.attenuationLinear", 81}, {"plight.attenuationQuadratic", 82},
        {"slight.coneAngle", 91},         {"slight.smoothBeginAngle", 92}};
    for (const auto& [name, id] : kLightFloat) add(name, id, kParamFloat, kLightArray);
    add("material.color", 104, kParamVec4);
    add("mesh.lodColor", 109, kParamVec4);
    add("mesh.nodetransforms", 110, kParamVec4);
    add("driver.viewportSize", 115, kParamVec2);
    return t;
  }();
  return table;
}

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

// Sends a value of a type to a uniform location; count elements.
void Send(std::uint8_t type, GLint location, GLsizei count, const void* value) {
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

void Transpose(const float* in, float* out) {
  float r[16];
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) r[row * 4 + c] = in[c * 4 + row];
  }
  std::memcpy(out, r, sizeof(r));
}

std::array<float, 3> TransformPoint(const float* m, const float* p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

std::array<float, 3> RotateNormalised(const float* m, const float* v) {
  std::array<float, 3> r{m[0] * v[0] + m[4] * v[1] + m[8] * v[2], m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
                         m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
  const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (length > 0.0f) {
    for (float& x : r) x /= length;
  }
  return r;
}

void UnpackColour(std::uint32_t argb, float scale, float* out) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) * scale;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) * scale;
  out[2] = static_cast<float>(argb & 0xFF) * scale;
  out[3] = static_cast<float>((argb >> 24) & 0xFF) * scale;
}

bool IsDisplayDefault(Driver& driver, const RenderTarget* target) {
  Display* display = driver.GetDisplay();
  return display && target && display->GetDefaultRenderTarget().get() == target;
}

// Row staging for bone transforms: 256 rows inline, larger skeletons allocate.
class UniformRowBuffer {
 public:
  explicit UniformRowBuffer(std::size_t rows) {
    if (rows > kInlineRows) heap_.resize(rows * 4);
    data_ = rows > kInlineRows ? heap_.data() : inline_.data();
  }
  float* Row(std::size_t r) { return data_ + r * 4; }
  const float* Data() const { return data_; }

 private:
  static constexpr std::size_t kInlineRows = 256;
  std::array<float, kInlineRows * 4> inline_;  // only the rows written are read: no zero-filling
  std::vector<float> heap_;
  float* data_;
};

}  // namespace

SemanticInfo LookupSemantic(const String& name, const Driver& driver) {
  SemanticInfo info;
  if (name.IsEmpty()) return info;
  const auto& table = SemanticNames();
  auto found = table.find(name);
  if (found != table.end()) {
    info.id = found->second.id;
    info.type = found->second.type;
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
  const std::int32_t index = driver.GetRenderTargetIndex(String(name.CStr() + rest));
  std::int32_t id = -1;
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
  const SemanticInfo info = LookupSemantic(name, *this);
  if (info.id < 0) return false;
  const std::int32_t id = info.id;
  const std::uint8_t type = info.type;
  const std::uint16_t count = info.count;
  if (record.type == type && record.count > count) {
    record.count = count;
  } else if (record.type != type || record.count != count) {
    record.type = type;
    record.count = count;
  }
  record.Reserve(std::max<std::uint32_t>(record.ByteSize(), 4));
  std::memset(record.value, 0, record.ByteSize());
  ++record.changeCounter;
  record.semanticId = id;
  record.flags = static_cast<std::uint8_t>(record.flags | ShaderParameter::kFlagSemantic);
  return true;
}

// --- matrices -------------------------------------------------------------------------------------

void GLES20Driver::RotateForOrientation(std::int32_t o, float* m, bool projection) {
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
  if ((o == 1 || o == 3) && m[0] != 0.0f && m[5] != 0.0f) {
    const float r = m[5] / m[0];
    const float theta = std::atan(1.0f / m[5]);
    const float theta2 = std::atan(std::tan(theta) / r);
    m[5] = 1.0f / std::tan(theta2);
    m[0] = m[5] / r;
  }
}

const MatrixEntry& GLES20Driver::GetStandardMatrix(std::int32_t id, const DrawJob& job) {
  DriverDrawState& s = DrawState();
  if (id < 2 || id > kSemLastMatrix) return s.zeroMatrix;
  MatrixEntry& e = s.matrices[static_cast<std::size_t>(id)];
  const ViewRecord& view = JobView(*this, job);
  const std::int32_t orientation = GetDisplay() ? GetDisplay()->GetOrientation() : 0;
  auto copy = [&e](const float* m) { std::memcpy(e.m.data(), m, 64); };
  auto invert_of = [&](std::int32_t source) {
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
  auto transpose_of = [&](std::int32_t source) {
    const MatrixEntry& src = GetStandardMatrix(source, job);
    if (e.counter == src.counter) return;
    const bool keep = (id == 16 || id == 17) && src.identity;
    if (keep)
      e.m = src.m;
    else
      Transpose(src.m.data(), e.m.data());
    e.identity = keep ? 1 : 0;
    e.counter = src.counter;
  };
  auto product_of = [&](std::int32_t left, std::int32_t right) {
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
      const auto key = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&job.item) & 0xFFFFFFFFu);
      if (key != worldKey_) {
        worldKey_ = key;
        e.m = job.item.world;
        e.identity = (job.item.flags & RenderItem::kFlagRefreshWorld) ? 1 : 0;
        ++e.counter;
      }
      break;
    }
    case kSemView:
    case kSemProj: {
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
      const MatrixEntry& src = GetStandardMatrix(id - 1, job);
      if (e.counter != src.counter) {
        e.counter = src.counter;
        copy(id == kSemViewOriented ? view.view : view.displayProjection);
        e.identity = 0;
        RotateForOrientation(orientation, e.m.data(), id == kSemProjOriented);
      }
      break;
    }
    case 15:
      invert_of(kSemWorld);
      break;
    case 16:
      transpose_of(kSemWorld);
      break;
    case 17:
      transpose_of(15);
      break;
    case 18:
    case 19:
      invert_of(id - 15);
      break;
    case 20:
    case 21:
      transpose_of(id - 17);
      break;
    case 22:
    case 23:
      transpose_of(id - 4);
      break;
    case 24:
    case 25:
      transpose_of(id - 19);
      break;
    case 26:
    case 27:
      invert_of(id - 21);
      break;
    case 28:
    case 29:
      product_of(id + 16, kSemWorld);
      break;
    case 30:
    case 31:
      invert_of(id - 2);
      break;
    case 32:
    case 33:
      transpose_of(id - 4);
      break;
    case 34:
    case 35:
      transpose_of(id - 4);
      break;
    case 36:
    case 37:
      product_of(id - 33, kSemWorld);
      break;
    case 38:
    case 39:
      invert_of(id - 2);
      break;
    case 40:
    case 41:
      transpose_of(id - 4);
      break;
    case 42:
    case 43:
      transpose_of(id - 4);
      break;
    case 44:
    case 45:
      product_of(id - 39, id - 41);
      break;
    case 46:
    case 47:
      invert_of(id - 2);
      break;
    default: {
      if (id >= kSemTexture0 && id < kSemTexture0 + 8) {
        ++e.counter;
        const std::uint32_t k = static_cast<std::uint32_t>(id - kSemTexture0);
        const Material& m = job.material;
        const MaterialPass* pass = job.pass < m.passes.size() ? &m.passes[job.pass] : nullptr;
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
  if (o != s.cachedOrientation) {
    s.cachedOrientation = o;
    static const float kQuad[4][8] = {{-1, -1, -1, 1, 1, 1, 1, -1},
                                      {1, -1, -1, -1, -1, 1, 1, 1},
                                      {1, 1, 1, -1, -1, -1, -1, 1},
                                      {-1, 1, 1, 1, 1, -1, -1, -1}};
    static const float kTriangle[6] = {-1, -1, -1, 3, 3, -1};
    auto rewrite = [](GLES20Geometry* geometry, const float* corners, std::uint32_t n) {
      if (!geometry) return;
      const std::uint32_t stride = geometry->GetStream(0).stride;
      std::uint8_t* data = geometry->MapAttribute(0, true);
      if (!data || stride < 16) return;
      for (std::uint32_t v = 0; v < n; ++v) {
        const float p[4] = {corners[v * 2], corners[v * 2 + 1], 0.0f, 1.0f};
        std::memcpy(data + v * stride, p, sizeof(p));
      }
      geometry->UnmapAll();
    };
    if (o >= 0 && o < 4) rewrite(BuiltinQuadDynamic().get(), kQuad[o], 4);
    rewrite(BuiltinTriangleDynamic().get(), kTriangle, 3);
  }
  const float w = static_cast<float>(std::max<std::uint32_t>(size.width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(size.height, 1));
  std::array<float, 16> a{2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
  std::array<float, 16> b = a;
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
  const std::uint32_t size = record.ByteSize();
  if (size == 0) {
    if (!value) return 0;
  } else if (value && record.value) {
    bool equal;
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
  if (record.value && size) std::memcpy(record.value, value, size);
  ++record.changeCounter;
  if (record.type == kParamNone || record.type > kParam2Vec3) return 0;
  lane.ApplyState();
  Send(record.type, record.auxValue, static_cast<GLsizei>(record.count), value);
  return size;
}

void GLES20Driver::RefreshJobParameters(const DrawJob& job, std::uint32_t pass) {
  std::vector<ShaderParameter>& table = StandardUniforms();
  if (table.empty()) SetupStates();
  auto write_int = [&table](std::int32_t id, std::int32_t v, bool always) {
    ShaderParameter& r = table[static_cast<std::size_t>(id)];
    if (r.count == 0 || !r.value) return;
    if (!always && *r.As<std::int32_t>() == v) return;
    *r.As<std::int32_t>() = v;
    ++r.changeCounter;
  };
  write_int(kSemDirectionalCount, static_cast<std::int32_t>(DrawState().directional.Count()), false);
  write_int(kSemPointCount, static_cast<std::int32_t>(DrawState().point.Count()), false);
  write_int(kSemSpotCount, static_cast<std::int32_t>(DrawState().spot.Count()), false);
  write_int(kSemFogEnabled, IsFogEnabled() ? 1 : 0, true);
  const std::int32_t textures = pass < job.material.passes.size() ? job.material.passes[pass].textureSlotCount : 0;
  write_int(kSemTextureCount, textures, true);
  write_int(kSemMeshLod, job.item.flags & RenderItem::kLodMask, true);
}

void FrameExecutor::UploadStandardUniforms(GLES20Interface& lane, DrawJob& job, RenderTarget& target) {
  GLES20Driver& driver = driver_;
  const Material& material = job.material;
  if (!material.technique || job.pass >= material.technique->passes.size() || !job.variant) return;
  RenderPass& pass = *material.technique->passes[job.pass];
  ShaderVariant& variant = *job.variant;
  DriverDrawState& s = state_;
  const bool on_display = IsDisplayDefault(driver, &target);
  const ViewRecord& view = JobView(driver, job);
  const std::vector<ShaderParameter>& table = driver.StandardUniforms();
  std::uint32_t bytes = 0;

  // Sends float data through the variant record's cached copy: uploads when any value differs
  // (with tolerance for floats), or always.
  auto send_floats = [&lane, &bytes](ShaderParameter& r, std::uint8_t type, const float* v, std::uint32_t n,
                                     std::uint32_t size, bool always) {
    auto* cached = r.value && r.ByteSize() >= n * 4 ? static_cast<float*>(r.value) : nullptr;
    if (!always && cached) {
      bool same = true;
      for (std::uint32_t i = 0; i < n && same; ++i) same = NearlyEqual(cached[i], v[i]);
      if (same) return;
    }
    lane.ApplyState();
    Send(type, r.auxValue, 1, v);
    bytes += size;
    if (cached && r.count != 0) {
      std::memcpy(cached, v, n * 4);
      ++r.changeCounter;
    }
  };
  auto send_matrix = [&](ShaderParameter& r, const std::array<float, 16>& m) {
    switch (r.type) {
      case kParamMat3: {
        const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
        send_floats(r, kParamMat3, m3, 9, 36, true);
        break;
      }
      case kParamMat4:
        send_floats(r, kParamMat4, m.data(), 16, 64, false);
        break;
      case kParamMat43: {
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        send_floats(r, kParamMat43, rows, 12, 48, false);
        break;
      }
      case kParam2Vec3: {
        const float rows[6] = {m[0], m[4], m[12], m[1], m[5], m[13]};
        send_floats(r, kParam2Vec3, rows, 6, 24, false);
        break;
      }
      default:
        break;
    }
  };
  auto send_int = [&lane, &bytes](ShaderParameter& r, std::int32_t v) {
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
  auto send_light_array = [&lane, &bytes](ShaderParameter& r, const LightList& list, const void* data,
                                          std::uint8_t type, bool always) {
    const std::uint32_t n = std::min<std::uint32_t>(list.Count(), std::max<std::uint16_t>(r.count, 1));
    if (n == 0) return;
    if (!always && r.changeCounter == static_cast<std::uint16_t>(list.changeCounter)) return;
    lane.ApplyState();
    Send(type, r.auxValue, static_cast<GLsizei>(n), data);
    bytes += n * (type == kParamVec3 ? 12 : 4);
    r.changeCounter = static_cast<std::uint16_t>(list.changeCounter);
  };

  for (ParameterTable* iface : {&pass.materialTable, &pass.driverTable}) {
    for (const ShaderParameter& rec : iface->uniforms) {
      if (!(rec.flags & ShaderParameter::kFlagSemantic)) continue;
      if (rec.auxValue < 0 || !variant.IsUniformActive(static_cast<std::size_t>(rec.auxValue))) continue;
      ShaderParameter& r = variant.uniformTable[static_cast<std::size_t>(rec.auxValue)];
      std::int32_t id = rec.semanticId;
      if (id >= kSemGlobal) {
        const std::int32_t index = id - kSemGlobal;
        if (static_cast<std::size_t>(index) < driver.GetParameterCount(job.parameterLevel)) {
          bytes += GLES20Driver::UploadUniform(lane, r, driver.GetGlobalParameter(job.parameterLevel, index).value);
        }
        continue;
      }
      if (id >= 2 && id <= kSemLastMatrix) {
        if (id >= kSemTexture0 && id < kSemTexture0 + 8) {
          const std::uint32_t k = static_cast<std::uint32_t>(id - kSemTexture0);
          const std::uint32_t count =
              job.pass < material.passes.size() ? material.passes[job.pass].textureSlotCount : 0;
          if (k >= count) continue;
        }
        if (on_display && (id == kSemView || id == kSemProj || (id >= 18 && id <= 46 && id % 2 == 0))) ++id;
        send_matrix(r, driver.GetStandardMatrix(id, job).m);
        continue;
      }
      float v[4] = {0, 0, 0, 0};
      auto vec3 = [&v](const float* p) { std::memcpy(v, p, 12); };
      const MatrixEntry* world_inverse = nullptr;
      auto inverse = [&]() -> const float* {
        if (!world_inverse) world_inverse = &driver.GetStandardMatrix(15, job);
        return world_inverse->m.data();
      };
      switch (id) {
        case 49:
          vec3(s.sceneUp.data());
          break;
        case 50:
          vec3(s.sceneFront.data());
          break;
        case 51:
          vec3(s.sceneRight.data());
          break;
        case 53:
          vec3(view.position);
          break;
        case 54:
          vec3(TransformPoint(inverse(), view.position).data());
          break;
        case 55:
          vec3(view.forward);
          break;
        case 56:
          vec3(RotateNormalised(inverse(), view.forward).data());
          break;
        case 57:
          vec3(view.right);
          break;
        case 58:
          vec3(RotateNormalised(inverse(), view.right).data());
          break;
        case 59:
          vec3(view.up);
          break;
        case 60:
          vec3(RotateNormalised(inverse(), view.up).data());
          break;
        case 61: {
          const float scale = view.farPlane != 0.0f ? -1.0f / view.farPlane : 0.0f;
          v[0] = view.view[2] * scale, v[1] = view.view[6] * scale, v[2] = view.view[10] * scale;
          v[3] = view.view[14] * scale;
          break;
        }
        case 62:
          v[0] = view.nearPlane;
          break;
        case 63:
          v[0] = view.farPlane;
          break;
        case kSemMeshCenter:
          vec3((job.item.flags & RenderItem::kFlagIgnoreDistance) ? view.position : job.item.sphereCentre);
          break;
        case 96: {
          std::uint32_t colour = 0;
          float start = 0, end = 0;
          driver.GetFog(colour, start, end);
          UnpackColour(colour, 0.00392157f, v);
          break;
        }
        case 97:
          v[0] = s.fog.start;
          break;
        case 98:
          v[0] = s.fog.end;
          break;
        case 99:
          v[0] = driver.IsFogEnabled() ? s.fog.range : 0.0f;
          break;
        case 100:
          v[0] = driver.IsFogEnabled() ? s.fog.inverseRange : 0.0f;
          break;
        case kSemMaterialColor:
          UnpackColour(material.color, 0.003921569f, v);
          break;
        case 109:
          UnpackColour(job.item.lodColor, 0.003921569f, v);
          break;
        case 118:
          v[0] = driver.time;
          break;
        case 119:
          v[0] = driver.fractionalTime;
          break;
        case 120:
          v[0] = driver.wrappedTime;
          break;
        default:
          break;
      }
      switch (id) {
        case kSemDirectionalCount:
        case kSemPointCount:
        case kSemSpotCount:
        case kSemFogEnabled:
        case kSemTextureCount:
        case kSemMeshLod: {
          const ShaderParameter& t = table[static_cast<std::size_t>(id)];
          send_int(r, t.value ? *t.As<std::int32_t>() : 0);
          break;
        }
        case 117:
          send_int(r, static_cast<std::int32_t>(driver.GetFrameNumber()));
          break;
        case 49:
        case 50:
        case 51:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 60:
        case kSemMeshCenter:
        case 96:
          send_floats(r, kParamVec3, v, 3, 12, false);
          break;
        case 61:
        case kSemMaterialColor:
        case 109:
          send_floats(r, kParamVec4, v, 4, 16, false);
          break;
        case 62:
        case 63:
        case 97:
        case 98:
        case 99:
        case 100:
        case 118:
        case 119:
        case 120: {
          auto* cached = r.value ? static_cast<float*>(r.value) : nullptr;
          if (cached && *cached == v[0]) break;
          lane.ApplyState();
          gl.Uniform1fv(r.auxValue, 1, v);
          bytes += 4;
          if (cached && r.count) {
            *cached = v[0];
            ++r.changeCounter;
          }
          break;
        }
        case kSemProj2d: {
          driver.UpdateProjection2D(target.GetSize());
          std::array<float, 16> m = on_display ? s.projection2dDisplay : s.projection2dTarget;
          send_matrix(r, m);
          break;
        }
        case 67:
          send_light_array(r, s.directional, s.directional.direction.data(), kParamVec3, false);
          break;
        case 69:
          send_light_array(r, s.directional, s.directional.ambient.data(), kParamVec3, false);
          break;
        case 70:
          send_light_array(r, s.directional, s.directional.diffuse.data(), kParamVec3, false);
          break;
        case 71:
          send_light_array(r, s.directional, s.directional.specular.data(), kParamVec3, false);
          break;
        case 72:
          send_light_array(r, s.directional, s.directional.shadow.data(), kParamVec3, false);
          break;
        case 73:
          send_light_array(r, s.directional, s.directional.maxShadow.data(), kParamFloat, false);
          break;
        case 75:
          send_light_array(r, s.point, s.point.position.data(), kParamVec3, false);
          break;
        case 77:
          send_light_array(r, s.point, s.point.ambient.data(), kParamVec3, false);
          break;
        case 78:
          send_light_array(r, s.point, s.point.diffuse.data(), kParamVec3, false);
          break;
        case 79:
          send_light_array(r, s.point, s.point.specular.data(), kParamVec3, false);
          break;
        case 80:
          send_light_array(r, s.point, s.point.attenuationConstant.data(), kParamFloat, false);
          break;
        case 81:
          send_light_array(r, s.point, s.point.attenuationLinear.data(), kParamFloat, false);
          break;
        case 82:
          send_light_array(r, s.point, s.point.attenuationQuadratic.data(), kParamFloat, false);
          break;
        case 84:
          send_light_array(r, s.spot, s.spot.position.data(), kParamVec3, false);
          break;
        case 86:
          send_light_array(r, s.spot, s.spot.direction.data(), kParamVec3, false);
          break;
        case 88:
          send_light_array(r, s.spot, s.spot.ambient.data(), kParamVec3, false);
          break;
        case 89:
          send_light_array(r, s.spot, s.spot.diffuse.data(), kParamVec3, false);
          break;
        case 90:
          send_light_array(r, s.spot, s.spot.specular.data(), kParamVec3, false);
          break;
        case 91:
          send_light_array(r, s.spot, s.spot.coneCos.data(), kParamFloat, false);
          break;
        case 92:
          send_light_array(r, s.spot, s.spot.smoothCos.data(), kParamFloat, false);
          break;
        case 68:
        case 76:
        case 85:
        case 87: {
          LightList& list = id == 68 ? s.directional : id == 76 ? s.point : s.spot;
          std::vector<Vec3>& world = (id == 68 || id == 87) ? list.direction : list.position;
          std::vector<Vec3>& local = (id == 68 || id == 87) ? list.directionOS : list.positionOS;
          if (list.Count() == 0) break;
          local.resize(world.size());
          for (std::size_t i = 0; i < world.size(); ++i) {
            const auto p = TransformPoint(inverse(), world[i].data());
            local[i] = {p[0], p[1], p[2]};
          }
          send_light_array(r, list, local.data(), kParamVec3, true);
          break;
        }
        case kSemNodeTransforms: {
          const auto bones = static_cast<std::int32_t>(job.item.boneMatrices.size());
          const std::int32_t capacity = variant.boneCapacity;
          if (capacity < bones) {
            KIV_LOG(kLogError, "Job '%s/%s' uses too many skin bones (%d) for shader '%s'. Clamping to %d.", "", "",
                    bones, material.technique->name.CStr(), capacity);
          }
          const std::int32_t n = std::max(0, std::min(bones, capacity));
          if (n == 0) break;
          UniformRowBuffer rows(static_cast<std::size_t>(n) * 3);
          for (std::int32_t b = 0; b < n; ++b) {
            const auto& m = job.item.boneMatrices[static_cast<std::size_t>(b)];
            for (int row = 0; row < 3; ++row) {
              float* out = rows.Row(static_cast<std::size_t>(b) * 3 + static_cast<std::size_t>(row));
              out[0] = m[static_cast<std::size_t>(row)];
              out[1] = m[4 + static_cast<std::size_t>(row)];
              out[2] = m[8 + static_cast<std::size_t>(row)];
              out[3] = m[12 + static_cast<std::size_t>(row)];
            }
          }
          lane.ApplyState();
          gl.Uniform4fv(r.auxValue, 3 * n, rows.Data());
          bytes += static_cast<std::uint32_t>(n) * 48;
          break;
        }
        case kSemViewportSize: {
          const SizeU32 size = target.GetSize();
          const float wh[2] = {static_cast<float>(size.width), static_cast<float>(size.height)};
          lane.ApplyState();
          gl.Uniform2fv(r.auxValue, 1, wh);
          bytes += 8;
          break;
        }
        default: {
          const bool ratio = id >= kSemTargetRatioDefault && id < kSemTargetRatio + kAddressableTargets;
          const bool size = id >= kSemTargetSizeDefault && id < kSemTargetSize + kAddressableTargets;
          if (!ratio && !size) break;
          const std::int32_t base = ratio ? kSemTargetRatio : kSemTargetSize;
          const std::int32_t index = id == base - 2   ? Driver::kDefaultTargetIndex
                                     : id == base - 1 ? Driver::kPreviousTargetIndex
                                                      : id - base;
          Driver::RenderTargetPtr t = GetTargetByTextureIndex(job, index);
          if (!t) break;
          const SizeU32 sz = t->GetSize(), allocated = t->GetAllocatedSize();
          float wh[2] = {static_cast<float>(sz.width), static_cast<float>(sz.height)};
          if (ratio) {
            wh[0] = allocated.width ? wh[0] / static_cast<float>(allocated.width) : 0.0f;
            wh[1] = allocated.height ? wh[1] / static_cast<float>(allocated.height) : 0.0f;
          }
          send_floats(r, kParamVec2, wh, 2, 8, false);
          break;
        }
      }
    }
  }
  FrameStats::Counter(FrameStats::kUniformBytes) += static_cast<std::int32_t>(bytes);
}

}  // namespace kiv::video
