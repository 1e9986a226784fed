#pragma once
// DirectCamera: a fixed viewpoint, stored as a 32-byte record: position (three floats), rotation
// (x, y, z, w) and field of view, little-endian, no header.
#include <cstdint>

#include "Cameras/BaseCamera.h"

class DirectCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(DirectCamera, "DirectCamera", BaseCamera)
 public:
  static constexpr std::uint32_t kRecordSize = 32;

  DirectCamera() = default;
  DirectCamera(const float position[3], const float rotation[4], float fov);

  void SetPosition(const float position[3]) override;
  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  void Update(std::uint32_t) override {}
  void Save(kiv::IWritableStream& stream) override;
  // Reads the record whole; a stream that holds fewer bytes leaves the camera as it was (logged).
  void Load(kiv::IStream& stream) override;

  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float fov = 0.0f;
};
