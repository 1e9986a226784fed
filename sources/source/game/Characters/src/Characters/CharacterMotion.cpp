// The collision and vertical motion of the collidable character: the ballistic arc and the step
// that moves the character through the level's geometry.
#include <cmath>

#include "Characters/Character.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"

void CollidableCharacter::GetWorldGravity(float out[3]) const {
  if (PhysicsWorld* world = physics_.World()) {
    world->GetGravity(out);
    return;
  }
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = -9.8f;
}

void CollidableCharacter::GetBodyPosition(float out[3]) const {
  if (body) {
    body->GetPosition(out);
    return;
  }
  const float* position = Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

void CollidableCharacter::StartJump(float height) {
  float gravity[3];
  GetWorldGravity(gravity);
  const float g = gravity[2];
  const float t = std::sqrt(2.0f * height / std::fabs(g));
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  motionMode = 1;
  arcHeight = height;
  arcBaseZ = bodyPosition[2];
  arcElapsed = 0.0f;
  arcTimeOffset = -t;
  arcGravity = g;
  gravityEnabled = 1;
  onGround = 0;
  onPlatform = 0;
  slopeState = 0;
}

float CollidableCharacter::StartArcFromVelocity() {
  float gravity[3];
  GetWorldGravity(gravity);
  const float length = std::sqrt(gravity[0] * gravity[0] + gravity[1] * gravity[1] + gravity[2] * gravity[2]);
  const float vz = velocity[2];
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  motionMode = 1;
  arcHeight = vz * vz / (2.0f * length);
  arcBaseZ = bodyPosition[2];
  arcElapsed = 0.0f;
  arcTimeOffset = -vz / length;
  arcGravity = gravity[2];
  gravityEnabled = 1;
  onGround = 0;
  onPlatform = 0;
  slopeState = 0;
  return bodyPosition[2];
}

void CollidableCharacter::ApplyArcVelocity(float dt) {
  if (motionMode != 1) return;
  const float apex = arcBaseZ + arcHeight;
  const float time = arcTimeOffset + arcElapsed + dt;
  const float target = apex + arcGravity * (time * time) / 2.0f;
  float bodyPosition[3];
  GetBodyPosition(bodyPosition);
  const float current = bodyPosition[2];
  const float sinceApex = arcElapsed + arcTimeOffset;
  if (sinceApex < 0.0f && sinceApex + dt > 0.0f)
    apexOvershoot = apex - std::fmax(current, target);
  else
    apexOvershoot = 0.0f;
  velocity[2] = (target - current) / dt;
}
