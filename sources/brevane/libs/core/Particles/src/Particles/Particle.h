#pragma once
// One particle, the per-64-ms keys of an emitter's particle life, and the emitter definition read
// from an effect file (shared by an emitter and every clone of it).
#include <cstdint>
#include <vector>

#include "Particles/ParticleMath.h"
#include "video/technique/Material.h"

namespace ps {

struct Particle {
  std::int32_t age = 0;       // milliseconds lived
  std::int32_t lifetime = 0;  // the emitter's key count x 64
  Vec3 position;              // world, or the system's frame for a local-space emitter
  Vec3 velocity;              // units per second
  Vec3 carried;               // the system's carried velocity x inherit factor at birth; undamped
  std::uint32_t seed = 0;
  std::uint32_t angle = 0;  // 2^32 is a full turn
  std::int16_t spinSign = 1;
  std::uint8_t axes[6] = {0, 0, 0, 0, 0, 0};  // cached width and height axes, one byte per component
  // Milliseconds until the next Brownian kick (32 bits: the file's intervals may exceed 16 bits).
  std::int32_t kickCountdown = 0;
};

// Milliseconds of particle life per key.
constexpr std::int32_t kKeyMs = 64;

struct EmitterKey {
  std::uint32_t colour = 0xFFFFFFFFu;  // vertex byte order: R, G, B, A from the low byte up
  float damping = 1.0f;
  float velocityScale = 1.0f;
  float width = 1.0f, height = 1.0f;
  float pivotU = 0.5f, pivotV = 0.5f;
  std::uint32_t spinStep = 0;  // angle units per millisecond
  std::uint16_t frame = 0;
};

// A key's texture rectangle in 16-bit normalised units: first corner (u0, v0), second (u1, v1).
struct TexRect {
  std::uint16_t u0 = 0, v0 = 0, u1 = 0xFFFF, v1 = 0xFFFF;
};

struct EmitterDef {
  std::uint8_t localSpace = 0;
  float angleMin = 0.0f, angleMax = 0.0f;
  std::uint8_t randomSpinDirection = 0;
  std::uint32_t orientation = 0;
  float reserved = 0.0f;
  float inheritFactor = 0.0f;
  Vec3 fixedAxis;
  Quat fixedOrientation;
  float referenceDistance = 20.0f;
  float nearDistance = 0.0f;
  float farDistance = 1.0f;
  float fadeRange = 0.0f;
  float sizeVariationX = 0.0f, sizeVariationY = 0.0f;
  float spinVariation = 0.0f;
  std::uint8_t spinVariationOn = 0;
  std::vector<EmitterKey> keys;
  std::vector<TexRect> rects;
  std::int32_t lifetime = 0;  // key count x 64 ms
  std::uint8_t useSystemColour = 0;
  std::uint32_t blendMode = 0;
  kiv::video::Material material;
  std::int32_t cameraPositionParam = -1;  // "_ps_camera_position_" in the first pass, or -1
  std::int32_t distancesParam = -1;       // "_ps_min_camera_distances_" in the first pass, or -1
};

}  // namespace ps
