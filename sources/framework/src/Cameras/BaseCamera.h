#pragma once
// BaseCamera: a small object that works out a viewpoint once per frame: a world position, an
// orientation (x, y, z, w) and a vertical field of view in radians. Camera entities and menu
// scenes own their cameras; the camera manager borrows them, so a camera must outlive its entries
// on the camera stack. Cameras never own the targets they follow.
#include <cstdint>

#include "core/TypeIdentity.h"

namespace kiv {
class IStream;
class IWritableStream;
}  // namespace kiv

class BaseCamera {
  DECLARE_ROOT_TYPE_IDENTITY(BaseCamera, "BaseCamera")
 public:
  BaseCamera(const BaseCamera&) = delete;
  BaseCamera& operator=(const BaseCamera&) = delete;

  // Moves a camera that has a position of its own; the others ignore it.
  virtual void SetPosition(const float position[3]);
  virtual void GetPosition(float out[3]) const = 0;
  virtual void GetRotation(float out[4]) const = 0;
  virtual float GetFov() const = 0;
  // One frame of dt milliseconds.
  virtual void Update(std::uint32_t dt) = 0;
  // Cameras with a stored viewpoint write and read it; the others do nothing.
  virtual void Save(kiv::IWritableStream& stream);
  virtual void Load(kiv::IStream& stream);
  // Brings the camera to its target at once, without smoothing; nothing by default.
  virtual void Reset();
  virtual ~BaseCamera();

 protected:
  BaseCamera() = default;
};
