#pragma once
// The control points of a camera's path or rail record (a list of embedded entities), turned into
// positions relative to the camera entity: each point's position turned by the entity's rotation
// (the entity's own position is added by the camera), and each point's rotation composed with the
// entity's. A single point gets a second one unit along -y, with the same rotation.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

class DataEntity;
class Entity;

struct CameraPathPoints {
  std::vector<float> positions;  // three floats per point
  std::vector<float> rotations;  // four floats per point
  std::size_t Count() const { return positions.size() / 3; }

  // Reads the points of `key` of owner; empty when the key is missing or lists no entity.
  static CameraPathPoints Read(const Entity& owner, const kiv::String& key);
};

// An interpolation as the camera records give it: a kind number (1 linear, 2 cubic, 3 Catmull-Rom,
// 4 spline), the sample count for kinds 2 to 4, tension and bias (record values x 0.01) for kind 4.
struct CameraPathInterpolation {
  std::int32_t kind = 0;
  std::int32_t numSamples = 0;
  float tension = 0.0f;
  float bias = 0.0f;

  static CameraPathInterpolation Read(const DataEntity& record, const kiv::String& kindKey,
                                      const kiv::String& samplesKey, const kiv::String& tensionKey,
                                      const kiv::String& biasKey);
};
