// Reading of effect files into a prototype system.
//
// Layout (little-endian): a uint32 version (100) and a uint16 emitter count, then per emitter its
// settings and keys, its material block, its shape (a letter and, for 'b', 'd', 'r' and 's', a
// body) and its forces (a uint32 count, then a letter and a body each; unknown letters have no
// body). Every read is checked against the bytes the stream really has: a file that ends early is
// a failed load.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Particles/ParticleMaterial.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticleSystem.h"
#include "core/Log.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace ps {

namespace {

constexpr std::uint32_t kVersion = 100;
// Bytes that ReadKey takes per key: the colour and seven floats make 32, the four rectangle
// corners and the frame as uint16 make 10. ReadFile tests the key count against this size, so a
// change in ReadKey must change it too.
constexpr std::uint64_t kKeyBytes = 42;

// Reads the byte vector in order without owning it, so the vector must outlive the cursor and keep
// its storage. Failure is sticky: after one short read each later read yields zeros, and callers
// may read a run of fields and test Ok() once. The position never passes the size, so Remaining()
// cannot wrap below zero.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

  bool Ok() const { return ok_; }
  std::uint64_t Remaining() const { return size_ - at_; }

  bool Bytes(void* out, std::uint64_t n) {
    // A short read takes nothing, not even the bytes that are left, and clears the output so that
    // callers never see a half-filled value.
    if (!ok_ || Remaining() < n) {
      ok_ = false;
      if (out) std::memset(out, 0, static_cast<std::size_t>(n));
      return false;
    }
    if (out) std::memcpy(out, data_ + at_, static_cast<std::size_t>(n));
    at_ += n;
    return true;
  }
  std::uint8_t U8() {
    std::uint8_t v = 0;
    Bytes(&v, 1);
    return v;
  }
  std::uint16_t U16() {
    std::uint8_t b[2] = {0, 0};
    Bytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t U32() {
    std::uint8_t b[4] = {0, 0, 0, 0};
    Bytes(b, 4);
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int. Putting the value together by shifts gives the same result on any host
    // byte order.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  float F32() {
    const std::uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  Vec3 V3() {
    Vec3 v;
    // The comma operator fixes the order x, y, z; as arguments of one call the reads could run in
    // any order.
    v.x = F32(), v.y = F32(), v.z = F32();
    return v;
  }
  Quat Q() {
    Quat q;
    q.x = F32(), q.y = F32(), q.z = F32(), q.w = F32();
    return q;
  }
  // A uint16 byte count and the bytes; the text ends at its first zero byte. Empty gives null.
  kiv::String Str() {
    const std::uint16_t n = U16();
    if (!ok_ || n == 0) return {};
    if (Remaining() < n) {
      ok_ = false;
      return {};
    }
    const char* text = reinterpret_cast<const char*>(data_ + at_);
    // The position moves by the full stored length even when a zero byte ends the text early, so
    // the next field is still found.
    at_ += n;
    const std::size_t len = strnlen(text, n);
    return len ? kiv::String(std::string_view(text, len)) : kiv::String();
  }
  void Skip(std::uint64_t n) { Bytes(nullptr, n); }

 private:
  const std::uint8_t* data_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
  bool ok_ = true;
};

// Strength clamps of the force bodies.
float AtLeast(float v, float floor) { return std::max(v, floor); }
// Raises the magnitude to the floor and keeps the sign: with a floor of 0.01, -0.004 becomes
// -0.01. Exactly zero stays zero, so a strength can still be switched off.
float SignedAtLeast(float v, float floor) {
  if (v == 0.0f) return 0.0f;
  return std::copysign(std::max(std::fabs(v), floor), v);
}

// The key colour with the file's bytes 0 and 2 exchanged.
std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

std::uint32_t SpinStep(float radiansPerSecond) {
  // Dividing by 1000 turns the rate into a step per millisecond, and fmod drops whole turns before
  // the scaling to 32-bit angle units. One turn per second, about 6.2832, gives roughly 4294967
  // units, a thousandth of 2^32.
  return ToUnsignedAngle(std::fmod(radiansPerSecond / 1000.0f, kTwoPi) * kAngleUnitsPerRadian);
}

// Fills a key and the texture rectangle of the same index, which live in two parallel arrays. The
// order of the reads is the file layout, and the caller has already made sure that the bytes are
// there.
void ReadKey(Cursor& in, EmitterKey& key, TexRect& rect) {
  key.colour = SwapRedBlue(in.U32());
  key.damping = in.F32();
  key.velocityScale = in.F32();
  key.width = in.F32();
  key.height = in.F32();
  key.pivotU = in.F32();
  key.pivotV = in.F32();
  key.spinStep = SpinStep(in.F32());
  rect.u0 = in.U16();
  rect.v0 = in.U16();
  rect.u1 = in.U16();
  rect.v1 = in.U16();
  key.frame = in.U16();
}

// A named material value from the file; a plain float uses only the first element, a vector all
// three.
struct NamedValue {
  kiv::String name;
  float value[3] = {0, 0, 0};
};

void ApplyTextures(EmitterDef& def, const std::vector<kiv::String>& names) {
  auto& material = def.material;
  if (material.passes.empty()) return;
  const kiv::video::MaterialPass& pass = material.passes[0];
  const kiv::String& unset = ParticleMgr::BlendModeNames()[0];
  const kiv::String& none = ParticleMgr::BlendModeNames()[1];
  const kiv::video::Driver* driver = kiv::video::Driver::Instance();
  const bool separateAlpha = driver && driver->GetSeparateAlphaTextures();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const kiv::String& name = names[i];
    // A skipped name still uses up its position: if the first name is empty and the second is
    // real, only slot 1 is filled.
    if (name.IsEmpty() || name == unset || name == none) continue;
    // Entries beyond the pass's own slots have nowhere to go.
    if (i >= pass.textureSlotCount) break;
    const std::size_t slot = pass.firstTextureSlot + i;
    // The slot count comes from the pass and the slots from the material, so the index is tested
    // against both.
    if (slot >= material.textureSlots.size()) break;
    auto& loader = kiv::video::TextureLoader::Instance();
    material.textureSlots[slot].texture = loader.GetTexture(name);
    if (separateAlpha) {
      kiv::String alpha = name;
      alpha.AppendCStr("__alpha");
      // The companion texture is asked for only if it exists; otherwise the slot keeps the alpha
      // texture it had.
      if (loader.Exists(alpha)) material.textureSlots[slot].alphaTexture = loader.GetTexture(alpha);
    }
  }
}

// Particles one cycle of a spawner may make: no view draws more than this many, and a step makes
// up to a whole cycle's count at once.
constexpr std::uint32_t kMaxCountPerCycle = ParticleMgr::kMaxQuads;

// Creates the shape for the letter, then reads the 41 bytes common to the shapes, the dimensions
// of its own kind and a closing quaternion: 69 bytes for 'b', 65 for the others. An unknown letter
// consumes nothing, so the caller goes on at the force count. Short reads are not reported here;
// the caller tests the cursor afterwards.
std::unique_ptr<Shape> ReadShape(Cursor& in, std::uint8_t letter, const kiv::String& effect, std::uint32_t emitter) {
  std::unique_ptr<Shape> shape;
  switch (letter) {
    case 'b':
      shape = std::make_unique<Box>();
      break;
    case 'd':
      shape = std::make_unique<Disk>();
      break;
    case 'r':
      shape = std::make_unique<Rectangle>();
      break;
    case 's':
      shape = std::make_unique<Sphere>();
      break;
    default:
      return nullptr;
  }
  // Read into locals first because the evaluation order of call arguments is unspecified, and the
  // fields must leave the stream in this order.
  const std::uint32_t cycle = in.U32();
  const std::uint32_t prewarm = in.U32();
  const std::uint32_t c = in.U32();
  const std::uint32_t d = in.U32();
  const bool loop = in.U8() != 0;
  shape->SetSchedule(cycle, prewarm, c, d, loop);
  shape->offset = in.V3();
  std::uint32_t count = in.U32();
  if (count > kMaxCountPerCycle) {
    KIV_LOG(kiv::kLogWarning, "Particle effect '%s': emitter %u asks for %u particles per cycle; capped at %u",
            effect.CStr(), emitter, count, kMaxCountPerCycle);
    count = kMaxCountPerCycle;
  }
  shape->SetCount(count);
  shape->speed = in.F32();
  shape->fill = in.U32();
  // The casts hold because the first switch chose the object's type by the same letter; the
  // default case here can only be 's'.
  switch (letter) {
    case 'b':
      static_cast<Box&>(*shape).size = in.V3();
      break;
    case 'd': {
      auto& disk = static_cast<Disk&>(*shape);
      disk.radius = in.F32();
      disk.arc = in.F32();
      break;
    }
    case 'r': {
      auto& rect = static_cast<Rectangle&>(*shape);
      rect.sizeX = in.F32();
      rect.sizeY = in.F32();
      break;
    }
    default: {
      auto& sphere = static_cast<Sphere&>(*shape);
      sphere.radius = in.F32();
      sphere.cone = in.F32();
      break;
    }
  }
  shape->rotation = in.Q();
  return shape;
}

// One force body; null for an unknown letter (which has no body).
std::shared_ptr<ForceBase> ReadForce(Cursor& in, std::uint8_t letter) {
  switch (letter) {
    case 'a': {
      auto f = std::make_shared<Angular>();
      f->centre = in.V3();
      f->strength = in.F32();
      return f;
    }
    case 'b': {
      auto f = std::make_shared<Brownian>();
      // Each lower bound is settled before its upper bound, which is then raised to it if needed.
      // Strengths 0.5 and 0.2 become 0.5 and 0.5, and intervals 0 and 0 become 1 and 1.
      f->minStrength = AtLeast(in.F32(), 0.01f);
      f->maxStrength = AtLeast(in.F32(), f->minStrength);
      f->minInterval = std::max<std::uint32_t>(in.U32(), 1);
      f->maxInterval = std::max(in.U32(), f->minInterval);
      return f;
    }
    case 'c': {
      auto f = std::make_shared<CircularMagnet>();
      f->centre = in.V3();
      f->strength = SignedAtLeast(in.F32(), 0.01f);
      f->limit = AtLeast(in.F32(), 1.0f);
      f->radius = in.F32();
      return f;
    }
    case 'f': {
      auto f = std::make_shared<Force>();
      f->rotation = in.Q();
      f->strength = AtLeast(in.F32(), 0.01f);
      return f;
    }
    case 'g': {
      auto f = std::make_shared<Gravity>();
      f->strength = SignedAtLeast(in.F32(), 0.01f);
      return f;
    }
    case 'm': {
      auto f = std::make_shared<Magnet>();
      f->centre = in.V3();
      f->strength = SignedAtLeast(in.F32(), 0.01f);
      f->limit = AtLeast(in.F32(), 1.0f);
      return f;
    }
    case 'w': {
      auto f = std::make_shared<Wind>();
      f->strength = AtLeast(in.F32(), 0.01f);
      return f;
    }
    default:
      return nullptr;
  }
}

}  // namespace

