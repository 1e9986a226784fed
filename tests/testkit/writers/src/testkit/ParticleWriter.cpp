/*
 * Serialises emitter specifications into one byte string, field after field, with no padding or
 * offsets, so the order of the writes is the format. The force factories pack their arguments into
 * a body behind a letter at once, and Bytes later copies those bodies out unchanged. Bytes changes
 * no state and can be called again after more emitters are added. Counts come from the containers
 * unless an override is set, which lets a caller produce a file whose counts disagree with its
 * contents.
 */
#include "testkit/ParticleWriter.h"

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

// The element count is taken from the array's type, so a three-float vector and a four-float
// rotation can't be written with the wrong length.
template <std::size_t N>
void PutFs(std::string& out, const std::array<float, N>& v) {
  PutFloats(out, v.data(), static_cast<int>(N));
}

ParticleForce Make(char letter, std::string body) { return ParticleForce{letter, std::move(body)}; }

}  // namespace

ParticleForce ParticleForce::Angular(std::array<float, 3> centre, float strength) {
  std::string b;
  PutFs(b, centre);
  PutFloat(b, strength);
  return Make('a', b);
}
// The two strengths go out as floats and the two times as 32-bit integers, 16 bytes in all;
// swapping a pair would still give a body of the right length.
ParticleForce ParticleForce::Brownian(float minStrength, float maxStrength, std::uint32_t minMs, std::uint32_t maxMs) {
  std::string b;
  PutFloat(b, minStrength);
  PutFloat(b, maxStrength);
  Put32(b, minMs);
  Put32(b, maxMs);
  return Make('b', b);
}
// Same start as Magnet's body, with the radius added at the end: 12 + 4 + 4 + 4 = 24 bytes.
ParticleForce ParticleForce::CircularMagnet(std::array<float, 3> centre, float strength, float limit, float radius) {
  std::string b;
  PutFs(b, centre);
  PutFloat(b, strength);
  PutFloat(b, limit);
  PutFloat(b, radius);
  return Make('c', b);
}
ParticleForce ParticleForce::Force(std::array<float, 4> rotation, float strength) {
  std::string b;
  PutFs(b, rotation);
  PutFloat(b, strength);
  return Make('f', b);
}
ParticleForce ParticleForce::Gravity(float strength) {
  std::string b;
  PutFloat(b, strength);
  return Make('g', b);
}
ParticleForce ParticleForce::Magnet(std::array<float, 3> centre, float strength, float limit) {
  std::string b;
  PutFs(b, centre);
  PutFloat(b, strength);
  PutFloat(b, limit);
  return Make('m', b);
}
ParticleForce ParticleForce::Wind(float strength) {
  std::string b;
  PutFloat(b, strength);
  return Make('w', b);
}
ParticleForce ParticleForce::Unknown(char letter) { return Make(letter, {}); }

std::string ParticleWriter::Bytes() const {
  std::string out;
  Put32(out, version_);
  // An override replaces only the number written; the loop below still writes every emitter added.
  Put16(out, count_ ? *count_ : static_cast<std::uint32_t>(emitters_.size()));
  for (const ParticleEmitterSpec& e : emitters_) {
    out.push_back(static_cast<char>(e.localSpace));
    PutFloat(out, e.angleA);
    PutFloat(out, e.angleB);
    out.push_back(static_cast<char>(e.randomSpin));
    Put32(out, e.orientation);
    PutFloat(out, e.reserved);
    PutFloat(out, e.inherit);
    PutFs(out, e.fixedAxis);
    PutFs(out, e.fixedOrientation);
    PutFloat(out, e.referenceDistance);
    PutFloat(out, e.nearDistance);
    PutFloat(out, e.farDistance);
    PutFloat(out, e.fadeRange);
    PutFloat(out, e.sizeVariationX);
    PutFloat(out, e.sizeVariationY);
    PutFloat(out, e.spinVariation);
    // As with the emitter count, the override leaves the keys themselves alone: keyCount 9 with
    // four keys writes 9 followed by four keys.
    Put32(out, e.keyCount ? *e.keyCount : static_cast<std::uint32_t>(e.keys.size()));
    // One key takes 4 bytes of colour, seven floats and five 16-bit values: 4 + 28 + 10 = 42.
    for (const ParticleKey& k : e.keys) {
      Put32(out, k.colour);
      PutFloat(out, k.damping);
      PutFloat(out, k.velocityScale);
      PutFloat(out, k.width);
      PutFloat(out, k.height);
      PutFloat(out, k.pivotU);
      PutFloat(out, k.pivotV);
      PutFloat(out, k.spin);
      Put16(out, k.u0);
      Put16(out, k.v0);
      Put16(out, k.u1);
      Put16(out, k.v1);
      Put16(out, k.frame);
    }
    out.push_back(static_cast<char>(e.useSystemColour));
    Put32(out, e.blendMode);
    PutText(out, e.technique);
    // The cast keeps the bit pattern of a negative order, so -1 is written as 0xFFFFFFFF.
    Put32(out, static_cast<std::uint32_t>(e.renderOrder));
    Put16(out, static_cast<std::uint32_t>(e.floatParams.size()));
    for (const auto& [name, value] : e.floatParams) {
      PutText(out, name);
      PutFloat(out, value);
    }
    Put16(out, static_cast<std::uint32_t>(e.vectorParams.size()));
    for (const auto& [name, value] : e.vectorParams) {
      PutText(out, name);
      PutFs(out, value);
    }
    Put16(out, static_cast<std::uint32_t>(e.textures.size()));
    for (const auto& [label, name] : e.textures) {
      PutText(out, label);
      PutText(out, name);
    }
    out.push_back(static_cast<char>(e.doubleSided));
    out.push_back(static_cast<char>(e.depthTest));
    out.push_back(static_cast<char>(e.depthWrite));
    const ParticleShapeSpec& s = e.shape;
    out.push_back(s.letter);
    // For any other letter the force count follows the letter directly. The common body is 65
    // bytes; a box has one more float for its third size, 69 in all.
    if (s.letter == 'b' || s.letter == 'd' || s.letter == 'r' || s.letter == 's') {
      Put32(out, s.cycle);
      Put32(out, s.prewarm);
      Put32(out, s.windowC);
      Put32(out, s.windowD);
      out.push_back(static_cast<char>(s.loop));
      PutFs(out, s.offset);
      Put32(out, s.count);
      PutFloat(out, s.speed);
      Put32(out, s.fill);
      PutFloat(out, s.size[0]);
      PutFloat(out, s.size[1]);
      if (s.letter == 'b') PutFloat(out, s.size[2]);
      PutFs(out, s.rotation);
    }
    Put32(out, e.forceCount ? *e.forceCount : static_cast<std::uint32_t>(e.forces.size()));
    // No body length is written, so a reader has to derive it from the letter, and an unknown
    // letter leaves it nothing to skip by.
    for (const ParticleForce& f : e.forces) {
      out.push_back(f.letter);
      out += f.body;
    }
  }
  return out;
}

}  // namespace testkit
