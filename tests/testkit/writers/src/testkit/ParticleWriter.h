#pragma once
// Builds particle effect files in memory: a uint32 version and a uint16 emitter count, then per
// emitter its settings and keys (42 bytes each), its material block, its shape letter and body and
// its forces. All numbers little-endian.
//
//   testkit::ParticleEmitterSpec e;
//   e.keys.resize(4);
//   e.forces.push_back(testkit::ParticleForce::Gravity(9.81f));
//   std::string bytes = testkit::ParticleWriter().Add(e).Bytes();
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct ParticleKey {
  std::uint32_t colour = 0xFFFFFFFFu;  // as stored: the file's bytes 0..3 from the low byte up
  float damping = 1.0f;
  float velocityScale = 1.0f;
  float width = 1.0f, height = 1.0f;
  float pivotU = 0.5f, pivotV = 0.5f;
  float spin = 0.0f;  // radians per second
  std::uint16_t u0 = 0, v0 = 0, u1 = 0xFFFF, v1 = 0xFFFF;
  std::uint16_t frame = 0;
};

struct ParticleShapeSpec {
  char letter = 'b';  // 'b' box, 'd' disk, 'r' rectangle, 's' sphere; others have no body
  std::uint32_t cycle = 1000, prewarm = 0, windowC = 0, windowD = 1000;
  std::uint8_t loop = 1;
  std::array<float, 3> offset{0, 0, 0};
  std::uint32_t count = 10;
  float speed = 1.0f;
  std::uint32_t fill = 1;
  // Box: x, y, z; rectangle: x, y; disk: radius, arc; sphere: radius, cone.
  std::array<float, 3> size{1, 1, 1};
  std::array<float, 4> rotation{0, 0, 0, 1};
};

struct ParticleForce {
  char letter = 'g';
  std::string body;

  static ParticleForce Angular(std::array<float, 3> centre, float strength);
  static ParticleForce Brownian(float minStrength, float maxStrength, std::uint32_t minMs, std::uint32_t maxMs);
  static ParticleForce CircularMagnet(std::array<float, 3> centre, float strength, float limit, float radius);
  static ParticleForce Force(std::array<float, 4> rotation, float strength);
  static ParticleForce Gravity(float strength);
  static ParticleForce Magnet(std::array<float, 3> centre, float strength, float limit);
  static ParticleForce Wind(float strength);
  // A letter the reader does not know (no body).
  static ParticleForce Unknown(char letter);
};

struct ParticleEmitterSpec {
  std::uint8_t localSpace = 0;
  float angleA = 0.0f, angleB = 0.0f;
  std::uint8_t randomSpin = 0;
  std::uint32_t orientation = 0;
  float reserved = 0.0f;
  float inherit = 0.0f;
  std::array<float, 3> fixedAxis{0, 0, 1};
  std::array<float, 4> fixedOrientation{0, 0, 0, 1};
  float referenceDistance = 20.0f;
  float nearDistance = 0.0f, farDistance = 1000.0f, fadeRange = 0.0f;
  float sizeVariationX = 0.0f, sizeVariationY = 0.0f;
  float spinVariation = 0.0f;
  std::vector<ParticleKey> keys = std::vector<ParticleKey>(4);
  std::optional<std::uint32_t> keyCount;  // written instead of keys.size()
  std::uint8_t useSystemColour = 0;
  std::uint32_t blendMode = 0;
  std::string technique;
  std::int32_t renderOrder = 0;
  std::vector<std::pair<std::string, float>> floatParams;
  std::vector<std::pair<std::string, std::array<float, 3>>> vectorParams;
  std::vector<std::pair<std::string, std::string>> textures;  // label, texture name
  std::uint8_t doubleSided = 0, depthTest = 1, depthWrite = 0;
  ParticleShapeSpec shape;
  std::vector<ParticleForce> forces;
  std::optional<std::uint32_t> forceCount;  // written instead of forces.size()
};

class ParticleWriter {
 public:
  ParticleWriter& Version(std::uint32_t v) {
    version_ = v;
    return *this;
  }
  ParticleWriter& Add(ParticleEmitterSpec emitter) {
    emitters_.push_back(std::move(emitter));
    return *this;
  }
  // Writes this emitter count instead of the number of emitters.
  ParticleWriter& Count(std::uint16_t n) {
    count_ = n;
    return *this;
  }
  std::string Bytes() const;

 private:
  std::uint32_t version_ = 100;
  std::vector<ParticleEmitterSpec> emitters_;
  std::optional<std::uint16_t> count_;
};

}  // namespace testkit