// ReadFile may give up after some emitters are already in the list, so a failure empties it and no
// partly loaded effect remains. The enabled field goes to 0 whatever the result.
bool ParticleSystem::Load() {
  const bool ok = ReadFile();
  enabled = 0;
  if (!ok) emitters.clear();
  return ok;
}

bool ParticleSystem::ReadFile() {
  if (!source || !source->Open()) return false;
  source->Seek(0);
  std::vector<std::uint8_t> bytes(source->GetSize());
  std::size_t got = 0;
  // A read may deliver less than was asked for, so it repeats until the buffer is full or a read
  // gives nothing. The buffer is then cut to what arrived, which makes Remaining() count real
  // bytes and not the reported size.
  while (got < bytes.size()) {
    const std::uint32_t n = source->Read(bytes.data() + got, static_cast<std::uint32_t>(bytes.size() - got));
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  // Closed before parsing, so none of the failure returns below has to do it.
  source->Close();

  Cursor in(bytes);
  // A file shorter than four bytes reads as version 0 and fails here as well.
  if (in.U32() != kVersion || !in.Ok()) return false;
  const std::uint16_t emitterCount = in.U16();
  if (!in.Ok()) return false;
  emitters.clear();

  for (std::uint32_t index = 0; index < emitterCount; ++index) {
    auto def = std::make_shared<EmitterDef>();
    auto emitter = std::make_shared<Emitter>(this, def);
    def->localSpace = in.U8();
    const float a = in.F32(), b = in.F32();
    // The two angles may come in either order; the smaller becomes the minimum.
    def->angleMin = std::min(a, b);
    def->angleMax = std::max(a, b);
    def->randomSpinDirection = in.U8();
    def->orientation = in.U32();
    def->reserved = in.F32();
    def->inheritFactor = in.F32();
    def->fixedAxis = in.V3();
    def->fixedOrientation = in.Q();
    def->referenceDistance = in.F32();
    emitter->SetReferenceDistance(def->referenceDistance);
    def->nearDistance = in.F32();
    // The far distance is kept at least 1 beyond the near one, and the fade may take at most half
    // the span between them. Near 10 and far 5 give far 11 and a fade range of at most 0.5. These
    // must be set before SetupMaterial, which derives the shader's fade window from them.
    def->farDistance = std::max(in.F32(), def->nearDistance + 1.0f);
    def->fadeRange = std::min(in.F32(), (def->farDistance - def->nearDistance) / 2.0f);
    def->sizeVariationX = in.F32();
    def->sizeVariationY = in.F32();
    def->spinVariation = in.F32();
    def->spinVariationOn = std::fabs(def->spinVariation) > 0.00001f ? 1 : 0;

    const std::uint32_t keyCount = in.U32();
    // The product is 64-bit, so a huge count cannot wrap. Testing it before the resize keeps a
    // damaged count from asking for memory that the file could never fill: 100 keys need 4200
    // bytes still unread.
    if (!in.Ok() || keyCount * kKeyBytes > in.Remaining()) return false;
    def->keys.resize(keyCount);
    def->rects.resize(keyCount);
    for (std::uint32_t k = 0; k < keyCount; ++k) ReadKey(in, def->keys[k], def->rects[k]);
    // The lifetime is one key interval per key, worked out in 64 bits and capped at the largest
    // signed 32-bit value.
    def->lifetime = static_cast<std::int32_t>(std::min<std::uint64_t>(keyCount * std::uint64_t{kKeyMs}, 0x7FFFFFFF));

    def->useSystemColour = in.U8();
    const std::uint32_t blend = in.U32();
    const kiv::String technique = in.Str();
    const std::int32_t renderOrder = static_cast<std::int32_t>(in.U32());
    std::vector<NamedValue> values;
    const std::uint16_t floatCount = in.U16();
    // Testing the cursor each round ends the loop soon after the data runs out, whatever count the
    // file claims.
    for (std::uint32_t i = 0; i < floatCount && in.Ok(); ++i) {
      NamedValue v;
      v.name = in.Str();
      v.value[0] = in.F32();
      values.push_back(v);
    }
    // Floats and vectors share one list; entries from this index on have three components.
    const std::size_t vectorStart = values.size();
    const std::uint16_t vectorCount = in.U16();
    for (std::uint32_t i = 0; i < vectorCount && in.Ok(); ++i) {
      NamedValue v;
      v.name = in.Str();
      v.value[0] = in.F32(), v.value[1] = in.F32(), v.value[2] = in.F32();
      values.push_back(v);
    }
    std::vector<kiv::String> textures;
    const std::uint16_t textureCount = in.U16();
    for (std::uint32_t i = 0; i < textureCount && in.Ok(); ++i) {
      // Each texture entry starts with a length-prefixed block that is not used; it must be
      // stepped over to reach the name.
      in.Skip(in.U16());
      textures.push_back(in.Str());
    }
    const std::uint8_t doubleSided = in.U8();
    const std::uint8_t depthTest = in.U8();
    const std::uint8_t depthWrite = in.U8();
    if (!in.Ok()) return false;

    // The material: technique and blend state, render order, fresh hashes, parameters, textures
    // and the three render switches.
    SetupMaterial(*def, technique, blend);
    auto& material = def->material;
    material.renderOrder = renderOrder;
    material.stateHash = 0;
    for (auto& pass : material.passes) pass.stateHash = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::int32_t at = FindMaterialParameter(material, values[i].name);
      // A name the technique lacks gives index -1 and is ignored, as is a value whose size differs
      // from the uniform's. File values have one or three floats, so they cannot replace the
      // two-float fade window.
      SetMaterialParameter(material, at, values[i].value, i < vectorStart ? 1 : 3);
    }
    ApplyTextures(*def, textures);
    if (!material.passes.empty()) {
      std::uint8_t& flags = material.passes[0].renderState.flags;
      // Sets or clears a single bit and leaves the rest of the flags as SetupMaterial left them.
      const auto set = [&flags](std::uint8_t bit, bool on) {
        flags = static_cast<std::uint8_t>(on ? (flags | bit) : (flags & ~bit));
      };
      set(kiv::video::RenderState::kCull, doubleSided == 0);
      set(kiv::video::RenderState::kDepthTest, depthTest != 0);
      set(kiv::video::RenderState::kDepthWrite, depthWrite != 0);
    }

    const std::uint8_t shapeLetter = in.U8();
    if (!in.Ok()) return false;
    auto shape = ReadShape(in, shapeLetter, name, index);
    if (shape) {
      emitter->SetSpawner(std::move(shape));
    } else {
      // An unknown shape does not fail the load; the emitter stays in the effect without a
      // spawner.
      KIV_LOG(kiv::kLogWarning, "Particle effect '%s': unknown shape letter 0x%02x, emitter %u has no spawner",
              name.CStr(), shapeLetter, index);
    }
    const std::uint32_t forceCount = in.U32();
    // Every force takes at least its letter byte, so a count above the remaining bytes cannot be
    // genuine.
    if (!in.Ok() || forceCount > in.Remaining()) return false;
    for (std::uint32_t i = 0; i < forceCount && in.Ok(); ++i) {
      const std::uint8_t letter = in.U8();
      if (!in.Ok()) break;
      auto force = ReadForce(in, letter);
      if (force) {
        emitter->AddModifier(std::move(force));
      } else {
        KIV_LOG(kiv::kLogWarning, "Particle effect '%s': unknown force letter 0x%02x skipped", name.CStr(), letter);
      }
    }
    // Catches a shape or force body that was cut short, since ReadShape and ReadForce return an
    // object filled with zeros or clamped values in that case. Only a completely read emitter
    // joins the list.
    if (!in.Ok()) return false;
    emitters.push_back(std::move(emitter));
  }
  return true;
}

}  // namespace ps
