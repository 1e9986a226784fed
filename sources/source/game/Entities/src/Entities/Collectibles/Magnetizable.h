#pragma once
// Magnetizable: what a magnet can pull (the collectibles). The magnet manager keeps every
// activated one and moves a pulled one's visible parts towards its collector; the object keeps
// the pull's state here.
#include <cstdint>

#include "core/TypeIdentity.h"

class Magnetizable {
  DECLARE_ROOT_TYPE_IDENTITY(Magnetizable, "Magnetizable")
 public:
  // Whether a magnet may take the object now.
  virtual bool CanBeAttracted() = 0;
  // The object's current (visible) position.
  virtual void GetPosition(float out[3]) = 0;
  // The same position, read from positionSource when the object keeps one: the magnets ask it of
  // every object every frame, and a plain read spares the virtual call and the walk to the model.
  void ReadPosition(float out[3]) {
    if (const float* p = positionSource) {
      out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else {
      GetPosition(out);
    }
  }
  // Moves the object's visible parts to the position.
  virtual void SetPosition(const float position[3]) = 0;
  // Called once when a magnet takes the object.
  virtual void OnAttracted() = 0;
  // Puts the object in its pulled state.
  virtual void SetAttracted() = 0;

  float velocity[3] = {0, 0, 0};  // of the pull, world units per second
  float pullTime = 0.0f;          // seconds since the pull began
  std::uint32_t magnetMask = 1;   // which magnets may take it (0 on a magnet takes every mask)
  std::uint8_t beingPulled = 0;
  // Where the current position is stored, when it is a plain array that GetPosition copies out;
  // null: GetPosition is asked. An object that sets it keeps it in step with its GetPosition.
  const float* positionSource = nullptr;

 protected:
  // Only ever a part of an entity, which is never destroyed through this interface.
  Magnetizable() = default;
  Magnetizable(const Magnetizable&) = default;
  Magnetizable& operator=(const Magnetizable&) = default;
  ~Magnetizable() = default;
};
